/*
 * Runs a pixel conversion on a separate copy of a dataset and brings the result back.
 * ConversionWork::CopyFrom fills m_data with the attributes the codecs read and with the pixel
 * data; MoveInto later writes the changed attributes to the original and swaps the pixel stores
 * and fragments into it. The free functions serve the conversions themselves: they allocate
 * destination stores, measure and write encapsulated items through a byte sink, copy native
 * pixels, and keep or restore the attributes that describe the samples.
 */
#include "pixels/ConversionWork.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ItemTags.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/EncapsulatedPixels.h"
#include "platform/win32/timefn.h"

namespace pixelconv {

namespace {

// What the codecs and the sample preparation read.
// clang-format off
const DicomTag kCopied[] = {
    tags::kImageType, tags::kSOPClassUID, tags::kSOPInstanceUID, tags::kDerivationDescription,
    tags::kSamplesPerPixel, tags::kPhotometricInterpretation, tags::kPlanarConfiguration,
    tags::kNumberOfFrames, tags::kRows, tags::kColumns, tags::kBitsAllocated, tags::kBitsStored,
    tags::kHighBit, tags::kPixelRepresentation, tags::kRescaleIntercept, tags::kRescaleSlope,
    tags::kLossyImageCompression, tags::kLossyImageCompressionRatio};
// What they may write or remove, beside the attributes that compressed data makes obsolete.
const DicomTag kWritten[] = {
    tags::kImageType, tags::kDerivationDescription, tags::kSamplesPerPixel, tags::kPhotometricInterpretation,
    tags::kPlanarConfiguration, tags::kBitsAllocated, tags::kBitsStored, tags::kHighBit,
    tags::kPixelRepresentation, tags::kRescaleIntercept, tags::kRescaleSlope, tags::kLossyImageCompression,
    tags::kLossyImageCompressionRatio};
// clang-format on

// The 16-bit values among them; every other one is a text.
bool IsWord(const DicomTag& t) {
    // Holds only for the tags in the two lists above. Rows (0010) is inside the range and a word;
    // Photometric Interpretation (0004) and Number of Frames (0008) are the texts inside it, and
    // Rescale Intercept (1052) is a text above it.
    return t.group == 0x0028 && t.element >= 0x0002 && t.element <= 0x0103 && t.element != 0x0004 &&
           t.element != 0x0008;
}

// The value of the tag in `from` given to `to`, or removed from `to` when `from` has none.
bool CopyValue(const DcmData& from, DcmData& to, const DicomTag& t) {
    const IOD* e = from.FindElt(t.group, t.element);
    if (!e)
        return to.DeleteElt(t.group, t.element);
    if (IsWord(t)) {
        WORD word = 0;
        // An element that is present but has no readable word counts as absent, so the target
        // loses it too.
        if (!dcmtext::FirstWord(e, word))
            return to.DeleteElt(t.group, t.element);
        return codecdata::SetWordValue(to, t.group, t.element, word);
    }
    const std::string text = codecdata::GetTextValue(from, t.group, t.element);
    return codecdata::SetTextValue(to, t.group, t.element, text.c_str());
}

// Copies one item with its value bytes and its place in the fragment store. The link to the next
// item is left to CloneChain, and pixel stores or nested fragments are not copied. Null when
// memory runs out.
IOD* CloneItem(const IOD& item) {
    IOD* copy = new (std::nothrow) IOD;
    if (!copy)
        return nullptr;
    copy->m_group = item.m_group;
    copy->m_element = item.m_element;
    copy->m_vr = item.m_vr;
    copy->m_length = item.m_length;
    copy->m_lengthAsRead = item.m_lengthAsRead;
    copy->m_fragmentOffset = item.m_fragmentOffset;
    copy->m_fragmentLength = item.m_fragmentLength;
    // The capacity decides how many bytes are copied, because m_length may be kUndefinedLength.
    if (item.m_value && item.m_valueCapacity) {
        copy->m_value.reset(new (std::nothrow) BYTE[item.m_valueCapacity]);
        if (!copy->m_value) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->m_value.get(), item.m_value.get(), item.m_valueCapacity);
        copy->m_valueCapacity = item.m_valueCapacity;
    }
    return copy;
}

// An empty chain and a failure both return null, and `ok` tells them apart. On failure the items
// copied so far are deleted; otherwise the caller owns the new chain.
IOD* CloneChain(const IOD* first, bool& ok) {
    ok = true;
    IOD* head = nullptr;
    IOD* tail = nullptr;
    for (const IOD* e = first; e; e = e->m_next) {
        IOD* copy = CloneItem(*e);
        if (!copy) {
            IOD::DeleteChain(head);
            ok = false;
            return nullptr;
        }
        (tail ? tail->m_next : head) = copy;
        tail = copy;
    }
    return head;
}

// 0xE000 becomes the bytes 00 E0 in little endian and E0 00 in big endian.
void Put16(BYTE* p, WORD v, bool bigEndian) {
    p[bigEndian ? 1 : 0] = static_cast<BYTE>(v);
    p[bigEndian ? 0 : 1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* p, DWORD v, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        p[bigEndian ? 3 - i : i] = static_cast<BYTE>(v >> (8 * i));
}

// Group, element and a 32-bit length make eight bytes; items carry no VR, even in explicit VR
// syntaxes.
bool WriteItemHeader(const ByteSink& sink, WORD element, DWORD length, bool bigEndian) {
    BYTE header[8];
    Put16(header, itemtag::kGroup, bigEndian);
    Put16(header + 2, element, bigEndian);
    Put32(header + 4, length, bigEndian);
    return sink(header, sizeof header);
}

// The offset table's length and bytes; false when its bytes are not all there.
bool TableBytes(const IOD& table, DWORD& length, const BYTE*& bytes) {
    // An undefined length counts as an empty table, which needs no bytes behind it.
    length = table.m_length == IOD::kUndefinedLength ? 0 : table.m_length;
    bytes = table.m_value.get();
    return length == 0 || (bytes && length <= table.m_valueCapacity);
}

} // namespace

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

bool Fail(const char* text) {
    Log(text);
    return false;
}

bool IsSyntax(const XferSyntax& syntax, const char* uid) {
    return std::strcmp(syntax.GetUID().GetText(), uid) == 0;
}

bool PrepareStore(const DcmData& data, CMemory& store, uint64_t size, const char* failureText) {
    // The size is cast to 32 bits below, where 0x100000010 would shrink to 0x10. 0xFFFFFFFF is
    // refused as well, since DICOM reserves it for undefined length.
    if (size >= 0xFFFFFFFFu)
        return Fail(failureText);
    char uid[UIDString::MaxLength + 1];
    CMemory::UidForName(data.m_sopInstanceUID.GetText(), uid, sizeof uid);
    char name[CMemory::kNameSize];
    // The millisecond clock in the name separates stores made for the same instance at different
    // times.
    std::snprintf(name, sizeof name, "%s_%s_%u", "dst_data_pixel", uid, static_cast<unsigned>(timeGetTime()));
    store.SetName(name, size > DcmData::kMemoryImageLimit ? 1 : 0);
    if (!store.AllocMemory(static_cast<uint32_t>(size)))
        return Fail(failureText);
    return true;
}

// Counts the bytes WriteItems will emit and checks each fragment's bounds. An empty offset table
// and one fragment of 100 bytes give 8 + 108 + 8 = 124. After a false return `bytes` may be a
// partial sum and must not be used.
bool MeasureItems(const IOD& pixels, const CMemory& fragmentStore, uint64_t& bytes) {
    bytes = 0;
    const IOD* table = pixels.m_fragments;
    DWORD tableLength = 0;
    const BYTE* tableBytes = nullptr;
    if (!table || table->m_group != itemtag::kGroup || table->m_element != itemtag::kItem ||
        !TableBytes(*table, tableLength, tableBytes))
        return Fail("error : number 0");
    bytes = 8 + uint64_t{tableLength};
    for (const IOD* item = table->m_next; item; item = item->m_next) {
        // The chain may end with a delimiter item or simply stop; both count as the end, and one
        // delimiter is added after the loop.
        if (item->m_group == itemtag::kGroup && item->m_element == itemtag::kSequenceDelimiter)
            break;
        // The signs are tested before the casts: an offset of -1 with a length of 1 would wrap to
        // a sum of 0 and pass the bounds test.
        if (item->m_group != itemtag::kGroup || item->m_element != itemtag::kItem ||
            item->m_fragmentOffset < 0 || item->m_fragmentLength < 0 ||
            uint64_t(item->m_fragmentOffset) + uint64_t(item->m_fragmentLength) > fragmentStore.GetLength())
            return Fail("encapsulated pixel data: a fragment lies outside the pixel data held");
        bytes += 8 + uint64_t(item->m_fragmentLength);
    }
    bytes += 8; // the sequence delimiter
    return true;
}

bool WriteItems(const IOD& pixels, CMemory& fragmentStore, bool bigEndian, const ByteSink& sink) {
    uint64_t total = 0;
    // Measuring first makes a bad chain fail before the sink has received a byte. The unchecked
    // TableBytes call and the casts of offset and length below rely on these checks. A sink or
    // read failure later on leaves partial output behind.
    if (!MeasureItems(pixels, fragmentStore, total))
        return false;
    const IOD* table = pixels.m_fragments;
    DWORD tableLength = 0;
    const BYTE* tableBytes = nullptr;
    TableBytes(*table, tableLength, tableBytes);
    if (!WriteItemHeader(sink, itemtag::kItem, tableLength, bigEndian) ||
        (tableLength && !sink(tableBytes, tableLength)))
        return false;
    std::vector<BYTE> bytes;
    for (IOD* item = table->m_next; item; item = item->m_next) {
        if (item->m_group == itemtag::kGroup && item->m_element == itemtag::kSequenceDelimiter)
            break;
        const codecdata::FragmentRef fragment{item, static_cast<uint32_t>(item->m_fragmentOffset),
                                              static_cast<uint32_t>(item->m_fragmentLength)};
        if (!WriteItemHeader(sink, itemtag::kItem, fragment.length, bigEndian))
            return false;
        // An empty fragment is written as a header alone, without asking the store for bytes.
        if (fragment.length == 0)
            continue;
        const BYTE* data = codecdata::FragmentBytes(fragmentStore, fragment, bytes);
        if (!data || !sink(data, fragment.length))
            return false;
    }
    return WriteItemHeader(sink, itemtag::kSequenceDelimiter, 0, bigEndian);
}

bool CopyNativePixels(const DcmData& data, IOD& pixels, const char* allocFailureText) {
    CMemory* stored = pixels.GetOrgPixelStore();
    CMemory* converted = pixels.GetDstPixelStore();
    if (!stored || !converted)
        return Fail(allocFailureText);
    const uint64_t length = pixels.m_length == IOD::kUndefinedLength ? 0 : pixels.m_length;
    const uint64_t held = stored->GetLength();
    // Room is made for the larger of the declared length and the bytes held: 1000 declared and 900
    // held allocate 1000.
    if (!PrepareStore(data, *converted, std::max(length, held), allocFailureText))
        return false;
    if (held && !converted->WriteFromFile(stored))
        return Fail("we can not write pixel data from memory org to dst");
    // OW values are 16-bit words whose byte order follows the transfer syntax, while OB values are
    // single bytes and stay as they are. The held words are taken to be little endian.
    if (data.m_dstSyntax.GetByteOrder() == XferSyntax::BigEndian && pixels.m_vr == VR_OW)
        converted->SwapBytes(converted->GetLength());
    return true;
}

// In the order of KeptImageAttributes::words.
constexpr DicomTag kDescribingWords[5] = {tags::kSamplesPerPixel, tags::kPlanarConfiguration,
                                          tags::kBitsAllocated, tags::kBitsStored, tags::kHighBit};

// present[0] belongs to Photometric Interpretation and present[i + 1] to words[i], so Bits
// Allocated in words[2] has its flag in present[3]. A missing attribute is recorded as missing,
// which lets RestoreImageAttributes delete one that a conversion added.
void KeepImageAttributes(const DcmData& data, DcmData::KeptImageAttributes& kept) {
    kept = DcmData::KeptImageAttributes();
    kept.kept = 1;
    kept.instance = data.m_sopInstanceUID;
    kept.present[0] = data.FindElt(tags::kPhotometricInterpretation) != nullptr;
    kept.photometric.Set(codecdata::GetTextValue(data, tags::kPhotometricInterpretation).c_str());
    for (int i = 0; i < 5; ++i)
        kept.present[i + 1] = dcmtext::FirstWord(data.FindElt(kDescribingWords[i]), kept.words[i]);
}

// Does not check which instance the kept values came from; IsKeptFor answers that and has to be
// asked beforehand.
void RestoreImageAttributes(DcmData& data, const DcmData::KeptImageAttributes& kept) {
    if (kept.present[0])
        codecdata::SetTextValue(data, tags::kPhotometricInterpretation, kept.photometric.GetText());
    else
        data.DeleteElt(tags::kPhotometricInterpretation);
    for (int i = 0; i < 5; ++i) {
        if (kept.present[i + 1])
            codecdata::SetWordValue(data, kDescribingWords[i], kept.words[i]);
        else
            data.DeleteElt(kDescribingWords[i]);
    }
}

bool IsKeptFor(const DcmData& data, const DcmData::KeptImageAttributes& kept) {
    return kept.kept && kept.instance == data.m_sopInstanceUID;
}

// The size comes from the image attributes and not from the length of the pixel data, which may be
// compressed: 10 frames of 524288 bytes give 5242880.
uint64_t NativeImageSize(const DcmData& data) {
    const codecdata::CodecImageInfo info = codecdata::ReadCodecImageInfo(data);
    return info.FrameBytes(info.BytesPerSample()) * info.frames;
}

// After a false return m_data may be partly filled and must not be given to MoveInto.
bool ConversionWork::CopyFrom(const DcmData& data) {
    m_data.TakeConversionOf(data);
    m_data.m_compressionSetting = data.m_compressionSetting;
    m_data.m_fileLength = data.m_fileLength;
    m_data.m_framesOnDemandState = -1;
    // Tags the source lacks are skipped, because CopyValue would turn them into a DeleteElt whose
    // result would then count as the copy's.
    for (const DicomTag& t : kCopied)
        if (data.FindElt(t.group, t.element) && !CopyValue(data, m_data, t))
            return Fail("we can not copy the image attributes for the conversion");
    // Set after Number of Frames, which would give them its own value.
    m_data.m_sopClassUID = data.m_sopClassUID;
    m_data.m_sopInstanceUID = data.m_sopInstanceUID;
    m_data.m_framesLoaded = data.m_framesLoaded;

    const IOD* pixels = data.FindElt(tags::kPixelData);
    // A dataset without pixel data still counts as copied.
    if (!pixels)
        return true;
    IOD* copy = m_data.CreateElt(tags::kPixelData);
    if (!copy)
        return Fail("we can not copy the pixel data for the conversion");
    copy->m_vr = pixels->m_vr;
    copy->m_length = pixels->m_length;
    copy->m_lengthAsRead = pixels->m_lengthAsRead;
    bool ok = true;
    // The cloned items keep their offsets, which stay right because the original store is copied
    // whole below.
    copy->m_fragments = CloneChain(pixels->m_fragments, ok);
    if (!ok)
        return Fail("we can not copy the pixel data for the conversion");
    const CMemory* stored = pixels->m_orgPixels.get();
    if (stored && stored->GetLength() > 0) {
        CMemory* store = copy->GetOrgPixelStore();
        if (!store ||
            !PrepareStore(m_data, *store, stored->GetLength(),
                          "we can not copy the pixel data for the conversion") ||
            !store->WriteFromFile(const_cast<CMemory*>(stored)))
            return Fail("we can not copy the pixel data for the conversion");
    }
    return true;
}

// Afterwards m_data holds the old stores and fragments of `data`, so a second call would swap them
// back in.
void ConversionWork::MoveInto(DcmData& data) {
    // Every encoder removes them; the pixel-value ones first, before Pixel Representation may change.
    codecdata::DeleteObsoleteAttributes(data, true);
    // Read before the loop overwrites them, so that the comparison below can see a change.
    const double intercept = data.GetDoubleFromTag(tags::kRescaleIntercept),
                 slope = data.GetDoubleFromTag(tags::kRescaleSlope);
    // An attribute the conversion removed from m_data is deleted from `data` too. A failed copy is
    // only logged, and the pixels are moved all the same.
    for (const DicomTag& t : kWritten)
        if (!CopyValue(m_data, data, t))
            Log("we can not copy the image attributes after the conversion");
    if (data.GetDoubleFromTag(tags::kRescaleIntercept) != intercept ||
        data.GetDoubleFromTag(tags::kRescaleSlope) != slope) {
        data.m_rescaleState = -1;
        ReadRescale(data);
    }

    IOD* mine = m_data.FindElt(tags::kPixelData);
    IOD* theirs = data.FindElt(tags::kPixelData);
    if (mine && theirs) {
        // Swapping the owning pointers moves the pixels without copying them and leaves the old
        // ones to be freed with m_data. The length and VR must follow, as they describe the new
        // pixels; m_lengthAsRead keeps its earlier value.
        std::swap(mine->m_orgPixels, theirs->m_orgPixels);
        std::swap(mine->m_dstPixels, theirs->m_dstPixels);
        std::swap(mine->m_fragments, theirs->m_fragments);
        theirs->m_length = mine->m_length;
        theirs->m_vr = mine->m_vr;
    }
    data.TakeConversionOf(m_data);
}

} // namespace pixelconv
