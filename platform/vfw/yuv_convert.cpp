#include "platform/vfw/yuv_convert.h"

#include <cstddef>
#include <initializer_list>

namespace vfw_detail {

namespace {

// Fixed-point weights scaled by 2^16, rounded; the luma weights sum to exactly 2^16 so grey stays grey.
constexpr int kShift = 16;
constexpr int kHalf = 1 << (kShift - 1);

struct Weights {
    int yr, yg, yb, yOffset;
    int ur, ug, ub;
    int vr, vg, vb;
};

constexpr Weights kFull{19595, 38470, 7471, 0, -11059, -21709, 32768, 32768, -27439, -5329};
// The full-range weights scaled by 219/255 (luma) and 224/255 (chroma).
constexpr Weights kLimited{16829, 33039, 6416, 16, -9714, -19070, 28784, 28784, -24103, -4681};

inline uint8_t Clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

void BgrToYuv420(const uint8_t* bgr, int width, int height, int bytesPerPixel, const Planes& out,
                 bool fullRange) {
    const Weights& w = fullRange ? kFull : kLimited;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel * 8 + 31) / 32 * 4;
    // Output row r (top-down) is input row height - 1 - r.
    auto row = [&](int r) { return bgr + static_cast<std::size_t>(height - 1 - r) * stride; };
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = row(r);
        uint8_t* y = out.y + static_cast<std::ptrdiff_t>(r) * out.yStride;
        for (int c = 0; c < width; ++c, in += bytesPerPixel)
            y[c] = Clamp(((w.yr * in[2] + w.yg * in[1] + w.yb * in[0] + kHalf) >> kShift) + w.yOffset);
    }
    for (int r = 0; r < height; r += 2) {
        const uint8_t* top = row(r);
        const uint8_t* bottom = r + 1 < height ? row(r + 1) : top;
        uint8_t* u = out.u + static_cast<std::ptrdiff_t>(r / 2) * out.uStride;
        uint8_t* v = out.v + static_cast<std::ptrdiff_t>(r / 2) * out.vStride;
        for (int c = 0; c < width; c += 2) {
            const int right = c + 1 < width ? 1 : 0;
            int sum[3] = {0, 0, 0};
            for (const uint8_t* line : {top, bottom})
                for (int k = 0; k < 3; ++k)
                    sum[k] += line[c * bytesPerPixel + k] + line[(c + right) * bytesPerPixel + k];
            const int b = sum[0], g = sum[1], red = sum[2]; // four samples each
            u[c / 2] = Clamp(((w.ur * red + w.ug * g + w.ub * b + 4 * kHalf) >> (kShift + 2)) + 128);
            v[c / 2] = Clamp(((w.vr * red + w.vg * g + w.vb * b + 4 * kHalf) >> (kShift + 2)) + 128);
        }
    }
}

} // namespace vfw_detail
