// DcmData: reading Pixel Data — native bytes into the element's stored pixel store, or the fragments of
// encapsulated data with their offset table.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "platform/win32/timefn.h"

namespace {

constexpr WORD kItemGroup = 0xFFFE;
constexpr WORD kItem = 0xE000;
constexpr WORD kSequenceDelimiter = 0xE0DD;

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// What the fragment items of encapsulated Pixel Data hold, found from their headers before any byte is
// copied, so that the store gets exactly their size.
struct FragmentPlan {
    uint64_t bytes = 0;     // of the fragments to read
    uint32_t fragments = 0; // fragment items to read after the offset table
    bool delimiter = false; // the sequence delimiter follows them
};

// The start of a JPEG or JPEG 2000 code stream: without an offset table, the fragment that opens the next
// frame of a multi-frame image.
bool StartsCodeStream(const BYTE* p) {
    return p[0] == 0xFF && (p[1] == 0xD8 || p[1] == 0x4F);
}

} // namespace

CMemory* DcmData::PreparePixelStore(IOD* element, uint64_t size, const char* allocFailureText) {
    const IOD* instance = FindElt(0x0008, 0x0018);
    if (!instance) {
        Log("SOP Instance UID not found in the Dicom file");
        return nullptr;
    }
    char uid[UIDString::MaxLength + 1];
    dcmtext::CopyText(instance, uid, sizeof uid);
    m_sopInstanceUID.Set(uid);
    CMemory* store = element->GetOrgPixelStore();
    if (!store || size >= 0xFFFFFFFFu) {
        Log(allocFailureText);
        return nullptr;
    }
    // Only the digits and dots of the UID reach the name: text from the file never steers a path.
    char safeUid[UIDString::MaxLength + 1];
    CMemory::UidForName(uid, safeUid, sizeof safeUid);
    char name[CMemory::kNameSize];
    std::snprintf(name, sizeof name, "%s_%s_%d", "org_data_pixel", safeUid, static_cast<int>(GetTickCount()));
    // Only a store kept in a file needs the drive its name is made for.
    if (size > kMemoryImageLimit)
        store->SetName(name, 1);
    else
        store->SetNameOnDrive(name, 0, CMemory::kDriveFixed);
    if (!store->AllocMemory(static_cast<uint32_t>(size))) {
        Log(allocFailureText);
        return nullptr;
    }
    return store;
}

bool DcmData::ReadPixelData(ByteSource& cursor, ReadContext& context, IOD* element) {
    if (m_srcSyntax.IsEncapsulated())
        return ReadEncapsulatedPixelData(cursor, context, element);
    return ReadNativePixelData(cursor, context, element);
}

bool DcmData::ReadNativePixelData(ByteSource& cursor, ReadContext& context, IOD* element) {
    const bool file = cursor.IsFile();
    uint64_t count = element->m_length;
    uint64_t frame = 0;
    if (context.firstFrameOnly && GetFirstFrameBytes(frame))
        count = std::min(count, frame);
    if (element->m_length == IOD::kUndefinedLength || count > cursor.Available()) {
        if (element->m_length != IOD::kUndefinedLength)
            context.NeedUpTo(cursor, cursor.Tell() + count);
        if (!context.shortOfBytes)
            Log("Impossible de lire correctement les pixels datas, fichier mal ecrit");
        return false;
    }
    CMemory* store = PreparePixelStore(element, count + 1,
                                       file ? "we can not alloc memory for pixel data 2"
                                            : "we can not alloc memory for pixel data 1");
    if (!store || !cursor.CopyTo(*store, static_cast<uint32_t>(count)))
        return false;
    if ((count & 1) && !store->Write(" ", 1))
        return false;
    // OW is held little endian whatever the source.
    if (element->m_vr == VR_OW && context.byteOrder == XferSyntax::BigEndian)
        store->SwapBytes(static_cast<uint32_t>(count));
    // Past the frames not kept, as far as the source holds them.
    cursor.Skip(std::min<uint64_t>(element->m_length - count, cursor.Available()));
    if (element->m_length & 1)
        ++element->m_length;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return true;
}

namespace {

// Walks the item headers from the cursor. In first-frame mode the walk ends before the first fragment of
// frame 2: the second fragment for RLE (one fragment per frame), else at the offset the table gives frame 2
// or, without a table, at the next fragment that starts a code stream (a JPEG frame may span several
// fragments). A fragment that does not fit logs the text of its form.
bool PlanFragments(ByteSource& cursor, ReadContext& context, int32_t frames, bool oneFragmentPerFrame,
                   FragmentPlan& plan) {
    const bool file = cursor.IsFile();
    BYTE header[8];
    auto fits = [&](uint64_t ahead, uint64_t n) {
        if (ahead <= cursor.Available() && n <= cursor.Available() - ahead)
            return true;
        context.NeedUpTo(cursor, cursor.Tell() + ahead + n);
        return false;
    };
    // The basic offset table.
    if (!fits(0, 8) || !cursor.Peek(0, header, 8))
        return false;
    const DWORD tableLength = context.Dword(header + 4);
    if (context.Word(header) != kItemGroup || context.Word(header + 2) != kItem ||
        tableLength == IOD::kUndefinedLength)
        return false;
    if (!fits(8, tableLength)) {
        if (!context.shortOfBytes)
            Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 3 !"
                     : "Erreur on veut lire plus de ce qui reste dans le fichier !");
        return false;
    }
    const bool splitFrames = context.firstFrameOnly && frames > 1;
    uint64_t secondFrame = 0; // offset of frame 2 from the first fragment; 0 when the table gives none
    if (splitFrames && tableLength >= 8) {
        BYTE offset[4];
        cursor.Peek(8 + 4, offset, 4);
        secondFrame = context.Dword(offset);
    }
    const uint64_t first = 8 + uint64_t{tableLength};
    for (uint64_t ahead = first;;) {
        if (!fits(ahead, 8) || !cursor.Peek(ahead, header, 8)) {
            if (!context.shortOfBytes)
                Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 3 !"
                         : "Erreur on veut lire plus de ce qui reste dans le fichier !");
            return false;
        }
        const WORD group = context.Word(header), number = context.Word(header + 2);
        const DWORD length = context.Dword(header + 4);
        if (group == kItemGroup && number == kSequenceDelimiter) {
            plan.delimiter = true;
            return true;
        }
        if (group != kItemGroup || number != kItem)
            return false;
        if (splitFrames && plan.fragments > 0) {
            if (oneFragmentPerFrame || (secondFrame && ahead - first >= secondFrame))
                return true;
            BYTE start[2];
            if (!secondFrame && length >= 2 && length != IOD::kUndefinedLength) {
                if (!fits(ahead + 8, 2))
                    return false;
                cursor.Peek(ahead + 8, start, 2);
                if (StartsCodeStream(start))
                    return true;
            }
        }
        uint64_t content = length, size = 8 + uint64_t{length};
        if (length == IOD::kUndefinedLength) {
            uint64_t delimiter = 0;
            if (!FindItemDelimiter(cursor, cursor.Tell() + ahead + 8, ReadContext::kNoLimit, context,
                                   delimiter)) {
                if (!context.shortOfBytes)
                    Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 4 !"
                             : "Erreur on veut lire plus de ce qui reste dans le fichier 2 !");
                return false;
            }
            content = delimiter - (cursor.Tell() + ahead + 8);
            size = 8 + content + 8;
        } else if (!fits(ahead + 8, length)) {
            if (!context.shortOfBytes)
                Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 3 !"
                         : "Erreur on veut lire plus de ce qui reste dans le fichier !");
            return false;
        }
        plan.bytes += content;
        if (++plan.fragments == 0xFFFFFFFFu)
            return false;
        ahead += size;
    }
}

} // namespace

bool DcmData::ReadEncapsulatedPixelData(ByteSource& cursor, ReadContext& context, IOD* element) {
    if (!m_srcSyntax.IsEncapsulated()) {
        Log("Error data pixel is native, and we are looking for encapsulated !!!");
        return false;
    }
    if (m_fileLength == 0) {
        Log("FileLength not set yet");
        return false;
    }
    if (element->m_length != IOD::kUndefinedLength) {
        Log("this pixel data length should be 0xFFFFFFFF !!!");
        return false;
    }
    FragmentPlan plan;
    if (!PlanFragments(cursor, context, GetNumberOfFrames(), m_srcSyntax.IsRLE() != 0, plan))
        return false;
    const bool file = cursor.IsFile();
    CMemory* store = PreparePixelStore(element, plan.bytes,
                                       file ? "we can not alloc memory for pixel data 4"
                                            : "we can not alloc memory for pixel data 3");
    if (!store)
        return false;
    const uint64_t start = cursor.Tell();
    if (!element->ReadFragments(cursor, *store, plan.fragments, plan.delimiter, context))
        return false;
    const uint64_t read = cursor.Tell() - start;
    element->m_undefinedLengthSize = read < IOD::kUndefinedLength ? static_cast<DWORD>(read) : 0;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return true;
}
