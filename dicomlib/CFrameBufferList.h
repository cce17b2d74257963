#pragma once
// The frames of one image as equally sized heap blocks, one per frame, so a multi-frame image is loaded
// frame by frame and never needs one contiguous allocation. Positions count from 0; frame numbers (GetFrame)
// count from 1, frame n living at position n-1. Blocks are 16-byte aligned when the SSE2 kernels are used,
// so the window kernels can load them with aligned 128-bit reads.
//
// Sizes and offsets are 64-bit and every product is checked: a block size computed from a file's values
// never wraps, and a block the allocator cannot give makes Reserve return 0 instead of throwing.
//
// Every dataset holds two lists (its raw frames and, in its pixel state, the stored frames); the pixel
// pipeline fills them.
//
// Two lists may hold one block between them (ShareFrame): a run that two windows read from the same file is
// then held once. A shared block is written by nobody: GetFrame on a list that may be written gives that
// list its own copy first, so what one holder writes never shows in the other; readers take ReadFrame.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/win32/wintypes.h"

class CFrameBufferList {
public:
    // The largest frame an image can describe: 65535 x 65535 pixels of 4 samples of 4 bytes. A larger size
    // can only come from bad arithmetic or a bad file, and is refused before the allocator is asked.
    static constexpr int64_t kMaxBlockSize = int64_t{65535} * 65535 * 4 * 4;
    static constexpr int64_t kUnsetBlockSize = -1;

    CFrameBufferList() = default;
    ~CFrameBufferList() = default;
    CFrameBufferList(const CFrameBufferList&) = delete;
    CFrameBufferList& operator=(const CFrameBufferList&) = delete;
    CFrameBufferList(CFrameBufferList&&) noexcept = default;
    CFrameBufferList& operator=(CFrameBufferList&&) noexcept = default;

    // Empty list, block size unset. Blocks still held are freed first.
    void Init() {
        Clear();
        m_blockSize = kUnsetBlockSize;
    }
    // Same as Clear: the owner is going away.
    void Release() { Clear(); }
    // For later allocations; blocks already made keep their size. Any negative size means unset.
    void SetBlockSize(int64_t size) { m_blockSize = size < 0 ? kUnsetBlockSize : size; }
    int64_t GetBlockSize() const { return m_blockSize; }

    // 1 when position i exists and holds a block afterwards. Missing positions up to i are created and
    // positions 1 to i get blocks; position 0 gets one only when 0 itself is reserved. 0 when the block size
    // is unset, 0 or beyond kMaxBlockSize (nothing changes), or when an allocation fails (the positions
    // made so far stay).
    int Reserve(int position);
    // As Reserve, but a block made here for `position` itself is not cleared: the caller writes all of it.
    int ReserveToOverwrite(int position);
    // Takes `block` (made by malloc, `size` bytes) as the block of position, which is made when missing and
    // whose former block is freed: 1 when taken, the list freeing it; 0 when the block is smaller than the
    // block size or not aligned for the kernels, the caller keeping it.
    int AdoptBlock(int position, BYTE* block, uint64_t size);
    // Gives up the block of `position` to the caller (to free with std::free, or to adopt into another list
    // of the same block size); the position stays, without a block. Null when it has none.
    // A lent or shared block is not given up (null).
    BYTE* ReleaseBlock(int position);
    // The block of frame n (from 1; 0 also names the first) to write, or null for n below 0 or above the
    // count, or a position without a block. A block shared with another list is first copied into one of this list's own (null when no
    // memory is left for it; the shared block stays).
    BYTE* GetFrame(int frameNumber);
    // The block of frame n to read, shared or not; null as GetFrame.
    const BYTE* ReadFrame(int frameNumber) const;
    const BYTE* GetFrame(int frameNumber) const { return ReadFrame(frameNumber); }
    // The list whose frames this one may share while it is filled (null: none). It must stay, unchanged,
    // until it is set back to null.
    void SetTwin(const CFrameBufferList* twin) { m_twin = twin; }
    // When the twin's frame n holds the same bytes in a block of the same size, this list's frame n becomes
    // a share of the twin's block, its own block going with its pages. 1 when shared afterwards.
    int ShareFrame(int frameNumber);
    // Takes a share of every block of `from` as positions 0, 1, ... of this empty list, so its frames stay
    // whatever becomes of `from`; a position of `from` without a block, or with a lent one, stays without.
    // 0 (nothing changes) when the list is not empty, the block sizes differ or nothing could be shared.
    int ShareAllFrom(const CFrameBufferList& from);
    // True when frame n's block is also held by another list.
    bool IsShared(int frameNumber) const;
    // Copies byteCount / block size whole blocks from source into positions first, first + 1, ...; a
    // remainder shorter than a block is ignored. An allocation failure ends the copy; blocks copied stay
    // (a position not copied has no block unless it had one).
    void CopyBlocks(const void* source, uint64_t byteCount, int firstPosition);
    // Lends an empty list byteCount / block size whole blocks of source as positions 0, 1, ..., so frames
    // held in one block elsewhere are read where they lie instead of copied: the list reads and writes them
    // but never frees them, and is cleared before source goes. 0 (nothing changes) when the list is not
    // empty, holds no whole block, or a block would not be aligned for the kernels.
    int BorrowBlocks(BYTE* source, uint64_t byteCount);
    // Marks the list as read once by the preparation that follows, then cleared: its frames give their
    // memory back as they are read (DiscardFrame), so a whole run is not held once more beside the frames
    // made from it. Clear ends the mark.
    void SetReadOnce(bool once) { m_readOnce = once; }
    // In a list read once, the pages lying wholly inside frame n (from 1), lent or owned, go back to the
    // system, the frame's bytes reading as zero from then on; nothing in any other list.
    void DiscardFrame(int frameNumber) const;
    bool IsEmpty() const { return m_blocks.empty(); }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_blocks.size()); }
    // The byte at offset when the blocks are seen as one array (offset 0 starts frame 1), or null. Like
    // GetSample16, it does not copy a shared block: nothing writes through either into a list that shares.
    BYTE* ByteAt(uint64_t offset) const;
    // The 16-bit sample i across the blocks, each holding half its byte size in samples; null when the
    // block size is below 2 or i lies beyond the last block.
    int16_t* GetSample16(uint64_t index) const;
    // Frees every block and position; the block size stays. Returns 1.
    int Clear() {
        m_blocks.clear();
        m_readOnce = false;
        return 1;
    }
    // Removes every position not listed; the kept ones stay in order and become positions 0, 1, ... A null
    // array or a length of 0 or less lists nothing. Returns 1.
    int RemoveAllExcept(const int* positions, int length);
    // Frees the block of every position not listed; the positions stay, so frame n is still at n - 1 and a
    // freed one can be reserved again. Same listing rules as RemoveAllExcept. Returns 1.
    int FreeBlocksExcept(const int* positions, int length);

private:
    struct BlockFree {
        bool owned = true; // false for a block lent by BorrowBlocks, or given up by ReleaseBlock
        void operator()(BYTE* p) const {
            if (owned)
                std::free(p);
        }
    };
    // Shared so that two lists may hold one block; the count is atomic, so two threads may each drop their
    // list's share.
    using Block = std::shared_ptr<BYTE>;
    // Null when the block or its count cannot be made (then the block is freed).
    static Block MakeBlock(BYTE* p, bool owned = true);

    bool CanAllocate() const { return m_blockSize > 0 && m_blockSize <= kMaxBlockSize; }
    // Cleared unless the caller overwrites it whole.
    Block AllocateBlock(bool cleared = true) const;
    int Reserve(int position, bool clearLast);
    // Appends empty positions until position exists; false when memory runs out.
    bool GrowTo(int position);

    std::vector<Block> m_blocks; // one entry per position, null until the position gets its block
    int64_t m_blockSize = kUnsetBlockSize;
    bool m_readOnce = false;
    const CFrameBufferList* m_twin = nullptr;
};

// Processor tests, each made once per process and cached.
bool ProcessorHasMmx();
// SSE, or AMD's extended MMX where SSE is missing; needs MMX.
bool ProcessorHasSse();
// True when the SSE2 window kernels and 16-byte aligned frame blocks are used.
bool UseSse2Kernels();
