// BMP files from disc (the panel's skins): outside input. Every offset and size is checked against the bytes
// there before anything is read or allocated; sizes in 64 bits.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/ui/resources.h"
#include "platform/win32/errors.h"

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kCoreHeaderSize = 12;
constexpr std::uint64_t kInfoHeaderSize = 40;
constexpr std::uint64_t kLargestHeaderSize = 124;
constexpr std::uint64_t kMaxImageBytes = 0x7FFFFFFFull;

// Reads little-endian fields inside the file's bytes; every read is checked by the caller's bounds first.
class Bytes {
public:
    Bytes(const unsigned char* data, std::uint64_t size) : m_data(data), m_size(size) {}
    std::uint64_t Size() const { return m_size; }
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= m_size && count <= m_size - offset;
    }
    std::uint16_t U16(std::uint64_t at) const { return static_cast<std::uint16_t>(m_data[at] | (m_data[at + 1] << 8)); }
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(m_data[at]) | (static_cast<std::uint32_t>(m_data[at + 1]) << 8) |
               (static_cast<std::uint32_t>(m_data[at + 2]) << 16) | (static_cast<std::uint32_t>(m_data[at + 3]) << 24);
    }
    const unsigned char* At(std::uint64_t at) const { return m_data + at; }

private:
    const unsigned char* m_data;
    std::uint64_t m_size;
};

HBITMAP Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

} // namespace

namespace platform {

HBITMAP CreateBitmapFromBmpFile(const void* data, std::size_t size, UINT flags) {
    if (!data)
        return Fail(ERROR_INVALID_PARAMETER);
    const Bytes file(static_cast<const unsigned char*>(data), size);
    if (!file.Has(0, kFileHeaderSize + 4) || file.At(0)[0] != 'B' || file.At(0)[1] != 'M')
        return Fail(ERROR_BAD_FORMAT);
    const std::uint64_t bitsOffset = file.U32(10);
    const std::uint64_t headerSize = file.U32(kFileHeaderSize);
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize))
        return Fail(ERROR_BAD_FORMAT);
    if (!file.Has(kFileHeaderSize, headerSize))
        return Fail(ERROR_INVALID_DATA);

    // The header, made a 40-byte one, then the masks or the colour table.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    const std::uint64_t h = kFileHeaderSize;
    std::uint64_t tableOffset = h + headerSize;
    std::uint64_t tableEntrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        header.biWidth = file.U16(h + 4);
        header.biHeight = file.U16(h + 6);
        header.biPlanes = file.U16(h + 8);
        header.biBitCount = file.U16(h + 10);
        header.biCompression = BI_RGB;
        tableEntrySize = 3;
    } else {
        header.biWidth = static_cast<LONG>(file.U32(h + 4));
        header.biHeight = static_cast<LONG>(file.U32(h + 8));
        header.biPlanes = file.U16(h + 12);
        header.biBitCount = file.U16(h + 14);
        header.biCompression = file.U32(h + 16);
        header.biClrUsed = file.U32(h + 32);
    }
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)
        return Fail(ERROR_BAD_FORMAT); // run-length and embedded JPEG or PNG are not read
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN || header.biPlanes != 1)
        return Fail(ERROR_INVALID_DATA);
    const unsigned bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(ERROR_INVALID_DATA);

    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    unsigned char* after = info.data() + sizeof(BITMAPINFOHEADER);
    if (header.biCompression == BI_BITFIELDS) {
        if (bitCount != 16 && bitCount != 32)
            return Fail(ERROR_INVALID_DATA);
        // Larger headers hold the masks; a 40-byte one is followed by them.
        std::uint64_t masksAt = h + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize)
            tableOffset += 12;
        if (!file.Has(masksAt, 12))
            return Fail(ERROR_INVALID_DATA);
        std::memcpy(after, file.At(masksAt), 12);
    } else if (bitCount <= 8) {
        const std::uint64_t full = std::uint64_t{1} << bitCount;
        const std::uint64_t used = header.biClrUsed ? header.biClrUsed : full;
        if (used > full)
            return Fail(ERROR_INVALID_DATA);
        if (!file.Has(tableOffset, used * tableEntrySize))
            return Fail(ERROR_INVALID_DATA);
        // The whole table is handed on, entries the file lacks black, so no pixel value indexes past it.
        for (std::uint64_t i = 0; i < used; ++i) {
            const unsigned char* entry = file.At(tableOffset + i * tableEntrySize);
            RGBQUAD quad{entry[0], entry[1], entry[2], 0};
            std::memcpy(after + i * sizeof(RGBQUAD), &quad, sizeof quad);
        }
        header.biClrUsed = 0;
    } else {
        header.biClrUsed = 0; // a table beside true-colour pixels is only a hint
    }
    std::memcpy(info.data(), &header, sizeof header);

    const std::uint64_t rows = header.biHeight < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(header.biHeight))
                                                    : static_cast<std::uint64_t>(header.biHeight);
    const std::uint64_t stride = ((static_cast<std::uint64_t>(header.biWidth) * bitCount + 31) / 32) * 4;
    const std::uint64_t imageBytes = stride * rows; // both below 2^37: no overflow
    if (imageBytes > kMaxImageBytes)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (bitsOffset < tableOffset || !file.Has(bitsOffset, imageBytes))
        return Fail(ERROR_INVALID_DATA);

    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return nullptr; // CreateDIBSection set the error
    std::memcpy(bits, file.At(bitsOffset), static_cast<std::size_t>(imageBytes));
    if (flags & LR_CREATEDIBSECTION)
        return section;
    // A device bitmap otherwise, as the screen holds pictures.
    const HBITMAP device = CreateBitmap(header.biWidth, static_cast<int>(rows), 1, 32, nullptr);
    const bool copied =
        device && SetDIBits(nullptr, device, 0, static_cast<UINT>(rows), bits, bitmapInfo, DIB_RGB_COLORS) ==
                      static_cast<int>(rows);
    DeleteObject(section);
    if (!copied) {
        if (device)
            DeleteObject(device);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return device;
}

} // namespace platform
