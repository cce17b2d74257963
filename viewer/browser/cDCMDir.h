#pragma once
// Reads the disc's DICOMDIR into the patient > study > series > image tree the study browser shows. The
// file is outside input: its elements are read by the dataset library's checked reader in whatever
// transfer syntax the file names, the tree follows the records' own offsets (file order only where they
// are absent or broken), a record never takes values from another, and an image whose file would lie
// outside the disc is left out. A directory that could not be read whole is said on screen.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dicomlib/cFMM.h"
#include "viewer/browser/DirRecords.h"
#include "viewer/browser/NonDicomFileRecord.h"

class ByteSource;
class IOD;
struct ReadContext;

class cDCMDir {
public:
    // Capacities of the text fields, in characters.
    static constexpr std::size_t kTypeChars = 11, kImageTypeChars = 9, kNameChars = 64, kDateChars = 10,
                                 kShortChars = 16, kUidChars = 64, kSeriesNumberChars = 12,
                                 kModalityChars = 99, kTransferChars = 66, kFolderChars = 13,
                                 kSubFolderChars = 15, kRestChars = 269, kPathChars = 260;
    // A file ID holds at most 8 components of 8 characters; longer ones are kept whole up to a path.
    static constexpr std::size_t kFileIdChars = 260;

    cDCMDir();
    virtual ~cDCMDir();
    cDCMDir(const cDCMDir&) = delete;
    cDCMDir& operator=(const cDCMDir&) = delete;

    DirPatientRecord* LoadDicomDir(const char* folder);
    // The head of the patient list (an empty record when no patient was retained), or null when the file
    // cannot be opened, is not DICOM, or holds no directory this reader can read (its file meta group,
    // its transfer syntax or its record sequence). When only part of it could be read, or images were left
    // out, the part read is returned and the person is told (message "MsgGaldricDicomDir_Incomplete").
    DirPatientRecord* OpenDicomDir(const char* folder);
    // Whether the last read had to leave something out (records it could not read, images outside the
    // disc, records the tree could not place).
    bool WasIncomplete() const { return m_incomplete; }
    void FreeRecords();

    static void CopyPersonName(std::string& destination, std::string_view value, std::size_t capacity);
    static int DiffersTrimmed(std::string_view a, std::string_view b);
    // A value without the blanks at its ends: what DiffersTrimmed compares.
    static std::string_view TrimmedValue(std::string_view s);
    static void TakePathComponent(std::string& destination, std::string_view fileId, std::size_t& position,
                                  std::size_t capacity);
    static void TakeRestOfPath(std::string& destination, std::string_view fileId, std::size_t position,
                               std::size_t capacity);

    DirPatientRecord* GetHead() const { return m_head; }
    // The folder the referenced file IDs are relative to, ending with a separator: the one the last
    // directory was read from, "..\" (the program folder's parent) until then or for the temporary one.
    const std::string& GetDiscFolder() const { return m_discFolder; }

    // Lists the regular files of the folder `subFolder` beside each study's images ("NOTDICOM") as one
    // more series of that study. Folders are taken against `baseFolder`, or the disc folder when it is
    // null. Returns 0.
    int AddNonDicomFiles(const char* subFolder, const char* baseFolder = nullptr);
    // Inserts the records, in order, creating the patient, study and series each needs; an image already
    // listed (same referenced SOP instance UID in its series) is not added again. Without
    // `keepRelativePath` the created images get no referenced file ID.
    void MergeFlatRecords(const std::vector<NonDicomFileRecord>& records, int keepRelativePath);
    // The folder holding a study's own files, relative to the disc: the folder shared by all its images,
    // or the parent of the one folder they all sit in. Empty when the study has no image or that folder
    // would be the disc's root.
    static std::string StudyFolderOf(const DirStudyRecord& study);
    // The series that lists a study's other files: its UID always ends with this marker.
    static constexpr const char* kNonDicomMarker = "NONDICOM";

private:
    struct Entry;
    struct Reading;
    class MergeIndex;
    // The elements after the file meta group; false when the directory cannot be read at all.
    bool ReadRecords(ByteSource& in, ReadContext& context, const std::string& discFolder);
    void ReadRecordSequence(ByteSource& in, ReadContext& context, IOD& sequence, Reading& reading);
    // One directory record, read at `offset`, as an entry of the reading.
    void TakeRecord(const IOD& item, uint64_t offset, const ReadContext& context, Reading& reading);
    // The tree from the records' offsets; false (nothing linked) when they are absent or broken.
    bool LinkByOffsets(Reading& reading);
    void LinkInFileOrder(Reading& reading);
    DirPatientRecord* LinkPatient(DirPatientRecord* record, Reading& reading);
    DirPatientRecord* UnnamedPatient(Reading& reading);
    static void AppendStudy(DirPatientRecord& patient, DirStudyRecord* study, Reading& reading);
    static void AppendSeries(DirStudyRecord& study, DirSeriesRecord* series, Reading& reading);
    DirPatientRecord* NewPatient();

    cFMM m_file;
    DirPatientRecord* m_head = nullptr;
    bool m_headUsed = false;
    bool m_incomplete = false;
    std::string m_discFolder = "..\\";
    // Owners of every record of the tree.
    std::vector<std::unique_ptr<DirPatientRecord>> m_patients;
    std::vector<std::unique_ptr<DirStudyRecord>> m_studies;
    std::vector<std::unique_ptr<DirSeriesRecord>> m_series;
    std::vector<std::unique_ptr<DirImageRecord>> m_images;
};

extern cDCMDir gDicomDir;
extern DirPatientRecord* gDicomDirPatients;
