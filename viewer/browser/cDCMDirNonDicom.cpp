/*
 * Grows the patient > study > series > image tree after it has been read. AddNonDicomFiles walks
 * the tree, gets each study's folder from StudyFolderOf, turns the regular files of a subfolder
 * there into flat records and hands them over in one batch. MergeFlatRecords takes each record
 * down the levels, patient first, and creates what it does not find. Its lookups go through a
 * MergeIndex that lives for one call, so the lists and the index have to change together.
 * m_headUsed tells both methods whether m_head counts as a patient yet.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/win32/paths.h"
#include "viewer/browser/cDCMDir.h"

namespace {

// Drops blanks and NULs at the end but only blanks at the front. A UID stored as "1.2.3" plus a
// NUL becomes "1.2.3", so text appended to it does not leave the NUL in the middle.
std::string TrimmedText(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return std::string(s);
}

// Text values of odd length take one trailing blank, as a dataset would store them.
std::string Padded(const std::string& value) {
    return value.size() % 2 ? value + ' ' : value;
}

// Splits at each backslash and keeps empty parts: "A\B\I1" gives A, B, I1. The result has at least
// one element, even for an empty ID, and StudyFolderOf relies on that when it removes the last
// one.
std::vector<std::string> Components(std::string_view fileId) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t stop = fileId.find('\\', start);
        out.emplace_back(
            fileId.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        if (stop == std::string_view::npos)
            return out;
        start = stop + 1;
    }
}

// Keys compared as the directory's records are: blanks at both ends ignored, exact case.
std::string Key(std::string_view s) {
    return std::string(cDCMDir::TrimmedValue(s));
}

} // namespace

// The records of the tree by their keys, each list with its last record, made as the merge first asks
// for them.
class cDCMDir::MergeIndex {
public:
    void Note(DirPatientRecord* patient, std::string_view name, std::string_view id) {
        // The NUL between the two parts keeps different pairs apart: name "AB" with ID "C" would
        // otherwise give the same key as name "A" with ID "BC".
        m_patients.emplace(Key(name) + '\0' + Key(id), patient);
    }
    DirPatientRecord* PatientOf(std::string_view name, std::string_view id) const {
        const auto found = m_patients.find(Key(name) + '\0' + Key(id));
        return found == m_patients.end() ? nullptr : found->second;
    }
    DirStudyRecord* StudyOf(DirPatientRecord& patient, std::string_view uid) {
        Children<DirStudyRecord>& c = Studies(patient);
        const auto found = c.byKey.find(Key(uid));
        return found == c.byKey.end() ? nullptr : found->second;
    }
    DirSeriesRecord* SeriesOf(DirStudyRecord& study, std::string_view uid) {
        Children<DirSeriesRecord>& c = SeriesOfStudy(study);
        const auto found = c.byKey.find(Key(uid));
        return found == c.byKey.end() ? nullptr : found->second;
    }
    bool Listed(DirSeriesRecord& series, std::string_view sopInstance) {
        return Images(series).byKey.count(Key(sopInstance)) != 0;
    }
    void Append(DirPatientRecord& patient, DirStudyRecord* study) {
        Studies(patient).Add(patient.firstStudy, study, Key(study->studyInstanceUid));
    }
    void Append(DirStudyRecord& study, DirSeriesRecord* series) {
        SeriesOfStudy(study).Add(study.firstSeries, series, Key(series->seriesInstanceUid));
    }
    void Append(DirSeriesRecord& series, DirImageRecord* image) {
        Images(series).Add(series.firstImage, image, Key(image->referencedSopInstanceInFile));
    }

private:
    // One list's lookup and tail. byKey can hold fewer entries than the list, since records with
    // an equal key share the first one's entry, while last is the true end whatever its key.
    template <class T> struct Children {
        std::unordered_map<std::string, T*> byKey;
        T* last = nullptr;
        // `first` is the parent's own head pointer, passed by reference: an empty list gets its
        // head written there, any other gets the record behind its tail. Neither case walks the
        // list.
        void Add(T*& first, T* record, std::string key) {
            (last ? last->next : first) = record;
            last = record;
            byKey.emplace(std::move(key), record);
        }
    };
    template <class T, class Parent, class KeyOf>
    static Children<T>& Made(std::unordered_map<const Parent*, Children<T>>& all, const Parent& parent,
                             T* first, KeyOf keyOf) {
        // The list is walked only when its parent is first asked for; later calls ignore `first`.
        // A record linked without Append after that would be missed by the lookups, and the next
        // Append would overwrite the link to it. The returned reference stays good while the map
        // grows, because unordered_map does not move its elements.
        const auto [at, fresh] = all.try_emplace(&parent);
        if (fresh)
            for (T* r = first; r; r = r->next) {
                // emplace leaves an existing key alone, so the earliest of several equal records
                // wins, while the tail below still moves on to the later ones.
                at->second.byKey.emplace(Key(keyOf(*r)), r);
                at->second.last = r;
            }
        return at->second;
    }
    Children<DirStudyRecord>& Studies(DirPatientRecord& p) {
        return Made(m_studies, p, p.firstStudy, [](const DirStudyRecord& s) { return s.studyInstanceUid; });
    }
    Children<DirSeriesRecord>& SeriesOfStudy(DirStudyRecord& s) {
        return Made(m_series, s, s.firstSeries, [](const DirSeriesRecord& e) { return e.seriesInstanceUid; });
    }
    Children<DirImageRecord>& Images(DirSeriesRecord& e) {
        return Made(m_images, e, e.firstImage,
                    [](const DirImageRecord& i) { return i.referencedSopInstanceInFile; });
    }

    std::unordered_map<std::string, DirPatientRecord*> m_patients;
    std::unordered_map<const DirPatientRecord*, Children<DirStudyRecord>> m_studies;
    std::unordered_map<const DirStudyRecord*, Children<DirSeriesRecord>> m_series;
    std::unordered_map<const DirSeriesRecord*, Children<DirImageRecord>> m_images;
};

// Keeps the leading folders that all images share. "A\S1\I1" and "A\S2\I1" share A, which is the
// answer. "A\S1\I1" and "A\S1\I2" share A\S1, and being one single folder it is cut to its parent,
// again A.
std::string cDCMDir::StudyFolderOf(const DirStudyRecord& study) {
    std::vector<std::string> common;
    bool first = true, oneFolder = true;
    for (const DirSeriesRecord* e = study.firstSeries; e; e = e->next)
        for (const DirImageRecord* i = e->firstImage; i; i = i->next) {
            std::vector<std::string> folder = Components(TrimmedText(i->referencedFileId));
            folder.pop_back(); // the file itself
            if (first) {
                common = std::move(folder);
                first = false;
                continue;
            }
            std::size_t n = 0;
            while (n < common.size() && n < folder.size() && common[n] == folder[n])
                ++n;
            // True only while each image has exactly the same folder. A\S1 followed by A\S1\X
            // clears it although the shared part stays A\S1, so that part is then not cut to its
            // parent.
            oneFolder = oneFolder && n == common.size() && n == folder.size();
            common.resize(n);
        }
    if (first)
        return std::string();
    if (oneFolder && !common.empty())
        common.pop_back(); // the images' own folder is their series'; the study's is above it
    std::string out;
    for (const std::string& c : common)
        out += (out.empty() ? "" : "\\") + c;
    return out;
}

int cDCMDir::AddNonDicomFiles(const char* subFolder, const char* baseFolder) {
    if (!subFolder)
        return 0;
    // Records are collected for all studies and merged after the walk, so the tree does not change
    // while it is being walked.
    std::vector<NonDicomFileRecord> flat;
    for (const DirPatientRecord* p = m_headUsed ? m_head : nullptr; p; p = p->next)
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next) {
            const std::string studyFolder = StudyFolderOf(*s);
            std::string relative, folder;
            // A folder named by the disc must stay inside the disc.
            if (studyFolder.empty() || !winpath::JoinInside(baseFolder ? baseFolder : m_discFolder.c_str(),
                                                            studyFolder + "\\" + subFolder, folder))
                continue;
            // Two forms of the same place: `relative` goes into the file ID, as for the
            // directory's own images, and `folder` into the full path.
            relative = studyFolder + "\\" + subFolder;
            std::error_code ec;
            std::vector<std::string> names;
            // With the error code, a folder that cannot be opened gives an empty range, so a study
            // without such a subfolder simply gets no records.
            for (const auto& entry : std::filesystem::directory_iterator(winpath::Resolve(folder), ec))
                if (entry.is_regular_file(ec))
                    names.push_back(entry.path().filename().string());
            // Listing order differs between file systems: name order keeps the numbers the same on any.
            std::sort(names.begin(), names.end());
            std::vector<NonDicomFileRecord> study;
            const std::string studyUid = TrimmedText(s->studyInstanceUid);
            // Leaves room for the marker within the UID capacity: 64 - 8 = 56 characters. A study
            // UID of 60 characters loses its last 4, and the series UID comes out at exactly 64.
            const std::size_t keep =
                std::min(studyUid.size(), kUidChars - std::string(kNonDicomMarker).size());
            int counter = 1;
            for (const std::string& name : names) {
                NonDicomFileRecord r;
                r.fullPath = folder + "\\" + name;
                r.referencedFileId = relative + "\\" + name;
                // The number stands in for an instance UID. It only has to differ within the
                // series, as that is where the merge looks for duplicates.
                r.referencedSopInstanceInFile = std::to_string(counter++);
                // Name, ID and study UID are copied from the tree itself, so the merge finds this
                // patient and study again instead of creating new ones.
                r.patientName = p->name;
                r.patientId = p->patientId;
                r.studyInstanceUid = s->studyInstanceUid;
                // The marker is what makes the series known as one of documents: it is never cut.
                r.seriesInstanceUid = studyUid.substr(0, keep) + kNonDicomMarker;
                r.modality = "NON DICOM";
                r.seriesNumber = "(NON DICOM)";
                study.push_back(std::move(r));
            }
            // The last file found comes first, numbered 1.
            for (std::size_t i = 0; i < study.size(); ++i) {
                // Files a, b, c carry the identifiers 1, 2, 3 but are emitted as c, b, a with
                // instance numbers 1, 2, 3. The number is set before the record is moved out.
                study[study.size() - 1 - i].instanceNumber = std::to_string(i + 1);
                flat.push_back(std::move(study[study.size() - 1 - i]));
            }
        }
    MergeFlatRecords(flat, 1);
    return 0;
}

void cDCMDir::MergeFlatRecords(const std::vector<NonDicomFileRecord>& records, int keepRelativePath) {
    if (records.empty())
        return;
    // The tree's records by their keys and the end of each list, found in one walk: a study of thousands of
    // series takes each file without searching them all. A key finds the first record of the list that has
    // it, as a search from the head would.
    MergeIndex index;
    DirPatientRecord* lastPatient = nullptr;
    for (DirPatientRecord* p = m_headUsed ? m_head : nullptr; p; p = p->next) {
        index.Note(p, p->name, p->patientId);
        lastPatient = p;
    }
    for (const NonDicomFileRecord& r : records) {
        // The same patient only when name and ID both match, as when the directory was read.
        DirPatientRecord* patient = index.PatientOf(r.patientName, r.patientId);
        if (!patient) {
            // While no patient is in use, the first one fills the record m_head already points to,
            // so a head pointer handed out earlier stays the head of the list. That record is
            // reused, hence the reset to default values below.
            patient = m_headUsed ? NewPatient() : m_head;
            *patient = DirPatientRecord{};
            patient->inUse = 0xFFFF;
            patient->recordType = "PATIENT ";
            patient->name = Padded(r.patientName);
            patient->birthDate = r.birthDate;
            patient->sex = Padded(r.sex);
            patient->patientId = Padded(r.patientId);
            // Tested before m_headUsed is set: the patient that fills the head has no predecessor,
            // and lastPatient is still null then. For later patients it is the tail found by the
            // walk or the one added last.
            if (m_headUsed)
                lastPatient->next = patient;
            lastPatient = patient;
            m_headUsed = true;
            // Lets later records of the same batch find this patient. The padded text does no
            // harm: "DOE" is stored as "DOE " and both give the key "DOE".
            index.Note(patient, patient->name, patient->patientId);
        }
        DirStudyRecord* study = index.StudyOf(*patient, r.studyInstanceUid);
        if (!study) {
            // The vector owns the record and the tree holds plain pointers. Growth of the vector
            // moves the owners, not the records, so those pointers stay valid.
            m_studies.push_back(std::make_unique<DirStudyRecord>());
            study = m_studies.back().get();
            study->inUse = 0xFFFF;
            study->recordType = "STUDY ";
            study->studyDate = r.studyDate;
            study->studyTime = Padded(r.studyTime);
            study->studyId = Padded(r.studyId);
            // UIDs are copied without Padded: DICOM fills them up with a NUL, not a blank.
            study->studyInstanceUid = r.studyInstanceUid;
            study->studyDescription = Padded(r.studyDescription);
            study->referringPhysician = Padded(r.referringPhysician);
            study->readingPhysician = Padded(r.readingPhysician);
            // Linked only once the UID is set, because Append takes the key from the record at
            // that moment and does not follow later changes.
            index.Append(*patient, study);
        }
        DirSeriesRecord* series = index.SeriesOf(*study, r.seriesInstanceUid);
        if (!series) {
            m_series.push_back(std::make_unique<DirSeriesRecord>());
            series = m_series.back().get();
            series->inUse = 0xFFFF;
            series->recordType = "SERIES";
            series->modality = Padded(r.modality);
            series->seriesInstanceUid = r.seriesInstanceUid;
            series->seriesNumber = Padded(r.seriesNumber);
            series->seriesDate = r.seriesDate;
            series->seriesTime = Padded(r.seriesTime);
            series->performingPhysician = Padded(r.performingPhysician);
            series->protocolName = Padded(r.protocolName);
            series->seriesDescription = Padded(r.seriesDescription);
            series->operatorsName = Padded(r.operatorsName);
            series->bodyPart = Padded(r.bodyPart);
            series->patientPosition = Padded(r.patientPosition);
            index.Append(*study, series);
        }
        // An empty UID is a key like any other, so a series takes only one image without a UID.
        if (index.Listed(*series, r.referencedSopInstanceInFile))
            continue;
        m_images.push_back(std::make_unique<DirImageRecord>());
        DirImageRecord* image = m_images.back().get();
        image->inUse = 0xFFFF;
        image->recordType = "IMAGE ";
        // An image left without a file ID counts as lying in the disc's root. StudyFolderOf then
        // returns an empty folder for its study, and AddNonDicomFiles passes that study over.
        if (keepRelativePath)
            image->referencedFileId = r.referencedFileId;
        image->referencedSopClassInFile = r.referencedSopClassInFile;
        image->referencedSopInstanceInFile = r.referencedSopInstanceInFile;
        image->referencedTransferSyntaxInFile = r.referencedTransferSyntaxInFile;
        image->sopClassUid = r.sopClassUid;
        image->sopInstanceUid = r.sopInstanceUid;
        image->imageType = Padded(r.imageType);
        image->instanceNumber = Padded(r.instanceNumber);
        image->rows = r.rows;
        image->columns = r.columns;
        image->fullPath = r.fullPath;
        index.Append(*series, image);
    }
}
