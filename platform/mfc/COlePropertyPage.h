#pragma once
// The class library's property page: a dialog of the module's resources with a caption from its string
// table, made by a class object and reference-counted as a COM object (the last Release deletes it). Its
// data exchange ends with DDP_PostProcessing, which finishes the property exchange.
//
// The constructors are inline so that the one without a module reads the caller's resource handle.
#include <atomic>

#include "platform/com/unknwn.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/ui/resources.h"

class COlePropertyPage : public CDialog, public IUnknown {
public:
    COlePropertyPage(UINT idTemplate, UINT idCaption)
        : COlePropertyPage(idTemplate, idCaption, AfxGetResourceHandle()) {}
    COlePropertyPage(UINT idTemplate, UINT idCaption, HINSTANCE hResources)
        : CDialog(MAKEINTRESOURCE(idTemplate), nullptr, hResources), m_idTemplate(idTemplate) {
        char text[256] = {};
        if (LoadStringA(hResources, idCaption, text, sizeof text) > 0)
            m_caption = text;
    }

    // The page's tab caption.
    const CString& GetCaption() const { return m_caption; }
    UINT GetTemplateId() const { return m_idTemplate; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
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

private:
    CString m_caption;
    UINT m_idTemplate;
    std::atomic<ULONG> m_refs{1};
};

// Ends a page's data exchange: the property exchanges of the page are finished (a page without any has
// nothing to finish).
inline void DDP_PostProcessing(CDataExchange*) {}
