#include "platform/gdi/detail/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/heap_pages.h"
#include "platform/win32/errors.h"

namespace wingdi {

std::unique_ptr<BYTE[]> AllocatePixels(std::uint64_t bytes) noexcept {
    if (bytes > kMaxImageBytes)
        return nullptr;
    // At least one byte, so an empty picture still has an address.
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[std::max<std::uint64_t>(bytes, 1)]());
}

void FreePixels::operator()(BYTE* bits) const noexcept {
    if (mapped)
        munmap(bits, mapped);
    else
        std::free(bits);
}

namespace {

constexpr std::uint64_t kHugePageBytes = std::uint64_t{2} << 20;
constexpr std::uint64_t kOwnMappingBytes = 256 * 1024;

// A zeroed mapping of the bytes (page-rounded). One of several megabytes starts on a huge page, so every
// whole 2 MB of it can be one huge page: the first touch of a fresh small page costs dearly on some machines
// (virtual ones above all), and a window's picture is touched whole by its first paint. Only the bytes asked
// for stay mapped (the rest of the last huge page is not taken), and a system without huge pages gives
// small ones. Empty on failure.
PixelBlock MappedPixels(std::uint64_t bytes) noexcept {
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t length = (bytes + page - 1) / page * page;
    if (bytes >= kHugePageBytes) {
        void* start = platform::MapOnLargePages(length);
        return start ? PixelBlock(static_cast<BYTE*>(start), FreePixels{length}) : nullptr;
    }
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    return PixelBlock(static_cast<BYTE*>(base), FreePixels{length});
}

// Zero-filled pixels, at least one byte; empty when they cannot be had.
PixelBlock ZeroedPixels(std::uint64_t bytes) noexcept {
    if (bytes > kMaxImageBytes)
        return nullptr;
    // From this size on a picture has a mapping of its own: calloc would clear a block taken from the heap by
    // writing every page of it, where a fresh mapping is zero without a page touched. Where the heap was
    // grown on huge pages (heap_pages.h) a picture smaller than one lies there instead: a mapping of its own
    // would fault in each of its small pages, where the heap's come 2 MB at a time.
    const std::uint64_t ownMapping = platform::HeapGrownOnLargePages() ? kHugePageBytes : kOwnMappingBytes;
    if (bytes >= ownMapping)
        if (PixelBlock block = MappedPixels(bytes))
            return block;
    return PixelBlock(static_cast<BYTE*>(std::calloc(std::max<std::uint64_t>(bytes, 1), 1)));
}

// Faults in the pages of a large block about to be drawn by one call, instead of one page fault each as the
// drawing first touches them: a window's first paint covers its whole picture, and a fault per page costs
// several times the page's share of the call. Only a hint: the contents do not change, and a system without
// the call leaves the pages to the faults.
void Populate(BYTE* bits, std::uint64_t bytes) {
    constexpr std::uint64_t kMinBytes = 256 * 1024;
    if (bytes < kMinBytes)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(bits) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bits) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

} // namespace

std::shared_ptr<Surface> Surface::Create(const DibFormat& format, DWORD& error) {
    PixelBlock bits = ZeroedPixels(format.ImageBytes());
    if (!bits) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    try {
        return std::shared_ptr<Surface>(new Surface(format, std::move(bits), false));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
}

std::shared_ptr<Surface> Surface::CreateRetained(int width, int height, DWORD& error) {
    DibFormat format;
    if (!DeviceFormat(width, height, false, format, error))
        return nullptr;
    PixelBlock bits = ZeroedPixels(format.ImageBytes());
    if (!bits) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    try {
        const std::uint64_t capacity = std::max<std::uint64_t>(format.ImageBytes(), 1);
        std::shared_ptr<Surface> surface(new Surface(format, std::move(bits), true, capacity));
        surface->m_unused = true;
        return surface;
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
}

namespace {

// Lays the top-left part (kept x rows) of a 32-bit top-down picture out in another layout, the rest black. to
// may be from itself when the block holds both: the rows move in the order that never overwrites one not
// yet moved.
void Relayout(BYTE* to, const DibFormat& toFormat, const BYTE* from, const DibFormat& fromFormat,
              int keptWidth, int keptRows) {
    const std::size_t kept = static_cast<std::size_t>(keptWidth) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(toFormat.stride);
    const auto move = [&](int y) {
        std::memmove(to + toFormat.RowOffset(y), from + fromFormat.RowOffset(y), kept);
        std::memset(to + toFormat.RowOffset(y) + kept, 0, rowBytes - kept);
    };
    if (toFormat.stride <= fromFormat.stride)
        for (int y = 0; y < keptRows; ++y)
            move(y);
    else
        for (int y = keptRows; y-- > 0;)
            move(y);
    if (toFormat.height > keptRows)
        std::memset(to + toFormat.RowOffset(keptRows), 0,
                    rowBytes * static_cast<std::size_t>(toFormat.height - keptRows));
}

// Copies the top-left part (kept x rows) of a 32-bit top-down picture into a zeroed block of another layout,
// whose other pixels are already black.
void CopyKept(BYTE* to, const DibFormat& toFormat, const BYTE* from, const DibFormat& fromFormat,
              int keptWidth, int keptRows) {
    const std::size_t kept = static_cast<std::size_t>(keptWidth) * 4;
    for (int y = 0; y < keptRows; ++y)
        std::memcpy(to + toFormat.RowOffset(y), from + fromFormat.RowOffset(y), kept);
}

} // namespace

BYTE* Surface::Bits() const {
    if (m_unused) {
        m_unused = false;
        if (!m_pending)
            Populate(m_bits.get(), m_capacity);
    }
    if (!m_pending)
        return m_bits.get();
    if (m_grown) {
        Populate(m_grown.get(), m_grownCapacity);
        CopyKept(m_grown.get(), m_format, m_bits.get(), m_bitsFormat, m_keptWidth, m_keptRows);
        m_bits = std::move(m_grown);
        m_capacity = m_grownCapacity;
        m_grownCapacity = 0;
        m_bitsFormat = m_format;
        m_pending = false;
        return m_bits.get();
    }
    // A block far larger than the picture now is given back when another can be had.
    const std::uint64_t bytes = std::max<std::uint64_t>(m_format.ImageBytes(), 1);
    PixelBlock smaller(bytes < m_capacity / 4 ? static_cast<BYTE*>(std::malloc(bytes)) : nullptr);
    if (smaller) {
        Relayout(smaller.get(), m_format, m_bits.get(), m_bitsFormat, m_keptWidth, m_keptRows);
        m_bits = std::move(smaller);
        m_capacity = bytes;
    } else {
        Relayout(m_bits.get(), m_format, m_bits.get(), m_bitsFormat, m_keptWidth, m_keptRows);
    }
    m_bitsFormat = m_format;
    m_pending = false;
    return m_bits.get();
}

bool Surface::Resize(int width, int height, DWORD& error) {
    if (!m_resizable) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    DibFormat format;
    if (!DeviceFormat(width, height, false, format, error))
        return false;
    const int keptWidth = std::min(m_pending ? m_keptWidth : m_format.width, width);
    const int keptRows = std::min(m_pending ? m_keptRows : m_format.height, height);
    const std::uint64_t bytes = format.ImageBytes();
    // A frame's layout sizes its windows many times over before anything draws into them: the pixels are only
    // laid out again when next used, once for all the sizes between. While the new picture fits the block
    // that is done in place; beyond it, into a zeroed block taken now (so a resize without memory still
    // fails here) whose pages are written only as the picture is.
    if (bytes <= m_capacity) {
        m_grown.reset();
        m_grownCapacity = 0;
    } else {
        if (bytes > kMaxImageBytes) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        // A larger block taken for a size gone by is given back for one nearer this size.
        if (bytes > m_grownCapacity || bytes < m_grownCapacity / 4) {
            PixelBlock grown = ZeroedPixels(bytes);
            if (!grown && bytes > m_grownCapacity) {
                error = ERROR_NOT_ENOUGH_MEMORY;
                return false;
            }
            if (grown) {
                m_grown = std::move(grown);
                m_grownCapacity = std::max<std::uint64_t>(bytes, 1);
            }
        }
    }
    m_format = std::move(format);
    m_keptWidth = keptWidth;
    m_keptRows = keptRows;
    m_pending = true;
    return true;
}

} // namespace wingdi
