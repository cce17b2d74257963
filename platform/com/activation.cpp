// Finding, loading and unloading the modules that serve classes, and their registration.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com/detail/com_log.h"
#include "platform/com/detail/manifest.h"
#include "platform/com/objbase.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"

namespace com {

namespace {

// A manifest is small; anything larger is not one.
constexpr std::uintmax_t kMaxManifestBytes = 1 << 20;

// Carriage returns count as blanks here, so a manifest with CRLF line ends parses like one with
// LF. Text made only of blanks gives an empty string.
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A file that can't be measured or opened, or is too large, gives an empty list, and the callers
// then go on to the registry. Nothing is cached: a changed manifest counts from the next lookup.
std::vector<ManifestClass> ReadManifest(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    if (size > kMaxManifestBytes) {
        ComLog("manifest %s: larger than a manifest can be, ignored", path.c_str());
        return {};
    }
    const int fd = winpath::OpenFileNative(path, O_RDONLY);
    if (fd < 0)
        return {};
    std::string text;
    char chunk[4096];
    // The size is tested again while reading, because the file may have grown since it was
    // measured. A read error ends the loop like the end of the file, and what was read by then is
    // parsed.
    for (ssize_t n; text.size() <= kMaxManifestBytes && (n = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return ParseManifest(text, path.c_str());
}

std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash);
}

// The registry's default value of a key under HKEY_CLASSES_ROOT; empty when missing.
std::string ClassesValue(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    // A value that doesn't fit in 1024 bytes makes the query fail, and the key then counts as
    // having no value.
    char data[1024];
    DWORD size = sizeof data;
    DWORD type = 0;
    std::string value;
    // The size counts the terminating NUL, so one byte is dropped: 8 bytes give 7 characters.
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ && size > 0)
        value.assign(data, size - 1);
    RegCloseKey(key);
    return value;
}

// The module file (native, case resolved) serving a class.
HRESULT FindModule(REFCLSID clsid, std::string& nativePath) {
    const std::string manifest = ManifestPath();
    // The manifest comes before the registry, and its first section with this class id decides. If
    // that section's module name is refused, the search ends there and the registration isn't
    // tried.
    for (const ManifestClass& c : ReadManifest(manifest))
        if (IsEqualGUID(c.clsid, clsid)) {
            std::string joined;
            const std::string folder = winpath::FromNative(FolderOf(manifest));
            // The manifest sits beside the modules it names: a name leaving that folder is refused.
            if (!winpath::JoinInside(folder, c.module, joined)) {
                ComLog("manifest %s: module %s lies outside its folder", manifest.c_str(), c.module.c_str());
                return CO_E_DLLNOTFOUND;
            }
            nativePath = winpath::Resolve(joined);
            return S_OK;
        }
    const std::string registered = ClassesValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!registered.empty()) {
        nativePath = winpath::Resolve(registered);
        return S_OK;
    }
    ComLog("class %s: not in the manifest %s nor registered", GuidToString(clsid).c_str(), manifest.c_str());
    return REGDB_E_CLASSNOTREG;
}

struct Module {
    void* handle = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
};

// Guards Modules(). Both the mutex and the map are allocated once and never deleted, so code
// running late in process exit can still use them.
std::mutex& ModuleLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// Loaded modules by canonical path. Use it only while holding ModuleLock().
std::map<std::string, Module>& Modules() {
    static auto* modules = new std::map<std::string, Module>;
    return *modules;
}

// The lock is held from the lookup to the insertion, so two threads asking for the same module
// load it once. dlopen runs the module's initialisers under this lock, which isn't recursive, so
// they must not activate classes themselves.
HRESULT LoadModule(const std::string& nativePath, Module& out) {
    std::lock_guard<std::mutex> guard(ModuleLock());
    // realpath follows links and removes "." and ".." parts, so different spellings of one file
    // share one map entry. Its buffer comes from malloc, hence the free below.
    char* real = realpath(nativePath.c_str(), nullptr);
    if (!real) {
        ComLog("module %s: not found", nativePath.c_str());
        return CO_E_DLLNOTFOUND;
    }
    const std::string key(real);
    std::free(real);
    auto it = Modules().find(key);
    if (it != Modules().end()) {
        out = it->second;
        return S_OK;
    }
    // The loader opens what it is given and waits on a FIFO: a module is a file or nothing.
    if (!winpath::IsRegularFileNative(key)) {
        ComLog("module %s: not a file", key.c_str());
        return CO_E_DLLNOTFOUND;
    }
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call into the module.
    // RTLD_LOCAL keeps the modules' symbols apart, since they export the same entry point names.
    void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        ComLog("module %s: does not load: %s", key.c_str(), why ? why : "?");
        return CO_E_ERRORINDLL;
    }
    Module m;
    m.handle = handle;
    m.getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
    // This export is optional: a module without it works, but CoFreeUnusedLibraries never unloads
    // it.
    m.canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllCanUnloadNow"));
    if (!m.getClassObject) {
        ComLog("module %s: exports no DllGetClassObject", key.c_str());
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    Modules()[key] = m;
    out = m;
    return S_OK;
}

} // namespace

// A section is a [module] line followed by clsid= and progid= lines in either order, so it can be
// judged only when the next one starts or the text ends. "[a.so]" with a progid line and a good
// clsid line adds one class; without the clsid line it is logged and dropped.
std::vector<ManifestClass> ParseManifest(std::string_view text, const char* origin) {
    std::vector<ManifestClass> classes;
    if (!origin)
        origin = "?";
    bool open = false;
    bool valid = false;
    ManifestClass current;
    // open means that a section with a name has begun, valid that its latest clsid line parsed.
    auto finish = [&] {
        if (open && valid)
            classes.push_back(current);
        else if (open)
            ComLog("manifest %s: section [%.200s] has no valid clsid, ignored", origin,
                   current.module.c_str());
    };
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        // After a last line without a newline, this is one past the size; the loop condition then
        // ends the scan before substr could see it.
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            finish();
            current = ManifestClass{};
            current.module = Trim(std::string_view(line).substr(1, line.size() - 2));
            // An empty name, as in "[]", opens no section, so the key lines after it are logged
            // and skipped until the next header.
            open = !current.module.empty();
            valid = false;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!open || eq == std::string::npos) {
            ComLog("manifest %s:%d: line not understood", origin, number);
            continue;
        }
        const std::string key = Trim(std::string_view(line).substr(0, eq));
        const std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (Cp1252EqualNoCase(key, "clsid")) {
            // The last clsid line decides: a bad one after a good one makes the section invalid.
            valid = GuidFromString(value, current.clsid);
            if (!valid)
                ComLog("manifest %s:%d: bad class id", origin, number);
        } else if (Cp1252EqualNoCase(key, "progid")) {
            current.progId = value;
        } else {
            ComLog("manifest %s:%d: unknown key", origin, number);
        }
    }
    finish();
    return classes;
}

// A non-empty PLATFORM_MANIFEST wins. Otherwise /opt/app/run gives /opt/app/run.manifest, and if
// the link can't be read, a name relative to the working directory is used.
std::string ManifestPath() {
    if (const char* path = std::getenv("PLATFORM_MANIFEST"); path && *path)
        return path;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("program.manifest") : exe.string() + ".manifest";
}

// Repeats the lookup, with its log lines, but loads nothing. A class that no module is found for
// gives the manifest's path instead.
std::string ClassFileAtFault(REFCLSID clsid) {
    std::string module;
    return SUCCEEDED(FindModule(clsid, module)) ? module : ManifestPath();
}

// The leading brace alone tells a class id from a ProgID, so a malformed id is refused at once and
// not looked up as a name.
HRESULT ClassIdFromName(const char* name, CLSID& clsid) {
    clsid = GUID_NULL;
    if (!name || !*name)
        return CO_E_CLASSSTRING;
    if (name[0] == '{')
        return GuidFromString(name, clsid) ? S_OK : CO_E_CLASSSTRING;
    const std::string manifest = ManifestPath();
    for (const ManifestClass& c : ReadManifest(manifest))
        if (!c.progId.empty() && Cp1252EqualNoCase(c.progId, name)) {
            clsid = c.clsid;
            return S_OK;
        }
    if (GuidFromString(ClassesValue(std::string(name) + "\\CLSID"), clsid))
        return S_OK;
    ComLog("ProgID %s: not in the manifest %s nor registered", name, manifest.c_str());
    return REGDB_E_CLASSNOTREG;
}

int LoadedModuleCount() {
    std::lock_guard<std::mutex> guard(ModuleLock());
    return static_cast<int>(Modules().size());
}

} // namespace com

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG; // in-process servers only
    std::string path;
    HRESULT hr = com::FindModule(rclsid, path);
    if (FAILED(hr))
        return hr;
    com::Module module;
    hr = com::LoadModule(path, module);
    if (FAILED(hr))
        return hr;
    // LoadModule has released the lock by now, so the module may activate other classes from
    // inside this call.
    hr = module.getClassObject(rclsid, riid, ppv);
    if (FAILED(hr))
        com::ComLog("module %s: no class object for %s (0x%08X)", path.c_str(),
                    com::GuidToString(rclsid).c_str(), static_cast<unsigned>(hr));
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // The factory serves this one call, and its reference is dropped whether or not the instance
    // was made.
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    std::string narrow;
    // At most 256 characters are taken, and one from 0x100 up becomes '?'.
    for (std::size_t i = 0; lpszProgID[i] && i < 256; ++i)
        narrow.push_back(lpszProgID[i] < 0x100 ? static_cast<char>(lpszProgID[i]) : '?');
    return com::ClassIdFromName(narrow.c_str(), *lpclsid);
}

// Modules are asked under the lock but closed after its release, because dlclose can run
// destructors that call back into this code. If another thread loads the same file in between,
// dlopen counts a reference of its own and this dlclose doesn't unmap it.
void CoFreeUnusedLibraries() {
    std::vector<void*> unload;
    {
        std::lock_guard<std::mutex> guard(com::ModuleLock());
        for (auto it = com::Modules().begin(); it != com::Modules().end();) {
            // The test is for S_OK itself: S_FALSE, the answer of a module still in use, is a
            // success code too and would pass SUCCEEDED.
            if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
                unload.push_back(it->second.handle);
                it = com::Modules().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (void* handle : unload)
        dlclose(handle);
}
