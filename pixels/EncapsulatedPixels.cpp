/*
 * Carries pixel data between a dataset's stores and the codecs. A decoder has the fragment list
 * turned into FragmentRefs checked against the store, groups them into frames, then copies their
 * bytes or points at them. An encoder reads native frames, then hands its output to
 * StoreEncodedFrames, which fills the converted store and builds a new fragment list. That list
 * replaces the old one on the Pixel Data element after the last write has succeeded, so a failure
 * on the way leaves the element usable as it was.
 */
#include "pixels/EncapsulatedPixels.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/FragmentTable.h"
#include "dicomlib/ItemTags.h"

namespace codecdata {

namespace {

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// The basic offset table at the head of the list carries this same tag, so the test cannot tell it
// from a fragment; callers start at the node after the head.
bool IsFragment(const IOD* e) {
    return e->m_group == itemtag::kGroup && e->m_element == itemtag::kItem;
}

bool IsDelimiter(const IOD* e) {
    return e->m_group == itemtag::kGroup && e->m_element == itemtag::kSequenceDelimiter;
}

IOD* FindPixels(const DcmData& data) {
    return data.FindElt(tags::kPixelData);
}

// Copies count bytes from offset of the store, in memory or from its file.
bool CopyFromStore(CMemory& store, uint64_t offset, uint64_t count, BYTE* out) {
    // Compared by subtraction so that offset + count cannot wrap. With 100 bytes stored, offset 90
    // and count 20, the test is 20 > 10 and the copy is refused.
    if (offset > store.GetLength() || count > store.GetLength() - offset)
        return false;
    // An empty copy succeeds before the store or `out` is touched; `out` may then be null, as
    // data() of an empty vector can be.
    if (count == 0)
        return true;
    if (store.IsMemoryMode()) {
        if (!store.GetData())
            return false;
        std::memcpy(out, store.GetData() + offset, count);
        return true;
    }
    return store.SeekRead(static_cast<uint32_t>(offset), 0) && store.Read(out, static_cast<uint32_t>(count));
}

// Written byte by byte so the order does not depend on the host: 0x0000010A becomes 0A 01 00 00.
void PutLittleEndian32(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

} // namespace

IOD* NewItem(WORD element, DWORD length) {
    IOD* item = new (std::nothrow) IOD;
    if (!item)
        return nullptr;
    item->m_group = itemtag::kGroup;
    item->m_element = element;
    item->m_vr = VR_ITEM;
    item->m_length = item->m_lengthAsRead = length;
    return item;
}

CodecImageInfo ReadCodecImageInfo(const DcmData& data) {
    CodecImageInfo info = data.GetImageDescription();
    // A reader that kept only the first frame says so in the frames loaded.
    if (data.m_framesLoaded >= 1 && data.m_framesLoaded < info.frames)
        info.frames = data.m_framesLoaded;
    return info;
}

// On false the vector may still hold the fragments accepted before the bad one, so a caller must
// not use it then.
bool ListFragments(const DcmData& data, const CMemory& store, std::vector<FragmentRef>& fragments) {
    fragments.clear();
    const IOD* pixels = FindPixels(data);
    if (!pixels || !pixels->m_fragments) {
        Log("we couldn't find data pixel 1st offset table!!! (encapsulated)");
        return false;
    }
    // Skips the head, which is the offset table. A list without a sequence delimiter simply ends
    // at the null link.
    for (IOD* e = pixels->m_fragments->m_next; e && !IsDelimiter(e); e = e->m_next) {
        if (!IsFragment(e))
            continue;
        // The signs are tested before the casts: an offset of -1 with a length of 1 would wrap to
        // a sum of 0 and pass the range test. The sum is made in 64 bits, so two large 32-bit
        // values cannot overflow it.
        if (e->m_fragmentOffset < 0 || e->m_fragmentLength < 0 ||
            uint64_t(e->m_fragmentOffset) + uint64_t(e->m_fragmentLength) > store.GetLength()) {
            Log("encapsulated pixel data: a fragment lies outside the pixel data read");
            return false;
        }
        fragments.push_back(
            {e, static_cast<uint32_t>(e->m_fragmentOffset), static_cast<uint32_t>(e->m_fragmentLength)});
    }
    return true;
}

bool CurrentFrameFragment(const DcmData& data, const CMemory& store, FragmentRef& fragment) {
    const IOD* pixels = FindPixels(data);
    if (!pixels || !pixels->m_fragments || data.m_currentFrameIndex < 0) {
        Log("we couldn't find data pixel 1st offset table!!! (encapsulated)");
        return false;
    }
    int32_t index = data.m_currentFrameIndex;
    for (IOD* e = pixels->m_fragments->m_next; e && !IsDelimiter(e); e = e->m_next) {
        // The counter drops on fragments alone, because the || stops at other items. With index 2
        // the first two fragments bring it to 0 and the third is taken.
        if (!IsFragment(e) || index-- > 0)
            continue;
        // Leaves the loop for the shared failure path below, so a fragment with a bad length is
        // logged like a missing one.
        if (e->m_fragmentLength < 0 || uint64_t(e->m_fragmentLength) > store.GetLength())
            break;
        // The item's own m_fragmentOffset is left aside, since in this mode the bytes start the
        // store.
        fragment = {e, 0, static_cast<uint32_t>(e->m_fragmentLength)};
        return true;
    }
    Log("encapsulated pixel data: the fragment of the current frame is missing");
    return false;
}

bool GroupFragmentsByFrame(const DcmData& data, const std::vector<FragmentRef>& fragments, uint32_t frames,
                           std::vector<std::vector<FragmentRef>>& groups) {
    groups.clear();
    if (fragments.empty() || frames == 0) {
        Log("encapsulated pixel data: no fragment");
        return false;
    }
    // The fragments as the table rules see them: where each item lies from the first. A whole image held in
    // memory is grouped by its table or one fragment per frame, not by the code streams' openings.
    std::vector<FragmentTable::Fragment> items(fragments.size());
    uint64_t position = 0;
    for (std::size_t k = 0; k < fragments.size(); ++k) {
        items[k].itemOffset = position;
        items[k].length = fragments[k].length;
        // An item of undefined length is closed by an item delimiter.
        const bool undefined = fragments[k].item && fragments[k].item->m_length == IOD::kUndefinedLength;
        // Offsets include the 8 bytes of tag and length before each fragment. Lengths 100 and 50
        // put the items at 0 and 108, or at 0 and 116 when the first has undefined length.
        position += 8 + uint64_t{fragments[k].length} + (undefined ? 8 : 0);
    }
    const IOD* pixels = FindPixels(data);
    const IOD* table = pixels ? pixels->m_fragments : nullptr;
    const BYTE* offsets = nullptr;
    std::size_t tableBytes = 0;
    // An absent table leaves a null pointer and a size of 0, and the matching then has only the
    // fragment and frame counts to go by. Taking the smaller of length and capacity keeps a
    // declared length from reaching past the buffer.
    if (table && table->m_value && table->m_length != IOD::kUndefinedLength) {
        offsets = table->m_value.get();
        tableBytes = static_cast<std::size_t>(std::min<uint64_t>(table->m_length, table->m_valueCapacity));
    }
    std::vector<uint32_t> starts;
    if (!MatchFramesToFragments(offsets, tableBytes, items, true, false, frames, starts)) {
        Log("encapsulated pixel data: the fragments cannot be matched to the frames");
        return false;
    }
    // Each frame runs from its first fragment to the one before the next frame's first; the last
    // frame takes the rest. Starts 0, 2, 3 over five fragments give groups of 2, 1 and 2. The
    // indexes must be ascending and within the list.
    for (std::size_t f = 0; f < starts.size(); ++f) {
        const std::size_t end = f + 1 < starts.size() ? starts[f + 1] : fragments.size();
        groups.emplace_back(fragments.begin() + starts[f],
                            fragments.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return true;
}

// A failed allocation is turned into false here, so no exception reaches a codec.
bool ReadFragmentBytes(CMemory& store, const FragmentRef& fragment, std::vector<BYTE>& bytes) {
    try {
        bytes.resize(fragment.length);
    } catch (...) {
        return false;
    }
    if (!CopyFromStore(store, fragment.offset, fragment.length, bytes.data())) {
        Log("erreur lors de la lecture des pixels data");
        return false;
    }
    return true;
}

// In the memory case `scratch` stays untouched and the pointer leads into the store, so writing
// through it changes the stored data.
BYTE* FragmentBytes(CMemory& store, const FragmentRef& fragment, std::vector<BYTE>& scratch) {
    if (store.IsMemoryMode() && store.GetData()) {
        if (uint64_t{fragment.offset} + fragment.length > store.GetLength()) {
            Log("erreur lors de la lecture des pixels data");
            return nullptr;
        }
        return store.GetData() + fragment.offset;
    }
    if (!ReadFragmentBytes(store, fragment, scratch))
        return nullptr;
    // data() of an empty vector may be null, which callers would take for a failure.
    static BYTE none = 0; // an empty fragment still has a place
    return scratch.empty() ? &none : scratch.data();
}

bool ReadStoredFrame(CMemory& store, uint64_t frameBytes, uint32_t index, std::vector<BYTE>& frame) {
    // Frames lie back to back: frame 3 of 1000-byte frames starts at 3000.
    const uint64_t offset = uint64_t{index} * frameBytes;
    try {
        frame.resize(frameBytes);
    } catch (...) {
        return false;
    }
    return CopyFromStore(store, offset, frameBytes, frame.data());
}

void InterleaveFramePlanes(const std::vector<BYTE>& planes, std::vector<BYTE>& pixels, uint64_t pixelCount,
                           uint32_t bytesPerSample) {
    // `planes` and `pixels` must be different vectors, as samples are written over positions that
    // would still have to be read. With 4 pixels of one byte, the green of pixel 1 goes from byte
    // 5 to byte 4. When the input is shorter than three planes nothing is converted, though
    // `pixels` has already been resized.
    pixels.resize(planes.size());
    if (planes.size() < pixelCount * 3 * bytesPerSample)
        return;
    for (uint64_t p = 0; p < pixelCount; ++p)
        for (uint64_t c = 0; c < 3; ++c)
            std::memcpy(&pixels[(p * 3 + c) * bytesPerSample], &planes[(c * pixelCount + p) * bytesPerSample],
                        bytesPerSample);
}

CMemory* PrepareConvertedStore(DcmData& data, uint64_t size) {
    CMemory* store = data.GetDstPixelMemory();
    // AllocMemory takes a 32-bit size, so larger ones are refused before the cast could cut them.
    if (!store || size >= 0xFFFFFFFFu) {
        Log("we can not alloc memory for the converted pixel data");
        return nullptr;
    }
    char uid[UIDString::MaxLength + 1];
    CMemory::UidForName(data.m_sopInstanceUID.GetText(), uid, sizeof uid);
    char name[CMemory::kNameSize];
    std::snprintf(name, sizeof name, "%s_%s", "dst_data_pixel", uid);
    // Comes before the allocation because its second argument decides whether the block will be in
    // memory or in a file. A name too long for the buffer has been cut by snprintf.
    store->SetName(name, size > DcmData::kMemoryImageLimit ? 1 : 0);
    if (!store->AllocMemory(static_cast<uint32_t>(size))) {
        Log("we can not alloc memory for the converted pixel data");
        return nullptr;
    }
    return store;
}

CMemory* PrepareDecodedStore(DcmData& data, uint64_t size, bool frameByFrame) {
    CMemory* store = data.GetDstPixelMemory();
    // Reusing the block spares an allocation per frame. The seek stands last, so the write
    // position moves just when the other conditions hold; if it fails, the store is prepared anew.
    // A file-backed store is not reused.
    if (frameByFrame && store && store->IsMemoryMode() && store->GetData() && store->GetCapacity() >= size &&
        store->SeekWrite(0, 0))
        return store;
    return PrepareConvertedStore(data, size);
}

// The caller's frames are altered: odd ones are padded in place, and stay so on failure.
bool StoreEncodedFrames(DcmData& data, IOD& pixels, std::vector<std::vector<BYTE>>& frames) {
    uint64_t total = 0;
    for (auto& f : frames) {
        // DICOM wants even fragment lengths. Padding before the sum makes the total, the item
        // lengths and the offsets agree: 5 bytes count as 6.
        if (f.size() & 1)
            f.push_back(0);
        total += f.size();
    }
    // Fragment offsets and the table's entries are 32-bit.
    if (frames.empty() || total + 8 * uint64_t{frames.size()} > uint64_t{INT32_MAX} ||
        frames.size() > (UINT32_MAX - 2) / 4) {
        Log("encoded pixel data too large for its fragments");
        return false;
    }
    const DWORD tableLength = static_cast<DWORD>(4 * frames.size());
    std::unique_ptr<IOD> table(NewItem(itemtag::kItem, tableLength));
    if (!table)
        return false;
    table->m_value.reset(new (std::nothrow) BYTE[tableLength + 2]());
    if (!table->m_value)
        return false;
    table->m_valueCapacity = tableLength + 2;

    CMemory* store = PrepareConvertedStore(data, total);
    if (!store)
        return false;
    IOD* tail = table.get();
    // `offset` counts bytes in the store, without headers, while `position` counts them as the
    // offset table does. For frames of 100 and 50 bytes the second has offset 100 and position
    // 108.
    uint64_t offset = 0, position = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto length = static_cast<uint32_t>(frames[k].size());
        IOD* item = NewItem(itemtag::kItem, length);
        if (!item) {
            // The items are linked by raw pointers, so from here on a failure hands the table and
            // all that follows it to DeleteChain.
            IOD::DeleteChain(table.release());
            return false;
        }
        tail->m_next = item;
        tail = item;
        item->m_fragmentOffset = static_cast<int32_t>(offset);
        item->m_fragmentLength = static_cast<int32_t>(length);
        // Offsets count from the first fragment item's tag: 8 header bytes per fragment before.
        PutLittleEndian32(table->m_value.get() + 4 * k, static_cast<uint32_t>(position));
        if (!store->Write(frames[k].data(), length)) {
            Log("we can not write the encoded pixel data");
            IOD::DeleteChain(table.release());
            return false;
        }
        offset += length;
        position += 8 + uint64_t{length};
    }
    IOD* delimiter = NewItem(itemtag::kSequenceDelimiter, 0);
    if (!delimiter) {
        IOD::DeleteChain(table.release());
        return false;
    }
    // The delimiter's offset is the end of the fragment bytes, equal to `total`.
    delimiter->m_fragmentOffset = static_cast<int32_t>(offset);
    tail->m_next = delimiter;

    // Nothing can fail from here on, so the old list is given up now. FragmentRefs taken from it
    // keep item pointers that are no longer valid.
    IOD::DeleteChain(pixels.m_fragments);
    pixels.m_fragments = table.release();
    pixels.m_length = IOD::kUndefinedLength;
    return true;
}

// The palettes go too, so a caller that still needs them to turn indexes into colours must do so
// first.
void DeleteObsoleteAttributes(DcmData& data, bool keepPlanar) {
    static constexpr DicomTag kObsolete[] = {tags::kSmallestImagePixelValue,
                                             tags::kLargestImagePixelValue,
                                             tags::kSmallestPixelValueInSeries,
                                             tags::kLargestPixelValueInSeries,
                                             tags::kPixelPaddingValue,
                                             tags::kRedPaletteColorLUTDescriptor,
                                             tags::kGreenPaletteColorLUTDescriptor,
                                             tags::kBluePaletteColorLUTDescriptor,
                                             tags::kPaletteColorLUTUID,
                                             tags::kRedPaletteColorLUTData,
                                             tags::kGreenPaletteColorLUTData,
                                             tags::kBluePaletteColorLUTData,
                                             tags::kSegmentedRedPaletteColorLUTData,
                                             tags::kSegmentedGreenPaletteColorLUTData,
                                             tags::kSegmentedBluePaletteColorLUTData};
    if (!keepPlanar)
        data.DeleteElt(tags::kPlanarConfiguration);
    for (const DicomTag& tag : kObsolete)
        data.DeleteElt(tag);
}

bool SetWordValue(DcmData& data, WORD group, WORD element, WORD value) {
    // Low byte first whatever the host: 0x0102 is passed as 02 01.
    const BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
    return data.SetDataOfTag(bytes, group, element, 2);
}

bool SetTextValue(DcmData& data, WORD group, WORD element, const char* text) {
    return data.SetDataOfTag(text, group, element, DcmData::kTextLength);
}

std::string GetTextValue(const DcmData& data, WORD group, WORD element) {
    const IOD* e = data.FindElt(group, element);
    if (!e || !e->m_value || e->m_length == IOD::kUndefinedLength)
        return std::string();
    const auto n = static_cast<std::size_t>(std::min<uint64_t>(e->m_length, e->m_valueCapacity));
    const char* text = reinterpret_cast<const char*>(e->m_value.get());
    // strnlen stops at the first null or at the value's end, so a text without terminator is not
    // overrun. Trailing spaces go next, leading ones stay, and a value of spaces alone becomes "".
    std::string value(text, strnlen(text, n));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

} // namespace codecdata
