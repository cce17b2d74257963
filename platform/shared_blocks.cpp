#include "platform/shared_blocks.h"

#include <mutex>
#include <string>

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

const void* SharedBlock(const char* kind, std::vector<char>&& source, MakeSharedBlock make, void* context,
                        std::size_t& count) {
    count = 0;
    if (!kind || !make)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const Block& block : registry.blocks) {
        if (block.kind == kind && block.source == source) {
            count = block.count;
            return block.data;
        }
    }
    std::size_t made = 0;
    const void* data = make(source, context, made);
    if (!data)
        return nullptr;
    registry.blocks.push_back(Block{kind, std::move(source), data, made});
    count = made;
    return data;
}

} // namespace platform
