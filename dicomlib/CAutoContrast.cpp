/*
 * Picks the window preset for a dataset by comparing its text values with each preset.
 * FindAutoContrast reads the modality once and walks the list, and Matches decides on each preset,
 * so list order settles which of several matching presets wins.
 */
#include "dicomlib/CAutoContrast.h"

#include <cstring>

#include "dicomlib/CDicomObject.h"
#include "dicomlib/DcmData.h"

namespace {

bool Matches(const CAutoContrast& preset, const DcmData* data, const CString& modality) {
    if (!preset.m_Enabled || modality.Find(preset.m_Modality) < 0)
        return false;
    // Checked before the casts to WORD, which would otherwise turn a group such as 0x10028 into
    // 0x0028 and match the wrong tag.
    if (preset.m_TagGroup < 0 || preset.m_TagGroup > 0xFFFF || preset.m_TagElement < 0 ||
        preset.m_TagElement > 0xFFFF)
        return false;
    const CString value = CDicomObject::TagText(data, static_cast<WORD>(preset.m_TagGroup),
                                                static_cast<WORD>(preset.m_TagElement));
    // An absent or empty value never matches, not even an exact preset with an empty pattern.
    if (value.IsEmpty())
        return false;
    const CString pattern(preset.m_Pattern,
                          static_cast<int>(strnlen(preset.m_Pattern, CAutoContrast::kPatternSize)));
    return preset.m_ExactMatch ? value == pattern : value.Find(pattern) >= 0;
}

} // namespace

bool FindAutoContrast(const CAutoContrastList& presets, DcmData* data, int* value1, int* value2) {
    if (!data)
        return false;
    const CString modality = CDicomObject::TagText(data, tags::kModality);
    if (modality.IsEmpty())
        return false;
    for (const CAutoContrast* preset : presets) {
        if (preset && Matches(*preset, data, modality)) {
            if (value1)
                *value1 = preset->m_Value1;
            if (value2)
                *value2 = preset->m_Value2;
            return true;
        }
    }
    return false;
}
