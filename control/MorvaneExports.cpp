// The entry points of Morvane_R.ocx: the module's objects are built and started when it loads and freed
// when it unloads; the host gets the control's class object and can register the classes.
#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLogFile.h"
#include "platform/com/class_factory.h"
#include "platform/com/objbase.h"

#ifndef SELFREG_E_TYPELIB
#define SELFREG_E_TYPELIB (static_cast<HRESULT>(0x80040200u))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201u))
#endif

namespace {

CControlFactory<CMorvaneCtrl> s_ctrlFactory;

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
    if (!IsEqualCLSID(rclsid, CLSID_MorvaneCtrl))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!ModuleStarted())
        return E_UNEXPECTED; // the module start failed and said why
    return s_ctrlFactory.QueryInterface(riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    return COleControl::LiveObjects() == 0 && s_ctrlFactory.Locks() == 0 ? S_OK : S_FALSE;
}

MODULE_EXPORT HRESULT DllRegisterServer() {
    const HRESULT hr = com::RegisterServer(CLSID_MorvaneCtrl, kMorvaneCtrlProgId, "MorvaneControl",
                                           reinterpret_cast<const void*>(&DllGetClassObject));
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    const HRESULT hr = com::UnregisterServer(CLSID_MorvaneCtrl, kMorvaneCtrlProgId);
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}
