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
        return std::shared_ptr<Surface>(new Surface(format, std::move(bits), true));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
}

bool Surface::Resize(int width, int height, DWORD& error) {
    if (!m_resizable) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    DibFormat format;
    if (!DeviceFormat(width, height, false, format, error))
        return false;
    std::unique_ptr<BYTE[]> bits = AllocatePixels(format.ImageBytes());
    if (!bits) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    const int rows = std::min(height, m_format.height);
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(width, m_format.width)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(bits.get() + format.RowOffset(y), m_bits.get() + m_format.RowOffset(y), rowBytes);
    m_format = std::move(format);
    m_bits = std::move(bits);
    return true;
}

} // namespace wingdi
