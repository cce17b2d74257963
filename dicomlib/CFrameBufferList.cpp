#include "dicomlib/CFrameBufferList.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "dicomlib/PixelBlock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define GALDRIC_X86 1
#endif

namespace {

constexpr std::size_t kSse2Alignment = 16;

// -1 until tested. Two threads may test at once: both store the same answer.
std::atomic<int> s_hasMmx{-1};
std::atomic<int> s_hasSse{-1};
std::atomic<int> s_useSse2{-1};

template <typename Test> bool Cached(std::atomic<int>& cache, Test test) {
    int value = cache.load(std::memory_order_relaxed);
    if (value < 0) {
        value = test() ? 1 : 0;
        cache.store(value, std::memory_order_relaxed);
    }
    return value != 0;
}

#ifdef GALDRIC_X86
// AMD's extended MMX (leaf 0x80000001, EDX bit 22), which the SSE test accepts in place of SSE.
bool HasExtendedMmx() {
    unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest < 0x80000001u)
        return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 22)) != 0;
}
#endif

} // namespace

bool ProcessorHasMmx() {
#ifdef GALDRIC_X86
    return Cached(s_hasMmx, [] { return __builtin_cpu_supports("mmx") != 0; });
#else
    return Cached(s_hasMmx, [] { return false; });
#endif
}

bool ProcessorHasSse() {
#ifdef GALDRIC_X86
    return Cached(s_hasSse, [] {
        if (!ProcessorHasMmx())
            return false;
        return __builtin_cpu_supports("sse") != 0 || HasExtendedMmx();
    });
#else
    return Cached(s_hasSse, [] { return false; });
#endif
}

bool UseSse2Kernels() {
#ifdef GALDRIC_X86
    // The processor's own report stands in for executing one SSE2 instruction under a fault guard.
    return Cached(s_useSse2, [] { return ProcessorHasSse() && __builtin_cpu_supports("sse2") != 0; });
#else
    return Cached(s_useSse2, [] { return false; });
#endif
}

CFrameBufferList::Block CFrameBufferList::MakeBlock(BYTE* p, bool owned) {
    if (!p)
        return nullptr;
    try {
        return Block(p, BlockFree{owned});
    } catch (const std::bad_alloc&) {
        return nullptr; // the deleter has freed an owned block
    }
}

namespace {
// The pages lying wholly inside a block go back to the system; its bytes read as zero from then on.
void DropPages(const BYTE* block, int64_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t last = (from + static_cast<std::uintptr_t>(size)) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED); // advice: a refusal keeps them
}
} // namespace

CFrameBufferList::Block CFrameBufferList::AllocateBlock(bool cleared) const {
    if (!CanAllocate())
        return nullptr;
    const auto size = static_cast<std::size_t>(m_blockSize);
    void* p = AllocateFrameBlock(size, UseSse2Kernels() ? kSse2Alignment : alignof(std::max_align_t));
    if (!p)
        return nullptr;
    // A frame that is only partly filled (a short read) then shows black, never stale heap bytes.
    if (cleared)
        std::memset(p, 0, size);
    return MakeBlock(static_cast<BYTE*>(p));
}

bool CFrameBufferList::GrowTo(int position) {
    if (position < 0)
        return false;
    try {
        while (m_blocks.size() <= static_cast<std::size_t>(position))
            m_blocks.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CFrameBufferList::Reserve(int position) {
    return Reserve(position, true);
}

int CFrameBufferList::ReserveToOverwrite(int position) {
    return Reserve(position, false);
}

int CFrameBufferList::Reserve(int position, bool clearLast) {
    if (position < 0 || !CanAllocate())
        return 0;
    if (position == 0) {
        if (!GrowTo(0))
            return 0;
        if (!m_blocks[0])
            m_blocks[0] = AllocateBlock(clearLast);
        return m_blocks[0] ? 1 : 0;
    }
    // Positions are made and filled one after the other, so a failure leaves the ones made so far.
    if (!GrowTo(0))
        return 0;
    for (int i = 1; i <= position; ++i) {
        if (!GrowTo(i))
            return 0;
        if (!m_blocks[static_cast<std::size_t>(i)]) {
            m_blocks[static_cast<std::size_t>(i)] = AllocateBlock(clearLast || i != position);
            if (!m_blocks[static_cast<std::size_t>(i)])
                return 0;
        }
    }
    return 1;
}

namespace {
// The position of frame n: frames 0 and 1 both name the first; -1 for a number outside the list.
int64_t PositionOfFrame(int frameNumber, std::size_t count) {
    if (frameNumber < 0 || count == 0 || static_cast<uint64_t>(frameNumber) > count)
        return -1;
    return frameNumber == 0 ? 0 : int64_t{frameNumber} - 1;
}
} // namespace

const BYTE* CFrameBufferList::ReadFrame(int frameNumber) const {
    const int64_t position = PositionOfFrame(frameNumber, m_blocks.size());
    return position < 0 ? nullptr : m_blocks[static_cast<std::size_t>(position)].get();
}

BYTE* CFrameBufferList::GetFrame(int frameNumber) {
    const int64_t position = PositionOfFrame(frameNumber, m_blocks.size());
    if (position < 0)
        return nullptr;
    Block& block = m_blocks[static_cast<std::size_t>(position)];
    if (block && block.use_count() > 1) {
        Block own = AllocateBlock(false); // written whole below
        if (!own)
            return nullptr;
        std::memcpy(own.get(), block.get(), static_cast<std::size_t>(m_blockSize));
        block = std::move(own);
    }
    return block.get();
}

BYTE* CFrameBufferList::ReleaseBlock(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= m_blocks.size())
        return nullptr;
    Block& block = m_blocks[static_cast<std::size_t>(position)];
    BlockFree* free = std::get_deleter<BlockFree>(block);
    if (!block || block.use_count() > 1 || !free || !free->owned)
        return nullptr;
    free->owned = false; // the caller's now
    BYTE* p = block.get();
    block.reset();
    return p;
}

bool CFrameBufferList::IsShared(int frameNumber) const {
    return frameNumber >= 1 && static_cast<uint64_t>(frameNumber) <= m_blocks.size() &&
           m_blocks[static_cast<std::size_t>(frameNumber - 1)].use_count() > 1;
}

int CFrameBufferList::ShareFrame(int frameNumber) {
    if (!m_twin || m_twin == this || frameNumber < 1 || m_blockSize <= 0 ||
        m_twin->m_blockSize != m_blockSize || static_cast<uint64_t>(frameNumber) > m_blocks.size() ||
        static_cast<uint64_t>(frameNumber) > m_twin->m_blocks.size())
        return 0;
    Block& block = m_blocks[static_cast<std::size_t>(frameNumber - 1)];
    const Block& theirs = m_twin->m_blocks[static_cast<std::size_t>(frameNumber - 1)];
    // A lent block lives only as long as what lent it: never shared.
    const BlockFree* free = std::get_deleter<BlockFree>(theirs);
    if (!block || !theirs || !free || !free->owned)
        return 0;
    if (block == theirs)
        return 1;
    if (std::memcmp(block.get(), theirs.get(), static_cast<std::size_t>(m_blockSize)) != 0)
        return 0;
    // Freed inside the heap, the block's pages would stay with the process.
    if (block.use_count() == 1)
        DropPages(block.get(), m_blockSize);
    block = theirs;
    return 1;
}

int CFrameBufferList::ShareAllFrom(const CFrameBufferList& from) {
    if (!m_blocks.empty() || &from == this || from.m_blockSize != m_blockSize || from.m_blocks.empty())
        return 0;
    try {
        m_blocks.reserve(from.m_blocks.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    bool any = false;
    for (const Block& block : from.m_blocks) { // within the reserved room: cannot throw
        // A lent block lives only as long as what lent it: the position stays without a block.
        const BlockFree* free = std::get_deleter<BlockFree>(block);
        const bool owned = block && free && free->owned;
        m_blocks.push_back(owned ? block : nullptr);
        any = any || owned;
    }
    if (!any)
        m_blocks.clear();
    return any ? 1 : 0;
}

void CFrameBufferList::CopyBlocks(const void* source, uint64_t byteCount, int firstPosition) {
    if (m_blockSize == kUnsetBlockSize || firstPosition < 0 || !source)
        return;
    if (!GrowTo(firstPosition))
        return;
    if (!CanAllocate())
        return;
    const auto blockSize = static_cast<uint64_t>(m_blockSize);
    const uint64_t whole = byteCount / blockSize;
    const auto* from = static_cast<const BYTE*>(source);
    for (uint64_t j = 0; j < whole; ++j) {
        const uint64_t position = static_cast<uint64_t>(firstPosition) + j;
        if (position > static_cast<uint64_t>(INT32_MAX) || !GrowTo(static_cast<int>(position)))
            return;
        Block& block = m_blocks[static_cast<std::size_t>(position)];
        if (!block || block.use_count() > 1) {
            block = AllocateBlock(false); // written whole below; a shared block is left to its other holders
            if (!block)
                return;
        }
        std::memcpy(block.get(), from + j * blockSize, static_cast<std::size_t>(blockSize));
    }
}

int CFrameBufferList::AdoptBlock(int position, BYTE* block, uint64_t size) {
    if (!block || !CanAllocate() || size < static_cast<uint64_t>(m_blockSize) ||
        (UseSse2Kernels() && reinterpret_cast<std::uintptr_t>(block) % kSse2Alignment != 0) ||
        !GrowTo(position))
        return 0;
    Block adopted = MakeBlock(block); // owned, even where a lent block was
    if (!adopted)
        return 1; // freed by MakeBlock, as the list would have freed it: the position has no block
    m_blocks[static_cast<std::size_t>(position)] = std::move(adopted);
    return 1;
}

int CFrameBufferList::BorrowBlocks(BYTE* source, uint64_t byteCount) {
    if (!source || !m_blocks.empty() || !CanAllocate())
        return 0;
    const auto blockSize = static_cast<uint64_t>(m_blockSize);
    const uint64_t whole = byteCount / blockSize;
    if (whole == 0 || whole > static_cast<uint64_t>(INT32_MAX))
        return 0;
    if (UseSse2Kernels() &&
        (reinterpret_cast<std::uintptr_t>(source) % kSse2Alignment != 0 || blockSize % kSse2Alignment != 0))
        return 0;
    try {
        m_blocks.reserve(static_cast<std::size_t>(whole));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (uint64_t j = 0; j < whole; ++j) // within the reserved room: cannot throw
        m_blocks.push_back(MakeBlock(source + j * blockSize, false));
    return 1;
}

void CFrameBufferList::DiscardFrame(int frameNumber) const {
    if (!m_readOnce || frameNumber < 1 || static_cast<std::size_t>(frameNumber) > m_blocks.size() ||
        m_blockSize <= 0)
        return;
    const Block& block = m_blocks[static_cast<std::size_t>(frameNumber - 1)];
    // Another list's frame is not this list's to discard.
    if (!block || block.use_count() > 1)
        return;
    DropPages(block.get(), m_blockSize);
}

BYTE* CFrameBufferList::ByteAt(uint64_t offset) const {
    if (m_blockSize <= 0)
        return nullptr;
    const auto blockSize = static_cast<uint64_t>(m_blockSize);
    const uint64_t k = offset / blockSize;
    if (k >= m_blocks.size())
        return nullptr;
    BYTE* block = m_blocks[static_cast<std::size_t>(k)].get();
    return block ? block + offset % blockSize : nullptr;
}

int16_t* CFrameBufferList::GetSample16(uint64_t index) const {
    if (m_blockSize < 2)
        return nullptr;
    // An odd block size leaves its last byte unused: a sample never straddles two blocks.
    const auto perBlock = static_cast<uint64_t>(m_blockSize) / 2;
    const uint64_t k = index / perBlock;
    if (k >= m_blocks.size())
        return nullptr;
    BYTE* block = m_blocks[static_cast<std::size_t>(k)].get();
    if (!block)
        return nullptr;
    return reinterpret_cast<int16_t*>(block + (index % perBlock) * 2);
}

namespace {
bool IsListed(const int* positions, int length, std::size_t i) {
    for (int j = 0; positions && j < length; ++j)
        if (positions[j] >= 0 && static_cast<std::size_t>(positions[j]) == i)
            return true;
    return false;
}
} // namespace

int CFrameBufferList::FreeBlocksExcept(const int* positions, int length) {
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (!IsListed(positions, length, i))
            m_blocks[i].reset();
    return 1;
}

int CFrameBufferList::RemoveAllExcept(const int* positions, int length) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (IsListed(positions, length, i)) {
            if (kept != i)
                m_blocks[kept] = std::move(m_blocks[i]);
            ++kept;
        }
    }
    // Shrinking never allocates, so this cannot throw.
    m_blocks.resize(kept);
    return 1;
}
