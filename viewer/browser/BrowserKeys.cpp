/*
 * Defines the pointers through which the browser's lists, tree and frame find each other, and
 * matches selection keys against the disc's linked patient, study, series and image records.
 * Patients and studies are both matched through KeysDiffer, so one rule decides when two keys are
 * equal. LoadIntoTree passes a chosen row's keys to the tree and may then stop the image view
 * following the mouse. gBrowserFrame and gListTree may be null and are tested before use.
 */
#include "viewer/browser/BrowserKeys.h"

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"

IBrowserFrame* gBrowserFrame = nullptr;
CListPatient* gListPatient[kLayoutCount] = {};
CListStudy* gListStudy[kLayoutCount] = {};
CListStudyRoot* gListStudyRoot[kLayoutCount] = {};
CListSerie* gListSerie[kLayoutCount] = {};
CListTree* gListTree = nullptr;

int CurrentLayout() {
    return gBrowserFrame && gBrowserFrame->IsViewerLayoutActive() ? kViewerLayout : kListLayout;
}

namespace browser {

int KeysDiffer(std::string_view a, std::string_view b) {
    return cDCMDir::DiffersTrimmed(CText(a), CText(b));
}

std::string DiscImagePath(std::string_view referencedFileId) {
    return DiscImagePath(referencedFileId, gDicomDir.GetDiscFolder());
}

std::string DiscImagePath(std::string_view referencedFileId, std::string_view discFolder) {
    // The text is cut at its first NUL before the blanks go, so blanks in front of a NUL are
    // removed too: "IM1 " in the folder "..\" gives "..\IM1".
    std::string_view id = CText(referencedFileId);
    while (!id.empty() && id.back() == ' ')
        id.remove_suffix(1);
    return std::string(discFolder).append(id);
}

std::string DiscFileName(std::string_view path) {
    return DiscFileName(path, gDicomDir.GetDiscFolder());
}

std::string DiscFileName(std::string_view path, std::string_view folder) {
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    // The length test keeps path[i] within the path. With the folder "..\", both "..\IMG\A1" and
    // "../IMG/A1" match and give "IMG\A1" and "IMG/A1"; letters must match in case.
    if (path.size() < folder.size())
        return std::string(path);
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (path[i] != folder[i] && !(isSep(path[i]) && isSep(folder[i])))
            return std::string(path);
    return std::string(path.substr(folder.size()));
}

bool IsPatient(const DirPatientRecord& patient, std::string_view name, std::string_view patientId) {
    return !KeysDiffer(patient.name, name) && !KeysDiffer(patient.patientId, patientId);
}

const DirPatientRecord* FindPatient(const DirPatientRecord* head, std::string_view name,
                                    std::string_view patientId) {
    for (const DirPatientRecord* p = head; p; p = p->next)
        if (IsPatient(*p, name, patientId))
            return p;
    return nullptr;
}

const DirStudyRecord* FindStudy(const DirPatientRecord* patient, std::string_view studyUid) {
    for (const DirStudyRecord* s = patient ? patient->firstStudy : nullptr; s; s = s->next)
        if (!KeysDiffer(s->studyInstanceUid, studyUid))
            return s;
    return nullptr;
}

const DirStudyRecord* FindPatientStudy(const DirPatientRecord* head, std::string_view name,
                                       std::string_view patientId, std::string_view studyUid,
                                       const DirPatientRecord** patient) {
    for (const DirPatientRecord* p = head; p; p = p->next) {
        if (!IsPatient(*p, name, patientId))
            continue;
        // A matching patient without the study does not end the search, as a later record may
        // carry the same name and ID. The patient is written only on success, so the caller's
        // pointer is otherwise left as it was.
        if (const DirStudyRecord* s = FindStudy(p, studyUid)) {
            if (patient)
                *patient = p;
            return s;
        }
    }
    return nullptr;
}

int CountSeries(const DirStudyRecord& study) {
    int n = 0;
    for (const DirSeriesRecord* s = study.firstSeries; s; s = s->next)
        ++n;
    return n;
}

int CountImages(const DirSeriesRecord& series) {
    int n = 0;
    for (const DirImageRecord* i = series.firstImage; i; i = i->next)
        ++n;
    return n;
}

void LoadIntoTree(int level, int clear, std::string_view name, std::string_view patientId,
                  std::string_view studyUid, std::string_view seriesNumber, std::string_view seriesUid) {
    if (!gListTree)
        return;
    // The keys go in first, because LoadByKeys is given only the level and the clear flag.
    gListTree->SetKeys(name, patientId, studyUid, seriesNumber, seriesUid);
    gListTree->LoadByKeys(level, clear);
    // The layout is asked for after the load, so a switch of layout during it counts. Without a
    // frame CurrentLayout still answers the list layout, hence the separate null test.
    if ((clear || level == 2) && CurrentLayout() == kListLayout && gBrowserFrame)
        gBrowserFrame->DisableMouseMove();
}

} // namespace browser
