#include "platform/gdi/detail/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win32/errors.h"

namespace wingdi {

std::unique_ptr<BYTE[]> AllocatePixels(std::uint64_t bytes) noexcept {
    if (bytes > kMaxImageBytes)
        return nullptr;
    // At least one byte, so an empty picture still has an address.
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[std::max<std::uint64_t>(bytes, 1)]());
}

std::shared_ptr<Surface> Surface::Create(const DibFormat& format, DWORD& error) {
    std::unique_ptr<BYTE[]> bits = AllocatePixels(format.ImageBytes());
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
    std::unique_ptr<BYTE[]> bits = AllocatePixels(format.ImageBytes());
    if (!bits) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    try {
        const std::uint64_t capacity = std::max<std::uint64_t>(format.ImageBytes(), 1);
        return std::shared_ptr<Surface>(new Surface(format, std::move(bits), true, capacity));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
}

namespace {

// Lays the top-left part (kept x rows) of a 32-bit top-down picture out in another layout, the rest black. to
// may be from itself when the block holds both: the rows move in the order that never overwrites one not
// yet moved.
void Relayout(BYTE* to, const DibFormat& toFormat, const BYTE* from, const DibFormat& fromFormat, int keptWidth,
              int keptRows) {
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

} // namespace

BYTE* Surface::Bits() const {
    if (!m_pending)
        return m_bits.get();
    // A block far larger than the picture now is given back when another can be had.
    const std::uint64_t bytes = std::max<std::uint64_t>(m_format.ImageBytes(), 1);
    std::unique_ptr<BYTE[]> smaller(bytes < m_capacity / 4 ? new (std::nothrow) BYTE[bytes] : nullptr);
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
    // A frame's layout sizes its windows many times over before anything draws into them: while the new
    // picture fits the block, the pixels are only laid out again when next used, once for all the sizes
    // between.
    if (bytes <= m_capacity) {
        m_format = std::move(format);
        m_keptWidth = keptWidth;
        m_keptRows = keptRows;
        m_pending = true;
        return true;
    }
    if (bytes > kMaxImageBytes) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    // Not cleared: Relayout writes every byte of the new picture.
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[std::max<std::uint64_t>(bytes, 1)]);
    if (!bits) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    Relayout(bits.get(), format, m_bits.get(), m_bitsFormat, keptWidth, keptRows);
    m_format = format;
    m_bitsFormat = std::move(format);
    m_bits = std::move(bits);
    m_capacity = std::max<std::uint64_t>(bytes, 1);
    m_pending = false;
    return true;
}

} // namespace wingdi
