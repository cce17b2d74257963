#pragma once
// A non-owning view of a pixel block for the zoom resampler: how a pixel is stored, bytes per pixel, width,
// height, row stride (in bytes) and the bytes. It is checked when made, so the resampler, which only reads
// pixels within the width and height, never reads outside the block; the block belongs to whoever made the
// view. Samples are read with memcpy, so the bytes need no alignment.
#include <cstdint>

#include "platform/win32/wintypes.h"

enum class ResampleSampleKind : uint8_t {
    ByteComponents, // 1 to 7 bytes per pixel, each an independent component (3: 24-bit colour)
    Unsigned16,     // one unsigned 16-bit grey sample (2 bytes per pixel)
    Signed16,       // one signed 16-bit grey sample (2 bytes per pixel)
};

inline constexpr uint32_t kMaxResampleBytesPerPixel = 7;

class ResampleView {
public:
    ResampleView() = default;

    // The view, or an empty one (IsValid false) when the pointer is null, the bytes per pixel do not suit the
    // kind, the width or height is 0 or above 2^31 - 1, a row of `width` pixels does not fit in the stride,
    // or byteCount cannot hold `height` rows `stride` bytes apart (in checked 64-bit arithmetic).
    static ResampleView Make(ResampleSampleKind kind, uint32_t bytesPerPixel, uint32_t width, uint32_t height,
                             uint64_t stride, const BYTE* bytes, uint64_t byteCount) {
        const bool sizeSuitsKind = kind == ResampleSampleKind::ByteComponents
                                       ? bytesPerPixel >= 1 && bytesPerPixel <= kMaxResampleBytesPerPixel
                                       : bytesPerPixel == 2;
        constexpr uint32_t kMaxSide = 0x7fffffff;
        if (!bytes || !sizeSuitsKind || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
            return {};
        const uint64_t rowBytes = uint64_t{width} * bytesPerPixel; // below 2^34: cannot overflow
        uint64_t span = 0;
        if (rowBytes > stride || __builtin_mul_overflow(uint64_t{height} - 1, stride, &span) ||
            __builtin_add_overflow(span, rowBytes, &span) || span > byteCount)
            return {};
        ResampleView view;
        view.m_bytes = bytes;
        view.m_kind = kind;
        view.m_bytesPerPixel = bytesPerPixel;
        view.m_width = width;
        view.m_height = height;
        view.m_stride = stride;
        return view;
    }

    bool IsValid() const { return m_bytes != nullptr; }
    ResampleSampleKind Kind() const { return m_kind; }
    uint32_t BytesPerPixel() const { return m_bytesPerPixel; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint64_t Stride() const { return m_stride; }
    const BYTE* Bytes() const { return m_bytes; }

private:
    const BYTE* m_bytes = nullptr;
    ResampleSampleKind m_kind = ResampleSampleKind::ByteComponents;
    uint32_t m_bytesPerPixel = 1;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint64_t m_stride = 0;
};
