#pragma once
// What the transfer-syntax conversion shares between its files: converted stores named for a conversion,
// the item layout of encapsulated Pixel Data, and the scratch dataset an encoding runs on, so that a
// conversion that fails half-way leaves the dataset as it was.
#include <cstdint>
#include <functional>

#include "dicomlib/DcmData.h"

namespace pixelconv {

constexpr const char kImplicitLittleEndian[] = "1.2.840.10008.1.2";
constexpr const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
constexpr const char kJpegBaseline[] = "1.2.840.10008.1.2.4.50";
constexpr const char kJpegExtended[] = "1.2.840.10008.1.2.4.51";
constexpr const char kJpeg2000Lossless[] = "1.2.840.10008.1.2.4.90";
constexpr const char kJpeg2000[] = "1.2.840.10008.1.2.4.91";

void Log(const char* text);
bool Fail(const char* text); // logs, false
bool IsSyntax(const XferSyntax& syntax, const char* uid);

// Names `store` from "dst_data_pixel", the SOP Instance UID and the time in milliseconds, file-backed above
// DcmData::kMemoryImageLimit bytes, and makes room for `size` bytes (its former content is gone). False,
// with failureText logged, when it cannot.
bool PrepareStore(const DcmData& data, CMemory& store, uint64_t size, const char* failureText);

// Receives the bytes of a layout in order; false stops the writing.
using ByteSink = std::function<bool(const BYTE* bytes, uint64_t count)>;

// The fragment items of the element as the writer lays them out: the basic offset table item, every
// fragment item with its bytes (read from `fragmentStore`, one fragment at a time), the sequence delimiter
// with length 0; item tags and lengths in the given byte order. `bytes` receives the layout's size. False
// (logged) when the list is not one (no offset table item first, a fragment outside the store).
bool MeasureItems(const IOD& pixels, const CMemory& fragmentStore, uint64_t& bytes);
bool WriteItems(const IOD& pixels, CMemory& fragmentStore, bool bigEndian, const ByteSink& sink);

// Native Pixel Data copied from the stored store into the converted store, which is sized to the larger
// of the element's length and the bytes held; OW words swapped for a big-endian destination. False, with
// allocFailureText or a write failure logged, when it cannot be.
bool CopyNativePixels(const DcmData& data, IOD& pixels, const char* allocFailureText);

// The attributes that describe the pixel bytes, kept for the dataset's image, and put back.
void KeepImageAttributes(const DcmData& data, DcmData::KeptImageAttributes& kept);
void RestoreImageAttributes(DcmData& data, const DcmData::KeptImageAttributes& kept);
// Whether they were kept for the dataset's image (its SOP Instance UID).
bool IsKeptFor(const DcmData& data, const DcmData::KeptImageAttributes& kept);

// The native image size from the attributes: frame bytes x frames held. 0 when it cannot be had.
uint64_t NativeImageSize(const DcmData& data);

// The scratch dataset of a conversion that encodes: copies of the attributes the codecs and the sample
// preparation read or write, of the SOP UIDs and of the Pixel Data element (stored bytes, fragment list).
// The conversion runs on it; MoveInto hands its results to the dataset only once it has succeeded.
class ConversionWork {
public:
    ConversionWork() = default;
    ConversionWork(const ConversionWork&) = delete;
    ConversionWork& operator=(const ConversionWork&) = delete;

    // False (logged) when a copy cannot be made.
    bool CopyFrom(const DcmData& data);
    // The attributes written or removed by the conversion, the Pixel Data element's stores, fragments,
    // length and VR, the syntaxes and the conversion state, moved into `data`.
    void MoveInto(DcmData& data);
    DcmData& Data() { return m_data; }

private:
    DcmData m_data;
};

} // namespace pixelconv
