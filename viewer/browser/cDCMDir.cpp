#include "viewer/browser/cDCMDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/IOD.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/ReadContext.h"
#include "dicomlib/Tags.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

cDCMDir gDicomDir;
DirPatientRecord* gDicomDirPatients = nullptr;

namespace {

constexpr char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
// Directories up to this size are parsed from memory (100,000 images take about 40 MB).
constexpr uint32_t kWholeFileBytes = 64u << 20;

enum Level { kNoLevel = -1, kPatient, kStudy, kSeries, kImage, kItem };

// The record fields the attributes fill.
enum class Field {
    NextOffset,
    InUse,
    LowerOffset,
    RecordType,
    FileId,
    RefClass,
    RefInstance,
    RefSyntax,
    CharacterSet,
    ImageType,
    SopClass,
    SopInstance,
    StudyDate,
    SeriesDate,
    StudyTime,
    SeriesTime,
    Accession,
    Modality,
    Referring,
    StudyDescription,
    SeriesDescription,
    Performing,
    Reading,
    Operators,
    PatientName,
    PatientId,
    BirthDate,
    Sex,
    BodyPart,
    Protocol,
    PatientPosition,
    StudyUid,
    SeriesUid,
    StudyId,
    SeriesNumber,
    InstanceNumber,
    Rows,
    Columns,
};

// The attributes a record keeps: tag, VR, level, field; in tag order.
struct Retained {
    DicomTag tag;
    int32_t vr;
    Level level;
    Field field;
};

constexpr Retained kRetained[] = {
    {tags::kOffsetOfTheNextDirectoryRecord, VR_UL, kItem, Field::NextOffset},
    {tags::kRecordInUseFlag, VR_US, kItem, Field::InUse},
    {tags::kOffsetOfReferencedLowerLevelDirectoryEntity, VR_UL, kItem, Field::LowerOffset},
    {tags::kDirectoryRecordType, VR_CS, kItem, Field::RecordType},
    {tags::kReferencedFileID, VR_CS, kItem, Field::FileId},
    {tags::kReferencedSOPClassUIDInFile, VR_UI, kItem, Field::RefClass},
    {tags::kReferencedSOPInstanceUIDInFile, VR_UI, kItem, Field::RefInstance},
    {tags::kReferencedTransferSyntaxUIDInFile, VR_UI, kItem, Field::RefSyntax},
    {tags::kSpecificCharacterSet, VR_CS, kItem, Field::CharacterSet},
    {tags::kImageType, VR_CS, kImage, Field::ImageType},
    {tags::kSOPClassUID, VR_UI, kImage, Field::SopClass},
    {tags::kSOPInstanceUID, VR_UI, kImage, Field::SopInstance},
    {tags::kStudyDate, VR_DA, kStudy, Field::StudyDate},
    {tags::kSeriesDate, VR_DA, kSeries, Field::SeriesDate},
    {tags::kStudyTime, VR_TM, kStudy, Field::StudyTime},
    {tags::kSeriesTime, VR_TM, kSeries, Field::SeriesTime},
    {tags::kAccessionNumber, VR_SH, kStudy, Field::Accession},
    {tags::kModality, VR_CS, kSeries, Field::Modality},
    {tags::kReferringPhysicianName, VR_PN, kStudy, Field::Referring},
    {tags::kStudyDescription, VR_LO, kStudy, Field::StudyDescription},
    {tags::kSeriesDescription, VR_LO, kSeries, Field::SeriesDescription},
    {tags::kPerformingPhysicianName, VR_PN, kSeries, Field::Performing},
    {tags::kNameOfPhysiciansReadingStudy, VR_PN, kStudy, Field::Reading},
    {tags::kOperatorsName, VR_PN, kSeries, Field::Operators},
    {tags::kPatientName, VR_PN, kPatient, Field::PatientName},
    {tags::kPatientID, VR_LO, kPatient, Field::PatientId},
    {tags::kPatientBirthDate, VR_DA, kPatient, Field::BirthDate},
    {tags::kPatientSex, VR_CS, kPatient, Field::Sex},
    {tags::kBodyPartExamined, VR_CS, kSeries, Field::BodyPart},
    {tags::kProtocolName, VR_LO, kSeries, Field::Protocol},
    {tags::kPatientPosition, VR_CS, kSeries, Field::PatientPosition},
    {tags::kStudyInstanceUID, VR_UI, kStudy, Field::StudyUid},
    {tags::kSeriesInstanceUID, VR_UI, kSeries, Field::SeriesUid},
    {tags::kStudyID, VR_SH, kStudy, Field::StudyId},
    {tags::kSeriesNumber, VR_IS, kSeries, Field::SeriesNumber},
    {tags::kInstanceNumber, VR_IS, kImage, Field::InstanceNumber},
    {tags::kRows, VR_US, kImage, Field::Rows},
    {tags::kColumns, VR_US, kImage, Field::Columns},
};

constexpr uint32_t Key(DicomTag tag) {
    return uint32_t{tag.group} << 16 | tag.element;
}

constexpr bool InTagOrder() {
    for (std::size_t i = 1; i < std::size(kRetained); ++i)
        if (Key(kRetained[i - 1].tag) >= Key(kRetained[i].tag))
            return false;
    return true;
}
static_assert(InTagOrder(), "the retained attributes are looked up by halving");

const Retained* FindRetained(WORD group, WORD element) {
    const uint32_t key = uint32_t{group} << 16 | element;
    const Retained* at = std::lower_bound(std::begin(kRetained), std::end(kRetained), key,
                                          [](const Retained& r, uint32_t k) { return Key(r.tag) < k; });
    return at != std::end(kRetained) && Key(at->tag) == key ? at : nullptr;
}

void Store(std::string& field, std::string_view value, std::size_t capacity) {
    field.assign(value.substr(0, capacity));
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The record type by its whole text, trailing blanks aside: other types (reports, presentation states,
// private records) are no level of the tree.
Level LevelOfType(std::string_view type) {
    type = Trimmed(type);
    if (type == "PATIENT")
        return kPatient;
    if (type == "STUDY")
        return kStudy;
    if (type == "SERIES")
        return kSeries;
    if (type == "IMAGE")
        return kImage;
    return kNoLevel;
}

// A text value as the library keeps it (a blank pads an odd length, as in the file), without the NULs
// that pad UIDs.
std::string_view TextOf(const IOD& e) {
    const BYTE* bytes = e.GetWriteBytes();
    std::string_view v = bytes ? std::string_view(reinterpret_cast<const char*>(bytes), e.GetWriteLength())
                               : std::string_view();
    // Text VRs come without their padding; raw bytes (implicit VR without a dictionary entry) with it.
    if (e.m_vr == VR_UN)
        v = v.substr(0, v.find('\0'));
    while (!v.empty() && v.back() == '\0')
        v.remove_suffix(1);
    return v;
}

// The first number of a US or UL value; without a VR of its own (implicit VR and no dictionary entry) the
// bytes are taken in the file's byte order.
uint32_t NumberOf(const IOD& e, int32_t vr, const ReadContext& context) {
    if (e.m_vr == VR_UL)
        return e.m_ul;
    if (e.m_vr == VR_US)
        return e.m_us;
    const BYTE* bytes = static_cast<const BYTE*>(e.GetValue());
    if (!bytes || e.m_vr == VR_SQ)
        return 0;
    if (vr == VR_US)
        return e.m_length >= 2 ? context.Word(bytes) : 0;
    return e.m_length >= 4 ? context.Dword(bytes) : 0;
}

bool DeclaresUtf8(std::string_view characterSet) {
    while (!characterSet.empty()) {
        const std::size_t stop = characterSet.find('\\');
        if (Trimmed(characterSet.substr(0, stop)) == "ISO_IR 192")
            return true;
        if (stop == std::string_view::npos)
            break;
        characterSet.remove_prefix(stop + 1);
    }
    return false;
}

void Log(const std::string& line) {
    gLogFile.LOG_fn_Write(("DICOMDIR: " + line).c_str());
}

// Whether a referenced file ID names a file of the disc: no absolute form, no ".." above the disc, and
// no symbolic link on the way that leads out of it. Each folder is resolved once, from its parent's listing
// when it is found there as it stands; a file is looked at by its own name, and its folder listed only when
// that name is not there as it stands; a file is resolved whole only when it is a link.
class DiscContainment {
public:
    explicit DiscContainment(std::string base) : m_base(std::move(base)) {
        while (m_base.size() > 1 && (m_base.back() == '\\' || m_base.back() == '/'))
            m_base.pop_back();
        m_checkLinks = winpath::FinalPath(m_base, m_finalBase);
        if (m_checkLinks) {
            // Files are looked at from the disc's folder: a path of a few components, not the whole path.
            m_baseNative = winpath::ToNativeLexical(m_finalBase);
            m_baseFd = open(m_baseNative.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    ~DiscContainment() {
        if (m_baseFd >= 0)
            close(m_baseFd);
    }
    DiscContainment(const DiscContainment&) = delete;
    DiscContainment& operator=(const DiscContainment&) = delete;

    bool Inside(std::string_view fileId) {
        // A plain relative ID (no drive, no leading separator, no "." or ".." component) is taken as it is;
        // any other goes through the platform's check, which refuses those that leave the base.
        std::string joined;
        const bool plain = IsPlain(fileId);
        if (!plain && !winpath::JoinInside(m_base, fileId, joined))
            return false;
        if (!m_checkLinks)
            return true;
        const std::string_view path = plain ? fileId : std::string_view(joined);
        const std::size_t cut = path.find_last_of("\\/");
        const std::string_view parent =
            cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
        const std::string_view name = path.substr(cut == std::string_view::npos ? 0 : cut + 1);
        // Images of a series follow each other: their folder is most often the one before.
        if (!m_last || m_lastPlain != plain || m_lastKey != parent) {
            std::string key(parent);
            m_last = &FolderOf(plain, key);
            m_lastPlain = plain;
            m_lastKey = std::move(key);
        }
        Folder& f = *m_last;
        if (!f.exists)
            return true; // nothing there to open
        if (!f.inside)
            return false;
        const auto resolved = [&] {
            std::string final;
            return !winpath::FinalPath(plain ? m_base + "\\" + std::string(fileId) : joined, final) ||
                   Within(final);
        };
        if (!f.listed) {
            // The name as it stands is the one opened: no link there, and the file is the disc's.
            const std::string native = Cp1252ToUtf8(name);
            struct stat st;
            if (Utf8ToCp1252(native) == name && LookAt(f.native + "/" + native, st))
                return !S_ISLNK(st.st_mode) || resolved();
            List(f);
        }
        for (const std::string& link : f.links)
            if (Cp1252EqualNoCase(link, name))
                return resolved();
        return true;
    }

private:
    struct Folder {
        bool exists = false;
        bool inside = true;
        // Its final path, Windows form and native, when it exists inside the disc.
        std::string final, native;
        // Its entries, read when first needed: names of links (Windows-1252), and every native name with
        // whether it is a link.
        bool listed = false;
        std::vector<std::string> links;
        std::unordered_map<std::string, bool> entries;
    };
    struct KeyHash {
        std::size_t operator()(const std::pair<bool, std::string>& k) const {
            return std::hash<std::string>()(k.second) ^ k.first;
        }
    };

    // The folder of a plain ID's components (`key`, from the base), or of a joined path, resolved once.
    Folder& FolderOf(bool plain, const std::string& key) {
        if (const auto known = m_folders.find(std::pair(plain, key)); known != m_folders.end())
            return known->second;
        Folder folder;
        if (!plain || key.empty() || !FromParent(key, folder))
            folder = ReadFolder(plain ? (key.empty() ? m_base : m_base + "\\" + key) : key);
        return m_folders.emplace(std::pair(plain, key), std::move(folder)).first->second;
    }

    // A folder below one already resolved, when its name is found there as it stands and is no link: its
    // final path is its parent's and its name, with no walk of the whole path (a study's thousands of series
    // folders each cost nothing more than one entry of their parent's listing). False for any other, which is
    // resolved whole.
    bool FromParent(const std::string& key, Folder& out) {
        const std::size_t cut = key.find_last_of("\\/");
        const std::string name = key.substr(cut == std::string::npos ? 0 : cut + 1);
        Folder& parent = FolderOf(true, cut == std::string::npos ? std::string() : key.substr(0, cut));
        if (!parent.exists || !parent.inside || parent.native.empty())
            return false;
        List(parent);
        const std::string native = Cp1252ToUtf8(name);
        const auto entry = parent.entries.find(native);
        if (entry == parent.entries.end() || entry->second || Utf8ToCp1252(native) != name)
            return false;
        out.exists = true;
        out.final = parent.final + (parent.final.back() == '\\' ? "" : "\\") + name;
        out.native = parent.native + (parent.native.back() == '/' ? "" : "/") + native;
        return true;
    }

    Folder ReadFolder(const std::string& folder) const {
        Folder f;
        std::string final;
        f.exists = winpath::FinalPath(folder, final);
        f.inside = !f.exists || Within(final);
        if (f.exists && f.inside) {
            f.native = winpath::ToNativeLexical(final);
            f.final = std::move(final);
        }
        return f;
    }

    // lstat of a native path, from the disc's folder when the path lies below it.
    bool LookAt(const std::string& native, struct stat& st) const {
        const std::size_t n = m_baseNative.size();
        if (m_baseFd >= 0 && native.size() > n + 1 && native.compare(0, n, m_baseNative) == 0 &&
            (native[n] == '/' || m_baseNative.back() == '/'))
            return fstatat(m_baseFd, native.c_str() + n + (native[n] == '/' ? 1 : 0), &st,
                           AT_SYMLINK_NOFOLLOW) == 0;
        return lstat(native.c_str(), &st) == 0;
    }

    static void List(Folder& f) {
        if (f.listed)
            return;
        f.listed = true;
        DIR* dir = opendir(f.native.c_str());
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir)) {
            bool link = entry->d_type == DT_LNK;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                const std::string path = f.native + "/" + entry->d_name;
                link = lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
            }
            if (link)
                f.links.push_back(Utf8ToCp1252(entry->d_name));
            f.entries.emplace(entry->d_name, link);
        }
        closedir(dir);
    }

    static bool IsPlain(std::string_view id) {
        if (id.empty() || id[0] == '\\' || id[0] == '/')
            return false;
        // One pass: no drive, no empty component, none that is "." or "..".
        std::size_t length = 0, dots = 0;
        for (const char c : id) {
            if (c == '\\' || c == '/') {
                if (length == 0 || length == dots)
                    return false;
                length = dots = 0;
            } else if (c == ':') {
                return false;
            } else {
                ++length;
                dots += c == '.';
            }
        }
        return length != 0 && length != dots;
    }

    bool Within(const std::string& final) const {
        return final == m_finalBase ||
               (final.size() > m_finalBase.size() && final.compare(0, m_finalBase.size(), m_finalBase) == 0 &&
                (m_finalBase.back() == '\\' || final[m_finalBase.size()] == '\\'));
    }

    std::string m_base, m_finalBase, m_baseNative;
    int m_baseFd = -1;
    bool m_checkLinks = false;
    std::unordered_map<std::pair<bool, std::string>, Folder, KeyHash> m_folders;
    Folder* m_last = nullptr;
    bool m_lastPlain = false;
    std::string m_lastKey;
};

} // namespace

// One directory record of the file: where it starts, its links, and the record it gave (none when it is no
// level of the tree or failed its test).
struct cDCMDir::Entry {
    uint64_t offset = 0;
    Level level = kNoLevel;
    bool hasNext = false, hasLower = false;
    uint32_t next = 0, lower = 0;
    DirPatientRecord* patient = nullptr;
    DirStudyRecord* study = nullptr;
    DirSeriesRecord* series = nullptr;
    DirImageRecord* image = nullptr;
    long parent = -1;                    // the entry it was placed below, when linked by offsets
    DirImageRecord* lastImage = nullptr; // of a series, while its images are placed

    bool Retained() const { return patient || study || series || image; }
};

struct cDCMDir::Reading {
    explicit Reading(std::string discFolder) : disc(std::move(discFolder)) {}

    DiscContainment disc;
    std::string characterSet; // the file-set's, for records that declare none
    bool hasRoot = false;
    uint32_t root = 0;
    uint64_t lostFrom = UINT64_MAX; // where the records could no longer be read
    std::vector<Entry> entries;     // in file order
    DirPatientRecord* lastPatient = nullptr;
    DirPatientRecord* unnamed = nullptr;
    std::unordered_map<std::string, DirPatientRecord*> patients; // by name and ID
    // The last study of each patient and series of each study linked so far: a study of many thousand
    // series is linked in one pass, not by walking its list for each series.
    std::unordered_map<DirPatientRecord*, DirStudyRecord*> lastStudy;
    std::unordered_map<DirStudyRecord*, DirSeriesRecord*> lastSeries;
    std::vector<std::pair<const IOD*, const Retained*>> kept;    // scratch of one record
};

cDCMDir::cDCMDir() {
    m_head = NewPatient();
}

cDCMDir::~cDCMDir() {
    FreeRecords();
    m_file.Close();
}

DirPatientRecord* cDCMDir::NewPatient() {
    m_patients.push_back(std::make_unique<DirPatientRecord>());
    return m_patients.back().get();
}

void cDCMDir::FreeRecords() {
    m_images.clear();
    m_series.clear();
    m_studies.clear();
    m_patients.clear();
    m_head = NewPatient();
    m_headUsed = false;
}

DirPatientRecord* cDCMDir::LoadDicomDir(const char* folder) {
    return OpenDicomDir(folder);
}

DirPatientRecord* cDCMDir::OpenDicomDir(const char* folder) {
    std::string path;
    if (folder) {
        path = folder;
        if (path.empty() || (path.back() != '\\' && path.back() != '/'))
            path += '\\';
        path += "DICOMDIR";
    } else {
        path = "..\\Data\\Temp\\DICOMDIRINTER";
    }
    FreeRecords();
    m_incomplete = false;
    m_discFolder = folder && *folder ? folder : "..";
    if (m_discFolder.back() != '\\' && m_discFolder.back() != '/')
        m_discFolder += '\\';
    m_file.Close();
    if (!m_file.OpenReadOnly(path.c_str()))
        return nullptr;
    char magic[4] = {};
    bool isDicom, read = false;
    {
        // A directory of the usual size is read at once and parsed from memory; a larger one from the file.
        std::vector<BYTE> bytes;
        const uint32_t length = m_file.GetLength();
        if (length <= kWholeFileBytes) {
            bytes.resize(length);
            if (m_file.Read(bytes.data(), length) != length)
                bytes.clear();
            m_file.Seek(0, SEEK_SET);
        }
        MemorySource memory(bytes.data(), bytes.size());
        FileSource file(m_file);
        ByteSource& in = bytes.empty() ? static_cast<ByteSource&>(file) : memory;
        isDicom = in.Skip(128) && in.Read(magic, 4) && std::memcmp(magic, "DICM", 4) == 0;
        ReadContext context;
        if (isDicom)
            read = ReadRecords(in, context, m_discFolder);
    }
    m_file.Close();
    if (!isDicom) {
        AfxMessageBox("Ce CD n'est pas DICOM", MB_OK);
        return nullptr;
    }
    if (!read) {
        FreeRecords();
        return nullptr;
    }
    if (m_incomplete)
        AfxMessageBox(gLangFile.GetText("MsgGaldricDicomDir_Incomplete"), MB_OK | MB_ICONEXCLAMATION);
    return m_head;
}

bool cDCMDir::ReadRecords(ByteSource& in, ReadContext& context, const std::string& discFolder) {
    // The file meta group, always explicit VR little endian, names the syntax of the rest. The file-set's
    // own elements start with group 0004, so the group ends where group 0002 does.
    DcmData top;
    top.m_srcSyntax.SetFromUID(kExplicitLittleEndian);
    context.SetSyntax(top.m_srcSyntax);
    for (BYTE group[2]; in.Peek(0, group, 2) && (group[0] | group[1] << 8) == 0x0002;) {
        IOD* e = nullptr;
        if (!top.ReadTagAndLength(in, context, e) || !top.ReadSubElt(in, context, e)) {
            Log("its file meta group cannot be read");
            return false;
        }
    }
    if (const IOD* syntax = top.FindElt(tags::kTransferSyntaxUID)) {
        top.m_srcSyntax.SetFromUID(std::string(TextOf(*syntax)).c_str());
    } else {
        Log("its file meta group names no transfer syntax: explicit VR little endian is assumed");
    }
    top.DeleteAllElts();
    if (!top.m_srcSyntax.IsSupported() || top.m_srcSyntax.IsEncapsulated()) {
        Log(std::string("its transfer syntax cannot be read: ") + top.m_srcSyntax.GetUID().GetText());
        return false;
    }
    context.SetSyntax(top.m_srcSyntax);
    Reading reading(discFolder);
    bool sequenceFound = false;
    while (in.Available() > 0) {
        IOD* e = nullptr;
        if (in.Available() < 8 || !top.ReadTagAndLength(in, context, e)) {
            Log("an element header after the last record cannot be read");
            m_incomplete = true;
            break;
        }
        const DicomTag tag{e->m_group, e->m_element};
        if (tag == tags::kDirectoryRecordSequence) {
            // Nothing after the records names any of them: padding or junk there changes nothing.
            sequenceFound = true;
            ReadRecordSequence(in, context, *e, reading);
            top.DeleteElt(tag);
            break;
        }
        if (!top.ReadSubElt(in, context, e)) {
            Log("an element of the file-set cannot be read");
            m_incomplete = true;
            break;
        }
        if (tag == tags::kOffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity) {
            reading.hasRoot = true;
            reading.root = NumberOf(*e, VR_UL, context);
        } else if (tag == tags::kSpecificCharacterSet) {
            reading.characterSet = std::string(TextOf(*e));
        }
    }
    if (!sequenceFound) {
        Log("it holds no directory record sequence");
        return false;
    }
    if (!LinkByOffsets(reading))
        LinkInFileOrder(reading);
    if (m_incomplete)
        Log("some records could not be read or placed: the lists miss them");
    return true;
}

void cDCMDir::ReadRecordSequence(ByteSource& in, ReadContext& context, IOD& sequence, Reading& reading) {
    const bool undefined = sequence.m_length == IOD::kUndefinedLength;
    uint64_t end = ReadContext::kNoLimit;
    if (!undefined) {
        end = in.Tell() + sequence.m_length;
        if (sequence.m_length > in.Available()) {
            Log("its record sequence runs past the end of the file");
            m_incomplete = true;
            end = in.End();
            reading.lostFrom = end;
        }
    }
    for (;;) {
        if (!undefined && in.Tell() >= end)
            return;
        const uint64_t offset = in.Tell();
        std::unique_ptr<IOD> item(sequence.ReadSequenceItem(in, end, context, 1));
        if (!item) {
            char line[96];
            std::snprintf(line, sizeof line, "the record at offset %llu cannot be read",
                          static_cast<unsigned long long>(offset));
            Log(line);
            m_incomplete = true;
            reading.lostFrom = offset;
            return;
        }
        if (item->m_element == itemtag::kSequenceDelimiter) {
            if (undefined)
                return;
            continue;
        }
        if (item->m_element == itemtag::kItemDelimiter)
            continue; // closes nothing here
        if (item->m_readError) {
            char line[96];
            std::snprintf(line, sizeof line, "the record at offset %llu is read only in part",
                          static_cast<unsigned long long>(offset));
            Log(line);
            m_incomplete = true;
        }
        TakeRecord(*item, offset, context, reading);
    }
}

void cDCMDir::TakeRecord(const IOD& item, uint64_t offset, const ReadContext& context, Reading& reading) {
    Entry entry;
    entry.offset = offset;
    // The attributes kept, each with its element. The VR the file gives must be the attribute's; an
    // implicit-VR file gives none of its own.
    std::vector<std::pair<const IOD*, const Retained*>>& kept = reading.kept;
    kept.clear();
    for (const IOD* e = item.m_children; e; e = e->m_next)
        if (const Retained* r = FindRetained(e->m_group, e->m_element))
            if ((context.implicitVR || e->m_vr == r->vr) && e->m_vr != VR_SQ)
                kept.emplace_back(e, r);
    // The kind: the record type's, else the level of the last attribute of a level.
    Level kind = kNoLevel;
    bool typed = false;
    for (const auto& [e, r] : kept) {
        if (r->field == Field::RecordType) {
            kind = LevelOfType(TextOf(*e));
            typed = true;
        } else if (r->level != kItem && !typed && (r->vr == VR_US || r->vr == VR_UL || !TextOf(*e).empty())) {
            kind = r->level;
        }
    }
    entry.level = kind;
    // Only the record of that kind takes values: attributes of other levels stay out of it.
    std::unique_ptr<DirPatientRecord> p(kind == kPatient ? new DirPatientRecord : nullptr);
    std::unique_ptr<DirStudyRecord> st(kind == kStudy ? new DirStudyRecord : nullptr);
    std::unique_ptr<DirSeriesRecord> se(kind == kSeries ? new DirSeriesRecord : nullptr);
    std::unique_ptr<DirImageRecord> im(kind == kImage ? new DirImageRecord : nullptr);
    DirRecordCommon common;
    bool hasFileId = false;
    std::string_view characterSet = reading.characterSet;
    for (const auto& [e, r] : kept) {
        if (r->level != kItem && r->level != kind)
            continue;
        const std::string_view text = r->vr == VR_US || r->vr == VR_UL ? std::string_view() : TextOf(*e);
        if (r->vr != VR_US && r->vr != VR_UL && text.empty())
            continue;
        switch (r->field) {
        case Field::NextOffset:
            entry.hasNext = true;
            entry.next = common.nextOffset = NumberOf(*e, r->vr, context);
            break;
        case Field::InUse:
            common.inUse = static_cast<uint16_t>(NumberOf(*e, r->vr, context));
            break;
        case Field::LowerOffset:
            entry.hasLower = true;
            entry.lower = common.lowerOffset = NumberOf(*e, r->vr, context);
            break;
        case Field::RecordType:
            Store(common.recordType, text, kind == kImage ? kImageTypeChars : kTypeChars);
            break;
        case Field::FileId:
            hasFileId = true;
            if (im)
                Store(im->referencedFileId, text, kFileIdChars);
            break;
        case Field::RefClass:
            if (im)
                Store(im->referencedSopClassInFile, text, kUidChars);
            break;
        case Field::RefInstance:
            if (im)
                Store(im->referencedSopInstanceInFile, text, kUidChars);
            break;
        case Field::RefSyntax:
            if (im)
                Store(im->referencedTransferSyntaxInFile, text, kTransferChars);
            break;
        case Field::CharacterSet:
            characterSet = text;
            break;
        // Texts a character set may touch are kept whole until it is applied.
        case Field::PatientName:
            p->name = text;
            break;
        case Field::PatientId:
            p->patientId = text;
            break;
        case Field::BirthDate:
            Store(p->birthDate, text, kDateChars);
            break;
        case Field::Sex:
            Store(p->sex, text, kShortChars);
            break;
        case Field::StudyDate:
            Store(st->studyDate, text, kDateChars);
            break;
        case Field::StudyTime:
            Store(st->studyTime, text, kShortChars);
            break;
        case Field::Accession:
            st->accessionNumber = text;
            break;
        case Field::Referring:
            st->referringPhysician = text;
            break;
        case Field::StudyDescription:
            st->studyDescription = text;
            break;
        case Field::Reading:
            st->readingPhysician = text;
            break;
        case Field::StudyUid:
            Store(st->studyInstanceUid, text, kUidChars);
            break;
        case Field::StudyId:
            st->studyId = text;
            break;
        case Field::SeriesDate:
            Store(se->seriesDate, text, kDateChars);
            break;
        case Field::SeriesTime:
            Store(se->seriesTime, text, kShortChars);
            break;
        case Field::Modality:
            Store(se->modality, text, kModalityChars);
            break;
        case Field::SeriesDescription:
            se->seriesDescription = text;
            break;
        case Field::Performing:
            se->performingPhysician = text;
            break;
        case Field::Operators:
            se->operatorsName = text;
            break;
        case Field::BodyPart:
            Store(se->bodyPart, text, kShortChars);
            break;
        case Field::Protocol:
            se->protocolName = text;
            break;
        case Field::PatientPosition:
            Store(se->patientPosition, text, kShortChars);
            break;
        case Field::SeriesUid:
            Store(se->seriesInstanceUid, text, kUidChars);
            break;
        case Field::SeriesNumber:
            Store(se->seriesNumber, text, kSeriesNumberChars);
            break;
        case Field::ImageType:
            Store(im->imageType, text, kShortChars);
            break;
        case Field::SopClass:
            Store(im->sopClassUid, text, kUidChars);
            break;
        case Field::SopInstance:
            Store(im->sopInstanceUid, text, kUidChars);
            break;
        case Field::InstanceNumber:
            Store(im->instanceNumber, text, kSeriesNumberChars);
            break;
        case Field::Rows:
            im->rows = static_cast<uint16_t>(NumberOf(*e, r->vr, context));
            break;
        case Field::Columns:
            im->columns = static_cast<uint16_t>(NumberOf(*e, r->vr, context));
            break;
        }
    }
    // Names in UTF-8 become the system's Windows-1252 text; other sets are shown as their bytes are.
    const bool utf8 = DeclaresUtf8(characterSet);
    auto text = [utf8](std::string& field, std::size_t capacity, bool person) {
        if (utf8)
            field = Utf8ToCp1252(field);
        if (person)
            CopyPersonName(field, std::string(field), capacity);
        else
            Store(field, std::string(field), capacity);
    };
    if (kind == kPatient) {
        text(p->name, kNameChars, true);
        text(p->patientId, kNameChars, false);
        static_cast<DirRecordCommon&>(*p) = common;
        m_patients.push_back(std::move(p));
        entry.patient = m_patients.back().get();
    } else if (kind == kStudy) {
        if (!st->studyInstanceUid.empty() || !st->studyId.empty()) {
            text(st->accessionNumber, kShortChars, false);
            text(st->referringPhysician, kNameChars, true);
            text(st->studyDescription, kNameChars, false);
            text(st->readingPhysician, kNameChars, true);
            text(st->studyId, kShortChars, false);
            static_cast<DirRecordCommon&>(*st) = common;
            m_studies.push_back(std::move(st));
            entry.study = m_studies.back().get();
        }
    } else if (kind == kSeries) {
        if (!se->seriesInstanceUid.empty() || !se->modality.empty()) {
            text(se->seriesDescription, kNameChars, false);
            text(se->performingPhysician, kNameChars, true);
            text(se->operatorsName, kNameChars, true);
            text(se->protocolName, kNameChars, false);
            static_cast<DirRecordCommon&>(*se) = common;
            m_series.push_back(std::move(se));
            entry.series = m_series.back().get();
        }
    } else if (kind == kImage) {
        static_cast<DirRecordCommon&>(*im) = common;
        // The referenced UIDs count only beside a referenced file.
        if (!hasFileId) {
            im->referencedSopClassInFile.clear();
            im->referencedSopInstanceInFile.clear();
            im->referencedTransferSyntaxInFile.clear();
        }
        const bool keep = !im->sopInstanceUid.empty() || !im->sopClassUid.empty() ||
                          !im->referencedSopInstanceInFile.empty() || !im->referencedSopClassInFile.empty();
        // The file is opened without the blank that pads the ID: so it is checked.
        std::string_view path = im->referencedFileId;
        while (!path.empty() && path.back() == ' ')
            path.remove_suffix(1);
        if (keep && hasFileId && !reading.disc.Inside(path)) {
            Log("the file ID " + std::string(path) + " leads out of the disc: the image is left out");
            m_incomplete = true;
        } else if (keep) {
            m_images.push_back(std::move(im));
            entry.image = m_images.back().get();
        }
    }
    reading.entries.push_back(entry);
}

DirPatientRecord* cDCMDir::LinkPatient(DirPatientRecord* record, Reading& reading) {
    // The same patient only when both name and ID match; blank ones never match anything.
    const std::string_view name = Trimmed(record->name), id = Trimmed(record->patientId);
    std::string key;
    if (!name.empty() || !id.empty()) {
        key.append(name).append(1, '\0').append(id);
        if (auto same = reading.patients.find(key); same != reading.patients.end())
            return same->second;
    }
    record->next = nullptr;
    record->firstStudy = nullptr;
    if (!m_headUsed) {
        m_head = record;
        m_headUsed = true;
    } else {
        reading.lastPatient->next = record;
    }
    reading.lastPatient = record;
    if (!key.empty())
        reading.patients.emplace(std::move(key), record);
    return record;
}

DirPatientRecord* cDCMDir::UnnamedPatient(Reading& reading) {
    if (!reading.unnamed)
        reading.unnamed = LinkPatient(NewPatient(), reading);
    return reading.unnamed;
}

void cDCMDir::AppendStudy(DirPatientRecord& patient, DirStudyRecord* study, Reading& reading) {
    DirStudyRecord*& last = reading.lastStudy[&patient];
    (last ? last->next : patient.firstStudy) = study;
    last = study;
}

void cDCMDir::AppendSeries(DirStudyRecord& study, DirSeriesRecord* series, Reading& reading) {
    DirSeriesRecord*& last = reading.lastSeries[&study];
    (last ? last->next : study.firstSeries) = series;
    last = series;
}

namespace {

// Where an image's file lies says where its study's and series' own files are.
void TakeFolders(DirStudyRecord& study, DirSeriesRecord& series, DirImageRecord& image) {
    std::size_t position = 0;
    cDCMDir::TakePathComponent(study.folder, image.referencedFileId, position, cDCMDir::kFolderChars);
    cDCMDir::TakePathComponent(series.subFolder, image.referencedFileId, position, cDCMDir::kSubFolderChars);
    cDCMDir::TakeRestOfPath(image.restOfPath, image.referencedFileId, position, cDCMDir::kRestChars);
}

std::string AtOffset(const char* what, uint64_t offset) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %llu", what, static_cast<unsigned long long>(offset));
    return line;
}

} // namespace

bool cDCMDir::LinkByOffsets(Reading& reading) {
    std::vector<Entry>& entries = reading.entries;
    if (entries.empty())
        return true;
    auto brokenBecause = [](const std::string& why) {
        Log(why + ": the records are read in file order");
        return false;
    };
    if (!reading.hasRoot || reading.root == 0)
        return brokenBecause("no offset of the first record");
    // The plan first, checked whole; the records are linked only when every offset holds.
    constexpr long kRoot = -1, kDropped = -2;
    struct Chain {
        uint32_t offset;
        long parent; // an entry, kRoot, or kDropped for the records below one that failed its test
    };
    struct Place {
        std::size_t child;
        long parent;
    };
    std::vector<Place> plan;
    std::vector<char> reached(entries.size(), 0);
    std::deque<Chain> chains{{reading.root, kRoot}};
    while (!chains.empty()) {
        const Chain chain = chains.front();
        chains.pop_front();
        const Level parentLevel =
            chain.parent >= 0 ? entries[static_cast<std::size_t>(chain.parent)].level : kNoLevel;
        for (uint64_t at = chain.offset; at != 0;) {
            auto found = std::lower_bound(entries.begin(), entries.end(), at,
                                          [](const Entry& e, uint64_t o) { return e.offset < o; });
            if (found == entries.end() || found->offset != at) {
                if (at >= reading.lostFrom)
                    break; // a record of the part that could not be read, already told
                return brokenBecause(AtOffset("an offset leads to no record:", at));
            }
            const std::size_t index = static_cast<std::size_t>(found - entries.begin());
            if (reached[index])
                return brokenBecause(AtOffset("the records loop at offset", at));
            reached[index] = 1;
            const Entry& e = *found;
            // A study straight below the root has no patient record: it goes to an unnamed patient.
            const bool fits =
                chain.parent == kDropped || (chain.parent == kRoot ? e.level == kPatient || e.level == kStudy
                                                                   : parentLevel + 1 == e.level);
            if (e.Retained() && !fits)
                return brokenBecause(AtOffset("a record stands at the wrong level at offset", at));
            if (e.Retained() && chain.parent != kDropped)
                plan.push_back({index, chain.parent});
            if (e.hasLower && e.lower != 0 && e.level != kImage)
                chains.push_back({e.lower, e.Retained() && chain.parent != kDropped ? static_cast<long>(index)
                                                                                    : kDropped});
            at = e.hasNext ? e.next : 0;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Retained() && !reached[i])
            return brokenBecause(AtOffset("no offset leads to the record at offset", entries[i].offset));
    for (const Place& place : plan) {
        Entry& e = entries[place.child];
        e.parent = place.parent;
        Entry* parent = place.parent >= 0 ? &entries[static_cast<std::size_t>(place.parent)] : nullptr;
        if (e.patient) {
            e.patient = LinkPatient(e.patient, reading);
        } else if (e.study) {
            AppendStudy(parent ? *parent->patient : *UnnamedPatient(reading), e.study, reading);
        } else if (e.series) {
            AppendSeries(*parent->study, e.series, reading);
        } else if (e.image) {
            // A series' images are placed one after the other, in the order of its chain.
            (parent->lastImage ? parent->lastImage->next : parent->series->firstImage) = e.image;
            parent->lastImage = e.image;
            TakeFolders(*entries[static_cast<std::size_t>(parent->parent)].study, *parent->series, *e.image);
        }
    }
    return true;
}

void cDCMDir::LinkInFileOrder(Reading& reading) {
    DirPatientRecord* patient = nullptr;
    DirStudyRecord* study = nullptr;
    DirSeriesRecord* series = nullptr;
    DirImageRecord* image = nullptr;
    // Records below one that failed its test go nowhere, as that record does.
    bool studyDropped = false, seriesDropped = false;
    for (Entry& e : reading.entries) {
        if (e.level == kPatient) {
            patient = LinkPatient(e.patient, reading);
            study = nullptr;
            series = nullptr;
            studyDropped = seriesDropped = false;
        } else if (e.level == kStudy) {
            series = nullptr;
            study = e.study;
            studyDropped = !study;
            seriesDropped = false;
            if (study)
                AppendStudy(patient ? *patient : *UnnamedPatient(reading), study, reading);
        } else if (e.level == kSeries) {
            series = nullptr;
            seriesDropped = !e.series || studyDropped;
            if (e.series && study) {
                AppendSeries(*study, e.series, reading);
                series = e.series;
                image = nullptr;
            } else if (e.series && !studyDropped) {
                Log(AtOffset("a series without a study at offset", e.offset));
                m_incomplete = true;
            }
        } else if (e.level == kImage && e.image) {
            if (!series) {
                if (!seriesDropped) {
                    Log(AtOffset("an image without a series at offset", e.offset));
                    m_incomplete = true;
                }
                continue;
            }
            // Images come in file order: appending after the last one keeps a series of thousands linear.
            if (image)
                image->next = e.image;
            else
                series->firstImage = e.image;
            image = e.image;
            TakeFolders(*study, *series, *e.image);
        }
    }
}

void cDCMDir::CopyPersonName(std::string& destination, std::string_view value, std::size_t capacity) {
    Store(destination, value, capacity);
    std::replace(destination.begin(), destination.end(), '^', ' ');
}

int cDCMDir::DiffersTrimmed(std::string_view a, std::string_view b) {
    return Trimmed(a) != Trimmed(b) ? 1 : 0;
}

std::string_view cDCMDir::TrimmedValue(std::string_view s) {
    return Trimmed(s);
}

void cDCMDir::TakePathComponent(std::string& destination, std::string_view fileId, std::size_t& position,
                                std::size_t capacity) {
    if (position >= fileId.size()) {
        destination.clear();
        return;
    }
    const std::size_t stop = fileId.find('\\', position);
    Store(destination,
          fileId.substr(position, stop == std::string_view::npos ? std::string_view::npos : stop - position),
          capacity);
    position = stop == std::string_view::npos ? fileId.size() : stop + 1;
}

void cDCMDir::TakeRestOfPath(std::string& destination, std::string_view fileId, std::size_t position,
                             std::size_t capacity) {
    if (position >= fileId.size())
        destination.clear();
    else
        Store(destination, fileId.substr(position), capacity);
}
