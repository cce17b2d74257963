/*
 * Provides global memory blocks behind handles. GlobalAlloc puts a Block into the s_blocks table
 * and returns its handle; the other calls look that handle up again, and an unknown one sets
 * ERROR_INVALID_HANDLE. Lock counts change inside the table's callback.
 */
#include "platform/win32/global_memory.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/detail/handle_table.h"
#include "platform/win32/errors.h"

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    SIZE_T size = 0;
    std::shared_ptr<unsigned> locks; // counted under the table's lock
};

// Global memory handles end in 1011, apart from kernel, GDI and window-system handles.
constexpr winhandle::Layout kGlobalLayout{
    .tagBits = 4, .tag = 0xB, .indexBits = 20, .typeBits = 0, .maxSlots = (std::size_t{1} << 20) - 1};
winhandle::HandleTable<std::shared_ptr<Block>, kGlobalLayout> s_blocks;

// Copies the shared pointer out of the table, so the block stays alive for the caller even if
// another thread frees the handle meanwhile.
std::shared_ptr<Block> Find(HGLOBAL memory) {
    std::shared_ptr<Block> block;
    if (!s_blocks.Find(reinterpret_cast<UINT_PTR>(memory), winhandle::kAnyType,
                       [&](const std::shared_ptr<Block>& found) { block = found; }))
        SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

constexpr SIZE_T kMaxBlock = 0x7FFFFFFF;

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
    if (size > kMaxBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto block = std::make_shared<Block>();
    try {
        // A block of 0 bytes still has an address.
        block->bytes.reset(new unsigned char[size ? size : 1]);
        block->locks = std::make_shared<unsigned>(0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The memory is left uninitialised unless this flag is given; no other flag is examined.
    if (flags & GMEM_ZEROINIT)
        std::memset(block->bytes.get(), 0, size ? size : 1);
    // Keeps the size asked for, so an empty block reports 0 although one byte was allocated.
    block->size = size;
    DWORD error = ERROR_SUCCESS;
    const UINT_PTR handle = s_blocks.Insert(std::move(block), winhandle::kAnyType, error);
    if (handle == 0)
        SetLastError(error);
    return reinterpret_cast<HGLOBAL>(handle);
}

// Returns null on success and the handle itself on failure, as Win32 does. The lock count is not
// consulted: an address from GlobalLock must not be used after this call.
HGLOBAL GlobalFree(HGLOBAL memory) {
    std::shared_ptr<Block> block;
    if (!s_blocks.Take(reinterpret_cast<UINT_PTR>(memory), winhandle::kAnyType, block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
    LPVOID address = nullptr;
    if (!s_blocks.Find(reinterpret_cast<UINT_PTR>(memory), winhandle::kAnyType,
                       [&](const std::shared_ptr<Block>& block) {
                           ++*block->locks;
                           // The bytes are never moved or reallocated, so repeated locks give the
                           // same address.
                           address = block->bytes.get();
                       }))
        SetLastError(ERROR_INVALID_HANDLE);
    return address;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    BOOL stillLocked = FALSE;
    bool wasLocked = false;
    if (!s_blocks.Find(reinterpret_cast<UINT_PTR>(memory), winhandle::kAnyType,
                       [&](const std::shared_ptr<Block>& block) {
                           // Testing first keeps the unsigned count from wrapping below zero.
                           wasLocked = *block->locks > 0;
                           if (wasLocked)
                               --*block->locks;
                           stillLocked = *block->locks > 0;
                       })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // FALSE has two meanings, told apart by the last error. From a count of 2 the call returns
    // TRUE; from 1 it returns FALSE with ERROR_SUCCESS; from 0 it returns FALSE with
    // ERROR_NOT_LOCKED.
    if (!stillLocked)
        SetLastError(wasLocked ? ERROR_SUCCESS : ERROR_NOT_LOCKED);
    return stillLocked;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::shared_ptr<Block> block = Find(memory);
    // 0 is also the size of an empty block; only a bad handle sets the last error.
    return block ? block->size : 0;
}
