#include "pixels/CodecModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "dicomlib/CLogFile.h"

namespace {

std::atomic<const CodecTable*> gLinked{nullptr};

struct LoadedCodecs {
    const CodecTable* table = nullptr;
    std::string why;
};

// The folder of the file (program or module) this code was linked into.
std::string OwnFolder() {
    Dl_info info{};
    std::string file;
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) && info.dli_fname && info.dli_fname[0] == '/') {
        file = info.dli_fname;
    } else { // the program itself, which the loader may name by a relative path
        char path[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0)
            return {};
        file.assign(path, static_cast<std::size_t>(n));
    }
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool IsComplete(const CodecTable* t) {
    return t && t->version == kCodecTableVersion && t->decode && t->canDecode && t->encode &&
           t->writeJpegFile && t->jpegWriteError && t->clearJpegWriteError && t->openLog;
}

LoadedCodecs LoadBesideThisFile() {
    LoadedCodecs loaded;
    const std::string folder = OwnFolder();
    if (folder.empty())
        loaded.why = "the folder of the program is unknown";
    else
        loaded.table = LoadCodecModule(folder + kCodecModuleName, loaded.why);
    return loaded;
}

} // namespace

void SetLinkedCodecs(const CodecTable* table) {
    gLinked.store(table, std::memory_order_release);
}

const CodecTable* GetCodecs(std::string* why) {
    if (const CodecTable* linked = gLinked.load(std::memory_order_acquire))
        return linked;
    static std::once_flag once;
    static LoadedCodecs loaded;
    std::call_once(once, [] { loaded = LoadBesideThisFile(); });
    if (!loaded.table && why)
        *why = loaded.why;
    return loaded.table;
}

const CodecTable* LoadCodecModule(const std::string& path, std::string& why) {
    // Never unloaded: decoded stores and codec objects keep pointers into it until the process ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        why = error ? error : path + ": cannot be loaded";
        return nullptr;
    }
    using Entry = const CodecTable* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "GaldricCodecTable"));
    const CodecTable* table = entry ? entry() : nullptr;
    if (!IsComplete(table)) {
        why = path + ": not a codec module of this version";
        dlclose(module);
        return nullptr;
    }
    if (gLogFile.IsOpen())
        table->openLog(gLogFile.GetFileName());
    return table;
}
