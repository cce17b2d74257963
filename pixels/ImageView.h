#pragma once
// Non-owning views of pixel blocks for the kernels and the resampler: sample format, samples per pixel,
// width, height, row stride (in samples) and the bytes. A view is checked when it is made, so a kernel that
// stays within its width and height never reads or writes outside the block; the block's owner is whoever
// made the view.
#include <cstdint>
#include <type_traits>

#include "platform/win32/wintypes.h"

enum class SampleFormat : uint8_t {
    U8,  // display bytes, shutter masks, colour and other byte components
    U16, // deep display samples
    S16, // stored monochrome frames
};

constexpr uint32_t SampleSize(SampleFormat format) {
    return format == SampleFormat::U8 ? 1u : 2u;
}

// Byte pixels hold up to this many independent components; 16-bit pixels hold one sample.
inline constexpr uint32_t kMaxSamplesPerPixel = 7;

template <class Byte> class BasicImageView {
    static_assert(std::is_same_v<std::remove_const_t<Byte>, BYTE>);

public:
    BasicImageView() = default;

    // The view, or an empty one (IsValid false) when the pointer is null or not aligned for the sample,
    // the width or height is 0 or above 2^31 - 1, samplesPerPixel is 0, above kMaxSamplesPerPixel or above 1
    // for 16-bit samples, the stride is below a row of pixels, or byteCount cannot hold `height` rows of
    // `width` pixels `stride` samples apart (in checked 64-bit arithmetic).
    static BasicImageView Make(SampleFormat format, uint32_t width, uint32_t height, uint64_t stride,
                               Byte* bytes, uint64_t byteCount, uint32_t samplesPerPixel = 1) {
        const uint64_t size = SampleSize(format);
        constexpr uint32_t kMaxSide = 0x7fffffff;
        const uint32_t maxSamples = format == SampleFormat::U8 ? kMaxSamplesPerPixel : 1;
        if (!bytes || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
            samplesPerPixel == 0 || samplesPerPixel > maxSamples ||
            reinterpret_cast<std::uintptr_t>(bytes) % size != 0)
            return {};
        const uint64_t rowSamples = uint64_t{width} * samplesPerPixel; // below 2^34: cannot overflow
        const uint64_t samples = byteCount / size;
        uint64_t span = 0;
        if (stride < rowSamples || __builtin_mul_overflow(uint64_t{height} - 1, stride, &span) ||
            __builtin_add_overflow(span, rowSamples, &span) || span > samples)
            return {};
        BasicImageView view;
        view.m_bytes = bytes;
        view.m_format = format;
        view.m_samplesPerPixel = samplesPerPixel;
        view.m_width = width;
        view.m_height = height;
        view.m_stride = stride;
        return view;
    }

    bool IsValid() const { return m_bytes != nullptr; }
    SampleFormat Format() const { return m_format; }
    uint32_t SamplesPerPixel() const { return m_samplesPerPixel; }
    uint32_t BytesPerPixel() const { return m_samplesPerPixel * SampleSize(m_format); }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint64_t Stride() const { return m_stride; }
    uint64_t StrideBytes() const { return m_stride * SampleSize(m_format); }
    // Rows follow each other without a gap, so the view can be walked as one row of width x height.
    bool IsContiguous() const { return m_stride == uint64_t{m_width} * m_samplesPerPixel; }
    Byte* Bytes() const { return m_bytes; }

    // Row r (from 0) as samples of T, whose size must be the format's; r must be below the height.
    template <class T> auto Row(uint32_t r) const {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2);
        using Sample = std::conditional_t<std::is_const_v<Byte>, const T, T>;
        return reinterpret_cast<Sample*>(m_bytes + uint64_t{r} * m_stride * sizeof(T));
    }

private:
    Byte* m_bytes = nullptr;
    SampleFormat m_format = SampleFormat::U8;
    uint32_t m_samplesPerPixel = 1;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint64_t m_stride = 0;
};

using ImageView = BasicImageView<BYTE>;
using ConstImageView = BasicImageView<const BYTE>;
