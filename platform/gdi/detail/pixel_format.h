#pragma once
// Pixel layouts of bitmaps and DIBs: one description read (and checked) from a
// BITMAPINFO, and the pixel access every drawing call goes through. Coordinates count rows from the top of
// the picture whatever the memory order. A "pixel value" is what the memory holds (a palette index, a
// packed 16-bit value, 0x00RRGGBB for 24 and 32 bits); an "RGB" is 0x00RRGGBB and an "ARGB" adds alpha.
#include <cstdint>
#include <vector>

#include "platform/gdi/bitmaps.h"

namespace wingdi {

// The largest picture the layer allocates or reads, in bytes.
inline constexpr std::uint64_t kMaxImageBytes = 0x7FFFFFFFull;

struct DibFormat {
    int width = 0;
    int height = 0; // always > 0; topDown tells the memory order
    bool topDown = true;
    int bitCount = 32;
    std::uint64_t stride = 0;                  // bytes per row
    DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF}; // red, green, blue of 16 and 32 bits
    bool bitfields = false;                    // the masks came from the header
    bool alpha = false;                        // 32 bits with alpha in the top byte (GDI+ images only)
    bool monochromeDdb = false;                // a 1-bit device bitmap: blits map it through the DCs' colours
    std::vector<RGBQUAD> palette;              // 8 bits and less

    std::uint64_t ImageBytes() const { return stride * static_cast<std::uint64_t>(height); }
    // Byte offset of row y (0 = top).
    std::uint64_t RowOffset(int y) const {
        const auto row = static_cast<std::uint64_t>(topDown ? y : height - 1 - y);
        return row * stride;
    }
    // The bits a pixel value may have.
    std::uint32_t ValueMask() const;
};

// Rows of a DIB of this width and depth: 4-byte padded, in 64 bits.
inline std::uint64_t DibStride(std::uint64_t width, unsigned bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

// The layout a BITMAPINFO describes, for usage DIB_RGB_COLORS. False with error ERROR_INVALID_PARAMETER for
// a null or inconsistent header: width <= 0, height 0, planes not 1, a depth outside 1/4/8/16/24/32, a
// compression other than BI_RGB (or BI_BITFIELDS at 16 and 32 bits with contiguous, disjoint masks), a
// colour count beyond the depth, or an image beyond kMaxImageBytes.
bool ReadBitmapInfo(const BITMAPINFO* info, UINT usage, DibFormat& format, DWORD& error);
// A 32-bit top-down layout (the device format), or 1-bit monochrome with 2-byte rows when mono is set.
bool DeviceFormat(int width, int height, bool mono, DibFormat& format, DWORD& error);
// Fills a BITMAPINFOHEADER describing the layout (bottom-up unless topDown).
void FillInfoHeader(const DibFormat& format, BITMAPINFOHEADER& header);

std::uint32_t GetPixelValue(const DibFormat& format, const BYTE* bits, int x, int y);
void SetPixelValue(const DibFormat& format, BYTE* bits, int x, int y, std::uint32_t value);
std::uint32_t ValueToRgb(const DibFormat& format, std::uint32_t value);
// The nearest value the layout can hold (the nearest palette entry for 8 bits and less).
std::uint32_t RgbToValue(const DibFormat& format, std::uint32_t rgb);

// count pixels of row y from column x as ARGB (alpha 255 unless the layout carries alpha). The caller keeps
// x, count and y inside the picture.
void ReadRowArgb(const DibFormat& format, const BYTE* bits, int y, int x, int count, std::uint32_t* out);
// count ARGB pixels written into row y from column x (alpha dropped unless the layout carries it).
void WriteRowRgb(const DibFormat& format, BYTE* bits, int y, int x, int count, const std::uint32_t* in);

inline std::uint32_t ColorrefToRgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF RgbToColorref(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace wingdi
