// DcmData: the modality rescale and the Modality LUT, and the conversions of raw monochrome frames into the
// signed 16-bit bottom-up stored frames that every display buffer is windowed from.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/NumberText.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/ModalityLut.h"
#include "pixels/PixelState.h"

namespace {

// The range a rescaled sample is held in.
constexpr int32_t kRescaledMin = -32767;
constexpr int32_t kRescaledMax = 32766;
// Unsigned 16-bit data with more than kHighBitCount samples above kHighBitLevel carries an offset of 32768.
constexpr uint32_t kHighBitLevel = 33000;
constexpr uint64_t kHighBitCount = 1000;

static_assert(std::endian::native == std::endian::little, "typed slots are read as little-endian bytes");

// The first number of a decimal text, as "%lf" reads it but independent of the process locale: leading
// blanks and a '+' are skipped, anything after the number is ignored. Infinities and NaN are refused, so a
// rescale is always finite.
bool ParseFirstNumber(const IOD* elt, double& out) {
    return numtext::ReadDouble(numtext::ElementText(elt), out);
}

// The byte view of an element's value: its bytes, or the typed slot of a single US or SS value.
struct ValueBytes {
    const BYTE* data = nullptr;
    uint64_t length = 0;
    BYTE byteOrder = XferSyntax::LittleEndian;
};

ValueBytes BytesOf(const IOD* elt) {
    ValueBytes v;
    if (!elt || elt->m_length == IOD::kUndefinedLength)
        return v;
    const bool word = elt->m_vr == VR_US || elt->m_vr == VR_SS;
    if (elt->m_value) {
        v.data = elt->m_value.get();
        v.length = elt->m_length;
        // US and SS keep the file's byte order; OW is swapped to little endian when read.
        if (word)
            v.byteOrder = elt->m_valueByteOrder;
    } else if (word && elt->m_length == 2) {
        v.data = elt->m_vr == VR_US ? reinterpret_cast<const BYTE*>(&elt->m_us)
                                    : reinterpret_cast<const BYTE*>(&elt->m_ss);
        v.length = 2;
    }
    return v;
}

WORD WordAt(const ValueBytes& v, uint64_t index) {
    const BYTE* p = v.data + 2 * index;
    return v.byteOrder == XferSyntax::BigEndian ? static_cast<WORD>((p[0] << 8) | p[1])
                                                : static_cast<WORD>(p[0] | (p[1] << 8));
}

const IOD* FindIn(const IOD* first, DicomTag tag) {
    for (const IOD* e = first; e; e = e->m_next)
        if (e->m_group == tag.group && e->m_element == tag.element)
            return e;
    return nullptr;
}

// intercept + slope x s, truncated toward zero and held in the rescaled range (NaN cannot arise from finite
// values but would land on the low end).
inline int32_t Rescale(double intercept, double slope, int32_t s) {
    const double v = intercept + slope * s;
    if (v > kRescaledMax)
        return kRescaledMax;
    if (v >= kRescaledMin)
        return static_cast<int32_t>(v);
    return kRescaledMin;
}

// A whole number small enough that intercept + slope x sample is exact in doubles and in 64-bit integers
// for any sample of 17 bits.
bool WholeNumber(double value, int64_t& out) {
    constexpr double kLimit = 1 << 20;
    if (!(std::fabs(value) <= kLimit) || std::trunc(value) != value)
        return false;
    out = static_cast<int64_t>(value);
    return true;
}

// Rescale for a whole slope and intercept, equal to it for them.
inline int32_t RescaleWhole(int64_t intercept, int64_t slope, int32_t s) {
    const int64_t v = intercept + slope * s;
    return v > kRescaledMax ? kRescaledMax : v < kRescaledMin ? kRescaledMin : static_cast<int32_t>(v);
}

enum class SampleKind { U16, S16, U8, S8 };

template <SampleKind K> inline int32_t LoadSample(const BYTE* row, uint32_t column) {
    if constexpr (K == SampleKind::U8) {
        return row[column];
    } else if constexpr (K == SampleKind::S8) {
        return static_cast<int8_t>(row[column]);
    } else {
        uint16_t s;
        std::memcpy(&s, row + 2 * std::size_t{column}, sizeof s);
        if constexpr (K == SampleKind::S16)
            return static_cast<int16_t>(s);
        else
            return s;
    }
}

template <SampleKind K> constexpr uint32_t SampleBytes() {
    return K == SampleKind::U16 || K == SampleKind::S16 ? 2 : 1;
}

struct Range {
    int32_t minimum = INT32_MAX;
    int32_t maximum = INT32_MIN;
};

// A whole sample shifted by `add` and held within [low, high], which lie within 16 bits: the rescale of a
// slope of 1 and a whole intercept (the offset of 32768 taken into `add`, held in the rescaled range), and
// the conversions without rescale (unsigned 16-bit data held below 32767; other samples as they are).
struct ShiftMap {
    int32_t add; // within 2^21 either way, so a 16-bit sample plus it never overflows
    int32_t low = kRescaledMin;
    int32_t high = kRescaledMax;
    int32_t operator()(int32_t s) const {
        const int32_t v = s + add;
        return v > high ? high : v < low ? low : v;
    }
};

#if defined(__SSE2__)
// Eight samples widened to 32 bits (a: the first four, b: the last four) shifted, saturated to 16 bits and
// held within the map's bounds, which lie inside them: the same values as the map; the range widened.
inline __m128i ShiftEight(__m128i a, __m128i b, __m128i add, __m128i low, __m128i high, __m128i& least,
                          __m128i& most) {
    __m128i v = _mm_packs_epi32(_mm_add_epi32(a, add), _mm_add_epi32(b, add));
    v = _mm_min_epi16(_mm_max_epi16(v, low), high);
    least = _mm_min_epi16(least, v);
    most = _mm_max_epi16(most, v);
    return v;
}

// Eight signed 16-bit lanes widened to two vectors of four 32-bit lanes.
inline void WidenSigned(__m128i s, __m128i& a, __m128i& b) {
    a = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
    b = _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16);
}

// ShiftMap on the row's first columns, eight or sixteen at a time, the range widened; returns how many it
// did.
template <SampleKind K>
uint32_t ShiftRowSse2(const BYTE* in, int16_t* out, uint32_t columns, const ShiftMap& map, Range& range) {
    constexpr uint32_t kStep = SampleBytes<K>() == 1 ? 16 : 8;
    if (columns < kStep)
        return 0;
    const __m128i add = _mm_set1_epi32(map.add);
    const __m128i low = _mm_set1_epi16(static_cast<int16_t>(map.low));
    const __m128i high = _mm_set1_epi16(static_cast<int16_t>(map.high));
    const __m128i zero = _mm_setzero_si128();
    __m128i least = _mm_set1_epi16(INT16_MAX), most = _mm_set1_epi16(INT16_MIN);
    uint32_t c = 0;
    for (; c + kStep <= columns; c += kStep) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + SampleBytes<K>() * c));
        __m128i a, b;
        if constexpr (K == SampleKind::U16) {
            a = _mm_unpacklo_epi16(s, zero);
            b = _mm_unpackhi_epi16(s, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                             ShiftEight(a, b, add, low, high, least, most));
        } else if constexpr (K == SampleKind::S16) {
            WidenSigned(s, a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                             ShiftEight(a, b, add, low, high, least, most));
        } else {
            // Sixteen bytes, first to 16 bits (zero- or sign-extended), then as sixteen-bit samples.
            const __m128i first =
                K == SampleKind::U8 ? _mm_unpacklo_epi8(s, zero) : _mm_srai_epi16(_mm_unpacklo_epi8(s, s), 8);
            const __m128i second =
                K == SampleKind::U8 ? _mm_unpackhi_epi8(s, zero) : _mm_srai_epi16(_mm_unpackhi_epi8(s, s), 8);
            WidenSigned(first, a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                             ShiftEight(a, b, add, low, high, least, most));
            WidenSigned(second, a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c + 8),
                             ShiftEight(a, b, add, low, high, least, most));
        }
    }
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0x4E));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0xB1));
    least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, 0xB1));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, 0x4E));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, 0xB1));
    most = _mm_max_epi16(most, _mm_shufflelo_epi16(most, 0xB1));
    const int32_t lo = static_cast<int16_t>(_mm_cvtsi128_si32(least));
    const int32_t hi = static_cast<int16_t>(_mm_cvtsi128_si32(most));
    range.minimum = lo < range.minimum ? lo : range.minimum;
    range.maximum = hi > range.maximum ? hi : range.maximum;
    return c;
}
#endif

// One raw row into one stored row through `map` (raw sample to stored sample), the range widened.
template <SampleKind K, class Map>
inline void ConvertRow(const BYTE* in, int16_t* out, uint32_t columns, Map map, Range& range) {
    uint32_t first = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Map, ShiftMap>)
        first = ShiftRowSse2<K>(in, out, columns, map, range);
#endif
    int32_t lo = range.minimum;
    int32_t hi = range.maximum;
    for (uint32_t c = first; c < columns; ++c) {
        const int32_t v = map(LoadSample<K>(in, c));
        out[c] = static_cast<int16_t>(v);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    range.minimum = lo;
    range.maximum = hi;
}

// One raw frame into one stored frame, rows reversed. A frame of two-byte samples may be converted in its
// own block (src == dst): rows are swapped in pairs through one saved row.
template <SampleKind K, class Map>
bool ConvertFrame(const BYTE* src, BYTE* dst, uint32_t rows, uint32_t columns, Map map, Range& range) {
    const uint64_t rowBytes = uint64_t{columns} * SampleBytes<K>();
    int16_t* stored = reinterpret_cast<int16_t*>(dst);
    if (src != dst) {
        for (uint32_t r = 0; r < rows; ++r)
            ConvertRow<K>(src + (rows - 1 - r) * rowBytes, stored + uint64_t{r} * columns, columns, map,
                          range);
        return true;
    }
    if constexpr (SampleBytes<K>() != 2)
        return false;
    std::vector<BYTE> saved;
    try {
        saved.resize(rowBytes);
    } catch (const std::exception&) {
        return false;
    }
    for (uint32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::memcpy(saved.data(), src + top * rowBytes, rowBytes);
        ConvertRow<K>(src + bottom * rowBytes, stored + uint64_t{top} * columns, columns, map, range);
        ConvertRow<K>(saved.data(), stored + uint64_t{bottom} * columns, columns, map, range);
    }
    if (rows % 2) {
        // The middle row keeps its place, converted from a copy all the same.
        std::memcpy(saved.data(), src + (rows / 2) * rowBytes, rowBytes);
        ConvertRow<K>(saved.data(), stored + uint64_t{rows / 2} * columns, columns, map, range);
    }
    return true;
}

// The unsigned 16-bit data test: more than 1000 samples above 33000 in the frame at the head of the list.
bool CarriesHighBitOffset(const BYTE* frame, uint64_t pixels) {
    // Counted by runs without a branch per sample, so the count is vectorised; the answer is the same.
    constexpr uint64_t kRun = 4096;
    uint64_t count = 0;
    for (uint64_t start = 0; start < pixels; start += kRun) {
        const uint64_t end = pixels - start < kRun ? pixels : start + kRun;
        uint32_t above = 0;
        for (uint64_t i = start; i < end; ++i) {
            uint16_t s;
            std::memcpy(&s, frame + 2 * i, sizeof s);
            above += s > kHighBitLevel;
        }
        count += above;
        if (count > kHighBitCount)
            return true;
    }
    return false;
}

template <SampleKind K>
int ConvertFrames(DcmData& d, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    const int32_t rescaleState = ReadRescale(d);

    const uint32_t rows = d.m_rows;
    const uint32_t columns = d.m_columns;
    const uint64_t pixels = uint64_t{rows} * columns;
    if (pixels == 0)
        return 0;
    const uint64_t first = start / pixels;
    const uint64_t last = end / pixels; // one past
    if (last <= first || last > static_cast<uint64_t>(INT_MAX))
        return 0;
    const uint64_t frames = last - first;

    // Every raw frame of the call and every stored block must hold a whole frame before anything is
    // reserved or read, whatever the sizes the file gave.
    const int64_t rawBlock = raw.GetBlockSize();
    const int64_t storedBlock = PixelsOf(d).StoredFrames().GetBlockSize();
    if (rawBlock <= 0 || static_cast<uint64_t>(rawBlock) / SampleBytes<K>() < pixels || storedBlock <= 0 ||
        static_cast<uint64_t>(storedBlock) / 2 < pixels || frames > raw.GetCount())
        return 0;
    for (uint64_t j = 0; j < frames; ++j)
        if (!raw.GetFrame(static_cast<int>(j + 1)))
            return 0;

    // Each frame converted writes its whole block when the block holds exactly the frame. A frame's block is
    // made as it is converted: one shared at once with a twin's goes before the next is made.
    const bool whole = static_cast<uint64_t>(storedBlock) == pixels * 2;
    const auto reserve = [&](uint64_t p) {
        return whole ? PixelsOf(d).StoredFrames().ReserveToOverwrite(static_cast<int>(p))
                     : PixelsOf(d).StoredFrames().Reserve(static_cast<int>(p));
    };
    if (!reserve(first))
        return 0;

    // A load in parts tests its first frame only, as one conversion of all the frames does.
    if constexpr (K == SampleKind::U16) {
        if (!d.m_highBitOffset && !(d.m_convertingInParts && first > 0) &&
            CarriesHighBitOffset(raw.GetFrame(1), pixels))
            d.m_highBitOffset = 1;
    }

    // One modality transformation for every frame of the image: the file's rescale, or once it has been
    // consumed by an earlier conversion, the rescale the stored frames already received.
    bool rescale = false;
    double intercept = 0.0;
    double slope = 1.0;
    if (rescaleState == 1) {
        rescale = true;
        intercept = d.m_rescaleIntercept;
        slope = d.m_rescaleSlope;
    } else if (d.m_appliedRescale) {
        rescale = true;
        intercept = d.m_appliedIntercept;
        slope = d.m_appliedSlope;
    }
    ModalityLut lut;
    bool useLut = false;
    if constexpr (K == SampleKind::S16) {
        if (!rescale && GetModalityLut(d, lut)) {
            useLut = true;
            d.m_rescaleIntercept = 0.0;
            d.m_rescaleSlope = 1.0;
            d.m_rescaleState = 0;
        }
    }
    const int32_t offset = K == SampleKind::U16 && d.m_highBitOffset ? 32768 : 0;
    // A whole slope and intercept, as CT and most modalities give, rescale in integers: the same values as
    // the arithmetic in doubles, which is exact for them, at a fraction of its cost per sample.
    int64_t wholeIntercept = 0, wholeSlope = 1;
    const bool wholeRescale =
        rescale && WholeNumber(intercept, wholeIntercept) && WholeNumber(slope, wholeSlope);

    Range range;
    for (uint64_t j = 0; j < frames; ++j) {
        if (j > 0 && !reserve(first + j))
            return 0;
        const BYTE* src = raw.GetFrame(static_cast<int>(j + 1));
        BYTE* dst = PixelsOf(d).StoredFrames().GetFrame(static_cast<int>(first + j + 1));
        bool converted = false;
        if (rescale && wholeRescale && wholeSlope == 1) {
            converted = ConvertFrame<K>(src, dst, rows, columns,
                                        ShiftMap{static_cast<int32_t>(wholeIntercept - offset)}, range);
        } else if (rescale && wholeRescale) {
            converted = ConvertFrame<K>(
                src, dst, rows, columns,
                [&](int32_t s) { return RescaleWhole(wholeIntercept, wholeSlope, s - offset); }, range);
        } else if (rescale) {
            converted = ConvertFrame<K>(
                src, dst, rows, columns, [&](int32_t s) { return Rescale(intercept, slope, s - offset); },
                range);
        } else if (useLut) {
            converted = ConvertFrame<K>(
                src, dst, rows, columns, [&](int32_t s) { return lut.Lookup(s); }, range);
        } else if constexpr (K == SampleKind::U16) {
            // Held below 32767, with no lower bound.
            converted =
                ConvertFrame<K>(src, dst, rows, columns, ShiftMap{-offset, INT16_MIN, kRescaledMax}, range);
        } else {
            // As they are.
            converted = ConvertFrame<K>(src, dst, rows, columns, ShiftMap{0, INT16_MIN, INT16_MAX}, range);
        }
        if (!converted)
            return 0;
        raw.DiscardFrame(static_cast<int>(j + 1)); // read for the last time when the list is read once
        // Held once when a dataset read from the same file holds the same frame: a second copy of a long
        // run is never made whole.
        PixelsOf(d).StoredFrames().ShareFrame(static_cast<int>(first + j + 1));
    }

    if (rescaleState == 1) {
        d.m_appliedRescale = 1;
        d.m_appliedIntercept = d.m_rescaleIntercept;
        d.m_appliedSlope = d.m_rescaleSlope;
        d.m_rescaleIntercept = 0.0;
        d.m_rescaleSlope = 1.0;
        d.m_rescaleState = 0;
    }

    if (d.m_convertingInParts) {
        d.m_partsMinimum = std::min(d.m_partsMinimum, range.minimum);
        d.m_partsMaximum = std::max(d.m_partsMaximum, range.maximum);
    } else if (!d.m_storedFramesConverted) {
        DeriveDefaultWindow(d, range.minimum, range.maximum);
    }
    return 1;
}

} // namespace

void DeriveDefaultWindow(DcmData& d, int32_t minimum, int32_t maximum) {
    PixelsOf(d).SetDisplayWindow((minimum + maximum) >> 1, maximum - minimum);
    if (d.m_fileWindowCenter == DcmData::kUnset && d.m_fileWindowWidth == DcmData::kUnset) {
        d.m_fileWindowCenter = PixelsOf(d).GetDisplayCenter();
        d.m_fileWindowWidth = PixelsOf(d).GetDisplayWidth();
    }
    d.m_storedFramesConverted = 1;
    ApplyFujiFilter(d, maximum, minimum);
}

void BeginConversionInParts(DcmData& data) {
    data.m_convertingInParts = true;
    data.m_partsMinimum = INT32_MAX;
    data.m_partsMaximum = INT32_MIN;
}

void EndConversionInParts(DcmData& data, bool converted) {
    if (!data.m_convertingInParts)
        return;
    data.m_convertingInParts = false;
    if (converted && !data.m_storedFramesConverted && data.m_partsMinimum <= data.m_partsMaximum)
        DeriveDefaultWindow(data, data.m_partsMinimum, data.m_partsMaximum);
}

int32_t ReadRescale(DcmData& data) {
    if (data.m_rescaleState != -1)
        return data.m_rescaleState;
    // A fresh read: whatever an earlier image's conversion applied no longer holds.
    data.m_appliedRescale = 0;
    data.m_appliedIntercept = 0.0;
    data.m_appliedSlope = 1.0;
    int32_t result = 0;
    double value = 0.0;
    if (ParseFirstNumber(data.FindElt(tags::kRescaleIntercept), value)) {
        data.m_rescaleIntercept = value;
        result = 1;
    }
    if (ParseFirstNumber(data.FindElt(tags::kRescaleSlope), value))
        data.m_rescaleSlope = value;
    data.m_rescaleState = result;
    return result;
}

bool HasFileWindow(const DcmData& data) {
    return data.m_fileWindowCenterValue != DcmData::kUnset && data.m_fileWindowWidthValue != DcmData::kUnset;
}

int GetModalityLut(const DcmData& data, ModalityLut& lut) {
    const IOD* sequence = data.FindElt(tags::kModalityLUTSequence);
    if (!sequence || sequence->m_vr != VR_SQ)
        return 0;
    const IOD* item = sequence->m_children;
    if (!item || item->m_group != itemtag::kGroup || item->m_element != itemtag::kItem || !item->m_children)
        return 0;

    const ValueBytes descriptor = BytesOf(FindIn(item->m_children, tags::kLUTDescriptor));
    if (descriptor.length < 6)
        return 0;
    const ValueBytes lutData = BytesOf(FindIn(item->m_children, tags::kLUTData));
    if (!lutData.data)
        return 0;

    const WORD count = WordAt(descriptor, 0);
    const WORD firstMapped = WordAt(descriptor, 1);
    const WORD bits = WordAt(descriptor, 2);
    WORD representation = 0;
    dcmtext::FirstWord(data.FindElt(tags::kPixelRepresentation), representation);

    ModalityLut found;
    found.entryCount = count == 0 ? 65536u : count;
    found.firstMapped =
        representation == 1 ? int32_t{static_cast<int16_t>(firstMapped)} : int32_t{firstMapped};
    found.bitsPerEntry = bits;
    found.data = lutData.data;
    found.dataLength = lutData.length;
    found.byteOrder = lutData.byteOrder;
    if (lutData.length < uint64_t{found.entryCount} * (bits > 8 ? 2 : 1))
        return 0;
    lut = found;
    return 1;
}

int ConvertFramesU16(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    return ConvertFrames<SampleKind::U16>(data, raw, start, end);
}

int ConvertFramesS16(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    return ConvertFrames<SampleKind::S16>(data, raw, start, end);
}

int ConvertFramesU8(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    return ConvertFrames<SampleKind::U8>(data, raw, start, end);
}

int ConvertFramesS8(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    return ConvertFrames<SampleKind::S8>(data, raw, start, end);
}
