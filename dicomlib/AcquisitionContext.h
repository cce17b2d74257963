#pragma once
// One item of the Acquisition Context Sequence (0040,0555) of a VL photographic image, kept by the dataset
// in a singly linked list for the pixel spacing.
#include <memory>

class AcquisitionContext {
public:
    AcquisitionContext() = default;
    AcquisitionContext(const AcquisitionContext&) = delete;
    AcquisitionContext& operator=(const AcquisitionContext&) = delete;
    // The rest of the list belongs to the dataset, which frees it iteratively (a long list would
    // recurse).
    ~AcquisitionContext() = default;

    char m_codeValue[17] = {};           // (0008,0100), lower-cased
    char m_codingScheme[17] = {};        // (0008,0102)
    char m_codingSchemeVersion[17] = {}; // (0008,0103)
    char m_codeMeaning[65] = {};         // (0008,0104), lower-cased
    char m_numericValue[17] = {};        // (0040,A30A)
    std::unique_ptr<char[]> m_textValue; // (0040,A160), zero-terminated; null when absent
    AcquisitionContext* m_next = nullptr; // owned by the dataset's list
};
