/*
 * Works out sizes and regions for print rasters, draws into them and turns them into file bytes.
 * Pixels lie in packed rows, top row first, so a pixel's offset follows from the raster width
 * alone. VisibleRegion yields the rectangle that CopyRegion copies, while BurnOverlay and
 * PasteInset change a raster in place and share PutValue for their black and white pixels.
 * RealSizeRasterBytes and RasterFileBytes build a whole file in memory, which WriteWholeFile can
 * then put on disk through WriteWholeNative. Nothing is kept between calls.
 */
#include "control/PrintRaster.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dicomlib/cDir.h"
#include "pixels/ZoomResampler.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

namespace printraster {

namespace {

void PutInt32(std::vector<BYTE>& out, int32_t value) {
    // Unsigned, so a negative value shifts as its plain bit pattern; 258 goes out as 02 01 00 00.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutField(std::vector<BYTE>& out, const std::string& text, std::size_t field) {
    // One byte is held back so the field always ends in a zero: of 70 characters in a 65-byte
    // field, 64 are kept. The field must be at least 1, or the subtraction wraps.
    const std::size_t kept = std::min(text.size(), field - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), field - kept, 0);
}

} // namespace

int RenderMultiplier(int shortSide, long minSize) {
    if (shortSide <= 0)
        return 0;
    if (minSize <= shortSide)
        return 1;
    // Division rounded up without first adding to minSize, which could overflow: 1000 over 300
    // gives 3, remainder 100, so 4.
    const long m = minSize / shortSide + (minSize % shortSide > 0 ? 1 : 0);
    return static_cast<int>(std::min<long>(m, INT32_MAX));
}

int RoundUpTo4(int n) {
    const int remainder = n % 4;
    return remainder > 0 ? n + (4 - remainder) : n;
}

Enlargement EnlargedSize(int width, int height, long minSize) {
    Enlargement e{width, height, false};
    if (width <= 0 || height <= 0 || std::min(width, height) >= minSize)
        return e;
    // In 64 bits: a host's minimum size times a side does not fit 32.
    int64_t w = 0, h = 0;
    if (width < height) {
        // The cap leaves room for rounding up within an int. The height then follows the rounded
        // width, which keeps the proportion: 300 x 400 with a minimum of 1022 becomes 1024 x 1365.
        w = RoundUpTo4(static_cast<int>(std::min<long>(minSize, INT32_MAX - 3)));
        h = int64_t(height) * w / width;
    } else {
        h = minSize;
        w = int64_t(width) * minSize / height;
        // Here the height is exact and only the width is rounded: 400 x 300 with a minimum of 1022
        // gives 1362, then 1364. A width too near the int limit skips the rounding, which would
        // overflow.
        w = w > INT32_MAX - 3 ? w : RoundUpTo4(static_cast<int>(w));
    }
    if (w > INT32_MAX || h > INT32_MAX)
        return e;
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    e.enlarge = true;
    return e;
}

VisiblePart VisibleRegion(int cols, int rows, int ox, int oy, int viewWidth, int viewHeight) {
    VisiblePart p;
    int cw = cols, ch = rows;
    // The right and bottom cuts count from the image's first column and row; the left and top cuts
    // come off below. With 100 columns at ox = -20 in a view 50 wide, cw becomes 70, sx 20, and 50
    // columns remain. An image wholly outside ends with a size of zero or less, which Empty()
    // reports.
    if (int64_t(cw) + ox > viewWidth)
        cw = viewWidth - ox;
    if (int64_t(ch) + oy > viewHeight)
        ch = viewHeight - oy;
    p.dx = std::max(ox, 0);
    p.dy = std::max(oy, 0);
    p.sx = std::max(-ox, 0);
    p.sy = std::max(-oy, 0);
    p.cw = cw - p.sx;
    p.ch = ch - p.sy;
    return p;
}

void CopyRegion(const BYTE* image, int cols, int rows, BYTE* raster, int width, int height, int pixelBytes,
                const VisiblePart& part) {
    if (!image || !raster || part.Empty() || pixelBytes <= 0 || part.sx < 0 || part.sy < 0 || part.dx < 0 ||
        part.dy < 0)
        return;
    // Whichever runs out first, the region, the image or the raster, sets the size; 64 bits keep
    // the differences from overflowing.
    const int64_t w = std::min<int64_t>({part.cw, int64_t(cols) - part.sx, int64_t(width) - part.dx});
    const int64_t h = std::min<int64_t>({part.ch, int64_t(rows) - part.sy, int64_t(height) - part.dy});
    if (w <= 0 || h <= 0)
        return;
    for (int64_t j = 0; j < h; ++j) {
        const BYTE* from = image + ((part.sy + j) * int64_t(cols) + part.sx) * pixelBytes;
        BYTE* to = raster + ((part.dy + j) * int64_t(width) + part.dx) * pixelBytes;
        std::memcpy(to, from, static_cast<std::size_t>(w * pixelBytes));
    }
}

BYTE GreyOfDisplayPixel(BYTE b0, BYTE b1, BYTE b2) {
    return static_cast<BYTE>(0.29 * b2 + 0.7 * b1 + 0.01 * b0);
}

namespace {

// Every sample of raster pixel (x, y) takes the value (16-bit words low byte first in a deep raster).
void PutValue(BYTE* raster, int width, int samples, bool deep, int x, int y, int value) {
    // Widening y first keeps the offset in 64 bits. The position is not checked here, so callers
    // must stay inside the raster.
    BYTE* p = raster + (int64_t(y) * width + x) * samples * (deep ? 2 : 1);
    for (int s = 0; s < samples; ++s) {
        if (deep) {
            p[2 * s] = static_cast<BYTE>(value & 0xFF);
            p[2 * s + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
        } else {
            p[s] = static_cast<BYTE>(value);
        }
    }
}

} // namespace

void BurnOverlay(BYTE* raster, int width, int height, int samples, bool deep, int white,
                 const std::vector<BYTE>& mask) {
    if (!raster || width < 2 || height < 2 || samples <= 0 || mask.size() < std::size_t(width) * height)
        return;
    // The scan order matters: a pixel's black shadow lands down and right, on a position visited
    // later, so a drawn pixel there turns white again. The last column and row are left out
    // because their shadow would fall outside.
    for (int y = 0; y <= height - 2; ++y)
        for (int x = 0; x <= width - 2; ++x)
            if (mask[std::size_t(y) * width + x]) {
                PutValue(raster, width, samples, deep, x + 1, y + 1, 0);
                PutValue(raster, width, samples, deep, x, y, white);
            }
}

bool PasteInset(std::vector<BYTE>& raster, int width, int height, int samples, bool deep, int pixelType,
                int white, const Inset& inset) {
    const int pixelBytes = samples * (deep ? 2 : 1);
    const double m = inset.magnification;
    if (width <= 0 || height <= 0 || samples <= 0 ||
        raster.size() < std::size_t(width) * height * pixelBytes || !std::isfinite(m) || m <= 0)
        return false;
    // Where the inset lands: its target within the raster.
    CRect target = inset.target;
    target.NormalizeRect();
    CRect area;
    if (!area.IntersectRect(target, CRect(0, 0, width, height)))
        return false;
    // The part of the source the target shows (from the source's corner, at the magnification); what lies
    // outside the raster is black.
    CRect source = inset.source;
    source.NormalizeRect();
    // Rounded up so the enlarged part covers the target: 100 pixels at magnification 3 take 34
    // source pixels, giving 102, and the surplus is clipped before pasting.
    const int sw = std::min<int>(source.Width(), static_cast<int>(std::ceil(target.Width() / m)));
    const int sh = std::min<int>(source.Height(), static_cast<int>(std::ceil(target.Height() / m)));
    if (sw <= 0 || sh <= 0)
        return false;
    // A separate copy, so pasting cannot disturb the source where the two rectangles overlap. Its
    // zero fill supplies the black.
    std::vector<BYTE> crop(std::size_t(sw) * sh * pixelBytes, 0);
    for (int y = 0; y < sh; ++y) {
        const int ry = source.top + y;
        if (ry < 0 || ry >= height)
            continue;
        // With source.left at -5 the first five columns stay black and copying starts at raster
        // column 0.
        const int x0 = std::max(0, -source.left), x1 = std::min(sw, width - source.left);
        if (x1 > x0)
            std::memcpy(crop.data() + (std::size_t(y) * sw + x0) * pixelBytes,
                        raster.data() + (std::size_t(ry) * width + source.left + x0) * pixelBytes,
                        std::size_t(x1 - x0) * pixelBytes);
    }
    // At least one pixel, even when a small magnification rounds to zero. Both sizes go to the
    // resampler by address, so the code after it must use them as they stand then.
    int tw = std::max(1, static_cast<int>(std::lround(sw * m)));
    int th = std::max(1, static_cast<int>(std::lround(sh * m)));
    if (uint64_t(tw) * th * pixelBytes > kMaxRasterBytes)
        return false;
    std::unique_ptr<BYTE[]> enlarged = ResampleImage(pixelType, crop.data(), sw, sh, &tw, &th, FALSE);
    if (!enlarged)
        return false;
    // The enlarged part within the target's visible area.
    CRect pasted(target.left, target.top, target.left + tw, target.top + th);
    // Clipping moves only the pasted rectangle; offsets into the enlarged pixels still count from
    // the target's corner. A target starting at -10 therefore skips ten enlarged columns, and the
    // frame follows the clipped edge.
    if (!pasted.IntersectRect(pasted, area))
        return false;
    for (int y = pasted.top; y < pasted.bottom; ++y)
        std::memcpy(raster.data() + (std::size_t(y) * width + pasted.left) * pixelBytes,
                    enlarged.get() +
                        (std::size_t(y - target.top) * tw + (pasted.left - target.left)) * pixelBytes,
                    std::size_t(pasted.Width()) * pixelBytes);
    // The frame: a white edge, a black line inside it.
    for (int y = pasted.top; y < pasted.bottom; ++y)
        for (int x = pasted.left; x < pasted.right; ++x) {
            const bool edge =
                x == pasted.left || x == pasted.right - 1 || y == pasted.top || y == pasted.bottom - 1;
            const bool inner = x == pasted.left + 1 || x == pasted.right - 2 || y == pasted.top + 1 ||
                               y == pasted.bottom - 2;
            // The edge wins over the inner line, so a paste two pixels wide is entirely white.
            if (edge)
                PutValue(raster.data(), width, samples, deep, x, y, white);
            else if (inner)
                PutValue(raster.data(), width, samples, deep, x, y, 0);
        }
    return true;
}

std::vector<BYTE> RealSizeRasterBytes(const RealSizeRaster& r) {
    std::vector<BYTE> out;
    out.reserve(16 + r.pixels.size() + 3 * RealSizeRaster::kUidField + 4);
    PutInt32(out, r.width);
    PutInt32(out, r.height);
    PutInt32(out, r.bits);
    PutInt32(out, r.printScale);
    // No length is stored for the pixels, so they must match the header's sizes for the fields
    // after them to be found.
    out.insert(out.end(), r.pixels.begin(), r.pixels.end());
    PutField(out, r.studyUid, RealSizeRaster::kUidField);
    PutField(out, r.seriesUid, RealSizeRaster::kUidField);
    PutField(out, r.sopUid, RealSizeRaster::kUidField);
    uint32_t scaleBits = 0;
    static_assert(sizeof scaleBits == sizeof r.scale);
    // Copying the bits lets the float share the low-byte-first writer: 1.0 is stored as 00 00 80
    // 3F.
    std::memcpy(&scaleBits, &r.scale, sizeof scaleBits);
    PutInt32(out, static_cast<int32_t>(scaleBits));
    return out;
}

std::vector<BYTE> RasterFileBytes(int32_t width, int32_t height, int32_t bytesPerPixel, const BYTE* pixels,
                                  uint64_t pixelBytes) {
    std::vector<BYTE> out;
    out.reserve(12 + pixelBytes);
    PutInt32(out, width);
    PutInt32(out, height);
    PutInt32(out, bytesPerPixel);
    // Null pixels leave just the twelve-byte header.
    if (pixels)
        out.insert(out.end(), pixels, pixels + pixelBytes);
    return out;
}

std::string ParentFolder(const char* filename) {
    cDir dir;
    const std::unique_ptr<char[]> parent(dir.GetParentDir(filename));
    return parent ? std::string(parent.get()) : std::string();
}

bool WriteWholeNative(const std::filesystem::path& target, const void* bytes, std::size_t size) {
    // Null is accepted with a size of zero, since an empty vector may have no data pointer.
    if (target.empty() || (!bytes && size))
        return false;
    winfile::OutputFile output;
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    return output.OpenNative(target.string()) && output.Write(bytes, size) && output.Commit();
}

bool WriteWholeFile(const char* filename, const std::vector<BYTE>& bytes) {
    if (!filename || !*filename)
        return false;
    const std::string parent = ParentFolder(filename);
    if (!parent.empty()) {
        cDir dir;
        dir.CreateDirTree(parent.c_str());
    } else if (CurrentFolder().empty()) {
        return false; // a bare name in a folder removed under the program: nowhere to write it
    }
    return WriteWholeNative(winpath::Resolve(filename), bytes.data(), bytes.size());
}

std::string CurrentFolder() {
    std::vector<char> folder(4096);
    // A path that does not fit the buffer with its terminator also gives an empty string.
    return ::getcwd(folder.data(), folder.size()) ? std::string(folder.data()) : std::string();
}

} // namespace printraster
