/*
 * Turns a dataset's timing elements into a frame interval and converts between intervals and
 * slider positions, in whole milliseconds rounded down. Results are bounded so that no interval is
 * 0.
 */
#include "control/MFramePlayerRules.h"

#include <algorithm>
#include <cmath>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/Tags.h"

namespace {

constexpr int kMinSide = 256;
constexpr int kMaxSide = 512;
constexpr DWORD kAbsentFrameTimeMs = 25;
constexpr DWORD kAbsentRateMs = 40;
constexpr int kSliderMin = 1;
constexpr int kSliderMax = 100;

// False for missing or unreadable text and for the kUnset marker, so callers need one test.
bool NumberOf(const DcmData* data, DicomTag tag, double& out) {
    return numtext::ReadDouble(numtext::ElementText(data->FindElt(tag)), out) && out != DcmData::kUnset;
}

DWORD AtLeastOne(double milliseconds) {
    // Written as a negation so that NaN also gives 1. The upper limit, one hour, keeps the cast in
    // range.
    if (!(milliseconds >= 1.0))
        return 1;
    return milliseconds > 3600000.0 ? 3600000u : static_cast<DWORD>(milliseconds);
}

} // namespace

CSize PlayerAreaSize(int columns, int rows) {
    return CSize(std::clamp(columns, kMinSide, kMaxSide), std::clamp(rows, kMinSide, kMaxSide));
}

DWORD PlayerFrameInterval(const DcmData* data, DWORD current) {
    if (!data)
        return current;
    const IOD* pointer = data->FindElt(tags::kFrameIncrementPointer);
    // A pointer that can't hold one tag counts as absent.
    if (!pointer || pointer->m_vr != VR_AT || pointer->m_length < 4 ||
        pointer->m_length == IOD::kUndefinedLength)
        return current;
    double value = 0;
    if (pointer->m_atGroup == tags::kFrameTime.group && pointer->m_atElement == tags::kFrameTime.element)
        return NumberOf(data, tags::kFrameTime, value) ? AtLeastOne(std::trunc(value)) : kAbsentFrameTimeMs;
    // A rate of 0, a negative one or none states no rate.
    if (!NumberOf(data, tags::kRecommendedDisplayFrameRate, value) || !(value > 0))
        return kAbsentRateMs;
    // A rate of 30 gives 33.33, cut to 33 ms.
    return AtLeastOne(std::trunc(1000.0 / value));
}

int PlayerSliderPosition(DWORD interval) {
    // 2000 ms gives 0, raised to slider position 1.
    const DWORD fps = 1000u / std::max<DWORD>(interval, 1);
    return static_cast<int>(std::clamp<DWORD>(fps, kSliderMin, kSliderMax));
}

DWORD PlayerIntervalForSlider(int position) {
    // Rounding loses precision: 60 gives 16 ms, which reads back as 62.
    return 1000u / static_cast<DWORD>(std::clamp(position, kSliderMin, kSliderMax));
}
