#pragma once
// The selection keys the browser's lists hand to each other and to the series tree, kept to the widths of
// their fields, and the record look-ups they share. A patient is named by its name and its ID together:
// anonymised discs give many patients one name, or none.
#include <string>
#include <string_view>

#include "viewer/browser/DirRecords.h"

namespace browser {

constexpr std::size_t kNameKeyChars = 64, kPatientIdKeyChars = 64, kStudyKeyChars = 64,
                      kSeriesNumberKeyChars = 12, kSeriesKeyChars = 73;

// The text as a C string holds it: up to its first NUL (a UID's padding, for one).
inline std::string_view CText(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

inline std::string Key(std::string_view text, std::size_t capacity) {
    return std::string(CText(text).substr(0, capacity));
}

// Nonzero when two keys differ once blanks at both ends are removed (exact case).
int KeysDiffer(std::string_view a, std::string_view b);

// The path the viewer opens an image of the disc by: the disc folder (ending with a separator) and its
// referenced file ID without the padding the DICOMDIR value carries (a blank after an odd-length ID names
// no file). Without a folder, the one the directory was read from ("..\" unless another was given).
std::string DiscImagePath(std::string_view referencedFileId);
std::string DiscImagePath(std::string_view referencedFileId, std::string_view discFolder);
// A file's name as the disc gives it: its path without the disc folder in front (either separator), or
// the path unchanged when it lies elsewhere. Without a folder, the one the directory was read from.
std::string DiscFileName(std::string_view path);
std::string DiscFileName(std::string_view path, std::string_view discFolder);

// Whether the record is the patient of these keys: name and ID each equal, blanks at both ends ignored,
// exact case.
bool IsPatient(const DirPatientRecord& patient, std::string_view name, std::string_view patientId);
// The first patient of the name and ID, or null.
const DirPatientRecord* FindPatient(const DirPatientRecord* head, std::string_view name,
                                    std::string_view patientId);
// That patient's study with the UID (blanks at both ends ignored, exact case), or null.
const DirStudyRecord* FindStudy(const DirPatientRecord* patient, std::string_view studyUid);
// The first patient of the name and ID that has the study; null when none does.
const DirStudyRecord* FindPatientStudy(const DirPatientRecord* head, std::string_view name,
                                       std::string_view patientId, std::string_view studyUid,
                                       const DirPatientRecord** patient = nullptr);
int CountSeries(const DirStudyRecord& study);
int CountImages(const DirSeriesRecord& series);

// The keys of a chosen row handed to the series tree, which loads the level (0 patient, 1 study, 2 series);
// clear 0 adds to what the tree holds. Nothing without a tree. From the list layout the image view then
// stops following the mouse, except after adding a patient or a study.
void LoadIntoTree(int level, int clear, std::string_view name, std::string_view patientId,
                  std::string_view studyUid, std::string_view seriesNumber = {},
                  std::string_view seriesUid = {});

} // namespace browser
