// DcmData: writing a Part 10 stream — the meta group, element headers and values in the destination syntax,
// sequences and items with defined lengths, Pixel Data, and the group lengths that match what is written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataPixelHooks.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ItemTags.h"

namespace {

// Our implementation class UID, derived from a UUID (the 2.25 root needs no registration): it names the
// writer of every file the system rewrites. A UID must start with the arc 0, 1 or 2; readers that check
// UIDs refuse a file named by one under a root such as 23.
const char kImplementationClassUID[] = "2.25.26679753880205338811894744721820389708";

// Objects without an image: their data is only ever rewritten in little endian.
const char* const kNonImageClasses[] = {
    "1.2.840.10008.5.1.4.1.1.481.5", // RT Plan
    "1.2.840.10008.5.1.4.1.1.481.2", // RT Dose
    "1.2.840.10008.5.1.4.1.1.481.3", // RT Structure Set
    "1.2.840.10008.5.1.4.1.1.88.11", // Basic Text SR
    "1.2.840.10008.5.1.4.1.1.88.22", // Enhanced SR
    "1.2.840.10008.5.1.4.1.1.88.33", // Comprehensive SR
};
const char kImplicitLittleEndianUID[] = "1.2.840.10008.1.2";
constexpr DWORD kLargestLength = 0xFFFFFFFEu; // 0xFFFFFFFF means undefined
// Bytes swapped or read from a file-backed store at a time; a multiple of every value size.
constexpr uint64_t kChunk = 64 * 1024;

// How the elements are encoded.
struct Encoding {
    BYTE order = Buffer::LittleEndian;
    bool explicitVR = true;
    BYTE sourceOrder = Buffer::LittleEndian; // of OF values, held as read
};

bool Fail(const char* text) {
    gLogFile.LOG_fn_Write(text);
    return false;
}

// Size of one value of the binary VRs whose values are held in typed slots or as read, else 0.
unsigned BinaryUnit(int32_t vr) {
    switch (vr) {
    case VR_AT:
    case VR_SS:
    case VR_US:
        return 2;
    case VR_FL:
    case VR_SL:
    case VR_UL:
        return 4;
    case VR_FD:
        return 8;
    default:
        return 0;
    }
}

// Appends n bytes, each group of `swap` bytes reversed (1: as they are).
bool WriteBytes(Buffer& buffer, const BYTE* bytes, uint64_t n, unsigned swap) {
    if (swap <= 1)
        return buffer.Write(bytes, n);
    BYTE chunk[kChunk];
    for (uint64_t done = 0; done < n;) {
        const uint64_t m = std::min<uint64_t>(kChunk, n - done);
        std::memcpy(chunk, bytes + done, m);
        for (uint64_t i = 0; i + swap <= m; i += swap)
            std::reverse(chunk + i, chunk + i + swap);
        if (!buffer.Write(chunk, m))
            return false;
        done += m;
    }
    return true;
}

// Appends n bytes of a pixel store from `offset`, from its block or its file.
bool WriteStoreBytes(Buffer& buffer, CMemory& store, uint64_t offset, uint64_t n, unsigned swap) {
    if (offset > store.GetLength() || n > store.GetLength() - offset)
        return false;
    if (store.GetData())
        return WriteBytes(buffer, store.GetData() + offset, n, swap);
    const uint32_t saved = store.GetReadPosition();
    bool ok = store.SeekRead(static_cast<uint32_t>(offset), 0) != 0;
    std::vector<BYTE> chunk(static_cast<std::size_t>(std::min<uint64_t>(n, kChunk)));
    for (uint64_t done = 0; ok && done < n;) {
        const uint32_t m = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), n - done));
        ok = store.Read(chunk.data(), m) && WriteBytes(buffer, chunk.data(), m, swap);
        done += m;
    }
    store.SeekRead(saved, 0);
    return ok;
}

// Tag and length: a 32-bit length in implicit VR and for items and delimiters; in explicit VR the VR
// letters, then two zero bytes and a 32-bit length for OB, OW, UN, SQ, OF and UT, or a 16-bit length.
bool WriteHeader(Buffer& buffer, const Encoding& encoding, WORD group, WORD element, int32_t vr,
                 DWORD length) {
    buffer.SetWriteByteOrder(encoding.order);
    if (!buffer.Write16(group) || !buffer.Write16(element))
        return false;
    if (!encoding.explicitVR || group == itemtag::kGroup)
        return buffer.Write32(length);
    if (vr < VR_OB || vr > VR_UT || !buffer.Write(VRCodeText(vr), 2))
        return false;
    if (IsLongVR(vr))
        return buffer.Write16(0) && buffer.Write32(length);
    return length <= 0xFFFF && buffer.Write16(static_cast<WORD>(length));
}

bool WriteHeader(Buffer& buffer, const Encoding& encoding, DicomTag tag, int32_t vr, DWORD length) {
    return WriteHeader(buffer, encoding, tag.group, tag.element, vr, length);
}

// A binary value of exactly one item, from its typed slot.
bool WriteSlot(Buffer& buffer, const IOD& e) {
    switch (e.m_vr) {
    case VR_AT:
        return buffer.Write16(e.m_atGroup) && buffer.Write16(e.m_atElement);
    case VR_SS:
        return buffer.Write16(static_cast<WORD>(e.m_ss));
    case VR_US:
        return buffer.Write16(e.m_us);
    case VR_SL:
        return buffer.Write32(static_cast<DWORD>(e.m_sl));
    case VR_UL:
        return buffer.Write32(e.m_ul);
    case VR_FL: {
        DWORD bits = 0;
        std::memcpy(&bits, &e.m_fl, sizeof bits);
        return buffer.Write32(bits);
    }
    case VR_FD: {
        ULONGLONG bits = 0;
        std::memcpy(&bits, &e.m_fd, sizeof bits);
        return buffer.Write64(bits);
    }
    default:
        return false;
    }
}

// The length an element's header carries: what its value takes when written.
uint64_t WrittenLength(const IOD& e, const Encoding& encoding) {
    return e.m_vr == VR_SQ ? e.EncodedValueLength(encoding.explicitVR) : e.GetWriteLength();
}

bool WriteElement(Buffer& buffer, const IOD& e, const Encoding& encoding, int depth);

// The items of a sequence, each with the length of its elements as written; delimiters are not written.
// The lengths are those IOD::EncodedValueLength gives, walked the same way.
bool WriteItems(Buffer& buffer, const IOD& sequence, const Encoding& encoding, int depth) {
    if (depth >= IOD::kMaxNestingDepth || sequence.m_readError)
        return false;
    for (const IOD* item = sequence.m_children; item; item = item->m_next) {
        if (item->m_group == itemtag::kGroup && item->m_element != itemtag::kItem)
            continue;
        // An item whose content was not read whole would lose it.
        if (item->m_group != itemtag::kGroup || item->m_readError)
            return Fail("error in WriteEltInItem");
        uint64_t length = 0;
        for (const IOD* e = item->m_children; e; e = e->m_next)
            if (e->m_group != itemtag::kGroup)
                length += e->EncodedSize(encoding.explicitVR);
        if (length > kLargestLength || !WriteHeader(buffer, encoding, itemtag::kGroup, itemtag::kItem,
                                                    VR_ITEM, static_cast<DWORD>(length)))
            return false;
        for (const IOD* e = item->m_children; e; e = e->m_next) {
            if (e->m_group == itemtag::kGroup)
                continue;
            // IOD::WriteEltInItem: the same header and value rules inside the item.
            if (!WriteElement(buffer, *e, encoding, depth + 1))
                return Fail("error in WriteEltInItem");
        }
    }
    return true;
}

// IOD::WriteValue: the value in the destination byte order.
bool WriteValue(Buffer& buffer, const IOD& e, const Encoding& encoding, int depth) {
    if (e.m_vr == VR_SQ)
        return WriteItems(buffer, e, encoding, depth);
    buffer.SetWriteByteOrder(encoding.order);
    if (const unsigned unit = BinaryUnit(e.m_vr)) {
        if (e.m_length == 0)
            return true;
        const DWORD single = e.m_vr == VR_AT ? 4 : unit;
        if (e.m_length == single && !e.m_value)
            return WriteSlot(buffer, e);
        // Several values stay in the byte order they were read in.
        if (!e.m_value || e.m_length > e.m_valueCapacity)
            return false;
        return WriteBytes(buffer, e.m_value.get(), e.m_length,
                          e.m_valueByteOrder != encoding.order ? unit : 1);
    }
    const DWORD n = e.GetWriteLength();
    if (n == 0)
        return true;
    const BYTE* bytes = e.GetWriteBytes();
    if (!bytes || (!e.HasOriginalValue() && n > e.m_valueCapacity))
        return false;
    unsigned swap = 1;
    if (e.m_vr == VR_OW && encoding.order == Buffer::BigEndian)
        swap = 2; // OW is held little endian
    else if (e.m_vr == VR_OF && encoding.sourceOrder != encoding.order)
        swap = 4;
    return WriteBytes(buffer, bytes, n, swap);
}

bool WriteElement(Buffer& buffer, const IOD& e, const Encoding& encoding, int depth) {
    if (e.m_vr != VR_SQ && e.m_length == IOD::kUndefinedLength)
        return false;
    const uint64_t length = WrittenLength(e, encoding);
    // Values read from a file are even; an odd one can only come from code and would break the stream.
    if (length > kLargestLength || (length & 1))
        return false;
    return WriteHeader(buffer, encoding, e.m_group, e.m_element, e.m_vr, static_cast<DWORD>(length)) &&
           WriteValue(buffer, e, encoding, depth);
}

// Native Pixel Data: the stored bytes, OW swapped for a big-endian destination.
bool WriteNativePixels(Buffer& buffer, const IOD& e, const Encoding& encoding) {
    if (encoding.explicitVR && e.m_vr != VR_OB && e.m_vr != VR_OW)
        return Fail("Fatal error : unexpected vr for pixel data we are looking for OB or OW");
    if (e.m_length == IOD::kUndefinedLength || (e.m_length & 1))
        return false;
    CMemory* store = e.m_orgPixels.get();
    // A store shorter than the element holds only some of the frames.
    if (e.m_length > 0 && (!store || store->GetLength() < e.m_length))
        return Fail("Pixel Data not held whole: not written");
    if (!WriteHeader(buffer, encoding, e.m_group, e.m_element, e.m_vr, e.m_length))
        return false;
    const unsigned swap = e.m_vr == VR_OW && encoding.order == Buffer::BigEndian ? 2 : 1;
    return e.m_length == 0 || WriteStoreBytes(buffer, *store, 0, e.m_length, swap);
}

// The tag of Pixel Data whose value the conversion appends, and in explicit VR the VR and its two reserved
// bytes; the length comes with the value.
bool WritePixelTag(Buffer& buffer, const Encoding& encoding, int32_t vr) {
    buffer.SetWriteByteOrder(encoding.order);
    if (!buffer.Write16(0x7FE0) || !buffer.Write16(0x0010))
        return false;
    return !encoding.explicitVR ||
           (vr >= VR_OB && vr <= VR_UT && buffer.Write(VRCodeText(vr), 2) && buffer.Write16(0));
}

// Text of a UI element (or of its cached copy when absent), without padding.
void UidText(const IOD* element, const UIDString& cached, char (&out)[UIDString::MaxLength + 1]) {
    if (!element || !dcmtext::CopyText(element, out, sizeof out))
        std::snprintf(out, sizeof out, "%.64s", cached.GetText());
    std::size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == ' ')
        out[--n] = '\0';
}

// A meta element whose value is a text, padded to even length (UI with a zero byte, others with a space).
bool WriteMetaText(Buffer& buffer, WORD element, int32_t vr, const char* text) {
    const Encoding encoding;
    std::string value(text);
    if (value.size() & 1)
        value += vr == VR_UI ? '\0' : ' ';
    return WriteHeader(buffer, encoding, 0x0002, element, vr, static_cast<DWORD>(value.size())) &&
           buffer.Write(value.data(), value.size());
}

// Preamble, "DICM" and the meta group in explicit VR little endian, made anew: the version, the elements that
// name the object and the syntax, and the writer's class UID. Nothing of the meta group the file was read
// with is kept.
bool WriteMetaHeader(const DcmData& data, Buffer& buffer) {
    char sopClass[UIDString::MaxLength + 1], sopInstance[UIDString::MaxLength + 1];
    UidText(data.FindElt(tags::kSOPClassUID), data.m_sopClassUID, sopClass);
    UidText(data.FindElt(tags::kSOPInstanceUID), data.m_sopInstanceUID, sopInstance);
    if (!*sopClass || !*sopInstance)
        return false;

    const Encoding encoding;
    static const BYTE kPreamble[128] = {};
    static const BYTE kVersion[2] = {0x00, 0x01};
    if (!buffer.Write(kPreamble, sizeof kPreamble) || !buffer.Write("DICM", 4))
        return false;
    buffer.SetWriteByteOrder(Buffer::LittleEndian);
    if (!WriteHeader(buffer, encoding, tags::kFileMetaInformationGroupLength, VR_UL, 4) || !buffer.Write32(0))
        return false;
    const uint64_t groupStart = buffer.GetLength();
    if (!WriteHeader(buffer, encoding, tags::kFileMetaInformationVersion, VR_OB, 2) ||
        !buffer.Write(kVersion, 2) || !WriteMetaText(buffer, 0x0002, VR_UI, sopClass) ||
        !WriteMetaText(buffer, 0x0003, VR_UI, sopInstance) ||
        !WriteMetaText(buffer, 0x0010, VR_UI, data.m_dstSyntax.GetUID().GetText()) ||
        !WriteMetaText(buffer, 0x0012, VR_UI, kImplementationClassUID))
        return false;
    const uint64_t groupLength = buffer.GetLength() - groupStart;
    if (groupLength > 0xFFFFFFFFu)
        return false;
    BYTE* value = buffer.GetData() + groupStart - 4;
    for (int i = 0; i < 4; ++i)
        value[i] = static_cast<BYTE>(groupLength >> (8 * i));
    return true;
}

} // namespace

bool DcmData::IsNonImageObject() const {
    for (const char* c : kNonImageClasses)
        if (std::strcmp(m_sopClassUID.GetText(), c) == 0)
            return true;
    return false;
}

XferSyntax DcmData::WriteSyntaxFor(const char* uid) const {
    XferSyntax wanted;
    wanted.SetFromUID(uid ? uid : "");
    // Of the syntaxes this system writes, the two little-endian native ones.
    if (IsNonImageObject() && (!wanted.IsSupported() || wanted.IsEncapsulated() ||
                               wanted.GetByteOrder() != XferSyntax::LittleEndian))
        wanted.SetFromUID(kImplicitLittleEndianUID);
    return wanted;
}

bool DcmData::ChooseNativeWriteSyntax(const char* uid) {
    const XferSyntax wanted = WriteSyntaxFor(uid);
    if (!wanted.IsSupported() || !m_srcSyntax.IsSupported() || wanted.IsEncapsulated() ||
        m_srcSyntax.IsEncapsulated()) {
        char line[256];
        std::snprintf(line, sizeof line, "Transfer Syntax %s to %s: no pixel pipeline, nothing converted",
                      m_srcSyntax.GetUID().GetText(), wanted.GetUID().GetText());
        return Fail(line);
    }
    m_dstSyntax = wanted;
    m_conversionState = kConversionNativeToNative;
    return true;
}

bool DcmData::SetWriteSyntax(const char* uid) try {
    // The writer has no rules of its own: the conversion decides what can be written and does at once what
    // cannot wait (encoding, transcoding); decoding is left to the write.
    if (const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks())
        return hooks->changeTransferSyntax(*this, uid);
    return ChooseNativeWriteSyntax(uid);
} catch (...) {
    return Fail("Exeption catcher dans SetWriteSyntax");
}

bool DcmData::WriteElt(Buffer& buffer, IOD* element) try {
    if (!element)
        return false;
    Encoding encoding;
    encoding.order =
        m_dstSyntax.GetByteOrder() == XferSyntax::BigEndian ? Buffer::BigEndian : Buffer::LittleEndian;
    encoding.explicitVR = m_dstSyntax.GetVRMode() == XferSyntax::ExplicitVR;
    encoding.sourceOrder =
        m_srcSyntax.GetByteOrder() == XferSyntax::BigEndian ? Buffer::BigEndian : Buffer::LittleEndian;
    if (element->m_group == itemtag::kGroup)
        return Fail("Error in writing tag and length");
    if (element->IsPixelData()) {
        const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks();
        bool ok = false;
        if (m_dstSyntax.IsEncapsulated()) // encoded, transcoded or the stored fragments re-wrapped
            ok = hooks && WritePixelTag(buffer, encoding, VR_OB) &&
                 hooks->compressPixelData(*this, buffer, element) == 1;
        else if (m_srcSyntax.IsEncapsulated()) // decoded
            ok = hooks && WritePixelTag(buffer, encoding, element->m_vr) &&
                 hooks->decompressPixelData(*this, buffer, element) == 1;
        else
            ok = WriteNativePixels(buffer, *element, encoding);
        return ok || Fail("error in writing pixel data");
    }
    const uint64_t length = WrittenLength(*element, encoding);
    if ((element->m_vr != VR_SQ && element->m_length == IOD::kUndefinedLength) || length > kLargestLength ||
        (length & 1) ||
        !WriteHeader(buffer, encoding, element->m_group, element->m_element, element->m_vr,
                     static_cast<DWORD>(length)))
        return Fail("Error in writing tag and length");
    return WriteValue(buffer, *element, encoding, 0) || Fail("error in writing sub Elt");
} catch (...) {
    return Fail("Exeption catcher dans WriteElt");
}

bool DcmData::WriteDicomFile(Buffer& buffer, bool withMeta, bool updateGroupLengths) try {
    if (m_conversionState == kConversionNotChosen)
        return Fail("dst transfer syntax not yet chosen");
    // A rewrite must never drop what the read left out: the later frames of a first-frame read, or the
    // bytes after Pixel Data that were not elements.
    if (m_unreadBytes != 0)
        return Fail("the dataset does not hold its whole file: not written");
    // Encapsulated data bound for a native syntax is decoded before anything is written: the decoder
    // rewrites the attributes that describe the pixels (colour model, planes, bits), which come before Pixel
    // Data, and the group lengths need the decoded length. A decode that fails fails the whole write.
    if (m_srcSyntax.IsEncapsulated() && !m_dstSyntax.IsEncapsulated())
        if (IOD* pixels = FindPixelData(); pixels) {
            const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks();
            if (!hooks || hooks->prepareNativePixels(*this, pixels) != 1)
                return Fail("error in writing pixel data");
        }
    if (updateGroupLengths) {
        // A native destination gets (7FE0,0000) even where the file had none; an encapsulated one loses it.
        if (!UpdateGroupLengths())
            return Fail("error in updating group lengths");
        // Every group again, those before 0008 and after Pixel Data too, with the sizes the writer writes;
        // a group whose elements are not together in the list is counted whole.
        const bool explicitVR = m_dstSyntax.GetVRMode() == XferSyntax::ExplicitVR;
        std::map<WORD, uint64_t> sizes;
        for (const IOD* e = m_elts.First(); e; e = e->m_next)
            if (e->m_element != 0x0000)
                sizes[e->m_group] += e->EncodedSize(explicitVR);
        for (IOD* length = m_elts.First(); length; length = length->m_next) {
            const WORD group = length->m_group;
            if (length->m_element != 0x0000 || group == 0x0002 || group == itemtag::kGroup)
                continue;
            const uint64_t size = sizes[group];
            length->m_vr = VR_UL;
            const BYTE bytes[4] = {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8),
                                   static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 24)};
            if (size > 0xFFFFFFFFu || !length->SetValueBytes(bytes, 4))
                return Fail("error in updating group lengths");
        }
    }
    if (withMeta && !WriteMetaHeader(*this, buffer))
        return Fail("Error in writing dicom meta file");
    for (IOD* e = m_elts.First(); e; e = e->m_next) {
        if (e->m_group == 0x0002)
            continue; // the meta group is made above, never taken from the list
        if (!WriteElt(buffer, e))
            return false;
    }
    return true;
} catch (...) {
    return Fail("Exeption catcher dans WriteDicomFile");
}
