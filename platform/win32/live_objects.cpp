/*
 * Keeps one mutex-guarded map from object address to kind: noting writes an entry, forgetting
 * erases it, and the query compares the stored kind without reading the object.
 */
#include "platform/win32/live_objects.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace platform {

namespace {

std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const void*, LiveKind>& Live() {
    static auto* live = new std::unordered_map<const void*, LiveKind>; // outlives every static object
    return *live;
}

} // namespace

void NoteLiveObject(const void* object, LiveKind kind) noexcept {
    if (!object)
        return;
    std::lock_guard<std::mutex> guard(LiveLock());
    try {
        // Assignment overwrites, so an address noted again takes the newer kind.
        Live()[object] = kind;
    } catch (const std::bad_alloc&) {
    }
}

void ForgetLiveObject(const void* object) noexcept {
    std::lock_guard<std::mutex> guard(LiveLock());
    Live().erase(object);
}

bool IsLiveObject(const void* object, LiveKind kind) noexcept {
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(LiveLock());
    // An address noted under another kind answers false, as an unknown one does.
    const auto found = Live().find(object);
    return found != Live().end() && found->second == kind;
}

} // namespace platform
