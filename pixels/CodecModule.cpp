/*
 * Hands out the codec table, either the one installed through SetLinkedCodecs or one loaded from
 * the module beside this code. The first GetCodecs call that finds no linked table loads the
 * module and opens a caller on sl_jpeg_compression; later calls reuse that outcome, a failure
 * included. The caller is closed when the static that holds it is destroyed, while an accepted
 * module stays loaded.
 */
#include "pixels/CodecModule.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "dicomlib/CLogFile.h"
#include "pixels/CodecLock.h"
#include "platform/module_beside.h"

namespace {

std::atomic<const CodecTable*> gLinked{nullptr};

struct LoadedCodecs {
    LoadedCodecs() = default;
    LoadedCodecs(const LoadedCodecs&) = delete;
    LoadedCodecs& operator=(const LoadedCodecs&) = delete;
    // The caller's lock is this file's: the caller goes when this file's module is unloaded.
    ~LoadedCodecs() {
        if (codecs.caller)
            codecs.table->closeCaller(codecs.caller);
    }
    Codecs codecs{nullptr, nullptr};
    std::string why;
};

// The version is compared before any entry is read, since a table of another version may be laid
// out differently.
bool IsComplete(const CodecTable* t) {
    return t && t->version == kCodecTableVersion && t->openCaller && t->closeCaller && t->decode &&
           t->canDecode && t->encode && t->writeJpegFile && t->jpegWriteError && t->clearJpegWriteError &&
           t->openLog;
}

// The module beside the file holding this code, with a caller of its own on this file's codec lock.
void LoadBesideThisFile(LoadedCodecs& loaded) {
    const std::string folder = platform::FolderOf(reinterpret_cast<const void*>(&LoadBesideThisFile));
    if (folder.empty()) {
        loaded.why = "the folder of the program is unknown";
        return;
    }
    const CodecTable* table = LoadCodecModule(folder + kCodecModuleName, loaded.why);
    if (!table)
        return;
    loaded.codecs = {table, table->openCaller(&sl_jpeg_compression)};
    if (!loaded.codecs.caller) {
        // With the table null again, GetCodecs reports a failure and passes on `why`.
        loaded.codecs.table = nullptr;
        loaded.why = "out of memory for the codecs";
    }
}

} // namespace

void SetLinkedCodecs(const CodecTable* table) {
    gLinked.store(table, std::memory_order_release);
}

const Codecs* GetCodecs(std::string* why) {
    if (const CodecTable* linked = gLinked.load(std::memory_order_acquire)) {
        static const Codecs codecs{linked, nullptr};
        return &codecs;
    }
    static std::once_flag once;
    static LoadedCodecs loaded;
    // Threads that arrive during the load wait here until it has ended. A failed load also counts
    // as done, so it is not tried again and `why` keeps its first reason.
    std::call_once(once, [] { LoadBesideThisFile(loaded); });
    if (!loaded.codecs.table && why)
        *why = loaded.why;
    return loaded.codecs.table ? &loaded.codecs : nullptr;
}

const CodecTable* LoadCodecModule(const std::string& path, std::string& why) {
    // Never unloaded: decoded stores and codec objects keep pointers into it until the process ends.
    void* module = platform::LoadModule(path, why);
    if (!module)
        return nullptr;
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
