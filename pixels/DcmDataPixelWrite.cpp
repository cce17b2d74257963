// DcmData: the value of Pixel Data as the Part 10 writer appends it after the element's tag — encoded
// fragments, re-wrapped stored fragments, or native bytes decoded or copied — in the destination's byte
// order.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/DcmData.h"
#include "pixels/ConversionWork.h"
#include "pixels/DcmDataPipeline.h"

using namespace pixelconv;

namespace {

// Bytes of a store read or swapped at a time; even, so 16-bit words never straddle two chunks.
constexpr uint64_t kChunk = 64 * 1024;

int Refused(const char* text) {
    Log(text);
    return 0;
}

bool IsBigEndian(const XferSyntax& syntax) {
    return syntax.GetByteOrder() == XferSyntax::BigEndian;
}

// The undefined length, then the items of the element with the fragments' bytes from `fragments`.
bool AppendEncapsulated(Buffer& buffer, const IOD& element, CMemory& fragments, bool bigEndian) {
    buffer.SetWriteByteOrder(bigEndian ? Buffer::BigEndian : Buffer::LittleEndian);
    if (!buffer.Write32(IOD::kUndefinedLength))
        return false;
    return WriteItems(element, fragments, bigEndian,
                      [&buffer](const BYTE* bytes, uint64_t n) { return buffer.Write(bytes, n); });
}

// The first `count` bytes of a store, each 16-bit word swapped when asked. The store itself is never
// changed, so writing twice gives the same bytes.
bool AppendStore(Buffer& buffer, CMemory& store, uint64_t count, bool swapWords) {
    if (count > store.GetLength())
        return false;
    if (!swapWords && store.IsMemoryMode() && store.GetData())
        return buffer.Write(store.GetData(), count);
    std::vector<BYTE> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), count - done);
        if (store.IsMemoryMode() && store.GetData())
            std::copy_n(store.GetData() + done, n, chunk.data());
        else if (!store.SeekRead(static_cast<uint32_t>(done), 0) ||
                 !store.Read(chunk.data(), static_cast<uint32_t>(n)))
            return false;
        if (swapWords)
            for (uint64_t i = 0; i + 1 < n; i += 2)
                std::swap(chunk[i], chunk[i + 1]);
        if (!buffer.Write(chunk.data(), n))
            return false;
        done += n;
    }
    return true;
}

} // namespace

int CompressPixelData(DcmData& data, Buffer& buffer, IOD* element) try {
    if (!data.m_dstSyntax.IsEncapsulated())
        return Refused("CompressPixelData: the destination transfer syntax is not encapsulated");
    const bool bigEndian = IsBigEndian(data.m_dstSyntax);
    if (!data.m_srcSyntax.IsEncapsulated()) {
        if (!element)
            return Refused("we can not found pixel data iod in DcmData");
        if (!Compress(data))
            return Refused("Compression fails 1");
        if (element->m_length != IOD::kUndefinedLength)
            return Refused("this pixel data length should be 0xFFFFFFFF !!!");
        if (!element->m_fragments || !element->m_dstPixels)
            return Refused("error : number 0");
        if (!AppendEncapsulated(buffer, *element, *element->m_dstPixels, bigEndian))
            return Refused("error in writing pixel data");
        data.SetConversionState(kConversionEncoded);
        return 1;
    }
    if (!element)
        return Refused("we can not found pixel data iod in DcmData 2");
    const bool transcode = !(data.m_srcSyntax.GetUID() == data.m_dstSyntax.GetUID());
    // A transcode leaves the new fragments as the stored data, which is then written as for the same syntax.
    if (transcode && !ConvertPixelData(data, element))
        return Refused("error while derecompressing");
    if (element->m_length != IOD::kUndefinedLength)
        return Refused("this pixel data length should be 0xFFFFFFFF !!!");
    if (!element->m_fragments)
        return Refused("error : number 0");
    if (data.m_framesOnDemandState == 1)
        return Refused("frame by frame the pixel data is not held whole: not written");
    CMemory* stored = element->GetOrgPixelStore();
    if (!stored || !AppendEncapsulated(buffer, *element, *stored, bigEndian))
        return Refused("error in writing pixel data");
    if (!transcode)
        data.SetConversionState(kConversionRewrapped);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans CompressPixelData");
}

int DecompressPixelData(DcmData& data, Buffer& buffer, IOD* element) try {
    const bool bigEndian = IsBigEndian(data.m_dstSyntax);
    if (!element)
        return Refused("we can not found pixel data iod in DcmData");
    if (data.m_srcSyntax.IsEncapsulated()) {
        if (!element->IsPixelData() || data.m_dstSyntax.IsEncapsulated())
            return Refused("error ce cas ne doit pas exister !! ceci est pour du from encapsulated to native "
                           "data pixel");
        if (data.m_dstSyntax.GetVRMode() == XferSyntax::ExplicitVR && element->m_vr != VR_OB &&
            element->m_vr != VR_OW)
            return Refused("Fatal error : unexpected vr for pixel data we are looking for OB or OW");
        if (!Decompress(data))
            return Refused("Decompression fails 2");
        CMemory* decoded = element->m_dstPixels.get();
        if (!decoded)
            return Refused("Decompression fails 2");
        const uint32_t length = decoded->GetLength();
        element->m_length = length;
        buffer.SetWriteByteOrder(bigEndian ? Buffer::BigEndian : Buffer::LittleEndian);
        if (!buffer.Write32(length) ||
            !AppendStore(buffer, *decoded, length, bigEndian && element->m_vr == VR_OW))
            return Refused("error in writing pixel data");
        data.SetConversionState(kConversionDecoded);
        return 1;
    }
    if (!CopyNativePixels(data, *element, "we can not alloc memory for pixel data 5"))
        return 0;
    data.SetConversionState(kConversionNativeCopied);
    const uint64_t length = element->m_length == IOD::kUndefinedLength ? 0 : element->m_length;
    // The copy is already in the destination's byte order.
    if (!AppendStore(buffer, *element->m_dstPixels, length, false))
        return Refused("Pixel Data not held whole: not written");
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans DecompressPixelData");
}
