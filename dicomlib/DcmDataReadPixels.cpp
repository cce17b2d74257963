// DcmData: reading Pixel Data — native bytes into the element's stored pixel store, or the fragments of
// encapsulated data with their offset table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/FragmentTable.h"
#include "platform/win32/timefn.h"

namespace {

// Fills an element's pixel store from a byte cursor. ReadPixelData picks the route by source
// syntax: native bytes are attached as a region of the frames file or copied, while encapsulated
// fragments are first walked into a table and then copied. Both routes get their store from
// PreparePixelStore, which needs the SOP Instance UID in the dataset, so that element must be read
// before Pixel Data. On success m_bytesRemaining is taken again from the cursor.
void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

} // namespace

// Returns the element's own store, named and allocated, or null once the reason is logged. The
// caller still has to fill it; size 0 serves a store about to be attached to a file region.
CMemory* DcmData::PreparePixelStore(IOD* element, uint64_t size, const char* allocFailureText) {
    const IOD* instance = FindElt(tags::kSOPInstanceUID);
    if (!instance) {
        Log("SOP Instance UID not found in the Dicom file");
        return nullptr;
    }
    char uid[UIDString::MaxLength + 1];
    dcmtext::CopyText(instance, uid, sizeof uid);
    m_sopInstanceUID.Set(uid);
    CMemory* store = element->GetOrgPixelStore();
    // AllocMemory takes 32 bits, so a larger size would be cut by the cast below. A native copy
    // asks for count + 1, so a value of 0xFFFFFFFE bytes is already refused here.
    if (!store || size >= 0xFFFFFFFFu) {
        Log(allocFailureText);
        return nullptr;
    }
    // Only the digits and dots of the UID reach the name: text from the file never steers a path.
    char safeUid[UIDString::MaxLength + 1];
    CMemory::UidForName(uid, safeUid, sizeof safeUid);
    char name[CMemory::kNameSize];
    // The tick count tells apart stores made for the same object at different times. As an int it
    // prints negative once the system has run about 24.8 days.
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

// True when a whole multi-frame value can stay in the file. With frames of 524288 bytes, a value
// of 1048576 gives 2 and qualifies, while a single frame gives 1 and is copied. The test frame > 0
// must come before the division, and the end of the run must fit the 32-bit offsets given to
// AttachFileRegion.
bool DcmData::LeavesFramesInFile(const ByteSource& cursor, const ReadContext& context, const IOD* element,
                                 uint64_t count) const {
    uint64_t frame = 0;
    // Little-endian samples only: big-endian words are swapped when they are copied.
    return !m_framesFile.empty() && !context.firstFrameOnly && count == element->m_length &&
           !(element->m_vr == VR_OW && context.byteOrder == XferSyntax::BigEndian) &&
           GetFirstFrameBytes(frame) && frame > 0 && count / frame >= 2 &&
           cursor.Tell() + count <= std::numeric_limits<uint32_t>::max();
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
    // When the frame size cannot be worked out, count stays the full length and the whole value is
    // read.
    if (context.firstFrameOnly && GetFirstFrameBytes(frame))
        count = std::min(count, frame);
    if (element->m_length == IOD::kUndefinedLength || count > cursor.Available()) {
        // An undefined length gives no end to ask for, so only a defined one reports how far the
        // source must reach.
        if (element->m_length != IOD::kUndefinedLength)
            context.NeedUpTo(cursor, cursor.Tell() + count);
        if (!context.shortOfBytes)
            Log("Impossible de lire correctement les pixels datas, fichier mal ecrit");
        return false;
    }
    const char* allocFailure =
        file ? "we can not alloc memory for pixel data 2" : "we can not alloc memory for pixel data 1";
    if (LeavesFramesInFile(cursor, context, element, count)) {
        // The frames are read where they lie when they are made, a few at a time: the run is not copied.
        CMemory* store = PreparePixelStore(element, 0, allocFailure);
        if (!store)
            return false;
        // If attaching fails, Skip is not run and the cursor still stands at the value's first
        // byte, where the copy below starts.
        if (store->AttachFileRegion(m_framesFile.c_str(), static_cast<uint32_t>(cursor.Tell()),
                                    static_cast<uint32_t>(count)) &&
            cursor.Skip(count)) {
            if (element->m_length & 1)
                ++element->m_length;
            m_bytesRemaining = static_cast<int64_t>(cursor.Available());
            return true;
        }
        store->clear(); // the file cannot be read again: the bytes are copied as usual
    }
    // The extra byte leaves room for padding: a value of 7 bytes gets 8, a space is appended, and
    // m_length becomes 8.
    CMemory* store = PreparePixelStore(element, count + 1, allocFailure);
    if (!store || !cursor.CopyTo(*store, static_cast<uint32_t>(count)))
        return false;
    if ((count & 1) && !store->Write(" ", 1))
        return false;
    // OW is held little endian whatever the source.
    if (element->m_vr == VR_OW && context.byteOrder == XferSyntax::BigEndian)
        store->SwapBytes(static_cast<uint32_t>(count));
    // Past the frames not kept, as far as the source holds them.
    cursor.Skip(std::min<uint64_t>(element->m_length - count, cursor.Available()));
    // The length stays that of the full value even when one frame was kept: 1001 bytes with
    // 500-byte frames store 500 and record 1002. WriteNativePixels compares the two and refuses
    // such an element.
    if (element->m_length & 1)
        ++element->m_length;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return true;
}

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
    FragmentWalk walk;
    // A frame count of zero or less is walked as one frame.
    walk.frames = static_cast<uint64_t>(std::max(GetNumberOfFrames(), 1));
    walk.firstFrameOnly = context.firstFrameOnly;
    walk.oneFragmentPerFrame = m_srcSyntax.IsRLE() != 0;
    FragmentTable table;
    const bool file = cursor.IsFile();
    switch (WalkFragments(cursor, context, walk, table)) {
    case FragmentTable::End::Delimiter:
    case FragmentTable::End::FrameLimit:
        break;
    case FragmentTable::End::TableBeyond:
    case FragmentTable::End::SourceEnd:
    case FragmentTable::End::Beyond:
        if (!context.shortOfBytes)
            Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 3 !"
                     : "Erreur on veut lire plus de ce qui reste dans le fichier !");
        return false;
    case FragmentTable::End::NeverClosed:
        if (!context.shortOfBytes)
            Log(file ? "Erreur on veut lire plus de ce qui reste dans le fichier 4 !"
                     : "Erreur on veut lire plus de ce qui reste dans le fichier 2 !");
        return false;
    default:
        return false;
    }
    // Summed in 64 bits so that a total past 32 bits is refused by PreparePixelStore instead of
    // wrapping to a small allocation.
    uint64_t bytes = 0;
    for (const FragmentTable::Fragment& f : table.fragments)
        bytes += f.length;
    CMemory* store = PreparePixelStore(element, bytes,
                                       file ? "we can not alloc memory for pixel data 4"
                                            : "we can not alloc memory for pixel data 3");
    if (!store)
        return false;
    const uint64_t start = cursor.Tell();
    if (!element->ReadFragments(cursor, *store, table))
        return false;
    const uint64_t read = cursor.Tell() - start;
    // A size that does not fit below 0xFFFFFFFF is recorded as 0, since that value marks an
    // undefined length.
    element->m_undefinedLengthSize = read < IOD::kUndefinedLength ? static_cast<DWORD>(read) : 0;
    m_bytesRemaining = static_cast<int64_t>(cursor.Available());
    return true;
}
