#pragma once
// The class library's property page: a dialog of the module's resources with a caption from its string
// table, made by a class object and reference-counted as a COM object (the last Release deletes it). Its
// data exchange ends with DDP_PostProcessing, which finishes the property exchange.
//
// The constructors are inline so that the one without a module reads the caller's resource handle.
#include "platform/com/com_object.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/ui/resources.h"

class COlePropertyPage : public CDialog, public CComObjectOf<IUnknown, &IID_IUnknown> {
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

private:
    CString m_caption;
    UINT m_idTemplate;
};

// Ends a page's data exchange: the property exchanges of the page are finished (a page without any has
// nothing to finish).
inline void DDP_PostProcessing(CDataExchange*) {}
