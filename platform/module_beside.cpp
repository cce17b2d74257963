#include "platform/module_beside.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/win32/paths.h"

namespace platform {

std::string FolderOf(const void* address) {
    Dl_info info{};
    std::string file;
    if (dladdr(address, &info) && info.dli_fname && info.dli_fname[0] == '/') {
        file = info.dli_fname;
    } else { // the program itself, which the loader names as it was started, maybe by a relative path
        char path[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0)
            return {};
        file.assign(path, static_cast<std::size_t>(n));
    }
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void* LoadModule(const std::string& path, std::string& why) {
    // The loader opens what it is given and waits on a FIFO: a module is a file or nothing.
    if (!winpath::IsRegularFileNative(path)) {
        struct stat status {};
        why = path + ": " + (::stat(path.c_str(), &status) != 0 ? std::strerror(errno) : "not a file");
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        why = error ? error : path + ": cannot be loaded";
    }
    return module;
}

void* LoadModuleBeside(const void* address, const char* name, std::string& why) {
    const std::string folder = FolderOf(address);
    if (folder.empty()) {
        why = std::string(name) + ": the folder of the program is unknown";
        return nullptr;
    }
    return LoadModule(folder + name, why);
}

} // namespace platform
