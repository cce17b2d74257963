#pragma once
// The allocator of buffers whose every element is written before it is read: growing such a container
// (resize) leaves the new elements of a trivial type unset instead of clearing them, which would cost a pass
// over memory the writer makes anyway. Whoever grows one clears what it will not write.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class UninitializedAllocator : public std::allocator<T> {
public:
    template <class U> struct rebind {
        using other = UninitializedAllocator<U>;
    };

    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
