#pragma once
// Bottom-up 24- or 32-bit BGR device-independent rows turned into top-down 4:2:0 planes for the encoders.
#include <cstdint>

namespace vfw_detail {

struct Planes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int yStride;
    int uStride;
    int vStride;
};

// BT.601 weights. fullRange: Y and chroma over 0 to 255 (JPEG); otherwise Y over 16 to 235 and chroma over
// 16 to 240. Each chroma sample is the mean of its 2 x 2 block (of its 1 or 2 pixels at an odd edge). A grey
// pixel keeps its value in full range and gives neutral chroma (128).
void BgrToYuv420(const uint8_t* bgr, int width, int height, int bytesPerPixel, const Planes& out,
                 bool fullRange);

} // namespace vfw_detail
