#pragma once
// Activation of in-process classes, without registration.
//
// A class is found first in the program's manifest (docs/com-activation.md): a text file beside the program,
// named as the program with ".manifest" added ($PLATFORM_MANIFEST names another one), where each section
// names a module file (relative to the manifest's folder, matched ignoring case) with the class id and
// ProgID it serves. A class the manifest does not name is looked up in the registry store, as
// DllRegisterServer wrote it. The module is loaded once per process (dlopen, RTLD_LOCAL) and asked for its
// class object through its exported DllGetClassObject; CoFreeUnusedLibraries unloads the modules whose
// DllCanUnloadNow agrees.
//
// Failures give their HRESULT and a log line: REGDB_E_CLASSNOTREG for a class (or ProgID) found nowhere,
// CO_E_DLLNOTFOUND for a module file that is not there, CO_E_ERRORINDLL for one that does not load or lacks
// the export, and what the module's DllGetClassObject answers (CLASS_E_CLASSNOTAVAILABLE for a class it
// does not serve).
#include <string>

#include "platform/com/unknwn.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_ALL 0x17

PLATFORM_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid,
                                      LPVOID* ppv);
PLATFORM_API HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                      LPVOID* ppv);
PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
PLATFORM_API void CoFreeUnusedLibraries();

namespace com {

// The class id of a ProgID (ignoring case), or of a braced class id text.
PLATFORM_API HRESULT ClassIdFromName(const char* progIdOrClsid, CLSID& clsid);
// The manifest the program reads, native form.
PLATFORM_API std::string ManifestPath();
// For a class that could not be created, the program file at fault, native form: the module the manifest
// (or the registry) names for the class, which is then missing, does not load or does not make the object;
// the manifest itself when it does not name the class (missing, damaged) or names a module outside its
// folder.
PLATFORM_API std::string ClassFileAtFault(REFCLSID clsid);
// Modules loaded now (for checks of unloading).
PLATFORM_API int LoadedModuleCount();

// What a module's DllRegisterServer and DllUnregisterServer write and remove, under HKEY_CLASSES_ROOT
// (HKEY_LOCAL_MACHINE\SOFTWARE\Classes):
//   CLSID\{clsid}                    (default) description
//   CLSID\{clsid}\InprocServer32     (default) the module's path (Windows form); ThreadingModel "Apartment"
//   CLSID\{clsid}\ProgID             (default) progId
//   <progId>                         (default) description
//   <progId>\CLSID                   (default) {clsid}
// The module is the one holding `addressInModule` (any function of it). SELFREG_E_CLASS-like failures are
// REGDB_E_WRITEREGDB.
PLATFORM_API HRESULT RegisterServer(REFCLSID clsid, const char* progId, const char* description,
                                    const void* addressInModule);
// Removes those keys; S_OK also when they were already gone.
PLATFORM_API HRESULT UnregisterServer(REFCLSID clsid, const char* progId);

// What an ActiveX control's class adds to RegisterServer's keys:
//   CLSID\{clsid}\Control            (default) ""
//   CLSID\{clsid}\MiscStatus         (default) "0"; its subkey 1 (default) the status, in decimal
//   CLSID\{clsid}\ToolboxBitmap32    (default) "<module's path>, <bitmap>"
//   CLSID\{clsid}\TypeLib            (default) {libid}
//   CLSID\{clsid}\Version            (default) "<major>.<minor>"
struct ControlClassInfo {
    GUID typeLib;
    WORD major, minor;
    DWORD miscStatus;
    int toolboxBitmap;
};
PLATFORM_API HRESULT RegisterControlClass(REFCLSID clsid, const char* progId, const char* description,
                                          const void* addressInModule, const ControlClassInfo& info);
PLATFORM_API HRESULT UnregisterControlClass(REFCLSID clsid, const char* progId);

// A type library, as its module declares it: its interfaces registered under HKEY_CLASSES_ROOT with
//   TypeLib\{libid}\<major>.<minor>          (default) name
//   TypeLib\{libid}\<major>.<minor>\0\win32  (default) the module's path (Windows form)
//   TypeLib\{libid}\<major>.<minor>\FLAGS    (default) "0"
//   Interface\{iid}                          (default) the interface's name
//   Interface\{iid}\TypeLib                  (default) {libid}; Version "<major>.<minor>"
// A key that cannot be written gives TYPE_E_REGISTRYACCESS; removal of keys already gone succeeds.
struct TypeLibInterface {
    IID iid;
    const char* name;
};
PLATFORM_API HRESULT RegisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const char* name,
                                         const void* addressInModule, const TypeLibInterface* interfaces,
                                         std::size_t count);
PLATFORM_API HRESULT UnregisterTypeLibrary(REFGUID libid, WORD major, WORD minor,
                                           const TypeLibInterface* interfaces, std::size_t count);

} // namespace com
