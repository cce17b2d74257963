#pragma once
// Automatic window presets. The host builds the records and hands the control a list of pointers to them;
// the control only borrows them (the host owns and frees the records). An image whose file has no window
// takes the two values of the first preset that matches it.
#include <cstddef>
#include <cstdint>
#include <list>

#include "platform/mfc/CString.h"

class DcmData;

class CAutoContrast {
public:
    static constexpr std::size_t kPatternSize = 100;

    int32_t m_TagGroup = 0;
    int32_t m_TagElement = 0;
    int32_t m_ExactMatch = 0; // nonzero: the tag value must equal the pattern; zero: contain it
    int32_t m_Enabled = 0;    // zero: the preset is skipped
    int32_t m_Value1 = 0;     // the two window values handed back on a match
    int32_t m_Value2 = 0;
    char m_Pattern[kPatternSize] = {}; // need not be NUL-terminated: read up to its size
    CString m_Modality;                // text the dataset's Modality must contain
};

// The platform offers no CList: a std::list of borrowed pointers keeps CList's order and append semantics.
using CAutoContrastList = std::list<CAutoContrast*>;

// Takes the presets in list order; the first enabled one whose modality text the dataset's Modality contains
// and whose tag value equals (exact match) or contains its pattern gives value1 and value2. False for a null
// dataset, a dataset without Modality, or when no preset matches; the outputs are then left alone.
bool FindAutoContrast(const CAutoContrastList& presets, DcmData* data, int* value1, int* value2);
