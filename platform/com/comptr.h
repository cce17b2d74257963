#pragma once
// An owning interface pointer: one reference held, released when the pointer goes or is replaced.
#include <utility>

#include "platform/com/unknwn.h"

template <typename T> class CComPtr {
public:
    CComPtr() = default;
    // Adds a reference of its own.
    CComPtr(T* p) : p(p) {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(const CComPtr& other) {
        CComPtr copy(other);
        std::swap(p, copy.p);
        return *this;
    }
    CComPtr& operator=(CComPtr&& other) noexcept {
        if (this != &other) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }

    // Takes over a reference already counted (what a method handing out an interface returns).
    void Attach(T* q) {
        Release();
        p = q;
    }
    T* Detach() { return std::exchange(p, nullptr); }
    void Release() {
        if (T* q = std::exchange(p, nullptr))
            q->Release();
    }
    // For an out parameter: the pointer must be empty.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    template <typename Q> HRESULT QueryInterface(REFIID iid, Q** out) const {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return p ? p->QueryInterface(iid, reinterpret_cast<void**>(out)) : E_POINTER;
    }

    T* p = nullptr;
};
