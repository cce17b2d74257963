/*
 * Keeps one process-wide list of finished blocks, each stored with its kind and the source bytes
 * it was made from. A request by bytes goes through FindOrMake, which scans the list under the
 * registry's lock and calls the caller's maker when nothing matches. A request by identity goes
 * through KnownSharedBlock, which scans the same list without the bytes and makes nothing. It can
 * find a block once a SharedBlock call has recorded that identity on it.
 */
#include "platform/shared_blocks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Block {
    std::string kind;
    std::unique_ptr<char[]> source;
    std::size_t size = 0;
    // What the maker returned, handed out as it is; nothing here frees it.
    const void* data = nullptr;
    std::size_t count = 0;
    std::vector<FileIdentity> identities; // files whose bytes these are
};

struct Registry {
    std::mutex lock;
    std::vector<Block> blocks;
};

// Never destroyed: modules hold pointers into the blocks until the very end of the process.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

namespace {

// The block of these bytes, made from them when there is none yet; own holds them when the caller gave them
// up, else they are copied once a block is made. The block is known by identity too when one is given.
const void* FindOrMake(const char* kind, const char* source, std::unique_ptr<char[]> own, std::size_t size,
                       const FileIdentity* identity, MakeSharedBlock make, void* context,
                       std::size_t& count) {
    count = 0;
    if (!kind || !make || (!source && size))
        return nullptr;
    Registry& registry = TheRegistry();
    // Held while make runs too, so a second thread with the same bytes waits and then finds the
    // finished block. The mutex is not recursive: a maker must not ask for a shared block itself.
    std::lock_guard<std::mutex> guard(registry.lock);
    for (Block& block : registry.blocks) {
        // Sizes are compared first, so memcmp stays inside both buffers, and an empty source,
        // whose pointer may be null, matches on kind and size alone.
        if (block.kind == kind && block.size == size &&
            (size == 0 || std::memcmp(block.source.get(), source, size) == 0)) {
            // Two files with equal bytes share one block that carries both identities.
            if (identity && std::find(block.identities.begin(), block.identities.end(), *identity) ==
                                block.identities.end())
                block.identities.push_back(*identity);
            count = block.count;
            return block.data;
        }
    }
    if (!own) {
        own.reset(new char[std::max<std::size_t>(size, 1)]);
        if (size)
            std::memcpy(own.get(), source, size);
    }
    std::size_t made = 0;
    const void* data = make(context, made);
    if (!data)
        return nullptr;
    registry.blocks.push_back(Block{kind, std::move(own), size, data, made, {}});
    if (identity)
        registry.blocks.back().identities.push_back(*identity);
    count = made;
    return data;
}

} // namespace

const void* SharedBlock(const char* kind, const char* source, std::size_t size, MakeSharedBlock make,
                        void* context, std::size_t& count) {
    return FindOrMake(kind, source, nullptr, size, nullptr, make, context, count);
}

const void* SharedBlock(const char* kind, std::unique_ptr<char[]> source, std::size_t size,
                        MakeSharedBlock make, void* context, std::size_t& count) {
    // Read before the move: arguments are evaluated in no fixed order, so source.get() inside the
    // call could already give null.
    const char* bytes = source.get();
    return FindOrMake(kind, bytes, std::move(source), size, nullptr, make, context, count);
}

const void* SharedBlock(const char* kind, std::unique_ptr<char[]> source, std::size_t size,
                        const FileIdentity* identity, MakeSharedBlock make, void* context,
                        std::size_t& count) {
    const char* bytes = source.get();
    return FindOrMake(kind, bytes, std::move(source), size, identity, make, context, count);
}

const void* KnownSharedBlock(const char* kind, const FileIdentity& identity, std::size_t& count) {
    count = 0;
    if (!kind)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const Block& block : registry.blocks) {
        if (block.kind == kind && block.size == identity.size &&
            std::find(block.identities.begin(), block.identities.end(), identity) != block.identities.end()) {
            count = block.count;
            return block.data;
        }
    }
    return nullptr;
}

} // namespace platform
