#pragma once
// Our own separable resampling: GDI's HALFTONE stretching and every GDI+
// interpolation mode go through it, so each mode is the filter it names whatever Qt offers. Output pixel i
// of n covering source span [start, start + length) samples at start + (i + 0.5) length / n; source pixel
// k is centred at k + 0.5; samples beyond the image repeat its edge pixels.
#include <cstdint>
#include <functional>
#include <vector>

namespace wingdi {

enum class Kernel {
    Nearest,  // the source pixel under the sample
    Area,     // the average of the source area the output pixel covers
    Bilinear, // the two nearest source pixels, linearly
    Bicubic,  // the four nearest, with the cubic convolution kernel (cubic_kernel.h)
};

// Per output pixel, the source pixels and weights (summing to 1).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // maxCount per output pixel
    int maxCount = 0;
    bool single = true; // every output pixel takes exactly one source pixel
    int lowest = 0;     // range of source pixels used
    int highest = 0;
};

// prefilter: when shrinking, widen the kernel by the scale so every source pixel counts (the "high
// quality" GDI+ modes). mirror: output pixel 0 takes the far end of the span. Source pixels are kept in
// [lo, hi), which must not be empty.
Taps MakeTaps(Kernel kernel, bool prefilter, double start, double length, int outCount, bool mirror, int lo,
              int hi);

// Resamples rows x columns. readRow(y, out) fills out with ARGB pixels of source row y for columns
// [cols.lowest, cols.highest]; writeRow(i, argb) receives output row i (columns in output order). Alpha is
// weighted (premultiplied) so transparent pixels do not bleed their colour.
void Resample(const Taps& cols, const Taps& rows, const std::function<void(int, std::uint32_t*)>& readRow,
              const std::function<void(int, const std::uint32_t*)>& writeRow);

// Resample for a source whose pixels are all opaque (alpha is not read; every output alpha is 255). With no
// alpha to weight and divide by, a pixel's three channels are one vector of floats, and each source row
// is converted once however many output rows it feeds. The sums are taken in another order than
// Resample's, so a channel may differ from it by one level. The result depends on nothing but the inputs.
// Bands of output rows are made on several threads at once (bands.h): readRow and writeRow are called from
// those threads, for different rows at the same time.
void ResampleOpaque(const Taps& cols, const Taps& rows,
                    const std::function<void(int, std::uint32_t*)>& readRow,
                    const std::function<void(int, const std::uint32_t*)>& writeRow);

// ResampleOpaque for a grey source: readRow gives each pixel's level (one byte), which is resampled as one
// channel and written as an opaque grey pixel. The same pixels as ResampleOpaque of the grey pixels.
void ResampleOpaqueGrey(const Taps& cols, const Taps& rows,
                        const std::function<void(int, std::uint8_t*)>& readRow,
                        const std::function<void(int, const std::uint32_t*)>& writeRow);

} // namespace wingdi
