#pragma once
// A heap object offering one interface I (and IUnknown): its reference count, made at one, and
// QueryInterface. The last Release deletes it.
#include <atomic>

#include "platform/com/unknwn.h"

template <class I, const IID* Iid> class CComObjectOf : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CComObjectOf() = default;
    virtual ~CComObjectOf() = default;

private:
    std::atomic<ULONG> m_refs{1};
};
