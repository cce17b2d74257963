/*
 * Describes bitmap layouts and moves pixels in and out of raw buffers through them. A DibFormat is
 * built either from a caller's header by ReadBitmapInfo or from a plain size by DeviceFormat, and
 * both hand it over only once their checks have passed. The pixel functions rely on those checks
 * and do no bounds checking, so x, y and count must already lie inside the image. A stored value
 * and a 0xRRGGBB colour are converted by ValueToRgb and RgbToValue; the row functions take short
 * cuts for common layouts and otherwise go pixel by pixel through the same pair.
 */
#include "platform/gdi/detail/pixel_format.h"

#include <bit>
#include <climits>
#include <cstring>

#include "platform/win32/errors.h"

namespace wingdi {

namespace {

// Masks are held in red, green, blue order, and the conversions index them that way.
constexpr DWORD kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Accepts three non-zero masks that fit the pixel, do not overlap and are each one run of ones.
// The component functions depend on this: a zero mask would make them shift by 32 and divide by
// nothing useful.
bool ValidMasks(const DWORD masks[3], int bitCount) {
    const std::uint64_t room = bitCount == 32 ? 0xFFFFFFFFull : (1ull << bitCount) - 1;
    DWORD seen = 0;
    for (int i = 0; i < 3; ++i) {
        const DWORD m = masks[i];
        if (m == 0 || (m & ~room) != 0 || (m & seen) != 0)
            return false;
        // Moved down to bit 0, one run of ones plus 1 shares no bit with itself: 0x07E0 becomes
        // 0x3F, and 0x3F & 0x40 is 0. A mask with a gap such as 0x5 gives 0x5 & 0x6 = 4 and is
        // refused.
        const DWORD shifted = m >> std::countr_zero(m);
        if ((shifted & (shifted + 1)) != 0) // not one run of ones
            return false;
        seen |= m;
    }
    return true;
}

std::uint32_t ExpandComponent(std::uint32_t value, DWORD mask) {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t c = (value & mask) >> shift;
    // Components wider than 8 bits lose their low bits: 1023 of 10 bits becomes 255.
    if (bits >= 8)
        return c >> (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    // Scales with rounding so that the full value reaches exactly 255. For 5 bits, 31 gives (7905
    // + 15) / 31 = 255 and 16 gives (4080 + 15) / 31 = 132.
    return (c * 255 + max / 2) / max;
}

std::uint32_t PackComponent(std::uint32_t c8, DWORD mask) {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Narrowing truncates, so 132 packs into 5 bits as 16, the value that expands to 132. Widening
    // leaves the new low bits zero: 255 becomes 1020 in 10 bits.
    const std::uint32_t c = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (c << shift) & mask;
}

bool StandardMasks(const DibFormat& f) {
    return f.masks[0] == kMasks888[0] && f.masks[1] == kMasks888[1] && f.masks[2] == kMasks888[2];
}

std::uint32_t QuadToRgb(const RGBQUAD& q) {
    return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

} // namespace

// The bits of a pixel that carry meaning. Reads and writes both apply it, so spare bits, such as
// the top byte of a 32-bit pixel without alpha, never reach a caller and are stored as zero by
// SetPixelValue.
std::uint32_t DibFormat::ValueMask() const {
    switch (bitCount) {
    case 24:
        return 0xFFFFFF;
    case 32:
        return alpha ? 0xFFFFFFFFu : (masks[0] | masks[1] | masks[2]);
    case 16:
        return masks[0] | masks[1] | masks[2];
    default:
        return (1u << bitCount) - 1;
    }
}

bool ReadBitmapInfo(const BITMAPINFO* info, UINT usage, DibFormat& format, DWORD& error) {
    // Preset for the plain refusals below; only the size limit reports another error. The caller's
    // format stays untouched on failure.
    error = ERROR_INVALID_PARAMETER;
    if (!info || usage != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Known header sizes run from 40 to 124 bytes; the colour table follows the header.
    if (h.biSize < 40 || h.biSize > 124 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN ||
        h.biPlanes != 1)
        return false;
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bitCount == 16 || bitCount == 32)))
        return false;

    DibFormat f;
    f.width = h.biWidth;
    // The negation cannot overflow, because INT_MIN was refused above.
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.topDown = h.biHeight < 0;
    f.bitCount = bitCount;
    f.bitfields = bitfields;
    f.stride = DibStride(static_cast<std::uint64_t>(f.width), static_cast<unsigned>(bitCount));
    const auto* bytes = reinterpret_cast<const BYTE*>(info);
    std::uint64_t tableOffset = h.biSize;
    if (bitfields) {
        // The masks sit at offset 40: right after a small header, or inside a larger one.
        std::memcpy(f.masks, bytes + 40, sizeof f.masks);
        if (!ValidMasks(f.masks, bitCount))
            return false;
        if (h.biSize == 40)
            tableOffset += sizeof f.masks;
    } else if (bitCount == 16) {
        std::memcpy(f.masks, kMasks555, sizeof f.masks);
    } else {
        // For 32 bits these masks satisfy StandardMasks, so a plain BI_RGB image takes the direct
        // row copies.
        std::memcpy(f.masks, kMasks888, sizeof f.masks);
    }
    if (bitCount <= 8) {
        const DWORD full = 1u << bitCount;
        if (h.biClrUsed > full)
            return false;
        const DWORD used = h.biClrUsed ? h.biClrUsed : full;
        // The palette gets its full size whatever the table holds, which lets ReadRowArgb index it
        // with any 8-bit pixel unchecked. With biClrUsed 16 at 8 bits, 64 bytes are copied and
        // entries 16 to 255 stay black.
        f.palette.assign(full, RGBQUAD{0, 0, 0, 0}); // entries past the table read as black
        std::memcpy(f.palette.data(), bytes + tableOffset, used * sizeof(RGBQUAD));
    }
    if (f.ImageBytes() > kMaxImageBytes) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    format = std::move(f);
    error = ERROR_SUCCESS;
    return true;
}

// Builds a top-down format, 1 or 32 bits deep. The error is written only on failure, so a caller
// should set it beforehand if it reads it after success.
bool DeviceFormat(int width, int height, bool mono, DibFormat& format, DWORD& error) {
    if (width <= 0 || height <= 0) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    DibFormat f;
    f.width = width;
    f.height = height;
    f.topDown = true;
    if (mono) {
        f.bitCount = 1;
        // Monochrome device rows are padded to 16 bits, not to the 32 bits of a DIB: 16 pixels
        // take 2 bytes and 17 take 4.
        f.stride = ((static_cast<std::uint64_t>(width) + 15) / 16) * 2;
        f.monochromeDdb = true;
        f.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else {
        f.bitCount = 32;
        f.stride = static_cast<std::uint64_t>(width) * 4;
    }
    if (f.ImageBytes() > kMaxImageBytes) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    format = std::move(f);
    return true;
}

void FillInfoHeader(const DibFormat& format, BITMAPINFOHEADER& header) {
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = format.width;
    // A negative height marks a top-down image, the same convention ReadBitmapInfo reads.
    header.biHeight = format.topDown ? -format.height : format.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(format.bitCount);
    header.biCompression = format.bitfields ? BI_BITFIELDS : BI_RGB;
    // The size is worked out with the DIB stride instead of format.stride, since a monochrome
    // device bitmap's rows may be shorter than the DIB rows this header describes.
    header.biSizeImage = static_cast<DWORD>(
        DibStride(static_cast<std::uint64_t>(format.width), static_cast<unsigned>(format.bitCount)) *
        static_cast<std::uint64_t>(format.height));
    header.biClrUsed = 0;
}

std::uint32_t GetPixelValue(const DibFormat& f, const BYTE* bits, int x, int y) {
    const BYTE* row = bits + f.RowOffset(y);
    const auto ux = static_cast<std::size_t>(x);
    switch (f.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        return (row[ux >> 3] >> (7 - (ux & 7))) & 1;
    case 4:
        return (ux & 1) ? row[ux >> 1] & 0xF : row[ux >> 1] >> 4;
    case 8:
        return row[ux];
    case 16:
        return (row[2 * ux] | (std::uint32_t{row[2 * ux + 1]} << 8)) & f.ValueMask();
    case 24:
        // Bytes lie in memory as blue, green, red.
        return (std::uint32_t{row[3 * ux + 2]} << 16) | (std::uint32_t{row[3 * ux + 1]} << 8) | row[3 * ux];
    default: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * ux, 4);
        return v & f.ValueMask();
    }
    }
}

void SetPixelValue(const DibFormat& f, BYTE* bits, int x, int y, std::uint32_t value) {
    BYTE* row = bits + f.RowOffset(y);
    const auto ux = static_cast<std::size_t>(x);
    // Masking first keeps a too large value from spilling into the neighbouring pixel that shares
    // its byte at 4 bits.
    value &= f.ValueMask();
    switch (f.bitCount) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (ux & 7));
        row[ux >> 3] = value ? (row[ux >> 3] | bit) : (row[ux >> 3] & ~bit);
        break;
    }
    case 4:
        // Even x is the high half of the byte and odd x the low half; the other half is kept.
        row[ux >> 1] = (ux & 1) ? static_cast<BYTE>((row[ux >> 1] & 0xF0) | value)
                                : static_cast<BYTE>((row[ux >> 1] & 0x0F) | (value << 4));
        break;
    case 8:
        row[ux] = static_cast<BYTE>(value);
        break;
    case 16:
        row[2 * ux] = static_cast<BYTE>(value);
        row[2 * ux + 1] = static_cast<BYTE>(value >> 8);
        break;
    case 24:
        row[3 * ux] = static_cast<BYTE>(value);
        row[3 * ux + 1] = static_cast<BYTE>(value >> 8);
        row[3 * ux + 2] = static_cast<BYTE>(value >> 16);
        break;
    default:
        std::memcpy(row + 4 * ux, &value, 4);
        break;
    }
}

std::uint32_t ValueToRgb(const DibFormat& f, std::uint32_t value) {
    // An index past the palette reads as black.
    if (f.bitCount <= 8)
        return value < f.palette.size() ? QuadToRgb(f.palette[value]) : 0;
    if (f.bitCount == 24 || (f.bitCount == 32 && StandardMasks(f)))
        return value & 0xFFFFFF;
    return (ExpandComponent(value, f.masks[0]) << 16) | (ExpandComponent(value, f.masks[1]) << 8) |
           ExpandComponent(value, f.masks[2]);
}

std::uint32_t RgbToValue(const DibFormat& f, std::uint32_t rgb) {
    rgb &= 0xFFFFFF;
    // An exact match returns at once, the lowest index winning among duplicates. Otherwise the
    // smallest squared distance wins, and a tie keeps the earlier entry. Against black and white,
    // 0x808080 is 49152 from black and 48387 from white, so it becomes white.
    if (f.bitCount <= 8) {
        std::uint32_t best = 0;
        std::uint64_t bestDistance = UINT64_MAX;
        for (std::size_t i = 0; i < f.palette.size(); ++i) {
            const std::uint32_t p = QuadToRgb(f.palette[i]);
            if (p == rgb)
                return static_cast<std::uint32_t>(i);
            const int dr = static_cast<int>(p >> 16) - static_cast<int>(rgb >> 16);
            const int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
            const int db = static_cast<int>(p & 0xFF) - static_cast<int>(rgb & 0xFF);
            const auto distance = static_cast<std::uint64_t>(dr * dr + dg * dg + db * db);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<std::uint32_t>(i);
            }
        }
        return best;
    }
    // The colour carries no alpha here, so a format with alpha stores it fully opaque.
    if (f.bitCount == 24 || (f.bitCount == 32 && StandardMasks(f)))
        return f.alpha ? rgb | 0xFF000000u : rgb;
    return PackComponent(rgb >> 16, f.masks[0]) | PackComponent((rgb >> 8) & 0xFF, f.masks[1]) |
           PackComponent(rgb & 0xFF, f.masks[2]);
}

void ReadRowArgb(const DibFormat& f, const BYTE* bits, int y, int x, int count, std::uint32_t* out) {
    const BYTE* row = bits + f.RowOffset(y);
    if (f.bitCount == 32 && StandardMasks(f)) {
        std::memcpy(out, row + 4 * static_cast<std::size_t>(x), 4 * static_cast<std::size_t>(count));
        // Without alpha the fourth byte may hold anything, so it is forced to opaque; with alpha
        // the stored value passes through.
        if (!f.alpha)
            for (int i = 0; i < count; ++i)
                out[i] |= 0xFF000000u;
        return;
    }
    if (f.bitCount == 24) {
        const BYTE* p = row + 3 * static_cast<std::size_t>(x);
        for (int i = 0; i < count; ++i, p += 3)
            out[i] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        return;
    }
    if (f.bitCount == 8) {
        const BYTE* p = row + static_cast<std::size_t>(x);
        for (int i = 0; i < count; ++i)
            out[i] = 0xFF000000u | QuadToRgb(f.palette[p[i]]);
        return;
    }
    // Takes 1, 4 and 16 bits, and 32 bits with other masks.
    for (int i = 0; i < count; ++i)
        out[i] = 0xFF000000u | ValueToRgb(f, GetPixelValue(f, bits, x + i, y));
}

void WriteRowRgb(const DibFormat& f, BYTE* bits, int y, int x, int count, const std::uint32_t* in) {
    BYTE* row = bits + f.RowOffset(y);
    if (f.bitCount == 32 && StandardMasks(f)) {
        BYTE* p = row + 4 * static_cast<std::size_t>(x);
        // With alpha the input's top byte is stored as given; without it the spare byte is written
        // as zero, as SetPixelValue would do.
        const std::uint32_t keep = f.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
        for (int i = 0; i < count; ++i, p += 4) {
            const std::uint32_t v = in[i] & keep;
            std::memcpy(p, &v, 4);
        }
        return;
    }
    if (f.bitCount == 24) {
        BYTE* p = row + 3 * static_cast<std::size_t>(x);
        for (int i = 0; i < count; ++i, p += 3) {
            p[0] = static_cast<BYTE>(in[i]);
            p[1] = static_cast<BYTE>(in[i] >> 8);
            p[2] = static_cast<BYTE>(in[i] >> 16);
        }
        return;
    }
    // RgbToValue drops the input's top byte, so on this path only the colour counts.
    for (int i = 0; i < count; ++i)
        SetPixelValue(f, bits, x + i, y, RgbToValue(f, in[i]));
}

} // namespace wingdi
