#include "viewer/browser/cDCMDir.h"

#include <algorithm>
#include <cstring>

#include "dicomlib/ByteSource.h"
#include "platform/mfc/afxmsgbox.h"

cDCMDir gDicomDir;
DirPatientRecord* gDicomDirPatients = nullptr;

namespace {

enum Level { kNoLevel = -1, kPatient, kStudy, kSeries, kImage, kItem };

constexpr uint32_t kUndefined = 0xFFFFFFFFu;

// The attributes a record keeps: tag, VR as written, level.
struct Retained {
    uint32_t tag;
    char vr[3];
    Level level;
};

constexpr Retained kRetained[] = {
    {0x00041400, "UL", kItem},    {0x00041410, "US", kItem},    {0x00041420, "UL", kItem},
    {0x00041430, "CS", kItem},    {0x00041500, "CS", kItem},    {0x00041510, "UI", kItem},
    {0x00041511, "UI", kItem},    {0x00041512, "UI", kItem},    {0x00100010, "PN", kPatient},
    {0x00100020, "LO", kPatient}, {0x00100030, "DA", kPatient}, {0x00100040, "CS", kPatient},
    {0x00080020, "DA", kStudy},   {0x00080030, "TM", kStudy},   {0x00080050, "SH", kStudy},
    {0x00080090, "PN", kStudy},   {0x00081030, "LO", kStudy},   {0x00081060, "PN", kStudy},
    {0x0020000D, "UI", kStudy},   {0x00200010, "SH", kStudy},   {0x00080021, "DA", kSeries},
    {0x00080031, "TM", kSeries},  {0x00080060, "CS", kSeries},  {0x0008103E, "LO", kSeries},
    {0x00081050, "PN", kSeries},  {0x00081070, "PN", kSeries},  {0x00180015, "CS", kSeries},
    {0x00181030, "LO", kSeries},  {0x00185100, "CS", kSeries},  {0x0020000E, "UI", kSeries},
    {0x00200011, "IS", kSeries},  {0x00080008, "CS", kImage},   {0x00080016, "UI", kImage},
    {0x00080018, "UI", kImage},   {0x00200013, "IS", kImage},   {0x00280010, "US", kImage},
    {0x00280011, "US", kImage},
};

const Retained* FindRetained(uint32_t tag, const char* vr) {
    for (const Retained& r : kRetained)
        if (r.tag == tag && r.vr[0] == vr[0] && r.vr[1] == vr[1])
            return &r;
    return nullptr;
}

bool HasLongLength(const char* vr) {
    static constexpr const char* kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                            "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::any_of(std::begin(kLong), std::end(kLong),
                       [vr](const char* v) { return v[0] == vr[0] && v[1] == vr[1]; });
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

uint16_t U16(const std::string& v) {
    return v.size() >= 2 ? static_cast<uint16_t>(static_cast<uint8_t>(v[0]) | static_cast<uint8_t>(v[1]) << 8)
                         : 0;
}

uint32_t U32(const std::string& v) {
    uint32_t out = 0;
    for (std::size_t i = 0; i < 4 && i < v.size(); ++i)
        out |= static_cast<uint32_t>(static_cast<uint8_t>(v[i])) << (8 * i);
    return out;
}

bool ReadU16(ByteSource& in, uint16_t& v) {
    uint8_t b[2];
    if (!in.Read(b, 2))
        return false;
    v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool ReadU32(ByteSource& in, uint32_t& v) {
    uint8_t b[4];
    if (!in.Read(b, 4))
        return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// Tag, VR and length of one element; false when the file ends inside them.
bool ReadHeader(ByteSource& in, uint32_t& tag, char* vr, uint32_t& length) {
    uint16_t group, element;
    if (!ReadU16(in, group) || !ReadU16(in, element))
        return false;
    tag = static_cast<uint32_t>(group) << 16 | element;
    vr[0] = vr[1] = vr[2] = 0;
    if (group == 0xFFFE)
        return ReadU32(in, length);
    if (!in.Read(vr, 2))
        return false;
    if (!HasLongLength(vr)) {
        uint16_t shortLength;
        if (!ReadU16(in, shortLength))
            return false;
        length = shortLength;
        return true;
    }
    return in.Skip(2) && ReadU32(in, length);
}

} // namespace

// The state of one walk: the records of the current item, its references, and the records retained last.
struct cDCMDir::Walk {
    bool itemOpen = false;
    bool itemUndefined = false;
    uint64_t itemEnd = 0;
    Level kind = kNoLevel;
    bool typed = false;   // the record type decided the kind
    bool foreign = false; // a record type that is no level of the tree: the item is dropped whole
    DirPatientRecord patient;
    DirStudyRecord study;
    DirSeriesRecord series;
    DirImageRecord image;
    DirRecordCommon common;
    bool hasFileId = false;
    std::string fileId, refClass, refInstance, refSyntax;
    DirPatientRecord* lastPatient = nullptr;
    DirStudyRecord* lastStudy = nullptr;
    DirSeriesRecord* lastSeries = nullptr;
    DirImageRecord* lastImage = nullptr;

    void StartItem(bool undefined, uint64_t end) {
        Walk fresh;
        fresh.lastPatient = lastPatient;
        fresh.lastStudy = lastStudy;
        fresh.lastSeries = lastSeries;
        fresh.lastImage = lastImage;
        *this = std::move(fresh);
        itemOpen = true;
        itemUndefined = undefined;
        itemEnd = end;
    }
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
    m_file.Close();
    if (!m_file.OpenReadOnly(path.c_str()))
        return nullptr;
    char magic[4] = {};
    bool isDicom;
    {
        FileSource in(m_file);
        isDicom = in.Skip(128) && in.Read(magic, 4) && std::memcmp(magic, "DICM", 4) == 0;
        if (isDicom)
            ReadRecords(in);
    }
    m_file.Close();
    if (!isDicom) {
        AfxMessageBox("Ce CD n'est pas DICOM", MB_OK);
        return nullptr;
    }
    return m_head;
}

void cDCMDir::ReadRecords(ByteSource& in) {
    Walk walk;
    std::string value;
    for (;;) {
        if (walk.itemOpen && !walk.itemUndefined && in.Tell() >= walk.itemEnd)
            CloseItem(walk, false);
        uint32_t tag, length;
        char vr[3];
        if (!ReadHeader(in, tag, vr, length))
            break;
        if (tag == 0xFFFEE000) {
            if (walk.itemOpen)
                CloseItem(walk, false);
            const bool undefined = length == kUndefined;
            if (!undefined && length > in.Available())
                break; // a record longer than the file: what it holds cannot be trusted
            walk.StartItem(undefined, in.Tell() + length);
            continue;
        }
        if (tag == 0xFFFEE00D) {
            if (walk.itemOpen)
                CloseItem(walk, false);
            continue;
        }
        if (tag == 0xFFFEE0DD)
            break;
        if (tag >> 16 == 0xFFFE) {
            if (length == kUndefined || !in.Skip(length))
                break;
            continue;
        }
        const bool isSequence = vr[0] == 'S' && vr[1] == 'Q';
        if (isSequence && tag == 0x00041220)
            continue; // its items are the records, read by this loop
        if (length == kUndefined) {
            if (!HasLongLength(vr) || !SkipSequence(in, length))
                break;
            continue;
        }
        if (length > in.Available())
            break;
        const Retained* retained = isSequence ? nullptr : FindRetained(tag, vr);
        if (!retained || length == 0 || !walk.itemOpen) {
            if (!in.Skip(length))
                break;
            continue;
        }
        value.resize(length);
        if (!in.Read(value.data(), length))
            break;
        if (walk.foreign)
            continue;
        // Values of other levels than the record's own stay out of it.
        if (retained->level != kItem && !walk.typed)
            walk.kind = retained->level;
        switch (tag) {
        case 0x00041400:
            walk.common.nextOffset = U32(value);
            break;
        case 0x00041410:
            walk.common.inUse = U16(value);
            break;
        case 0x00041420:
            walk.common.lowerOffset = U32(value);
            break;
        case 0x00041430: {
            const Level level = LevelOfType(value);
            walk.foreign = level == kNoLevel;
            walk.typed = true;
            walk.kind = level;
            Store(walk.common.recordType, value, level == kImage ? kImageTypeChars : kTypeChars);
            break;
        }
        case 0x00041500:
            walk.hasFileId = true;
            Store(walk.fileId, value, kFileIdChars);
            break;
        case 0x00041510:
            Store(walk.refClass, value, kUidChars);
            break;
        case 0x00041511:
            Store(walk.refInstance, value, kUidChars);
            break;
        case 0x00041512:
            Store(walk.refSyntax, value, kTransferChars);
            break;
        case 0x00100010:
            CopyPersonName(walk.patient.name, value, kNameChars);
            break;
        case 0x00100020:
            Store(walk.patient.patientId, value, kNameChars);
            break;
        case 0x00100030:
            Store(walk.patient.birthDate, value, kDateChars);
            break;
        case 0x00100040:
            Store(walk.patient.sex, value, kShortChars);
            break;
        case 0x00080020:
            Store(walk.study.studyDate, value, kDateChars);
            break;
        case 0x00080030:
            Store(walk.study.studyTime, value, kShortChars);
            break;
        case 0x00080050:
            Store(walk.study.accessionNumber, value, kShortChars);
            break;
        case 0x00080090:
            CopyPersonName(walk.study.referringPhysician, value, kNameChars);
            break;
        case 0x00081030:
            Store(walk.study.studyDescription, value, kNameChars);
            break;
        case 0x00081060:
            CopyPersonName(walk.study.readingPhysician, value, kNameChars);
            break;
        case 0x0020000D:
            Store(walk.study.studyInstanceUid, value, kUidChars);
            break;
        case 0x00200010:
            Store(walk.study.studyId, value, kShortChars);
            break;
        case 0x00080021:
            Store(walk.series.seriesDate, value, kDateChars);
            break;
        case 0x00080031:
            Store(walk.series.seriesTime, value, kShortChars);
            break;
        case 0x00080060:
            Store(walk.series.modality, value, kModalityChars);
            break;
        case 0x0008103E:
            Store(walk.series.seriesDescription, value, kNameChars);
            break;
        case 0x00081050:
            CopyPersonName(walk.series.performingPhysician, value, kNameChars);
            break;
        case 0x00081070:
            CopyPersonName(walk.series.operatorsName, value, kNameChars);
            break;
        case 0x00180015:
            Store(walk.series.bodyPart, value, kShortChars);
            break;
        case 0x00181030:
            Store(walk.series.protocolName, value, kNameChars);
            break;
        case 0x00185100:
            Store(walk.series.patientPosition, value, kShortChars);
            break;
        case 0x0020000E:
            Store(walk.series.seriesInstanceUid, value, kUidChars);
            break;
        case 0x00200011:
            Store(walk.series.seriesNumber, value, kSeriesNumberChars);
            break;
        case 0x00080008:
            Store(walk.image.imageType, value, kShortChars);
            break;
        case 0x00080016:
            Store(walk.image.sopClassUid, value, kUidChars);
            break;
        case 0x00080018:
            Store(walk.image.sopInstanceUid, value, kUidChars);
            break;
        case 0x00200013:
            Store(walk.image.instanceNumber, value, kSeriesNumberChars);
            break;
        case 0x00280010:
            walk.image.rows = U16(value);
            break;
        case 0x00280011:
            walk.image.columns = U16(value);
            break;
        default:
            break;
        }
    }
    if (walk.itemOpen)
        CloseItem(walk, true);
}

bool cDCMDir::SkipSequence(ByteSource& in, uint32_t length) {
    if (length != kUndefined)
        return in.Skip(length);
    // Only frames of undefined length are kept: one per open sequence or item, the sequence first.
    std::vector<bool> frames{true}; // true: a sequence, false: an item
    while (!frames.empty()) {
        uint32_t tag, len;
        char vr[3];
        if (!ReadHeader(in, tag, vr, len))
            return false;
        if (tag == 0xFFFEE0DD || tag == 0xFFFEE00D) {
            if (frames.back() != (tag == 0xFFFEE0DD))
                return false; // a delimiter that closes nothing open
            frames.pop_back();
            continue;
        }
        if (len != kUndefined) {
            if (!in.Skip(len))
                return false;
            continue;
        }
        if (tag == 0xFFFEE000) {
            if (!frames.back())
                return false; // an item directly inside an item
            frames.push_back(false);
        } else if (HasLongLength(vr)) {
            if (frames.back())
                return false; // an element outside any item
            frames.push_back(true);
        } else {
            return false;
        }
        if (frames.size() > static_cast<std::size_t>(kMaxNesting))
            return false;
    }
    return true;
}

void cDCMDir::CloseItem(Walk& walk, bool atEnd) {
    walk.itemOpen = false;
    if (walk.foreign || walk.kind == kNoLevel)
        return;
    DirRecordCommon common = walk.common;
    if (walk.kind == kPatient) {
        DirPatientRecord& p = walk.patient;
        const bool keep =
            atEnd ? !(p.name.empty() && p.patientId.empty() && p.birthDate.empty() && p.sex.empty())
                  : true; // a patient without name nor ID is one of its own, never merged
        if (!keep)
            return;
        static_cast<DirRecordCommon&>(p) = common;
        walk.lastStudy = nullptr;
        walk.lastSeries = nullptr;
        // The same patient only when both name and ID match; blank ones never match anything.
        const bool identified = !Trimmed(p.name).empty() || !Trimmed(p.patientId).empty();
        if (identified && m_headUsed) {
            for (DirPatientRecord* q = m_head; q; q = q->next)
                if (!DiffersTrimmed(q->name, p.name) && !DiffersTrimmed(q->patientId, p.patientId)) {
                    walk.lastPatient = q;
                    return;
                }
        }
        DirPatientRecord* record = m_headUsed ? NewPatient() : m_head;
        *record = std::move(p);
        record->next = nullptr;
        record->firstStudy = nullptr;
        if (m_headUsed) {
            DirPatientRecord* tail = walk.lastPatient ? walk.lastPatient : m_head;
            while (tail->next)
                tail = tail->next;
            tail->next = record;
        }
        m_headUsed = true;
        walk.lastPatient = record;
        return;
    }
    if (walk.kind == kStudy) {
        DirStudyRecord& s = walk.study;
        const bool keep =
            !s.studyInstanceUid.empty() || !s.studyId.empty() ||
            (atEnd && !(s.studyDescription.empty() && s.studyTime.empty() && s.studyDate.empty()));
        walk.lastSeries = nullptr;
        walk.lastStudy = nullptr; // the series of a study dropped go nowhere
        if (!keep || !walk.lastPatient)
            return;
        static_cast<DirRecordCommon&>(s) = common;
        m_studies.push_back(std::make_unique<DirStudyRecord>(std::move(s)));
        DirStudyRecord* record = m_studies.back().get();
        DirStudyRecord** link = &walk.lastPatient->firstStudy;
        while (*link)
            link = &(*link)->next;
        *link = record;
        walk.lastStudy = record;
        return;
    }
    if (walk.kind == kSeries) {
        DirSeriesRecord& s = walk.series;
        const bool keep =
            !s.seriesInstanceUid.empty() || !s.modality.empty() ||
            (atEnd && !(s.seriesDescription.empty() && s.seriesDate.empty() && s.seriesTime.empty() &&
                        s.bodyPart.empty() && s.seriesNumber.empty() && s.performingPhysician.empty()));
        walk.lastSeries = nullptr;
        walk.lastImage = nullptr;
        if (!keep || !walk.lastStudy)
            return;
        static_cast<DirRecordCommon&>(s) = common;
        m_series.push_back(std::make_unique<DirSeriesRecord>(std::move(s)));
        DirSeriesRecord* record = m_series.back().get();
        DirSeriesRecord** link = &walk.lastStudy->firstSeries;
        while (*link)
            link = &(*link)->next;
        *link = record;
        walk.lastSeries = record;
        return;
    }
    DirImageRecord& i = walk.image;
    static_cast<DirRecordCommon&>(i) = common;
    if (walk.hasFileId) {
        i.referencedFileId = walk.fileId;
        i.referencedSopClassInFile = walk.refClass;
        i.referencedSopInstanceInFile = walk.refInstance;
        i.referencedTransferSyntaxInFile = walk.refSyntax;
    }
    const bool keep = !i.sopInstanceUid.empty() || !i.sopClassUid.empty() ||
                      !i.referencedSopInstanceInFile.empty() || !i.referencedSopClassInFile.empty() ||
                      (atEnd && (i.rows || i.columns || !i.instanceNumber.empty() || !i.imageType.empty() ||
                                 !i.referencedFileId.empty() || !i.recordType.empty() ||
                                 !i.referencedTransferSyntaxInFile.empty()));
    if (!keep || !walk.lastSeries)
        return;
    std::size_t position = 0;
    TakePathComponent(walk.lastStudy->folder, i.referencedFileId, position, kFolderChars);
    TakePathComponent(walk.lastSeries->subFolder, i.referencedFileId, position, kSubFolderChars);
    TakeRestOfPath(i.restOfPath, i.referencedFileId, position, kRestChars);
    m_images.push_back(std::make_unique<DirImageRecord>(std::move(i)));
    DirImageRecord* record = m_images.back().get();
    // Images come in file order: appending after the last one keeps a series of thousands linear.
    if (walk.lastImage)
        walk.lastImage->next = record;
    else
        walk.lastSeries->firstImage = record;
    walk.lastImage = record;
}

void cDCMDir::CopyPersonName(std::string& destination, std::string_view value, std::size_t capacity) {
    Store(destination, value, capacity);
    std::replace(destination.begin(), destination.end(), '^', ' ');
}

int cDCMDir::DiffersTrimmed(std::string_view a, std::string_view b) {
    return Trimmed(a) != Trimmed(b) ? 1 : 0;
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
