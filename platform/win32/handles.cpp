#include "platform/win32/handles.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/kernel_object.h"

namespace winkernel {
namespace {

// A handle value is (generation << 22) | ((index + 1) << 2): a multiple of 4 as on Windows, never null and
// never one of the negative pseudo handles. A slot's generation changes whenever its handle is closed, so an
// old value stays invalid after the slot is reused.
constexpr unsigned kIndexBits = 20;
constexpr std::size_t kMaxSlots = (std::size_t{1} << kIndexBits) - 1;
constexpr UINT_PTR kIndexMask = (UINT_PTR{1} << kIndexBits) - 1;
constexpr unsigned kGenerationShift = kIndexBits + 2;
constexpr UINT_PTR kGenerationMask = ~UINT_PTR{0} >> kGenerationShift;

struct Slot {
    std::shared_ptr<KernelObject> object;
    UINT_PTR generation = 1;
};

struct HandleTable {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<std::size_t> freeSlots;
};

HandleTable& Table() {
    // Never destroyed: threads and static destructors may still close handles while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE Encode(std::size_t index, UINT_PTR generation) {
    return reinterpret_cast<HANDLE>((generation << kGenerationShift) | ((UINT_PTR(index) + 1) << 2));
}

// The slot index of a live handle, or kMaxSlots. Table lock held.
std::size_t Decode(const HandleTable& table, HANDLE handle) {
    const auto value = reinterpret_cast<UINT_PTR>(handle);
    if ((value & 3) != 0)
        return kMaxSlots;
    const UINT_PTR indexPlusOne = (value >> 2) & kIndexMask;
    if (indexPlusOne == 0 || indexPlusOne > table.slots.size())
        return kMaxSlots;
    const std::size_t index = indexPlusOne - 1;
    const Slot& slot = table.slots[index];
    if (!slot.object || slot.generation != (value >> kGenerationShift))
        return kMaxSlots;
    return index;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) noexcept {
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    try {
        std::size_t index;
        if (!table.freeSlots.empty()) {
            index = table.freeSlots.back();
            table.freeSlots.pop_back();
        } else if (table.slots.size() < kMaxSlots) {
            if (table.slots.size() == table.slots.capacity()) {
                // The free list gets room for every slot first, so closing a handle never allocates.
                const std::size_t room =
                    std::min(kMaxSlots, std::max<std::size_t>(64, table.slots.size() * 2));
                table.freeSlots.reserve(room);
                table.slots.reserve(room);
            }
            table.slots.emplace_back();
            index = table.slots.size() - 1;
        } else {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        Slot& slot = table.slots[index];
        slot.object = std::move(object);
        return Encode(index, slot.generation);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle) noexcept {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::size_t index = Decode(table, handle);
    if (index == kMaxSlots) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return table.slots[index].object;
}

std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle, ObjectType type) noexcept {
    std::shared_ptr<KernelObject> object = ResolveHandle(handle);
    if (object && object->Type() != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) noexcept {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::size_t index = Decode(table, handle);
    if (index == kMaxSlots) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Slot& slot = table.slots[index];
    std::shared_ptr<KernelObject> object = std::move(slot.object);
    slot.object.reset();
    slot.generation = (slot.generation + 1) & kGenerationMask;
    if (slot.generation == 0)
        slot.generation = 1;
    table.freeSlots.push_back(index); // capacity reserved when the slot was made
    return object;
}

} // namespace winkernel

BOOL CloseHandle(HANDLE handle) {
    if (handle == winkernel::CurrentThreadPseudoHandle() || handle == winkernel::CurrentProcessPseudoHandle())
        return TRUE;
    // The reference is dropped here, after the table lock: the object's destructor may take other locks.
    std::shared_ptr<winkernel::KernelObject> object = winkernel::RemoveHandle(handle);
    return object ? TRUE : FALSE;
}
