// A window hosting a control: creation through the manifest, calls through its dispatch interface.
#include <cstdarg>

#include "platform/com/comptr.h"
#include "platform/com/detail/com_log.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/objbase.h"
#include "platform/com/olectl.h"
#include "platform/mfc/CWnd.h"

// What a hosting CWnd holds of its control.
class COleControlSite {
public:
    // Three references to the same control, one for each interface used here. Deleting the site
    // releases them all.
    CComPtr<IUnknown> unknown;
    CComPtr<IDispatch> dispatch;
    CComPtr<IOleControlWindow> window;
};

BOOL CWnd::CreateControl(LPCSTR pszClass, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID) {
    CLSID clsid;
    if (FAILED(com::ClassIdFromName(pszClass, clsid))) {
        com::ComLog("CreateControl: unknown class %s", pszClass ? pszClass : "(null)");
        return FALSE;
    }
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID) {
    // A CWnd hosts one control at a time, and neither an existing window nor a missing parent
    // window is accepted.
    if (m_pCtrlSite || m_hWnd || !pParentWnd || !pParentWnd->m_hWnd) {
        com::ComLog("CreateControl: %s",
                    m_pCtrlSite || m_hWnd ? "this window exists already" : "no parent window");
        return FALSE;
    }
    // Owns the references until every step has succeeded: on a failure the early return deletes
    // the site, which releases whatever was obtained.
    auto site = std::make_unique<COleControlSite>();
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&site->unknown));
    // Each step runs only if the one before succeeded, so hr keeps the first failure for the log
    // line below.
    if (SUCCEEDED(hr))
        hr = site->unknown.QueryInterface(IID_IDispatch, &site->dispatch);
    if (SUCCEEDED(hr))
        hr = site->unknown.QueryInterface(IID_IOleControlWindow, &site->window);
    HWND hwnd = nullptr;
    if (SUCCEEDED(hr))
        hr = site->window->CreateControlWindow(pParentWnd->m_hWnd, &rect, nID, dwStyle, &hwnd);
    if (FAILED(hr)) {
        com::ComLog("CreateControl: class %s not created (0x%08X)", com::GuidToString(clsid).c_str(),
                    static_cast<unsigned>(hr));
        return FALSE;
    }
    m_pCtrlSite = site.release();
    m_hWnd = hwnd; // the control's own object stays attached to its window
    return TRUE;
}

// Call this only while a control is hosted, as site is used without a null check. The members are
// cleared first, so code called back while the window is destroyed finds no control here.
void CWnd::DestroyControlSite() {
    COleControlSite* site = m_pCtrlSite;
    m_pCtrlSite = nullptr;
    m_hWnd = nullptr;
    if (site->window)
        site->window->DestroyControlWindow();
    delete site; // the last references go, and the control with them
}

// The pointer is borrowed: no reference is added, so the caller must not release it without an
// AddRef of its own.
IUnknown* CWnd::GetControlUnknown() const {
    return m_pCtrlSite ? static_cast<IUnknown*>(m_pCtrlSite->unknown) : nullptr;
}

HRESULT CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                           ...) {
    va_list args;
    va_start(args, pbParamInfo);
    // Without a control a null dispatch pointer is passed on, and InvokeHelperV decides the
    // result.
    const HRESULT hr =
        com::InvokeHelperV(m_pCtrlSite ? static_cast<IDispatch*>(m_pCtrlSite->dispatch) : nullptr, dwDispID,
                           wFlags, vtRet, pvRet, pbParamInfo, args);
    va_end(args);
    return hr;
}
