// The entry points of Morvane_R.ocx: the module's objects are built and started when it loads and freed
// when it unloads; the host gets the class objects of the control and of its property page, and can register
// the type library and both classes.
#include <iterator>
#include <string>

#include "control/CMorvaneCtrl.h"
#include "control/CMorvanePropPage.h"
#include "control/MorvaneModule.h"
#include "control/resources/resource_ids.h"
#include "dicomlib/CLogFile.h"
#include "platform/com/class_factory.h"
#include "platform/com/objbase.h"
#include "platform/ui/resources.h"

#ifndef SELFREG_E_TYPELIB
#define SELFREG_E_TYPELIB (static_cast<HRESULT>(0x80040200u))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201u))
#endif

namespace {

CControlFactory<CMorvaneCtrl> s_ctrlFactory;
CControlFactory<CMorvanePropPage> s_pageFactory;

// The interfaces the type library declares.
const com::TypeLibInterface kLibraryInterfaces[] = {
    {DIID__DMorvane, "_DMorvane"},
    {DIID__DMorvaneEvents, "_DMorvaneEvents"},
};
// Activate when visible, client site first, inside-out, no linking inside, recompose on resize.
constexpr DWORD kMiscStatus = 0x20191;
constexpr int kToolboxBitmap = 3;

// A text of the module's string table (the module's names as registration writes them).
std::string ResourceText(UINT id) {
    char text[256] = {};
    LoadStringA(MorvaneResourceHandle(), id, text, sizeof text);
    return text;
}

bool ModuleStarted() {
    const MorvaneModuleObjects* module = GetMorvaneModule();
    return module && module->m_app.IsStarted();
}

} // namespace

__attribute__((constructor)) static void MorvaneModuleLoad() {
    MorvaneModuleStart();
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_app.InitInstance();
}

__attribute__((destructor)) static void MorvaneModuleUnload() {
    if (MorvaneModuleObjects* module = GetMorvaneModule())
        module->m_app.ExitInstance();
    MorvaneModuleEnd();
}

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    const bool control = IsEqualCLSID(rclsid, CLSID_MorvaneCtrl);
    if (!control && !IsEqualCLSID(rclsid, CLSID_MorvanePropPage))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!ModuleStarted())
        return E_UNEXPECTED; // the module start failed and said why
    return control ? s_ctrlFactory.QueryInterface(riid, ppv) : s_pageFactory.QueryInterface(riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    return COleControl::LiveObjects() == 0 && CMorvanePropPage::LiveObjects() == 0 &&
                   s_ctrlFactory.Locks() == 0 && s_pageFactory.Locks() == 0
               ? S_OK
               : S_FALSE;
}

// The type library first: without it no class is registered.
MODULE_EXPORT HRESULT DllRegisterServer() {
    const void* here = reinterpret_cast<const void*>(&DllGetClassObject);
    if (FAILED(com::RegisterTypeLibrary(LIBID_MorvaneLib, 1, 0, "MorvaneLib", here, kLibraryInterfaces,
                                        std::size(kLibraryInterfaces))))
        return SELFREG_E_TYPELIB;
    const com::ControlClassInfo control{LIBID_MorvaneLib, 1, 0, kMiscStatus, kToolboxBitmap};
    if (FAILED(com::RegisterControlClass(CLSID_MorvaneCtrl, kMorvaneCtrlProgId,
                                         ResourceText(IDS_MORVANE_NAME).c_str(), here, control)) ||
        FAILED(com::RegisterServer(CLSID_MorvanePropPage, kMorvanePropPageProgId,
                                   ResourceText(IDS_MORVANE_PPG_NAME).c_str(), here)))
        return SELFREG_E_CLASS;
    return S_OK;
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    if (FAILED(com::UnregisterTypeLibrary(LIBID_MorvaneLib, 1, 0, kLibraryInterfaces,
                                          std::size(kLibraryInterfaces))))
        return SELFREG_E_TYPELIB;
    const HRESULT control = com::UnregisterControlClass(CLSID_MorvaneCtrl, kMorvaneCtrlProgId);
    const HRESULT page = com::UnregisterServer(CLSID_MorvanePropPage, kMorvanePropPageProgId);
    return FAILED(control) || FAILED(page) ? SELFREG_E_CLASS : S_OK;
}
