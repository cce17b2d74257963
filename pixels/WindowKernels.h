#pragma once
// The window kernels: the VOI window applied to signed 16-bit stored frames, giving 8-bit or deep (9 to
// 16-bit) display samples. The arithmetic is integer and exact: bounds from centre +- width / 2 + 0.5
// truncated toward zero, a slope in 10-bit fixed point, and an output maximum of 255 for 8-bit buffers and
// 2^n - 3 for n-bit ones. Every path (scalar or SSE2) gives the same samples for every window.
#include <cstdint>

#include "pixels/ImageView.h"

// 2^n - 1 for n up to 8, 2^n - 3 from 9 on (65533 for 16, 4093 for 12).
double MaxPixelValue(BYTE depth);

// Where the input value of each pixel comes from.
enum WindowKernelMode : int32_t {
    WINDOW_MODE_SHIFTED_SUBTRACTION = 0, // live - mask moved by the sub-pixel shift
    WINDOW_MODE_SUBTRACTION = 1,         // live - mask
    WINDOW_MODE_PLAIN = -1,              // source, with the display window
    WINDOW_MODE_PLAIN_FILE = 255,        // source, with the file window
};

// Bounds beyond this magnitude change no output sample (the slope is then 0), so they are held here and
// every product stays within 64 bits.
inline constexpr int64_t kWindowBoundLimit = int64_t{1} << 40;

struct WindowBounds {
    int64_t lower = 0;
    int64_t upper = 0;
    int64_t slope = 0;   // output units per stored unit x 1024, held within 0 .. maximum x 1024
    int32_t maximum = 0; // the output maximum M
};

// A window centre or width as the 32-bit display window holds it: truncated toward zero, held within
// INT32_MIN .. INT32_MAX, 0 for a value that is not a number.
int32_t TruncatedWindowValue(double value);

// lower = trunc(centre - width / 2 + 0.5), upper = trunc(centre + width / 2 + 0.5), slope = trunc(M x 1024 /
// width), M = 255 for depths up to 8, else MaxPixelValue(depth). A negative slope (negative width) only
// ever multiplies 0 and a slope above M x 1024 only ever gives M after the clamp, so both are held in
// range without changing a sample. False for a width of 0, a depth above 16 or a value that is not finite.
bool ComputeWindowBounds(double centre, double width, int outputDepth, WindowBounds& bounds);

// Filled by PixelState::ApplyWindow and read by every kernel.
struct WindowKernelArgs {
    ConstImageView source; // S16, plain modes
    ConstImageView live;   // S16, subtraction modes
    ConstImageView mask;   // S16, subtraction modes
    int64_t upper = 0;
    int64_t lower = 0;
    int64_t slope = 0;
    uint64_t pixelCount = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint64_t rowStride = 0; // output row stride in samples
    int32_t mode = WINDOW_MODE_PLAIN;
    ImageView output;           // U8 for depth 8, U16 for 9 to 16
    ConstImageView shutterMask; // U8, one byte per pixel of the frame, 0 hidden; used with shutterFlag
    int32_t outputDepth = 8;
    int32_t shutterFlag = 0;
    float shift1 = 0.0f;       // column shift of the mask
    float shift2 = 0.0f;       // row shift of the mask
    int32_t highBitOffset = 0; // set: the scalar path is used
    int32_t inverted = 0;      // w becomes M - w
};

enum class KernelPath {
    Auto,   // SSE2 where it applies
    Scalar, // the plain loop, the reference of every other path
};

// Windows the frame into the output: for each pixel (r, c) the input v (source, or live - mask taken to 16
// bits, the mask read at (trunc(r - shift2), trunc(c - shift1)) held within the frame in the shifted mode),
// then 0 where the shutter mask is 0, else w = M above upper, 0 below lower, otherwise ((v - lower) x
// slope) >> 10 held at most M, and M - w when inverted. Samples between the end of a row and the stride are
// left untouched. False, with nothing written, when a view is missing or does not match rows, columns and
// stride, the bounds are out of range, the mode or depth is unknown.
bool RunWindowKernel(const WindowKernelArgs& args, KernelPath path = KernelPath::Auto);

// Whether RunWindowKernel with KernelPath::Auto takes the SSE2 path for these arguments.
bool WindowKernelUsesVectorPath(const WindowKernelArgs& args);
