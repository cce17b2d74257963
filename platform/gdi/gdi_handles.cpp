#include "platform/gdi/gdi_handles.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/win32/errors.h"

namespace wingdi {
namespace {

// A handle value is (generation << 23) | (type << 18) | ((index + 1) << 2) | 2. The low bits 10 keep it
// apart from kernel handles (multiples of 4); the type bits let a handle of one type never pass for another;
// a slot's generation changes whenever its object is deleted, so an old value stays invalid after the slot
// is reused. At most 65535 objects live at once, as Windows allows a process.
constexpr UINT_PTR kTag = 2;
constexpr UINT_PTR kTagMask = 3;
constexpr unsigned kIndexShift = 2;
constexpr unsigned kIndexBits = 16;
constexpr std::size_t kMaxSlots = (std::size_t{1} << kIndexBits) - 1;
constexpr UINT_PTR kIndexMask = (UINT_PTR{1} << kIndexBits) - 1;
constexpr unsigned kTypeShift = kIndexShift + kIndexBits;
constexpr unsigned kTypeBits = 5;
constexpr UINT_PTR kTypeMask = (UINT_PTR{1} << kTypeBits) - 1;
constexpr unsigned kGenerationShift = kTypeShift + kTypeBits;
constexpr UINT_PTR kGenerationMask = ~UINT_PTR{0} >> kGenerationShift;

struct Slot {
    std::shared_ptr<GdiObject> object;
    UINT_PTR generation = 1;
};

struct ObjectTable {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<std::size_t> freeSlots;
};

ObjectTable& Table() {
    // Never destroyed: static destructors of other modules may still delete objects while the process exits.
    static ObjectTable* table = new ObjectTable;
    return *table;
}

HGDIOBJ Encode(std::size_t index, DWORD type, UINT_PTR generation) {
    return reinterpret_cast<HGDIOBJ>((generation << kGenerationShift) | (UINT_PTR{type} << kTypeShift) |
                                     ((UINT_PTR{index} + 1) << kIndexShift) | kTag);
}

// The slot index of a live handle, or kMaxSlots. Table lock held.
std::size_t Decode(const ObjectTable& table, HGDIOBJ handle) {
    const auto value = reinterpret_cast<UINT_PTR>(handle);
    if ((value & kTagMask) != kTag)
        return kMaxSlots;
    const UINT_PTR indexPlusOne = (value >> kIndexShift) & kIndexMask;
    if (indexPlusOne == 0 || indexPlusOne > table.slots.size())
        return kMaxSlots;
    const std::size_t index = indexPlusOne - 1;
    const Slot& slot = table.slots[index];
    if (!slot.object || slot.generation != (value >> kGenerationShift) ||
        slot.object->Type() != ((value >> kTypeShift) & kTypeMask))
        return kMaxSlots;
    return index;
}

} // namespace

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) noexcept {
    if (!object || object->Type() == 0 || object->Type() > kTypeMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    try {
        std::size_t index;
        if (!table.freeSlots.empty()) {
            index = table.freeSlots.back();
            table.freeSlots.pop_back();
        } else if (table.slots.size() < kMaxSlots) {
            if (table.slots.size() == table.slots.capacity()) {
                // The free list gets room for every slot first, so deleting an object never allocates.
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
        const DWORD type = object->Type();
        slot.object = std::move(object);
        return Encode(index, type, slot.generation);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<GdiObject> ResolveObject(HGDIOBJ handle) noexcept {
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::size_t index = Decode(table, handle);
    if (index == kMaxSlots) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return table.slots[index].object;
}

std::shared_ptr<GdiObject> ResolveObject(HGDIOBJ handle, DWORD type) noexcept {
    std::shared_ptr<GdiObject> object = ResolveObject(handle);
    if (object && object->Type() != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle) noexcept {
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::size_t index = Decode(table, handle);
    if (index == kMaxSlots) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Slot& slot = table.slots[index];
    std::shared_ptr<GdiObject> object = std::move(slot.object);
    slot.object.reset();
    slot.generation = (slot.generation + 1) & kGenerationMask;
    if (slot.generation == 0)
        slot.generation = 1;
    table.freeSlots.push_back(index); // capacity reserved when the slot was made
    return object;
}

} // namespace wingdi

BOOL DeleteObject(HGDIOBJ object) {
    if (!object)
        return FALSE;
    // The object is dropped here, after the table's lock.
    return wingdi::RemoveObject(object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    if (!object)
        return 0;
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::ResolveObject(object);
    if (!resolved)
        return 0;
    if (!buffer)
        return resolved->Describe(0, nullptr);
    if (size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return resolved->Describe(size, buffer);
}

DWORD GetObjectType(HGDIOBJ object) {
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::ResolveObject(object);
    return resolved ? resolved->Type() : 0;
}
