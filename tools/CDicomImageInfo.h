#pragma once
// The DICOM header dialog: the element listing of one image. The dialog comes with the header tool; until
// then its modal run reports that no dialog could be shown.
#include <cstdint>

#include "platform/mfc/CString.h"

class DcmData;

class CDicomImageInfo {
public:
    static constexpr unsigned kDialogId = 250;

    CDicomImageInfo();
    virtual ~CDicomImageInfo();
    CDicomImageInfo(const CDicomImageInfo&) = delete;
    CDicomImageInfo& operator=(const CDicomImageInfo&) = delete;

    // -1: the dialog could not be shown.
    intptr_t DoModal();

    CString m_text;
    DcmData* m_data = nullptr; // borrowed from the control for the modal run
};
