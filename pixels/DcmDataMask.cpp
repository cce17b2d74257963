// DcmData: the mask subtraction table of a multi-frame image, from its Mask Subtraction Sequence.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ItemTags.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/ElementValues.h"
#include "pixels/FrameLimits.h"

namespace {

constexpr int kMaxMaskItems = 256;

// A code string without its padding.
bool TextIs(const IOD* e, const char* expected) {
    char text[20];
    if (!dcmtext::CopyText(e, text, sizeof text))
        return false;
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
    return std::strcmp(text, expected) == 0;
}

// A shift is at most the image's size, whatever the file says.
float Shift(const IOD* e, uint64_t i, float limit) {
    float v = 0.0f;
    if (!FloatOf(e, i, v) || !std::isfinite(v))
        return 0.0f;
    return std::clamp(v, -limit, limit);
}

// What one item of the sequence gives its frames; a value an item does not hold stays that of the item
// before. Until an item gives a range, the values apply to every frame.
struct ItemValues {
    BYTE enabled = 0;
    int32_t maskFrame = 0;
    std::intptr_t severalMasks = 0;
    float shift1 = 0.0f;
    float shift2 = 0.0f;
    bool allFrames = true;
    std::vector<std::pair<WORD, WORD>> ranges;
};

} // namespace

int ReadMaskSubtraction(DcmData& data) try {
    data.m_maskActive = 0;
    data.m_maskRead = 0;
    std::vector<MaskSubtractionEntry>().swap(data.m_maskEntries);
    const IOD* sequence = data.FindElt(tags::kMaskSubtractionSequence);
    if (data.m_framesLoaded <= 1 || !sequence || sequence->m_vr != VR_SQ)
        return 1;
    const uint64_t frames = std::min<uint64_t>(data.m_framesLoaded, FramesTheFileCanHold(data));
    if (frames <= 1)
        return 1;
    try {
        data.m_maskEntries.resize(static_cast<std::size_t>(frames));
    } catch (const std::exception&) {
        return 0;
    }
    for (std::size_t i = 0; i < data.m_maskEntries.size(); ++i)
        data.m_maskEntries[i].m_frameNumber = static_cast<int32_t>(i + 1);

    const float columnLimit = data.m_columns;
    const float rowLimit = data.m_rows;
    ItemValues values;
    // Coverage of the item's ranges as a running sum, so that any number of ranges costs one pass.
    std::vector<int32_t> steps(static_cast<std::size_t>(frames) + 1);
    int items = 0;
    for (const IOD* item = sequence->m_children; item; item = item->m_next) {
        if (item->m_group != itemtag::kGroup || item->m_element != itemtag::kItem)
            continue;
        // Each item costs a pass over the frames: a run of items beyond any acquisition's is not read.
        if (++items > kMaxMaskItems) {
            gLogFile.LOG_fn_Write("Mask Subtraction Sequence : trop d'items, les suivants sont ignores");
            break;
        }
        for (const IOD* e = item->m_children; e; e = e->m_next) {
            if (e->m_group != 0x0028)
                continue;
            switch (e->m_element) {
            case 0x6101:
                values.enabled = TextIs(e, "AVG_SUB") ? 1 : 0;
                if (values.enabled)
                    data.m_maskRead = 1;
                break;
            case 0x6102: {
                const ElementWords w = WordsOf(e);
                values.allFrames = false;
                values.ranges.clear();
                for (uint64_t k = 0; k + 1 < w.count; k += 2)
                    values.ranges.emplace_back(w.At(k), w.At(k + 1));
                break;
            }
            case 0x6110: {
                const ElementWords w = WordsOf(e);
                // A mask that is not one of the frames is never subtracted.
                const WORD mask = w.count == 1 ? w.At(0) : 0;
                values.maskFrame = mask >= 1 && mask <= frames ? mask : 0;
                values.severalMasks = w.count > 1 ? 1 : 0;
                break;
            }
            case 0x6114:
                values.shift1 = Shift(e, 0, columnLimit);
                values.shift2 = Shift(e, 1, rowLimit);
                break;
            default:
                break;
            }
        }
        std::fill(steps.begin(), steps.end(), 0);
        if (values.allFrames) {
            steps[0] = 1;
        } else {
            for (const auto& [from, to] : values.ranges) {
                const uint64_t low = std::max<uint64_t>(from, 1);
                const uint64_t high = std::min<uint64_t>(to, frames);
                if (low > high)
                    continue;
                ++steps[static_cast<std::size_t>(low - 1)];
                --steps[static_cast<std::size_t>(high)];
            }
        }
        int32_t covered = 0;
        for (std::size_t i = 0; i < data.m_maskEntries.size(); ++i) {
            covered += steps[i];
            if (covered <= 0)
                continue;
            MaskSubtractionEntry& entry = data.m_maskEntries[i];
            entry.m_enabled = values.enabled;
            entry.m_maskFrame = values.maskFrame;
            entry.m_severalMasks = values.severalMasks;
            entry.m_shift1 = values.shift1;
            entry.m_shift2 = values.shift2;
        }
    }
    if (data.m_maskRead && TextIs(data.FindElt(tags::kRecommendedViewingMode), "SUB"))
        data.m_maskActive = 1;
    return 1;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans ReadMaskSubtraction");
    return 0;
}

const MaskSubtractionEntry* GetSubtractionEntry(const DcmData& data, int frameNumber) {
    if (data.m_framesLoaded <= 1 || !data.m_maskActive || frameNumber < 1 ||
        static_cast<std::size_t>(frameNumber) > data.m_maskEntries.size())
        return nullptr;
    const MaskSubtractionEntry& entry = data.m_maskEntries[static_cast<std::size_t>(frameNumber) - 1];
    // Mask number 0 names no mask; any other number is the mask's, one that names no frame included, so the
    // window gives no picture rather than an unsubtracted one.
    if (!entry.m_enabled || entry.m_severalMasks || entry.m_maskFrame == 0)
        return nullptr;
    return &entry;
}
