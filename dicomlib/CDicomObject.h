#pragma once
// The identity of the image a control shows: who, which study, series and instance, from which file, which
// modality. The control builds its per-image state key and its drag payloads from it.
#include "dicomlib/Tags.h"
#include "platform/mfc/CString.h"
#include "platform/win32/wintypes.h"

class DcmData;

class CDicomObject {
public:
    CDicomObject() = default;
    virtual ~CDicomObject() = default;

    // Fills every field from the dataset; an absent element gives an empty text, an empty or absent patient
    // name gives "AnonymPt". A null dataset empties every field.
    void SetFromDcmData(DcmData* data);
    // 0: patient name; 1: and study UID; 2: and series UID; 3: and path and instance UID, all non-empty.
    // Any other level: false.
    bool IsComplete(int level) const;
    // The series UID equals the text, ignoring case; false for a null text.
    bool IsSeries(const char* seriesUid) const;
    bool IsCR() const;

    // The text value of the first element with the tag, read no further than its stored bytes; empty when
    // the element is absent or holds its value in a binary slot (a text tag written with a binary VR).
    static CString TagText(const DcmData* data, WORD group, WORD element);
    static CString TagText(const DcmData* data, DicomTag tag) {
        return TagText(data, tag.group, tag.element);
    }

    CString m_PatientName;
    CString m_StudyUID;
    CString m_SeriesUID;
    CString m_InstanceUID;
    CString m_Path;
    CString m_Modality;
};
