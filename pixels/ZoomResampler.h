#pragma once
// The zoom resampler: enlarged or reduced copies of display and stored buffers (8-bit grey, 16-bit grey
// signed or unsigned, 24-bit colour) for the print, raw-bitmap and loupe code, by separable cubic
// interpolation (the Catmull-Rom kernel of platform/gdi/cubic_kernel.h) through a 3 x 3 projective matrix.
// Output pixel (x, y) samples the source at the inverse matrix applied to (x, y), pixel corners with no
// half-pixel offset. Where a sample point's 4 x 4 neighbourhood leaves the source, the source repeats its
// edge pixels, so the border of the output keeps the image's own edge, whatever the source's size. The
// sampling range travels with each call; the lock only serialises callers.
#include <cstdint>
#include <memory>

#include "pixels/ImageView.h"
#include "pixels/TransformMatrix.h"
#include "platform/mfc/afxmt.h"
#include "platform/win32/wintypes.h"

// The resampler lock of the module: every ResampleImage call runs under it.
extern CCriticalSection gResamplerLock;

// What results are held within, applied after truncation toward zero; it must lie within what the sample
// kind can store.
struct SampleRange {
    int32_t minimum = 0;
    int32_t maximum = 255;
};

// Resizes `width` x `height` pixels at `source` (rows one after the other, in any row order, which the
// output keeps) to *targetWidth x *targetHeight. pixelType: 3 = 24-bit colour; 1, 2 and 4 to 7 = that many
// independent bytes per pixel; 8 = 8-bit grey; 9 to 16 = 16-bit grey of that many bits, held within
// 0 .. MaxPixelValue(bits), or with signedValues within +-MaxPixelValue(bits - 1). Bytes are held within
// 0 .. 255. Equal sizes give a plain copy. The buffer holds the returned target size, which is written back:
// the requested size, or one pixel more where the scale's rounding carries the last corner past it.
// Null, with the sizes untouched, for a null source or target pointer, a type outside 1 .. 16, a size that is
// not positive, a buffer size that overflows 64 bits, or an allocation that fails.
std::unique_ptr<BYTE[]> ResampleImage(int pixelType, const BYTE* source, int width, int height,
                                      int* targetWidth, int* targetHeight, BOOL signedValues);

// The general resampler behind ResampleImage. The four source corners mapped through the matrix bound the
// output: x1 = ceiling of the largest X, x0 = floor of the smallest (x1 = x0 + 1 when they meet), y alike;
// when a mapped coordinate is not finite the box is the source's own size. The output is x1 x y1 pixels of
// the source's bytes per pixel, rows packed, filled with bytes 255; the pixels of the box at or right of and
// below the origin are sampled, each at its own place. Writes x1 and y1 to outWidth and outHeight. Null, with
// them untouched, for an invalid view or range, a box that ends at or left of or above the origin, a side
// above 2^31 - 1, or an allocation that fails.
std::unique_ptr<BYTE[]> ResampleWithMatrix(const ConstImageView& source, const SampleRange& range,
                                           const TransformMatrix& matrix, int& outWidth, int& outHeight);

// One interpolated pixel at (sx, sy), written to `pixel` (the view's bytes per pixel). The point is first
// held within [0, width - 1] x [0, height - 1] (a value that is not a number becomes 0). Each row of the 4 x
// 4 neighbourhood whose top-left is (floor(sx) - 1, floor(sy) - 1), each of its pixels held within the
// image, is interpolated along x and truncated toward zero, the four results along y; the result is
// truncated and held within the range. The view and range must be valid, as ResampleWithMatrix checks.
void SampleBicubic(const ConstImageView& source, const SampleRange& range, double sx, double sy, BYTE* pixel);
