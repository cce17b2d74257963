// DcmData: reading a Part 10 file — the meta group, element headers and values, the elements after Pixel
// Data, the whole-file and block-by-block parses from memory, the parse from an open file, and the header
// reader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataPixelHooks.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/ImageDescription.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/cFMM.h"

namespace {

const char kImplicitLittleEndian[] = "1.2.840.10008.1.2";
const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
constexpr uint64_t kPreamble = 128;
// The first part of a file loaded to read all its frames: the elements before Pixel Data of most files.
constexpr uint32_t kHeaderBlock = 64 * 1024;
constexpr uint64_t kNoLimit = ReadContext::kNoLimit;

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// Loads more of the file into the memory image: at least up to wantedEnd and at least `minimum` bytes, at
// most what is left of the file. False when nothing more could be loaded.
bool LoadMore(cFMM& file, uint64_t wantedEnd, uint64_t minimum) {
    cQuickRead* image = file.GetImage();
    if (!image || image->m_loaded >= image->m_fileSize)
        return false;
    uint64_t more = wantedEnd > image->m_valid ? wantedEnd - image->m_valid : 0;
    more = std::max<uint64_t>({more, minimum, 1});
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(more, image->m_fileSize - image->m_loaded));
    const uint32_t before = image->m_valid;
    return file.ReadNextBlock(&count) && image->m_valid > before;
}

// For an element that did not fit: what it read so far is a lower bound of what it needs, so as much again
// is loaded. A long sequence of undefined length is then read anew only a few times.
uint64_t GrownEnd(const ByteSource& cursor) {
    return cursor.End() + std::max<uint64_t>(cursor.End() - std::min(cursor.Tell(), cursor.End()), 1);
}

} // namespace

bool DcmData::IsReadableSyntax() const {
    if (m_srcSyntax.IsSupported())
        return true;
    char line[128];
    std::snprintf(line, sizeof line, "Transfer Syntax %s not supported", m_srcSyntax.GetUID().GetText());
    Log(line);
    return false;
}

bool DcmData::IsPixelDataAhead(ByteSource& cursor) const {
    BYTE tag[8];
    return cursor.Peek(0, tag, sizeof tag) && IsPixelDataAhead(tag, sizeof tag);
}

void DcmData::RemoveLastElt() {
    IOD* last = m_elts.Last();
    if (!last)
        return;
    const bool cursorOnIt = m_elts.Cursor() == last;
    m_elts.Unlink(last);
    if (cursorOnIt)
        m_elts.SetCursor(m_elts.Last());
    last->FreeContents();
    delete last;
}

bool DcmData::GetFirstFrameBytes(uint64_t& bytes) const {
    const ImageDescription image = GetImageDescription();
    if (!image.hasSamples || !image.hasRows || !image.hasColumns || !image.hasBitsAllocated ||
        image.bitsAllocated > 16)
        return false;
    bytes = uint64_t{image.rows} * image.columns * image.samples * image.BytesPerSample();
    return true;
}

bool DcmData::ReadTagAndLength(ByteSource& cursor, ReadContext& context, IOD*& element) {
    element = nullptr;
    BYTE header[12];
    if (!context.Has(cursor, 8, kNoLimit) || !cursor.Peek(0, header, 8))
        return false;
    const WORD group = context.Word(header), number = context.Word(header + 2);
    int32_t vr = VR_UN;
    DWORD length = 0;
    uint64_t headerSize = 8;
    bool unnamed = false;
    if (context.implicitVR || group == itemtag::kGroup) {
        vr = group == itemtag::kGroup ? VR_ITEM : gDictionary.GetVR(group, number);
        length = context.Dword(header + 4);
    } else {
        vr = VRFromHeaderLetters(static_cast<char>(header[4]), static_cast<char>(header[5]));
        if (vr < 0) {
            unnamed = number != 0x0000;
            vr = unnamed ? VR_UN : VR_UL;
        }
        if (IsLongVR(vr)) {
            if (!context.Has(cursor, 12, kNoLimit) || !cursor.Peek(8, header + 8, 4))
                return false;
            length = context.Dword(header + 8);
            headerSize = 12;
            // Some writers give the implementation version name a long VR but a 16-bit length: a 32-bit
            // length of 100 or more is then the start of its text.
            if (group == 0x0002 && number == 0x0013 && length >= 100) {
                length = context.Word(header + 6);
                headerSize = 8;
            }
        } else {
            length = context.Word(header + 6);
        }
    }
    // Logged once the header is whole: a header read again after more of the file is loaded logs once.
    if (unnamed)
        Log("unkown VR in ReadTagAndLength()");
    IOD* e = new (std::nothrow) IOD;
    if (!e)
        return false;
    cursor.Skip(headerSize);
    e->m_group = group;
    e->m_element = number;
    e->m_vr = vr;
    e->m_length = e->m_lengthAsRead = length;
    AppendElt(e);
    element = e;
    return true;
}

bool DcmData::ReadSubElt(ByteSource& cursor, ReadContext& context, IOD* element) {
    const bool ok = element->ReadValue(cursor, kNoLimit, context, 0, cursor.IsFile(),
                                       "Fatal error : IOD length odd in Read Sub Elt");
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return ok;
}

ReadStep DcmData::ReadElt(ByteSource& cursor, ReadContext& context, const char* headerFailureText) {
    const bool file = cursor.IsFile();
    const uint64_t mark = cursor.Tell();
    auto shortOfBytes = [&] {
        RemoveLastElt();
        cursor.SeekTo(mark);
        m_bytesRemaining = static_cast<int64_t>(cursor.Available());
        return ReadStep::Short;
    };
    m_incompleteElement = 0;
    context.shortOfBytes = false;
    context.wantedEnd = 0;
    IOD* e = nullptr;
    if (!ReadTagAndLength(cursor, context, e)) {
        if (context.shortOfBytes) {
            cursor.SeekTo(mark);
            return ReadStep::Short;
        }
        Log(headerFailureText ? headerFailureText
            : file            ? "error in reading Tag And Length"
                              : "error in reading Tag And Length 0");
        return ReadStep::Failed;
    }
    if (e->IsPixelData()) {
        if (ReadPixelData(cursor, context, e))
            return ReadStep::Done;
        if (context.shortOfBytes)
            return shortOfBytes();
        Log(file ? "error in reading pixel data 2" : "error in reading pixel data 1");
        return ReadStep::Failed;
    }
    if (e->m_length != IOD::kUndefinedLength && e->m_length > cursor.Available()) {
        // The element does not fit: the caller loads more of the file when more can come; with the whole
        // file there the read fails, as a header the file cuts short does.
        m_incompleteElement = 1;
        context.NeedUpTo(cursor, cursor.Tell() + e->m_length);
        shortOfBytes();
        return context.shortOfBytes ? ReadStep::Short : ReadStep::Failed;
    }
    if (!ReadSubElt(cursor, context, e)) {
        if (context.shortOfBytes)
            return shortOfBytes();
        Log(file ? "error in reading sub Elt 2" : "error in reading sub Elt 1");
        return ReadStep::Failed;
    }
    return ReadStep::Done;
}

bool DcmData::CheckMetaHeader(ByteSource& cursor, ReadContext& context) {
    BYTE magic[4], first[6];
    if (!cursor.SeekTo(0) || !cursor.Peek(kPreamble, magic, 4) || std::memcmp(magic, "DICM", 4) != 0) {
        Log("Fatal Error : Not a proper DICOM part 10 file, not DICM at byte 128");
        return false;
    }
    // The meta group starts with its group length when the writer gave one; some omit it.
    const bool metaStart =
        cursor.Peek(kPreamble + 4, first, 6) && (first[0] | first[1] << 8) == 0x0002 &&
        VRFromHeaderLetters(static_cast<char>(first[4]), static_cast<char>(first[5])) >= 0 &&
        ((first[2] | first[3] << 8) != 0x0000 || (first[4] == 'U' && first[5] == 'L'));
    if (!metaStart) {
        Log("fatal error : not a proper transfer syntax for dicom meta file");
        return false;
    }
    m_srcSyntax.SetFromUID(kExplicitLittleEndian);
    context.SetSyntax(m_srcSyntax);
    context.shortOfBytes = false;
    cursor.Skip(kPreamble + 4);
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    for (;;) {
        BYTE group[2];
        if (cursor.Available() < 8 || !cursor.Peek(0, group, 2))
            return false;
        if ((group[0] | group[1] << 8) > 0x0004) {
            // The dataset starts here, in its own syntax.
            const IOD* syntax = FindElt(tags::kTransferSyntaxUID);
            if (!syntax) {
                Log("Transfer Syntax not found in the Dicom file");
                return false;
            }
            char uid[UIDString::MaxLength + 1];
            dcmtext::CopyText(syntax, uid, sizeof uid);
            m_srcSyntax.SetFromUID(uid);
            // The meta group is never kept: the writer makes it anew.
            DeleteAllElts();
            m_bytesRemaining = static_cast<int64_t>(cursor.Available());
            return true;
        }
        IOD* e = nullptr;
        if (!ReadTagAndLength(cursor, context, e))
            return false;
        if (e->m_length != IOD::kUndefinedLength && e->m_length > cursor.Available())
            return false;
        if (!ReadSubElt(cursor, context, e)) {
            Log(cursor.IsFile() ? "error in reading sub Elt 4" : "error in reading sub Elt 3");
            return false;
        }
    }
}

void DcmData::ReadTrailingElements(ByteSource& cursor, ReadContext& context) {
    // Only elements in ascending tag order after Pixel Data are taken: padding, digital signatures and
    // private groups. Whatever cannot be read ends the list without failing the read; it is counted as
    // unread so that no rewrite drops it.
    uint32_t previous = uint32_t{0x7FE0} << 16 | 0x0010;
    while (cursor.Available() >= 8) {
        BYTE tag[4];
        if (!cursor.Peek(0, tag, sizeof tag))
            break;
        const uint32_t next = uint32_t{context.Word(tag)} << 16 | context.Word(tag + 2);
        if (next <= previous || context.Word(tag) == itemtag::kGroup)
            break;
        const uint64_t mark = cursor.Tell();
        const IOD* before = m_elts.Last();
        if (ReadElt(cursor, context, "error in reading Tag And Length after Pixel Data") != ReadStep::Done) {
            if (m_elts.Last() != before)
                RemoveLastElt();
            cursor.SeekTo(mark);
            break;
        }
        previous = next;
    }
}

bool DcmData::ReadDataset(ByteSource& cursor, bool firstFrameOnly) {
    ReadContext context;
    context.SetSyntax(m_srcSyntax);
    context.firstFrameOnly = firstFrameOnly;
    while (cursor.Available() > 7) {
        if (ReadElt(cursor, context, nullptr) != ReadStep::Done)
            return false;
        if (m_elts.Last() && m_elts.Last()->IsPixelData())
            break;
    }
    if (firstFrameOnly) {
        m_unreadBytes = -1; // the later frames at least
    } else {
        if (m_elts.Last() && m_elts.Last()->IsPixelData())
            ReadTrailingElements(cursor, context);
        m_unreadBytes = static_cast<int64_t>(cursor.Available());
    }
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return CacheImageAttributes(firstFrameOnly);
}

int DcmData::ReadFromMemory(ByteSource& cursor, bool metaCheck, bool firstFrameOnly) try {
    ReadContext context;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    if (metaCheck && !CheckMetaHeader(cursor, context)) {
        Log("Error in reading dicom meta file");
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
        return 0;
    }
    if (!metaCheck && m_srcSyntax.GetByteOrder() == 0)
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
    if (!IsReadableSyntax())
        return 0;
    return ReadDataset(cursor, firstFrameOnly) ? 1 : 0;
} catch (...) {
    Log("Exeption catcher dans ReadFromMemory");
    return 0;
}

int DcmData::ReadFromFile(cFMM* file, bool metaCheck, bool firstFrameOnly) try {
    if (!file || file->IsClosed())
        return 0;
    if (m_fileLength == 0)
        m_fileLength = file->GetLength();
    FileSource cursor(*file);
    ReadContext context;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    if (metaCheck && !CheckMetaHeader(cursor, context)) {
        // Not a Part 10 file: the bare dataset of older writers, from byte 0.
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
        Log("Error in reading dicom meta file");
        DeleteAllElts();
        cursor.SeekTo(0);
    } else if (!metaCheck && m_srcSyntax.GetByteOrder() == 0) {
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
    }
    if (!IsReadableSyntax())
        return 0;
    return ReadDataset(cursor, firstFrameOnly) ? 1 : 0;
} catch (...) {
    Log("Exeption catcher dans ReadFromFile");
    return 0;
}

int DcmData::ReadFromMemoryProgressive(ByteSource& cursor, uint64_t& wantedEnd) try {
    wantedEnd = 0;
    ReadContext context;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    if (!CheckMetaHeader(cursor, context)) {
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
        Log("Error in reading dicom meta file");
        DeleteAllElts();
        cursor.SeekTo(0);
    }
    if (!IsReadableSyntax())
        return 4;
    return ContinueFromMemory(cursor, wantedEnd);
} catch (...) {
    Log("Exeption catcher dans ReadFromMemoryProgressive");
    return 4;
}

int DcmData::ContinueFromMemory(ByteSource& cursor, uint64_t& wantedEnd) try {
    ReadContext context;
    context.SetSyntax(m_srcSyntax);
    context.firstFrameOnly = true;
    wantedEnd = 0;
    const bool whole = cursor.IsComplete();
    while (!(m_elts.Last() && m_elts.Last()->IsPixelData())) {
        m_bytesRemaining = static_cast<int64_t>(cursor.Available());
        if (cursor.Available() < 8) {
            if (whole)
                break;
            wantedEnd = cursor.End() + 1;
            return 1;
        }
        if (!whole && IsPixelDataAhead(cursor)) {
            uint64_t frame = 0;
            const bool known = GetFirstFrameBytes(frame) && frame > 0;
            if (GetNumberOfFrames() <= 1 || !known || cursor.Available() < frame + 12) {
                wantedEnd = cursor.End() + (known ? frame : kFirstBlockSize);
                return 2;
            }
        }
        switch (ReadElt(cursor, context, "error in reading Tag And Length 054")) {
        case ReadStep::Done:
            continue;
        case ReadStep::Short:
            wantedEnd = std::max(context.wantedEnd, GrownEnd(cursor));
            return whole ? 4 : 1;
        case ReadStep::Failed:
            return 4;
        }
    }
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    m_unreadBytes = -1;
    return CacheImageAttributes(true) ? 0 : 4;
} catch (...) {
    Log("Exeption catcher dans ContinueFromMemory");
    return 4;
}

int DcmData::LoadFirstFrameFromMemory(const char* path) {
    cFMM image;
    if (!image.LoadFirstBlock(path, kFirstBlockSize))
        return 0;
    MemorySource cursor(*image.GetImage());
    uint64_t wantedEnd = 0;
    int status = ReadFromMemoryProgressive(cursor, wantedEnd);
    while (status == 1 || status == 2) {
        // One block more for an element that does not fit yet, or what the pending element needs.
        if (!LoadMore(image, wantedEnd, status == 1 ? kFirstBlockSize : 0))
            break;
        status = ContinueFromMemory(cursor, wantedEnd);
    }
    image.ReleaseImage();
    return status == 0 ? 1 : 0;
}

int DcmData::LoadFile(const char* path, bool inMemory, bool firstFrameOnly) try {
    cFMM file;
    if (!path || !file.OpenReadOnly(path))
        return 0;
    m_fileLength = file.GetLength();
    m_bytesRemaining = m_fileLength;
    // Only while this file is parsed whole.
    struct FramesFile {
        std::string& path;
        ~FramesFile() { path.clear(); }
    } framesFile{m_framesFile};
    if (m_framesLeftInFile && !firstFrameOnly)
        m_framesFile = path;
    if (!inMemory || m_fileLength >= kMemoryImageLimit) {
        const int ok = ReadFromFile(&file, true, firstFrameOnly);
        file.Close();
        return ok;
    }
    file.Close();
    if (firstFrameOnly)
        return LoadFirstFrameFromMemory(path);
    // The memory image holds the elements; the pixel bytes go from the file straight to their store, so
    // that a large image is copied once.
    cFMM image;
    if (!image.LoadFirstBlock(path, kHeaderBlock))
        return 0;
    FileImageSource cursor(image);
    const int ok = ReadFromMemory(cursor, true, false);
    image.ReleaseImage();
    return ok;
} catch (...) {
    Log("Exeption catcher dans LoadFile");
    return 0;
}

int DcmData::ReadDicomHeader(const char* path, cFMM* file, ProgressCallback callback, void* datum) try {
    DeleteAllElts();
    if (callback)
        callback(10, datum);
    if (!path || !file || !file->LoadFirstBlock(path, kFirstBlockSize))
        return 4;
    cQuickRead& image = *file->GetImage();
    m_fileLength = image.m_fileSize;
    MemorySource cursor(image);
    ReadContext context;
    if (!CheckMetaHeader(cursor, context)) {
        Log("Error in reading dicom meta file");
        m_srcSyntax.SetFromUID(kImplicitLittleEndian);
        return 4;
    }
    if (!IsReadableSyntax())
        return 4;
    context.SetSyntax(m_srcSyntax);
    context.firstFrameOnly = true;
    for (;;) {
        if (cursor.Available() < 8) {
            if (cursor.IsComplete())
                break;
            if (!LoadMore(*file, cursor.End() + 8, kFirstBlockSize))
                return 4;
            continue;
        }
        if (IsPixelDataAhead(cursor))
            break;
        const ReadStep step = ReadElt(cursor, context, nullptr);
        if (step == ReadStep::Failed)
            return 4;
        if (step == ReadStep::Short) {
            // An element reaching past the end of the file cannot be read whatever is loaded.
            if (m_incompleteElement && context.wantedEnd > image.m_fileSize)
                return 4;
            if (!LoadMore(*file, std::max(context.wantedEnd, GrownEnd(cursor)), kFirstBlockSize))
                return 4;
        }
    }
    image.m_position = static_cast<uint32_t>(cursor.Tell());
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    m_unreadBytes = -1; // Pixel Data and what follows it
    // The frame count may have to come from the pixel data's length: its element header is read, not kept.
    m_pixelLengthAhead = 0;
    BYTE header[12];
    if (IsPixelDataAhead(cursor) && cursor.Peek(0, header, context.implicitVR ? 8 : 12))
        m_pixelLengthAhead = context.implicitVR ? context.Dword(header + 4) : context.Dword(header + 8);
    if (!CacheImageAttributes(false))
        return 4;
    std::snprintf(m_headerPath, sizeof m_headerPath, "%s", path);
    if (const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks())
        if (!hooks->readOverlayTexts(*this) || !hooks->readImagePlane(*this) ||
            !hooks->readMaskSubtraction(*this) || !hooks->readDisplayShutters(*this))
            return 4;
    if (callback)
        callback(50, datum);
    return 0;
} catch (...) {
    Log("Exeption catcher dans ReadDicomHeader");
    return 4;
}

bool LoadDicomFile(const char* path, DcmData*& data, cFMM* file, ProgressCallback callback, void* datum) try {
    if (data) {
        data->DeleteAllElts();
        delete data;
        data = nullptr;
    }
    data = new (std::nothrow) DcmData;
    if (!data || data->ReadDicomHeader(path, file, callback, datum) != 0)
        return false;
    std::snprintf(data->m_filePath, sizeof data->m_filePath, "%s", path);
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans LoadDicomFile");
    return false;
}
