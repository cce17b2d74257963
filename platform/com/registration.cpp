// Self-registration of a module's classes and type library in the registry store, under
// HKEY_CLASSES_ROOT, as DllRegisterServer and DllUnregisterServer write and remove them.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/detail/com_log.h"
#include "platform/com/objbase.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"

namespace com {

namespace {

// Creates the key when it is missing, or opens it when it exists, so registering again overwrites
// the old values. A null name writes the key's default value; otherwise the named value is
// written. The result is the first registry error code, or ERROR_SUCCESS.
LONG SetDefault(const std::string& subKey, const char* name, const std::string& value) {
    HKEY key = nullptr;
    LONG rc =
        RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The size includes the terminating null, as REG_SZ data requires, so an empty string is
    // stored as one byte.
    rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return rc;
}

// A key that is already absent counts as deleted, which lets unregistering be repeated or follow a
// partial registration. RegDeleteKey refuses a key that still has subkeys, so callers must delete
// from the leaves upward.
bool DeleteKey(const std::string& subKey) {
    const LONG rc = RegDeleteKeyA(HKEY_CLASSES_ROOT, subKey.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

} // namespace

// addressInModule may be any address inside the module being registered: dladdr maps it back to
// the loaded file, whose path becomes the InprocServer32 value. A null description is stored as
// empty text, but a null or empty progId is refused before anything is written.
HRESULT RegisterServer(REFCLSID clsid, const char* progId, const char* description,
                       const void* addressInModule) {
    Dl_info info{};
    if (!progId || !*progId || !dladdr(addressInModule, &info) || !info.dli_fname)
        return E_INVALIDARG;
    // Resolves links and relative parts, so the stored path does not depend on the current
    // directory. realpath allocates the buffer, hence the free once the path is converted.
    char* real = realpath(info.dli_fname, nullptr);
    if (!real)
        return E_FAIL;
    const std::string module = winpath::FromNative(real);
    std::free(real);
    const std::string cls = "CLSID\\" + GuidToString(clsid);
    const std::string text = description ? description : "";
    // The initializers run in order and all of them run, even after one has failed; the loop below
    // then reports the first failure. Keys already written stay.
    const LONG results[] = {
        SetDefault(cls, nullptr, text),
        SetDefault(cls + "\\InprocServer32", nullptr, module),
        SetDefault(cls + "\\InprocServer32", "ThreadingModel", "Apartment"),
        SetDefault(cls + "\\ProgID", nullptr, progId),
        SetDefault(progId, nullptr, text),
        SetDefault(std::string(progId) + "\\CLSID", nullptr, GuidToString(clsid)),
    };
    for (LONG rc : results)
        if (rc != ERROR_SUCCESS) {
            ComLog("DllRegisterServer: registry write failed (%ld) for %s", static_cast<long>(rc), progId);
            return REGDB_E_WRITEREGDB;
        }
    return S_OK;
}

HRESULT UnregisterServer(REFCLSID clsid, const char* progId) {
    const std::string cls = "CLSID\\" + GuidToString(clsid);
    // Subkeys go first, and && stops at the first failure, so the class key is tried only once
    // both of these are gone.
    bool ok = DeleteKey(cls + "\\InprocServer32") && DeleteKey(cls + "\\ProgID") && DeleteKey(cls);
    // With ok last in the chain, the progId keys are attempted even when the CLSID part failed,
    // and that failure is still reported.
    if (progId && *progId)
        ok = DeleteKey(std::string(progId) + "\\CLSID") && DeleteKey(progId) && ok;
    return ok ? S_OK : REGDB_E_WRITEREGDB;
}

namespace {

// The Windows-form path of the module holding the address; empty when it cannot be told.
std::string ModulePathOf(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname)
        return {};
    char* real = realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    const std::string module = winpath::FromNative(real);
    std::free(real);
    return module;
}

std::string VersionText(WORD major, WORD minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

} // namespace

// The basic registration comes first because it also checks progId and the address; when it fails,
// none of the control keys are written.
HRESULT RegisterControlClass(REFCLSID clsid, const char* progId, const char* description,
                             const void* addressInModule, const ControlClassInfo& info) {
    const HRESULT hr = RegisterServer(clsid, progId, description, addressInModule);
    if (FAILED(hr))
        return hr;
    const std::string cls = "CLSID\\" + GuidToString(clsid);
    const LONG results[] = {
        SetDefault(cls + "\\Control", nullptr, ""),
        SetDefault(cls + "\\MiscStatus", nullptr, "0"),
        SetDefault(cls + "\\MiscStatus\\1", nullptr, std::to_string(info.miscStatus)),
        SetDefault(cls + "\\ToolboxBitmap32", nullptr,
                   ModulePathOf(addressInModule) + ", " + std::to_string(info.toolboxBitmap)),
        SetDefault(cls + "\\TypeLib", nullptr, GuidToString(info.typeLib)),
        SetDefault(cls + "\\Version", nullptr, VersionText(info.major, info.minor)),
    };
    for (LONG rc : results)
        if (rc != ERROR_SUCCESS) {
            ComLog("DllRegisterServer: registry write failed (%ld) for %s", static_cast<long>(rc), progId);
            return REGDB_E_WRITEREGDB;
        }
    return S_OK;
}

// The control subkeys must go before UnregisterServer, which deletes the class key above them.
// Inside the list, MiscStatus\1 precedes MiscStatus for the same reason. A failed delete does not
// stop the rest.
HRESULT UnregisterControlClass(REFCLSID clsid, const char* progId) {
    const std::string cls = "CLSID\\" + GuidToString(clsid);
    bool ok = true;
    for (const char* sub :
         {"\\Control", "\\MiscStatus\\1", "\\MiscStatus", "\\ToolboxBitmap32", "\\TypeLib", "\\Version"})
        ok = DeleteKey(cls + sub) && ok;
    const HRESULT hr = UnregisterServer(clsid, progId);
    return ok ? hr : REGDB_E_WRITEREGDB;
}

HRESULT RegisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const char* name,
                            const void* addressInModule, const TypeLibInterface* interfaces,
                            std::size_t count) {
    const std::string module = ModulePathOf(addressInModule);
    // A null interfaces pointer is accepted only with a count of 0, which registers the library
    // alone.
    if (module.empty() || !name || (count && !interfaces))
        return E_INVALIDARG;
    const std::string lib = "TypeLib\\" + GuidToString(libid) + "\\" + VersionText(major, minor);
    // Unlike the class registration, this stops at the first failed write, and the loop then
    // writes no interfaces. Version 1 and 0 gives a key ending in "\1.0"; creating "\0\win32"
    // below it also creates the "\0" level.
    bool ok = SetDefault(lib, nullptr, name) == ERROR_SUCCESS &&
              SetDefault(lib + "\\0\\win32", nullptr, module) == ERROR_SUCCESS &&
              SetDefault(lib + "\\FLAGS", nullptr, "0") == ERROR_SUCCESS;
    for (std::size_t i = 0; ok && i < count; ++i) {
        const std::string key = "Interface\\" + GuidToString(interfaces[i].iid);
        ok = SetDefault(key, nullptr, interfaces[i].name ? interfaces[i].name : "") == ERROR_SUCCESS &&
             SetDefault(key + "\\TypeLib", nullptr, GuidToString(libid)) == ERROR_SUCCESS &&
             SetDefault(key + "\\TypeLib", "Version", VersionText(major, minor)) == ERROR_SUCCESS;
    }
    if (!ok) {
        ComLog("type library %s %s: registry write failed", name, GuidToString(libid).c_str());
        return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
}

HRESULT UnregisterTypeLibrary(REFGUID libid, WORD major, WORD minor, const TypeLibInterface* interfaces,
                              std::size_t count) {
    if (count && !interfaces)
        return E_INVALIDARG;
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string key = "Interface\\" + GuidToString(interfaces[i].iid);
        ok = DeleteKey(key + "\\TypeLib") && DeleteKey(key) && ok;
    }
    const std::string library = "TypeLib\\" + GuidToString(libid);
    const std::string lib = library + "\\" + VersionText(major, minor);
    // The "\0" key was created only as the parent of win32, but needs its own delete before the
    // version key can go.
    ok = DeleteKey(lib + "\\0\\win32") && DeleteKey(lib + "\\0") && DeleteKey(lib + "\\FLAGS") &&
         DeleteKey(lib) && ok;
    // The library's key goes with its last version.
    HKEY rest = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, library.c_str(), 0, KEY_READ, &rest) == ERROR_SUCCESS) {
        char sub[64];
        DWORD chars = sizeof sub;
        // One lookup at index 0 is enough: if version 1.0 was just removed and 2.0 remains, it
        // finds "2.0" and the library key stays.
        const bool empty =
            RegEnumKeyExA(rest, 0, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
        RegCloseKey(rest);
        if (empty)
            ok = DeleteKey(library) && ok;
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

} // namespace com
