/*
 * Copies the identifying texts out of a dataset and answers questions about them. SetFromDcmData
 * reads most fields through TagText, which turns anything missing into an empty text, and
 * IsComplete then tests for those empty texts.
 */
#include "dicomlib/CDicomObject.h"

#include <cstring>

#include "dicomlib/DcmData.h"

CString CDicomObject::TagText(const DcmData* data, WORD group, WORD element) {
    if (!data)
        return CString();
    const IOD* elt = data->FindElt(group, element);
    if (!elt || !elt->m_value)
        return CString();
    // The value bytes are zero-terminated by the element, but the length bounds the read all the same.
    const auto* text = reinterpret_cast<const char*>(elt->m_value.get());
    // The smaller of capacity and length wins: capacity 10 with length 4 reads at most 4 bytes. An
    // undefined length is a marker, not a size, so the capacity alone applies then.
    uint64_t limit = elt->m_valueCapacity;
    if (elt->m_length != IOD::kUndefinedLength && elt->m_length < limit)
        limit = elt->m_length;
    const std::size_t n = strnlen(text, static_cast<std::size_t>(limit));
    return CString(text, static_cast<int>(n));
}

void CDicomObject::SetFromDcmData(DcmData* data) {
    if (!data) {
        *this = CDicomObject();
        return;
    }
    m_PatientName = TagText(data, tags::kPatientName);
    // Because of this placeholder, level 0 of IsComplete holds for any object filled from a
    // non-null dataset.
    if (m_PatientName.IsEmpty())
        m_PatientName = "AnonymPt";
    m_StudyUID = TagText(data, tags::kStudyInstanceUID);
    m_SeriesUID = TagText(data, tags::kSeriesInstanceUID);
    // Taken from the dataset's own member rather than looked up by tag like the other UIDs.
    m_InstanceUID = data->m_sopInstanceUID.GetText();
    m_Path = CString(data->m_filePath, static_cast<int>(strnlen(data->m_filePath, DcmData::kPathSize)));
    m_Modality = TagText(data, tags::kModality);
}

bool CDicomObject::IsComplete(int level) const {
    switch (level) {
    case 0:
        return !m_PatientName.IsEmpty();
    case 1:
        return !m_PatientName.IsEmpty() && !m_StudyUID.IsEmpty();
    case 2:
        return !m_PatientName.IsEmpty() && !m_StudyUID.IsEmpty() && !m_SeriesUID.IsEmpty();
    case 3:
        // The levels are cumulative, so a missing study UID fails levels 1, 2 and 3 alike.
        return !m_PatientName.IsEmpty() && !m_StudyUID.IsEmpty() && !m_SeriesUID.IsEmpty() &&
               !m_Path.IsEmpty() && !m_InstanceUID.IsEmpty();
    default:
        return false;
    }
}

bool CDicomObject::IsSeries(const char* seriesUid) const {
    return seriesUid && m_SeriesUID.CompareNoCase(seriesUid) == 0;
}

bool CDicomObject::IsCR() const {
    return m_Modality.CompareNoCase("CR") == 0;
}
