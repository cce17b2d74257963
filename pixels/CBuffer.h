#pragma once
// A block of pixels turned or mirrored into a new block. Rows are in bottom-up bitmap order (the first row
// in memory is the bottom row of the picture as shown) and follow each other without padding; clockwise is
// as seen on the screen.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/win32/wintypes.h"

class CBuffer {
public:
    static constexpr int kMaxBytesPerPixel = 4;

    // A view of width x height pixels of bytesPerPixel bytes at source, which stays the caller's.
    CBuffer(const BYTE* source, int bytesPerPixel, int width, int height);
    virtual ~CBuffer();
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // Each makes the result block from the source, replacing an earlier result. FALSE, without a result, for
    // a null source, a size of 0, more than kMaxBytesPerPixel bytes per pixel, or no memory.
    // Result row r, column c is source row c, column (width - 1 - r); width and height exchanged.
    BOOL RotateRight();
    // Result row r, column c is source row (height - 1 - c), column r; width and height exchanged.
    BOOL RotateLeft();
    // Result row r is source row (height - 1 - r).
    BOOL FlipVertical();
    // Result row r, column c is source row r, column (width - 1 - c).
    BOOL FlipHorizontal();

    // The result, owned by the buffer until the next operation or its destruction; null before one.
    const BYTE* GetResult() const { return m_result.get(); }
    int GetResultWidth() const { return m_resultWidth; }
    int GetResultHeight() const { return m_resultHeight; }
    // Bytes of the source and of the result: bytes per pixel x width x height.
    uint64_t GetSize() const { return m_size; }

private:
    enum class Operation { RotateRight, RotateLeft, FlipVertical, FlipHorizontal };
    BOOL Run(Operation operation);

    const BYTE* m_source;
    int m_bytesPerPixel;
    int m_width;
    int m_height;
    uint64_t m_size;
    struct BlockFree {
        void operator()(BYTE* p) const { std::free(p); }
    };
    std::unique_ptr<BYTE, BlockFree> m_result;
    int m_resultWidth = 0;
    int m_resultHeight = 0;
};
