/*
 * Each public operation goes through Run, which drops the previous result, checks the source view,
 * allocates a block of the source's size and picks the Transform instance for the pixel size.
 * Transform copies pixels, or whole rows for a vertical flip, from the untouched source to their
 * computed places in the new block. The result's width and height are set last, exchanged for the
 * two quarter turns.
 */
#include "pixels/CBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

// One operation for pixels of N bytes, so that each pixel copy is a fixed-size move.
template <int N> void Transform(const BYTE* src, BYTE* dst, uint64_t w, uint64_t h, int operation) {
    switch (operation) {
    case 0: // rotate right: source (row y, column x) goes to result row (w - 1 - x), column y; result rows
            // are h pixels long
        for (uint64_t y = 0; y < h; ++y) {
            const BYTE* in = src + y * w * N;
            // With w = 3 and h = 2, source pixel (y 1, x 2) lands at index (3 - 1 - 2) * 2 + 1 =
            // 1, which is row 0, column 1.
            for (uint64_t x = 0; x < w; ++x)
                std::memcpy(dst + ((w - 1 - x) * h + y) * N, in + x * N, N);
        }
        break;
    case 1: // rotate left: source (y, x) goes to result row x, column (h - 1 - y)
        for (uint64_t y = 0; y < h; ++y) {
            const BYTE* in = src + y * w * N;
            for (uint64_t x = 0; x < w; ++x)
                std::memcpy(dst + (x * h + (h - 1 - y)) * N, in + x * N, N);
        }
        break;
    case 2: // flip vertical
        for (uint64_t y = 0; y < h; ++y)
            std::memcpy(dst + (h - 1 - y) * w * N, src + y * w * N, w * N);
        break;
    default: // flip horizontal
        for (uint64_t y = 0; y < h; ++y) {
            const BYTE* in = src + y * w * N;
            BYTE* out = dst + y * w * N;
            for (uint64_t x = 0; x < w; ++x)
                std::memcpy(out + (w - 1 - x) * N, in + x * N, N);
        }
        break;
    }
}

} // namespace

CBuffer::CBuffer(const BYTE* source, int bytesPerPixel, int width, int height)
    : m_source(source), m_bytesPerPixel(bytesPerPixel), m_width(width), m_height(height), m_size(0) {
    // A factor of zero or less leaves the size 0, which makes Run refuse. Widening before the
    // product matters: 4 bytes x 40000 x 40000 is 6,400,000,000, beyond a 32-bit int.
    if (bytesPerPixel > 0 && width > 0 && height > 0)
        m_size = uint64_t(bytesPerPixel) * uint64_t(width) * uint64_t(height);
}

CBuffer::~CBuffer() = default;

BOOL CBuffer::RotateRight() {
    return Run(Operation::RotateRight);
}

BOOL CBuffer::RotateLeft() {
    return Run(Operation::RotateLeft);
}

BOOL CBuffer::FlipVertical() {
    return Run(Operation::FlipVertical);
}

BOOL CBuffer::FlipHorizontal() {
    return Run(Operation::FlipHorizontal);
}

BOOL CBuffer::Run(Operation operation) {
    // Dropped before the checks, so a refused call leaves no stale result; pointers from GetResult
    // end here.
    m_result.reset();
    m_resultWidth = m_resultHeight = 0;
    if (!m_source || m_size == 0 || m_bytesPerPixel > kMaxBytesPerPixel)
        return FALSE;
    m_result.reset(static_cast<BYTE*>(std::malloc(m_size)));
    if (!m_result)
        return FALSE;
    const uint64_t w = uint64_t(m_width);
    const uint64_t h = uint64_t(m_height);
    // Transform's case numbers follow the declaration order of Operation, so reordering the
    // enumerators would change which transform runs.
    const int op = static_cast<int>(operation);
    switch (m_bytesPerPixel) {
    case 1:
        Transform<1>(m_source, m_result.get(), w, h, op);
        break;
    case 2:
        Transform<2>(m_source, m_result.get(), w, h, op);
        break;
    case 3:
        Transform<3>(m_source, m_result.get(), w, h, op);
        break;
    // Only 4 gets here: sizes of zero or less left m_size 0, and larger ones were refused above.
    default:
        Transform<4>(m_source, m_result.get(), w, h, op);
        break;
    }
    const bool turn = operation == Operation::RotateRight || operation == Operation::RotateLeft;
    m_resultWidth = turn ? m_height : m_width;
    m_resultHeight = turn ? m_width : m_height;
    return TRUE;
}
