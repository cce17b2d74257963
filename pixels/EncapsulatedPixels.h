#pragma once
// What the JPEG and JPEG 2000 codec layers share: the image description a codec works from; the fragment
// items of encapsulated Pixel Data and their bytes, each checked against the store that holds them; the
// stored frames an encoder reads; the fragment list and converted store an encoder leaves; the attributes
// that compression makes obsolete.
#include <cstdint>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/ImageDescription.h"

namespace codecdata {

// The image attributes of a dataset as the codecs read them.
using CodecImageInfo = ImageDescription;

// The attributes as they stand. Frames: Number of Frames, or fewer when the reader kept only the first
// frames' pixel data.
CodecImageInfo ReadCodecImageInfo(const DcmData& data);

// One fragment of encapsulated Pixel Data: its item and where its bytes lie in the store that holds them.
struct FragmentRef {
    IOD* item = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The fragment items after the basic offset table, up to the sequence delimiter, each lying within the
// store. False (logged) when the element has no fragment list or a fragment lies outside the store.
bool ListFragments(const DcmData& data, const CMemory& store, std::vector<FragmentRef>& fragments);

// A new fragment-list record (item or sequence delimiter) of the given length and no value; null when it
// cannot be allocated. The caller owns it.
IOD* NewItem(WORD element, DWORD length);

// Frame-by-frame mode: the fragment at the current frame index counted from the first fragment, whose
// bytes are the only ones of the stored store (from offset 0). False (logged) when there is no such
// fragment or its bytes are not all there.
bool CurrentFrameFragment(const DcmData& data, const CMemory& store, FragmentRef& fragment);

// Groups the fragments into frames by the fragment table's rules: one frame takes them all; the basic offset
// table gives every frame's first fragment; as many fragments as frames gives one each. False (logged) when
// the fragments cannot be matched to the frames.
bool GroupFragmentsByFrame(const DcmData& data, const std::vector<FragmentRef>& fragments, uint32_t frames,
                           std::vector<std::vector<FragmentRef>>& groups);

// A copy of the fragment's bytes (an encoder or decoder may keep pointers into them while it suspends).
bool ReadFragmentBytes(CMemory& store, const FragmentRef& fragment, std::vector<BYTE>& bytes);
// The fragment's bytes where they lie: in the store itself when it is a memory block, else read into
// `scratch` (the store, or the scratch buffer, must then outlive their use). Null (logged) when the store
// does not hold them.
BYTE* FragmentBytes(CMemory& store, const FragmentRef& fragment, std::vector<BYTE>& scratch);

// Frame `index` (from 0) of native data of frameBytes bytes per frame. False when the store does not hold
// all of it.
bool ReadStoredFrame(CMemory& store, uint64_t frameBytes, uint32_t index, std::vector<BYTE>& frame);

// Frames of three samples stored plane by plane (R..., G..., B...) into pixel order (RGBRGB...).
void InterleaveFramePlanes(const std::vector<BYTE>& planes, std::vector<BYTE>& pixels, uint64_t pixelCount,
                           uint32_t bytesPerSample);

// Names the converted store from the SOP Instance UID ("dst_data_pixel"), file-backed above
// DcmData::kMemoryImageLimit bytes, and allocates `size` bytes. Null (logged) when it cannot.
CMemory* PrepareConvertedStore(DcmData& data, uint64_t size);

// The converted store for `size` bytes of decoded frames. Frame by frame, a store that can already hold
// them is rewritten from its start; otherwise it is prepared anew.
CMemory* PrepareDecodedStore(DcmData& data, uint64_t size, bool frameByFrame);

// Gives the Pixel Data element the undefined length and a new fragment list made of the basic offset table
// (one offset per frame), one fragment per encoded frame and the sequence delimiter; the fragments' bytes
// go to the converted store. A fragment of odd length gets a zero byte and the next even length. False
// (logged) when the store cannot hold them; the element's length and fragment list are then left as they
// were.
bool StoreEncodedFrames(DcmData& data, IOD& pixels, std::vector<std::vector<BYTE>>& frames);

// Removes the attributes that compressed pixel data makes obsolete: pixel value bounds, padding value and
// palettes, and Planar Configuration unless keepPlanar.
void DeleteObsoleteAttributes(DcmData& data, bool keepPlanar);

// Values set the way the codecs set them: a 16-bit number, or a text.
bool SetWordValue(DcmData& data, WORD group, WORD element, WORD value);
bool SetTextValue(DcmData& data, WORD group, WORD element, const char* text);
// The element's text without its padding, "" when it is absent or empty.
std::string GetTextValue(const DcmData& data, WORD group, WORD element);
inline bool SetWordValue(DcmData& data, DicomTag tag, WORD value) {
    return SetWordValue(data, tag.group, tag.element, value);
}
inline bool SetTextValue(DcmData& data, DicomTag tag, const char* text) {
    return SetTextValue(data, tag.group, tag.element, text);
}
inline std::string GetTextValue(const DcmData& data, DicomTag tag) {
    return GetTextValue(data, tag.group, tag.element);
}

} // namespace codecdata
