#pragma once
// The checked handle tables behind kernel handles, GDI handles and registry keys.
//
// A handle value packs, from the low bits up: a fixed tag, the slot index plus one (so no handle is 0), the
// object's type where the layout has room for it, and the slot's generation. One lookup under the table's
// lock checks every part, so a stale, closed, forged or wrong-type value is refused and never dereferenced.
// A slot's generation changes whenever its handle is closed, so an old value stays invalid after the slot
// is reused. The top bit is never set: no handle is ever one of the negative pseudo handles.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/wintypes.h"

namespace winhandle {

// Where the parts of a handle value sit, from the low bits up: tagBits always equal to tag, indexBits of
// slot index plus one, typeBits of type (0: the type is checked in the slot only), then the generation.
// maxSlots handles live at once, at most 2^indexBits - 1.
struct Layout {
    unsigned tagBits;
    UINT_PTR tag;
    unsigned indexBits;
    unsigned typeBits;
    std::size_t maxSlots;
};

// The type of a lookup that accepts every type.
constexpr unsigned kAnyType = 0;

template <class Value, Layout L> class HandleTable {
    static constexpr unsigned kIndexShift = L.tagBits;
    static constexpr unsigned kTypeShift = kIndexShift + L.indexBits;
    static constexpr unsigned kGenerationShift = kTypeShift + L.typeBits;
    static constexpr UINT_PTR kTagMask = (UINT_PTR{1} << L.tagBits) - 1;
    static constexpr UINT_PTR kIndexMask = (UINT_PTR{1} << L.indexBits) - 1;
    static constexpr UINT_PTR kTypeMask = (UINT_PTR{1} << L.typeBits) - 1;
    static constexpr UINT_PTR kGenerationMask = ~UINT_PTR{0} >> (kGenerationShift + 1);

    static_assert(L.tag <= kTagMask && L.maxSlots > 0 && L.maxSlots <= kIndexMask);
    static_assert(kGenerationShift + 16 < 8 * sizeof(UINT_PTR), "room for the generation");
    static_assert(std::is_nothrow_move_assignable_v<Value> && std::is_nothrow_default_constructible_v<Value>);

public:
    // A new handle to the value, of the given type; 0 with error set to ERROR_NOT_ENOUGH_MEMORY when the
    // table is full, or ERROR_INVALID_PARAMETER for a type the layout cannot hold. The value is moved from
    // only on success.
    UINT_PTR Insert(Value&& value, unsigned type, DWORD& error) noexcept {
        if (L.typeBits != 0 && (type == 0 || type > kTypeMask)) {
            error = ERROR_INVALID_PARAMETER;
            return 0;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        std::size_t index;
        if (!m_freeSlots.empty()) {
            index = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else if (m_slots.size() < L.maxSlots) {
            try {
                if (m_slots.size() == m_slots.capacity()) {
                    // The free list gets room for every slot first, so closing a handle never allocates.
                    const std::size_t room =
                        std::min(L.maxSlots, std::max<std::size_t>(64, m_slots.size() * 2));
                    m_freeSlots.reserve(room);
                    m_slots.reserve(room);
                }
                m_slots.emplace_back();
            } catch (const std::bad_alloc&) {
                error = ERROR_NOT_ENOUGH_MEMORY;
                return 0;
            }
            index = m_slots.size() - 1;
        } else {
            error = ERROR_NOT_ENOUGH_MEMORY;
            return 0;
        }
        Slot& slot = m_slots[index];
        slot.value = std::move(value);
        slot.type = type;
        slot.live = true;
        return (slot.generation << kGenerationShift) | (UINT_PTR{L.typeBits != 0 ? type : 0} << kTypeShift) |
               ((UINT_PTR{index} + 1) << kIndexShift) | L.tag;
    }

    // Calls use(value) under the table's lock when the handle is live and of the type (any type for
    // kAnyType); false, without the call, otherwise.
    template <class F> bool Find(UINT_PTR handle, unsigned type, F&& use) {
        std::lock_guard<std::mutex> guard(m_lock);
        Slot* slot = Lookup(handle, type);
        if (!slot)
            return false;
        use(static_cast<const Value&>(slot->value));
        return true;
    }

    // Closes the handle and moves its value into out, so that the caller drops it outside the table's lock.
    // False, leaving out alone, when the handle is not live or not of the type.
    bool Take(UINT_PTR handle, unsigned type, Value& out) noexcept {
        std::lock_guard<std::mutex> guard(m_lock);
        Slot* slot = Lookup(handle, type);
        if (!slot)
            return false;
        out = std::move(slot->value);
        slot->value = Value();
        slot->live = false;
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0)
            slot->generation = 1;
        m_freeSlots.push_back(static_cast<std::size_t>(slot - m_slots.data())); // room reserved with the slot
        return true;
    }

private:
    struct Slot {
        Value value;
        UINT_PTR generation = 1;
        unsigned type = 0;
        bool live = false;
    };

    // The live slot of a handle of the type, or nullptr. Lock held.
    Slot* Lookup(UINT_PTR handle, unsigned type) {
        if ((handle & kTagMask) != L.tag)
            return nullptr;
        const UINT_PTR indexPlusOne = (handle >> kIndexShift) & kIndexMask;
        if (indexPlusOne == 0 || indexPlusOne > m_slots.size())
            return nullptr;
        Slot& slot = m_slots[indexPlusOne - 1];
        if (!slot.live || slot.generation != (handle >> kGenerationShift) ||
            (L.typeBits != 0 && slot.type != ((handle >> kTypeShift) & kTypeMask)) ||
            (type != kAnyType && slot.type != type))
            return nullptr;
        return &slot;
    }

    std::mutex m_lock;
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_freeSlots;
};

// A table of reference-counted objects that know their type, reporting through the thread's last error as
// the kernel and GDI calls do. A handle holds one reference; a resolved object stays alive while its caller
// holds it, even if the handle is closed meanwhile.
template <class Object, Layout L> class ObjectTable {
public:
    using Type = decltype(std::declval<const Object&>().Type());

    // A new handle to the object; nullptr with the last error set when no handle can be made.
    void* Insert(std::shared_ptr<Object> object) noexcept {
        if (!object) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        DWORD error = ERROR_SUCCESS;
        const auto type = static_cast<unsigned>(object->Type());
        const UINT_PTR handle = m_table.Insert(std::move(object), type, error);
        if (handle == 0)
            SetLastError(error);
        return reinterpret_cast<void*>(handle);
    }

    // The object behind a handle, or nullptr with ERROR_INVALID_HANDLE.
    std::shared_ptr<Object> Resolve(void* handle) noexcept { return Find(handle, kAnyType); }
    // As above, and the object must be of the type.
    std::shared_ptr<Object> Resolve(void* handle, Type type) noexcept {
        return Find(handle, static_cast<unsigned>(type));
    }
    template <class T> std::shared_ptr<T> ResolveAs(void* handle, Type type) noexcept {
        return std::static_pointer_cast<T>(Resolve(handle, type));
    }

    // Takes the handle out of the table and hands its reference back, so that the caller drops it outside
    // any lock (dropping the last one runs the object's destructor). nullptr with ERROR_INVALID_HANDLE.
    std::shared_ptr<Object> Remove(void* handle) noexcept {
        std::shared_ptr<Object> object;
        if (!m_table.Take(reinterpret_cast<UINT_PTR>(handle), kAnyType, object))
            SetLastError(ERROR_INVALID_HANDLE);
        return object;
    }

private:
    std::shared_ptr<Object> Find(void* handle, unsigned type) noexcept {
        std::shared_ptr<Object> object;
        if (!m_table.Find(reinterpret_cast<UINT_PTR>(handle), type,
                          [&](const std::shared_ptr<Object>& found) { object = found; }))
            SetLastError(ERROR_INVALID_HANDLE);
        return object;
    }

    HandleTable<std::shared_ptr<Object>, L> m_table;
};

} // namespace winhandle
