#pragma once
// The arithmetic and the files of the print rasters that the print program reads: the screen-format raster
// of WriteBitsInFile and the real-size raster of WriteReelBitsInFile. Kept apart from the control so that
// each step is tested on its own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/CRect.h"
#include "platform/win32/wintypes.h"

namespace printraster {

// The largest raster either file may carry: beyond it the sizes a host hands in describe no buffer we make.
inline constexpr uint64_t kMaxRasterBytes = 0x7FFFFFFF;

// The smallest integer m that brings the short side to at least minSize; 1 when it already is. 0 for a
// short side that is not positive (no view to enlarge).
int RenderMultiplier(int shortSide, long minSize);

// n rounded up to a multiple of 4.
int RoundUpTo4(int n);

// The size a raster of width x height is enlarged to so that its shorter side reaches minSize: the height
// set to minSize and the width in proportion rounded up to a multiple of 4, or, for a raster narrower than
// high, the width set to minSize rounded up to a multiple of 4 and the height in proportion. enlarge is
// false (sizes unchanged) when the shorter side already reaches minSize or a side is not positive.
struct Enlargement {
    int width = 0;
    int height = 0;
    bool enlarge = false;
};
Enlargement EnlargedSize(int width, int height, long minSize);

// The visible part of an image of cols x rows placed at (ox, oy) in a view of viewWidth x viewHeight: cw x
// ch pixels from image position (sx, sy) go to view position (dx, dy). Nothing is copied when cw or ch is
// not positive.
struct VisiblePart {
    int sx = 0, sy = 0, dx = 0, dy = 0, cw = 0, ch = 0;
    bool Empty() const { return cw <= 0 || ch <= 0; }
};
VisiblePart VisibleRegion(int cols, int rows, int ox, int oy, int viewWidth, int viewHeight);

// Copies the visible part from a top-first image of cols x rows pixels of `pixelBytes` bytes into a
// top-first raster of width x height pixels; every row and column is clipped to both, so a region the
// caller got wrong never reads or writes outside either buffer.
void CopyRegion(const BYTE* image, int cols, int rows, BYTE* raster, int width, int height, int pixelBytes,
                const VisiblePart& part);

// The grey byte of a display-order pixel (blue, green, red): 0.29 red + 0.7 green + 0.01 blue, truncated.
BYTE GreyOfDisplayPixel(BYTE b0, BYTE b1, BYTE b2);

// Burns a top-first overlay mask (one byte per pixel, non-zero where drawn) of the raster's size into the
// raster: for x, y below the last column and row, a drawn pixel makes raster (x + 1, y + 1) black and then
// raster (x, y) white. samples: samples per pixel; deep: 16-bit words (low byte first), white is the
// value `white` in every sample.
void BurnOverlay(BYTE* raster, int width, int height, int samples, bool deep, int white,
                 const std::vector<BYTE>& mask);

// A local zoom window's inset in a raster: the source rectangle of the raster (the marked part of the image)
// enlarged by the magnification from its corner, shown in the target rectangle (where the window lies over
// the view), both in raster pixels.
struct Inset {
    CRect source;
    CRect target;
    double magnification = 1.0;
};
// Pastes the inset, clipped to its target and to the raster (source pixels outside the raster are black), and
// frames what was pasted: white along its edge, a black line inside. samples and deep as for BurnOverlay;
// pixelType is the resampler's (8-bit grey, colour, or the deep raster's bits). False when nothing of it
// lands in the raster or the enlargement fails (the raster is then left as it was).
bool PasteInset(std::vector<BYTE>& raster, int width, int height, int samples, bool deep, int pixelType,
                int white, const Inset& inset);

// The real-size raster file: W, H, bits, print scale, the pixels, three 65-byte UID fields and the scale,
// little-endian, no padding.
struct RealSizeRaster {
    static constexpr std::size_t kUidField = 65;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 8;
    int32_t printScale = 0;
    std::vector<BYTE> pixels; // width x height x bytes per pixel, top row first
    std::string studyUid;
    std::string seriesUid;
    std::string sopUid;
    float scale = 1.0f;
};
// The file's bytes. A UID longer than 64 characters is cut to its field, never written past it.
std::vector<BYTE> RealSizeRasterBytes(const RealSizeRaster& raster);

// The screen-format raster file: W, H, bytes per pixel and the pixels.
std::vector<BYTE> RasterFileBytes(int32_t width, int32_t height, int32_t bytesPerPixel, const BYTE* pixels,
                                  uint64_t pixelBytes);

// The folder a file is written in: the text before its last separator ('\' or '/'; a trailing one is
// ignored); empty when the name has none.
std::string ParentFolder(const char* filename);

// Writes the bytes as the native file through the outputs' one road (winfile::OutputFile): whole or not at
// all, a link written through, a target that is no file refused unopened. False, nothing left behind and the
// cause in winfile::LastOutputFailure, when it cannot be.
bool WriteWholeNative(const std::filesystem::path& target, const void* bytes, std::size_t size);

// The process's current folder (native); empty when it is gone (a folder removed under the program).
std::string CurrentFolder();

// Writes the bytes as the file (Windows form) as WriteWholeNative does, the missing folders of its parent
// made first.
bool WriteWholeFile(const char* filename, const std::vector<BYTE>& bytes);

} // namespace printraster
