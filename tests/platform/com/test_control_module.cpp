// A small control module for the component layer's tests: a control with a member of every argument type,
// its events, and the module's four exports.
#include <string>

#include "platform/com/class_factory.h"
#include "platform/com/objbase.h"
#include "platform/com/olectl.h"
#include "platform/win32/threads.h"
#include "tests/platform/com/test_control_tables.h"

namespace {

// A control whose state is a few plain fields, with one member per argument type the tests want to
// pass. Outside callers reach the members by dispid through the dispatch map at the end of the
// class. The call count rises in SetCaption, Add and Notify and nowhere else, so the other members
// can be called without disturbing a count a test expects.
class CTestCtrl : public COleControl {
public:
    // Allocates a new BSTR on each read; the caller owns it and frees it.
    BSTR GetCaption() { return m_caption.AllocSysString(); }
    void SetCaption(LPCSTR value) {
        m_caption = value;
        ++m_calls;
    }
    double GetZoom() { return m_zoom; }
    void SetZoom(double value) { m_zoom = value; }
    BOOL GetActive() { return m_active; }
    void SetActive(BOOL value) { m_active = value; }
    SHORT GetLevel() { return m_level; }
    void SetLevel(SHORT value) { m_level = value; }
    LONG GetCalls() { return m_calls; }

    LONG Add(SHORT a, LONG b) {
        ++m_calls;
        return a + b;
    }
    double Scale(FLOAT factor, double value) { return factor * value; }
    BSTR Describe(LPCSTR name, BOOL upper) {
        // The suffix is joined before the case change, so it is raised too: "ab" gives "AB UP"
        // with the flag and "ab down" without it.
        CString text = CString(name) + (upper ? " UP" : " down");
        if (upper)
            text.MakeUpper();
        return text.AllocSysString();
    }
    void SetAddress(LONGLONG address) {
        // Stored before the event fires, so a sink that calls GetAddress from its handler reads
        // the new value.
        m_address = address;
        FireAddressSeen(address);
    }
    LONGLONG GetAddress() { return m_address; }
    void GetSize(LONG* width, LONG* height) {
        CRect r;
        GetClientRect(&r);
        *width = r.Width();
        *height = r.Height();
    }
    BOOL Rename(BSTR* name) {
        // The text is copied out first, because the caller's string is freed on the next line. The
        // parameter is in and out: the old BSTR is released here and the caller owns the new one,
        // so "x" comes back as "renamed x".
        const std::string old = com::Cp1252FromBstr(*name);
        SysFreeString(*name);
        *name = CString(("renamed " + old).c_str()).AllocSysString();
        return TRUE;
    }
    LONG CallsOf(IDispatch* other) {
        // Stays -1 when there is no object or its Invoke fails. Dispid 5 is the Calls row of the
        // table, whose VT_I4 type is why lVal is read.
        LONG calls = -1;
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (other &&
            SUCCEEDED(other->Invoke(5, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr)))
            calls = result.lVal;
        VariantClear(&result);
        return calls;
    }
    // COM identity holds only between IUnknown pointers, since two interfaces of one object may
    // have different addresses. A null argument leaves theirs null and so compares unequal.
    BOOL IsSelf(IUnknown* unknown) {
        IUnknown* mine = nullptr;
        QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
        IUnknown* theirs = nullptr;
        if (unknown)
            unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        const BOOL same = mine == theirs;
        if (theirs)
            theirs->Release();
        mine->Release();
        return same;
    }
    IDispatch* Self() {
        // The returned pointer carries its own reference, which the caller releases.
        AddRef();
        return static_cast<IDispatch*>(this);
    }
    void Notify(LONG value) {
        // Consistent before the event: a sink reads the count back from inside it.
        ++m_calls;
        FireChanged(value, m_caption.GetString(), m_zoom);
    }
    // Cast to the signed VT_I4 of the table, so an id above 0x7FFFFFFF would read as negative.
    LONG ThreadId() { return static_cast<LONG>(GetCurrentThreadId()); }

    GALDRIC_DISPATCH_MAP(CTestCtrl, TESTCTRL_DISPATCH)
    GALDRIC_EVENT_MAP(TESTCTRL_EVENTS, DIID_TestCtrlEvents)

private:
    CString m_caption;
    double m_zoom = 1.0;
    BOOL m_active = FALSE;
    SHORT m_level = 0;
    LONG m_calls = 0;
    LONGLONG m_address = 0;
};

// The one factory of the module: class object requests are answered from it, and its lock count
// helps decide whether the module may unload.
CControlFactory<CTestCtrl> s_factory;

} // namespace

// C linkage keeps the names unmangled and default visibility exports them, so that dlsym can find
// "DllRegisterServer" by its plain name.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The out pointer is already null here, so a refused class leaves the caller nothing to
    // release.
    if (!IsEqualCLSID(rclsid, CLSID_TestCtrl))
        return CLASS_E_CLASSNOTAVAILABLE;
    return s_factory.QueryInterface(riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    // Either a living control or a lock on the factory keeps the module loaded.
    return COleControl::LiveObjects() == 0 && s_factory.Locks() == 0 ? S_OK : S_FALSE;
}

MODULE_EXPORT HRESULT DllRegisterServer() {
    return com::RegisterServer(CLSID_TestCtrl, TESTCTRL_PROGID, "Galdric test control",
                               reinterpret_cast<const void*>(&DllGetClassObject));
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    return com::UnregisterServer(CLSID_TestCtrl, TESTCTRL_PROGID);
}
