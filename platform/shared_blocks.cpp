#include "platform/shared_blocks.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Block {
    std::string kind;
    std::vector<char> source;
    const void* data = nullptr;
    std::size_t count = 0;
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

const void* SharedBlock(const char* kind, const char* source, std::size_t size, MakeSharedBlock make,
                        void* context, std::size_t& count) {
    count = 0;
    if (!kind || !make || (!source && size))
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const Block& block : registry.blocks) {
        if (block.kind == kind && block.source.size() == size &&
            (size == 0 || std::memcmp(block.source.data(), source, size) == 0)) {
            count = block.count;
            return block.data;
        }
    }
    std::size_t made = 0;
    const void* data = make(context, made);
    if (!data)
        return nullptr;
    registry.blocks.push_back(Block{kind, std::vector<char>(source, source + size), data, made});
    count = made;
    return data;
}

} // namespace platform
