// DcmData: the Fuji CR processing. Unprocessed computed radiographs from Fuji readers get the contrast
// curve configured for the machine, applied in place to the rescaled stored frames, and a window over 95 %
// of the filtered range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/FujiCurves.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"

namespace {

constexpr char kCRImageStorage[] = "1.2.840.10008.5.1.4.1.1.1";

// The element's value bytes as text; empty when absent or without bytes.
std::string_view TextOf(const DcmData& d, DicomTag tag) {
    const IOD* e = d.FindElt(tag);
    if (!e || !e->m_value || e->m_length == IOD::kUndefinedLength)
        return {};
    return {reinterpret_cast<const char*>(e->m_value.get()), e->m_length};
}

bool Contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

inline int32_t Saturate16(int64_t v) {
    return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : static_cast<int32_t>(v);
}

// Runs `filter` (stored sample to filtered sample) over every stored frame that has a block, and returns
// through low and high the range of the last of them: its first sample as stored, widened by every filtered
// one. False when no frame was filtered.
template <class Filter> bool FilterStoredFrames(DcmData& d, Filter filter, int32_t& low, int32_t& high) {
    const uint64_t pixels = uint64_t{d.m_rows} * d.m_columns;
    const int64_t block = PixelsOf(d).StoredFrames().GetBlockSize();
    if (pixels == 0 || block <= 0 || static_cast<uint64_t>(block) / 2 < pixels)
        return false;
    bool filtered = false;
    const uint32_t count = PixelsOf(d).StoredFrames().GetCount();
    for (uint32_t n = 1; n <= count; ++n) {
        // Frames not loaded yet on the on-demand road may have no block.
        auto* frame = reinterpret_cast<int16_t*>(PixelsOf(d).StoredFrames().GetFrame(static_cast<int>(n)));
        if (!frame)
            continue;
        int32_t lo = frame[0];
        int32_t hi = lo;
        for (uint64_t i = 0; i < pixels; ++i) {
            const int32_t v = filter(frame[i]);
            frame[i] = static_cast<int16_t>(v);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        low = lo;
        high = hi;
        filtered = true;
    }
    return filtered;
}

// The window covering the lower 95 % of [low, high], also kept as the dataset's copy of its window.
void SetFilteredWindow(DcmData& d, int32_t low, int32_t high) {
    const auto top = static_cast<int32_t>((high - low) * 0.95 + low);
    PixelsOf(d).SetDisplayWindow((low + top) >> 1, top - low);
    d.m_fileWindowCenter = PixelsOf(d).GetDisplayCenter();
    d.m_fileWindowWidth = PixelsOf(d).GetDisplayWidth();
}

} // namespace

int IsFujiCR(DcmData& data) {
    if (data.m_fujiTest != 255)
        return data.m_fujiTest;
    const std::string_view modality = TextOf(data, tags::kModality);
    const std::string_view manufacturer = TextOf(data, tags::kManufacturer);
    const std::string_view imageType = TextOf(data, tags::kImageType);
    // "FUJI" covers "FUJI PHOTO FILM" and "FUJIFILM".
    const bool fuji = Contains(modality, "CR") && Contains(manufacturer, "FUJI") && !imageType.empty();
    if (fuji && !Contains(imageType, "POST_PROCESSED"))
        data.m_processedMark = 0;
    data.m_fujiTest = fuji ? 1 : 0;
    return data.m_fujiTest;
}

int ApplyFujiFilter(DcmData& data, int32_t maximum, int32_t minimum) {
    ReadQualityDraw();
    if (!IsFujiCR(data))
        return 1;
    ReadFujiFilterSettings();

    const bool mammo = std::strcmp(data.m_sopClassUID.GetText(), kCRImageStorage) == 0 &&
                       Contains(TextOf(data, tags::kBodyPartExamined), "BREAST");
    const int kind = mammo ? FUJI_KIND_MAMMO : FUJI_KIND_OTHER;
    const int purpose = data.m_printMark ? FUJI_PURPOSE_PRINT : FUJI_PURPOSE_SCREEN;
    switch (GetFujiFilterSetting(kind, purpose)) {
    case FUJI_NO_FILTER:
        return 1;
    case FUJI_SCREEN_NORMAL:
        return FujiLutFilter(data, maximum, minimum, mammo ? MammoNormalCurve : ConvNormalCurve);
    case FUJI_SCREEN_HR:
    case FUJI_PRINT:
        return FujiLutFilter(data, maximum, minimum, HighResolutionCurve);
    case FUJI_LOG:
        return FujiLogFilter(data, maximum, minimum);
    default:
        return 0;
    }
}

int FujiLogFilter(DcmData& data, int32_t maximum, int32_t minimum) {
    const int32_t a = maximum;
    const int32_t b = minimum;
    if (a <= b)
        return 1; // no range to spread: ln(K x 0) would be taken with an infinite K
    const double range = static_cast<double>(a) - b;
    const double k = 2.108 / range;
    const double s = range / 2.108;
    // Runs from about b - 0.065 x range at b to just under a at a. Samples are held inside [b, a], which they
    // come from, so the logarithm always sees a positive value.
    auto filter = [=](int32_t p) {
        const int32_t q = p < b ? b : p > a ? a : p;
        const double v = b + s * (std::log(k * (q - b) + 0.25) + 1.5 - 0.25);
        return Saturate16(static_cast<int64_t>(v));
    };
    int32_t low = 0;
    int32_t high = 0;
    if (FilterStoredFrames(data, filter, low, high))
        SetFilteredWindow(data, low, high);
    return 1;
}

int FujiLutFilter(DcmData& data, int32_t maximum, int32_t minimum, const BYTE (&curve)[256]) {
    const int32_t a = maximum;
    const int32_t b = minimum;
    if (a <= b)
        return 1; // a zero range would divide by zero
    const int32_t range = a - b;
    // Integer arithmetic with truncating division: b goes to 0, a to range - range x curve[255] / 255.
    auto filter = [=, &curve](int32_t p) {
        const int32_t q = p < b ? b : p > a ? a : p;
        const int32_t t = (q - b) * 255 / range;
        const int32_t v = t == 0 ? a : b + ((t * range / 255) * curve[t]) / t;
        return Saturate16(int64_t{a} - v);
    };
    int32_t low = 0;
    int32_t high = 0;
    if (FilterStoredFrames(data, filter, low, high))
        SetFilteredWindow(data, low, high);
    return 1;
}
