#include "pixels/ZoomResampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "pixels/WindowKernels.h"
#include "platform/gdi/cubic_kernel.h"

CCriticalSection gResamplerLock;

namespace {

// Stands in for the neighbourhood of a sample point near the border: 4 x 4 pixels of the image's pixel
// size, rows 4 pixels apart, every byte 0.
constexpr BYTE BorderTile[4 * 4 * kMaxSamplesPerPixel] = {};

template <class Sample> double Read(const BYTE* p) {
    Sample s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

// Toward zero, for the interpolated values of 16-bit samples at most (well within 64 bits).
inline double Truncate(double v) {
    return static_cast<double>(static_cast<int64_t>(v));
}

bool RangeSuitsFormat(SampleFormat format, const SampleRange& range) {
    int32_t lowest = 0;
    int32_t highest = 255;
    if (format == SampleFormat::U16) {
        highest = 65535;
    } else if (format == SampleFormat::S16) {
        lowest = -32768;
        highest = 32767;
    }
    return lowest <= range.minimum && range.minimum <= range.maximum && range.maximum <= highest;
}

// Sample is the stored type of one component: BYTE for byte components, else the 16-bit grey sample.
template <class Sample>
inline void SampleBicubicOf(const ConstImageView& source, const SampleRange& range, double sx, double sy,
                            BYTE* pixel) {
    const uint32_t width = source.Width();
    const uint32_t height = source.Height();
    sx = sx >= 0 ? std::min(sx, width - 1.0) : 0.0; // a NaN fails the test and becomes 0
    sy = sy >= 0 ? std::min(sy, height - 1.0) : 0.0;
    // Held at 0 .. 2^31, so the integer conversion is the floor.
    const auto ix = static_cast<int64_t>(sx);
    const auto iy = static_cast<int64_t>(sy);
    const double fx = sx - static_cast<double>(ix);
    const double fy = sy - static_cast<double>(iy);

    const uint32_t pixelSize = source.BytesPerPixel();
    const BYTE* topLeft = BorderTile;
    uint64_t stride = uint64_t{4} * pixelSize;
    if (ix >= 1 && iy >= 1 && ix + 3 <= int64_t{width} && iy + 3 <= int64_t{height}) {
        stride = source.StrideBytes();
        topLeft = source.Bytes() + static_cast<uint64_t>(iy - 1) * stride +
                  static_cast<uint64_t>(ix - 1) * pixelSize;
    }

    const double lowest = range.minimum;
    const double highest = range.maximum;
    for (uint32_t c = 0; c < pixelSize; c += sizeof(Sample)) {
        double column[4];
        for (uint32_t r = 0; r < 4; ++r) {
            const BYTE* p = topLeft + r * stride + c;
            column[r] = Truncate(wingdi::CubicInterpolate(fx, Read<Sample>(p), Read<Sample>(p + pixelSize),
                                                          Read<Sample>(p + 2 * pixelSize),
                                                          Read<Sample>(p + 3 * pixelSize)));
        }
        const double value =
            Truncate(wingdi::CubicInterpolate(fy, column[0], column[1], column[2], column[3]));
        const auto held = static_cast<Sample>(std::clamp(value, lowest, highest));
        std::memcpy(pixel + c, &held, sizeof held);
    }
}

template <class Sample>
void ResampleBox(const ConstImageView& source, const SampleRange& range, const TransformMatrix& inverse,
                 uint64_t firstX, uint64_t firstY, uint64_t width, uint64_t height, BYTE* out) {
    const uint64_t pixelSize = source.BytesPerPixel();
    for (uint64_t y = firstY; y < height; ++y) {
        BYTE* row = out + y * width * pixelSize;
        for (uint64_t x = firstX; x < width; ++x) {
            double sx = 0;
            double sy = 0;
            MatrixApply(inverse, static_cast<double>(x), static_cast<double>(y), sx, sy);
            SampleBicubicOf<Sample>(source, range, sx, sy, row + x * pixelSize);
        }
    }
}

// Room for `count` bytes, or null; nothing here throws.
std::unique_ptr<BYTE[]> Allocate(uint64_t count) {
    if (count > static_cast<uint64_t>(PTRDIFF_MAX))
        return nullptr;
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[count]);
}

} // namespace

void SampleBicubic(const ConstImageView& source, const SampleRange& range, double sx, double sy,
                   BYTE* pixel) {
    switch (source.Format()) {
    case SampleFormat::U8:
        SampleBicubicOf<BYTE>(source, range, sx, sy, pixel);
        break;
    case SampleFormat::U16:
        SampleBicubicOf<uint16_t>(source, range, sx, sy, pixel);
        break;
    case SampleFormat::S16:
        SampleBicubicOf<int16_t>(source, range, sx, sy, pixel);
        break;
    }
}

std::unique_ptr<BYTE[]> ResampleWithMatrix(const ConstImageView& source, const SampleRange& range,
                                           const TransformMatrix& matrix, int& outWidth, int& outHeight) {
    if (!source.IsValid() || !RangeSuitsFormat(source.Format(), range))
        return nullptr;
    TransformMatrix inverse = matrix;
    MatrixInvert(inverse); // a singular matrix stays as it is

    const double width = source.Width();
    const double height = source.Height();
    const double cornerX[4] = {0, width, 0, width};
    const double cornerY[4] = {0, 0, height, height};
    double mappedX[4];
    double mappedY[4];
    bool finite = true;
    for (int i = 0; i < 4; ++i) {
        MatrixApply(matrix, cornerX[i], cornerY[i], mappedX[i], mappedY[i]);
        finite = finite && std::isfinite(mappedX[i]) && std::isfinite(mappedY[i]);
    }
    double x0 = 0;
    double y0 = 0;
    double x1 = width;
    double y1 = height;
    if (finite) {
        x0 = std::floor(*std::min_element(mappedX, mappedX + 4));
        x1 = std::ceil(*std::max_element(mappedX, mappedX + 4));
        y0 = std::floor(*std::min_element(mappedY, mappedY + 4));
        y1 = std::ceil(*std::max_element(mappedY, mappedY + 4));
        if (x1 == x0)
            x1 = x0 + 1;
        if (y1 == y0)
            y1 = y0 + 1;
    }
    if (!(x1 >= 1 && y1 >= 1 && x1 <= INT_MAX && y1 <= INT_MAX))
        return nullptr;

    // The box starts left of or above the origin only for a matrix that moves the image there; such pixels
    // have no place in the output and are left out.
    const auto outW = static_cast<uint64_t>(x1);
    const auto outH = static_cast<uint64_t>(y1);
    const uint64_t firstX = x0 > 0 ? static_cast<uint64_t>(x0) : 0;
    const uint64_t firstY = y0 > 0 ? static_cast<uint64_t>(y0) : 0;
    uint64_t byteCount = 0; // outW x outH is below 2^62; the pixel size can carry it past 2^64
    if (__builtin_mul_overflow(outW * outH, uint64_t{source.BytesPerPixel()}, &byteCount))
        return nullptr;
    std::unique_ptr<BYTE[]> out = Allocate(byteCount);
    if (!out)
        return nullptr;
    std::memset(out.get(), 255, byteCount);

    switch (source.Format()) {
    case SampleFormat::U8:
        ResampleBox<BYTE>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    case SampleFormat::U16:
        ResampleBox<uint16_t>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    case SampleFormat::S16:
        ResampleBox<int16_t>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    }
    outWidth = static_cast<int>(outW);
    outHeight = static_cast<int>(outH);
    return out;
}

std::unique_ptr<BYTE[]> ResampleImage(int pixelType, const BYTE* source, int width, int height,
                                      int* targetWidth, int* targetHeight, BOOL signedValues) {
    if (!source)
        return nullptr;
    CSingleLock lock(&gResamplerLock, TRUE);
    if (!targetWidth || !targetHeight || pixelType < 1 || pixelType > 16 || width <= 0 || height <= 0 ||
        *targetWidth <= 0 || *targetHeight <= 0)
        return nullptr;

    SampleFormat format = SampleFormat::U8;
    const uint32_t samplesPerPixel = pixelType < 8 ? static_cast<uint32_t>(pixelType) : 1;
    uint32_t pixelSize = samplesPerPixel;
    SampleRange range; // bytes: 0 .. 255
    if (pixelType > 8) {
        pixelSize = 2;
        const int bits = pixelType;
        if (signedValues) {
            format = SampleFormat::S16;
            range.maximum = static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(bits - 1)));
            range.minimum = -range.maximum;
        } else {
            format = SampleFormat::U16;
            range.minimum = 0;
            range.maximum = static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(bits)));
        }
    }

    const uint64_t rowBytes = static_cast<uint64_t>(width) * pixelSize;
    uint64_t byteCount = 0;
    if (__builtin_mul_overflow(rowBytes, static_cast<uint64_t>(height), &byteCount))
        return nullptr;
    if (*targetWidth == width && *targetHeight == height) {
        std::unique_ptr<BYTE[]> copy = Allocate(byteCount);
        if (copy)
            std::memcpy(copy.get(), source, byteCount);
        return copy;
    }
    // 16-bit samples are read in place; a caller's block at an odd address is copied to one that is not.
    std::unique_ptr<BYTE[]> aligned;
    const BYTE* bytes = source;
    if (pixelSize == 2 && reinterpret_cast<std::uintptr_t>(source) % 2 != 0) {
        aligned = Allocate(byteCount);
        if (!aligned)
            return nullptr;
        std::memcpy(aligned.get(), source, byteCount);
        bytes = aligned.get();
    }
    const ConstImageView view = ConstImageView::Make(
        format, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        uint64_t{static_cast<uint32_t>(width)} * samplesPerPixel, bytes, byteCount, samplesPerPixel);
    if (!view.IsValid())
        return nullptr;
    const TransformMatrix matrix = MakeScaleMatrix(0, 0, width, height, 0, 0, *targetWidth, *targetHeight);
    return ResampleWithMatrix(view, range, matrix, *targetWidth, *targetHeight);
}
