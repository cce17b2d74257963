/*
 * Decodes a dataset's encapsulated pixel data into its converted store. The transfer syntax
 * decides the route: the two JPEG 2000 syntaxes are handled here through OpenJPEG, and the others
 * go to the codec registry. For JPEG 2000 the fragments are grouped by frame, and each group is
 * decoded as one code stream and appended in order. Each stream is compared with the dataset three
 * times: on its raw header, on the header the library read, and on the decoded image. The first
 * frame that fails ends the call with 0.
 */
#include "pixels/JDecode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dicomlib/CLogFile.h"
#include "pixels/CodecCaller.h"
#include "pixels/DJDecoderRegistration.h"
#include "pixels/DcmCodecList.h"
#include "pixels/EncapsulatedPixels.h"
#include "pixels/J2kRawSamples.h"

using namespace codecdata;

namespace {

const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
const char kJpeg2000Lossless[] = "1.2.840.10008.1.2.4.90";
const char kJpeg2000[] = "1.2.840.10008.1.2.4.91";
// The signature box that opens a JP2 file; a bare code stream opens with its SOC marker.
const BYTE kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// The decoded image must be the dataset's: size, component count, no subsampling, and a depth that fits the
// bytes per sample of Bits Allocated. Checked on the header, before any sample is decoded or copied.
bool MatchesDataset(const opj_image_t& image, WORD columns, WORD rows, WORD samples,
                    uint32_t bytesPerSample) {
    // The corners are unsigned, so their order is tested before they are subtracted; otherwise a
    // reversed pair would wrap to a huge size.
    if (image.numcomps != samples || !image.comps || image.x1 <= image.x0 || image.y1 <= image.y0 ||
        image.x1 - image.x0 != columns || image.y1 - image.y0 != rows)
        return false;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx != 1 || comp.dy != 1 || comp.w != columns || comp.h != rows || comp.prec == 0 ||
            comp.prec > 8 * bytesPerSample)
            return false;
    }
    return true;
}

uint32_t Big16(const BYTE* p) {
    return uint32_t{p[0]} << 8 | p[1];
}
// JPEG 2000 stores its numbers high byte first, unlike the dataset's samples: 00 00 00 0C is 12.
uint32_t Big32(const BYTE* p) {
    return Big16(p) << 16 | Big16(p + 2);
}

// The code stream inside a JP2 file: the content of its top-level 'jp2c' box. Null when there is none.
const BYTE* FindContiguousCodeStream(const BYTE* p, uint64_t length, uint64_t& streamLength) {
    uint64_t at = 0;
    // The position never passes the length, because each box is checked to fit before it is
    // skipped, so this subtraction cannot wrap.
    while (length - at >= 8) {
        // A box opens with a 4-byte length, which counts the header too, and a 4-byte type. The
        // 12-byte signature box therefore moves the position from 0 to 12.
        uint64_t size = Big32(p + at), header = 8;
        if (size == 1) { // a 64-bit length follows the type
            if (length - at < 16)
                return nullptr;
            size = uint64_t{Big32(p + at + 8)} << 32 | Big32(p + at + 12);
            header = 16;
        } else if (size == 0) { // the box runs to the end
            size = length - at;
        }
        // A size smaller than its own header would make the content length wrap, and a box that
        // claims more than is left would lead outside the buffer.
        if (size < header || size > length - at)
            return nullptr;
        if (std::memcmp(p + at + 4, "jp2c", 4) == 0) {
            streamLength = size - header;
            return p + at + header;
        }
        at += size;
    }
    return nullptr;
}

// The image and tile size (SIZ) that opens the code stream, checked against the dataset before the library
// sees it: the library lays out its tiles from these numbers, so a damaged header claiming a huge image or
// a myriad of tiles would cost time and memory the small code stream never justifies.
bool HeaderFitsDataset(const BYTE* p, uint64_t length, WORD columns, WORD rows, WORD samples,
                       uint32_t bytesPerSample) {
    // The two markers take 4 bytes and the fixed part of the segment 38, so the fields below can
    // be read without further length tests.
    if (length < 4 + 38 || Big16(p) != 0xFF4F || Big16(p + 2) != 0xFF51)
        return false;
    const BYTE* siz = p + 4;
    // Offsets count from the segment's length field. Width and height are the right and lower
    // edges on the reference grid, not sizes: the image is width - left by height - top.
    const uint32_t segment = Big16(siz), width = Big32(siz + 4), height = Big32(siz + 8),
                   left = Big32(siz + 12), top = Big32(siz + 16), tileWidth = Big32(siz + 20),
                   tileHeight = Big32(siz + 24), tileLeft = Big32(siz + 28), tileTop = Big32(siz + 32),
                   components = Big16(siz + 36);
    // Each component adds 3 bytes, so the segment is 41 bytes long for grey and 47 for colour.
    // Checking that length here lets the component loop read its entries. A tile origin no greater
    // than the image origin keeps the subtractions in the tile count from wrapping.
    if (components != samples || segment != 38 + 3 * components || length < 4 + uint64_t{segment} ||
        width <= left || height <= top || width - left != columns || height - top != rows || tileWidth == 0 ||
        tileHeight == 0 || tileLeft > left || tileTop > top)
        return false;
    // Both quotients round up, so a partial tile at the edge counts: 1000 columns in tiles of 256
    // give 1255 / 256 = 4.
    const uint64_t tiles = (uint64_t{width - tileLeft} + tileWidth - 1) / tileWidth *
                           ((uint64_t{height - tileTop} + tileHeight - 1) / tileHeight);
    // One tile is allowed per 256 pixels, and 64 in any case: a 512 x 512 image may have 1024
    // tiles, a 64 x 64 image 64 rather than 16.
    if (tiles > std::max<uint64_t>(64, uint64_t{columns} * rows / 256))
        return false;
    for (uint32_t c = 0; c < components; ++c) {
        // The low seven bits of the first byte hold the depth less one and the top bit holds the
        // sign, so 0x0B means 12 unsigned bits. The next two bytes are the horizontal and vertical
        // subsampling, which must both be 1.
        const BYTE* component = siz + 38 + 3 * c;
        if ((component[0] & 0x7F) + 1u > 8 * bytesPerSample || component[1] != 1 || component[2] != 1)
            return false;
    }
    return true;
}

} // namespace

// The lock is taken as the member is built, before the body runs, so the registration already
// happens under it.
JDecode::JDecode() : m_lock(&jcodec::CurrentCaller().lock, TRUE) {
    jcodec::DJDecoderRegistration::registerCodecs();
}

// The body runs before m_lock is destroyed, so the decoders are cleaned up while the lock is still
// held.
JDecode::~JDecode() {
    jcodec::DJDecoderRegistration::cleanup();
}

// Makes the same tests as Decode, so true means that a route exists for the syntax, not that the
// pixel data will decode.
bool JDecode::CanDecode(const char* uid) const {
    if (!uid)
        return false;
    return std::strcmp(uid, kJpeg2000Lossless) == 0 || std::strcmp(uid, kJpeg2000) == 0 ||
           jcodec::DcmCodecList::canChangeCoding(uid, kExplicitLittleEndian);
}

int JDecode::Decode(DcmData* data) {
    if (!data)
        return 0;
    const char* uid = data->m_srcSyntax.GetUID().GetText();
    if (std::strcmp(uid, kJpeg2000Lossless) == 0 || std::strcmp(uid, kJpeg2000) == 0)
        return DecodeJPEG2000(data);
    // Tested here as well, because Decode does not depend on the caller having asked CanDecode
    // first.
    if (!jcodec::DcmCodecList::canChangeCoding(uid, kExplicitLittleEndian)) {
        char line[128];
        std::snprintf(line, sizeof line, "no decoder for the transfer syntax %s", uid);
        Log(line);
        return 0;
    }
    return jcodec::DcmCodecList::decode(uid, nullptr, data).good() ? 1 : 0;
}

// Frames are appended as they are decoded, so after a failure the store may already hold the
// earlier ones. Callers must go by the return value, not by what the store contains.
int JDecode::DecodeJPEG2000(DcmData* data) {
    if (!data)
        return 0;
    CMemory* stored = data->GetOrgPixelMemory();
    if (!stored || stored->GetLength() == 0) {
        Log("jpeg2000 decode: no encapsulated pixel data");
        return 0;
    }
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    const uint32_t bytesPerSample = info.BytesPerSample();
    const uint64_t frameBytes = info.FrameBytes(bytesPerSample);
    // The sample routines handle one or two bytes per sample and one or three components, so
    // everything else is refused before the converted store is prepared.
    if (!info.hasBitsAllocated || !info.hasBitsStored || info.bitsAllocated == 0 || info.bitsAllocated > 16 ||
        (info.samples != 1 && info.samples != 3) || frameBytes == 0) {
        Log("jpeg2000 decode: Bits Allocated, Bits Stored or the image size missing or not valid");
        return 0;
    }
    // In this state the call handles a single group, the current frame's fragment, and the store
    // is sized for that one frame.
    const bool byFrame = data->m_framesOnDemandState == 1;
    std::vector<std::vector<FragmentRef>> groups;
    if (byFrame) {
        FragmentRef current;
        if (!CurrentFrameFragment(*data, *stored, current))
            return 0;
        groups.push_back({current});
    } else {
        std::vector<FragmentRef> fragments;
        if (!ListFragments(*data, *stored, fragments) ||
            !GroupFragmentsByFrame(*data, fragments, info.frames, groups))
            return 0;
    }
    // Samples are signed as Pixel Representation says, whatever sign the code streams were labelled with.
    const int signedness = info.representation == 1 ? 1 : 0;
    // The size follows the groups found. DICOM values have an even length, so a 3 x 3 frame of
    // 8-bit grey, 9 bytes, asks for 10.
    const uint64_t decoded = frameBytes * groups.size();
    CMemory* out = PrepareDecodedStore(*data, decoded + (decoded & 1), byFrame);
    if (!out)
        return 0;
    std::vector<BYTE> codeStream, part, frame;
    for (std::size_t f = 0; f < groups.size(); ++f) {
        // A frame split over several fragments is one code stream; a single fragment is read in place.
        const BYTE* stream = nullptr;
        uint64_t streamLength = 0;
        if (groups[f].size() == 1) {
            stream = FragmentBytes(*stored, groups[f][0], codeStream);
            streamLength = groups[f][0].length;
            if (!stream)
                return 0;
        } else {
            // The buffer is reused from frame to frame, so the bytes of the previous frame must go
            // first.
            codeStream.clear();
            for (const FragmentRef& fragment : groups[f]) {
                if (!ReadFragmentBytes(*stored, fragment, part))
                    return 0;
                codeStream.insert(codeStream.end(), part.begin(), part.end());
            }
            // The pointer is taken only after the last insert, since a growing vector may move its
            // bytes.
            stream = codeStream.data();
            streamLength = codeStream.size();
        }
        // Straight into the converted store when it is a memory block.
        bool ok = false;
        // Direct decoding needs room for a whole frame after what the store already holds. In the
        // other cases the frame is decoded into a separate buffer and then written.
        if (out->IsMemoryMode() && out->GetData() && out->GetCapacity() - out->GetLength() >= frameBytes) {
            // The frame is written beyond the store's current length, and AppendWritten runs only
            // if decoding succeeded, so a failed frame is never reported to the store as written.
            ok = DecodeFrameInto(stream, streamLength, info.columns, info.rows, info.samples,
                                 info.bitsAllocated, out->GetData() + out->GetLength(), frameBytes,
                                 signedness) &&
                 out->AppendWritten(static_cast<uint32_t>(frameBytes));
        } else {
            ok = DecodeFrame(stream, streamLength, info.columns, info.rows, info.samples, info.bitsAllocated,
                             frame, signedness) &&
                 out->Write(frame.data(), static_cast<uint32_t>(frame.size()));
        }
        if (!ok) {
            char line[96];
            std::snprintf(line, sizeof line, "jpeg2000 decode: frame %u could not be decoded",
                          static_cast<unsigned>(f + 1));
            Log(line);
            return 0;
        }
    }
    // This matches the extra byte asked for above; it follows the last frame and belongs to none.
    if (decoded & 1) {
        const BYTE pad = 0;
        out->Write(&pad, 1);
    }
    // OpenJPEG undoes the colour transform while decoding, so the samples come out as RGB and the
    // two transform labels would no longer be true. Other photometric values are left alone. The
    // trailing space makes the text an even length.
    if (info.samples == 3) {
        if (info.photometric == PHOTOMETRIC_YBR_RCT || info.photometric == PHOTOMETRIC_YBR_ICT)
            SetTextValue(*data, tags::kPhotometricInterpretation, "RGB ");
        SetWordValue(*data, tags::kPlanarConfiguration, 0);
    }
    return 1;
}

// Sizes the vector for exactly one frame and leaves the decoding to DecodeFrameInto. The vector
// keeps its new size even when decoding fails.
bool JDecode::DecodeFrame(const BYTE* codeStream, uint64_t length, WORD columns, WORD rows, WORD samples,
                          WORD bitsAllocated, std::vector<BYTE>& frame, int pixelRepresentation) {
    // The first factor is widened so that the whole product is computed in 64 bits; large WORD
    // dimensions would overflow an int.
    const uint64_t frameBytes = uint64_t{columns} * rows * samples * SampleBytes(bitsAllocated);
    try {
        frame.resize(frameBytes);
    } catch (...) {
        return false;
    }
    return DecodeFrameInto(codeStream, length, columns, rows, samples, bitsAllocated, frame.data(),
                           frame.size(), pixelRepresentation);
}

// The output is written only by ExportRawSamples at the very end, and that function makes its own
// checks first, so a false return leaves the bytes at frame unchanged.
bool JDecode::DecodeFrameInto(const BYTE* codeStream, uint64_t length, WORD columns, WORD rows, WORD samples,
                              WORD bitsAllocated, BYTE* frame, uint64_t capacity, int pixelRepresentation) {
    const uint32_t bytesPerSample = SampleBytes(bitsAllocated);
    const uint64_t frameBytes = uint64_t{columns} * rows * samples * bytesPerSample;
    if (!codeStream || length == 0 || frameBytes == 0 || !frame || capacity < frameBytes)
        return false;
    // The wrapper is recognised by its content; the transfer syntax is not consulted.
    const bool jp2 =
        length >= sizeof kJp2Signature && std::memcmp(codeStream, kJp2Signature, sizeof kJp2Signature) == 0;
    // Preset to the full length, because a bare code stream never goes through the box search that
    // would set it.
    uint64_t rawLength = length;
    const BYTE* raw = jp2 ? FindContiguousCodeStream(codeStream, length, rawLength) : codeStream;
    if (!raw || !HeaderFitsDataset(raw, rawLength, columns, rows, samples, bytesPerSample)) {
        Log("jpeg2000 decode: the code stream does not match the image size, components or depth");
        return false;
    }
    // The library gets the whole input, including any JP2 boxes; raw serves only for the check
    // above. Being declared before the stream, this struct is destroyed after it, as the stream
    // holds its address.
    J2kMemoryInput input{codeStream, length, 0};
    OpjCodecPtr codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return false;
    // Set before the setup call so that its messages reach the log too.
    RouteJ2kMessages(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;
    // A cut code stream is an error, not a partly grey image.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    OpjStreamPtr stream = OpenJ2kInput(input);
    if (!stream) {
        Log("jpeg2000 decode error: cannot open input image file");
        return false;
    }
    opj_image_t* header = nullptr;
    const bool readable = opj_read_header(stream.get(), codec.get(), &header);
    // The image is owned before the result is tested, so one that was created by a failed header
    // read is freed as well.
    OpjImagePtr image(header);
    if (!readable || !image) {
        Log("jpeg2000 decode error: cannot load image data");
        return false;
    }
    // The raw check saw only the SIZ fields; this one tests the image the library actually built,
    // before it spends time on the samples.
    if (!MatchesDataset(*image, columns, rows, samples, bytesPerSample)) {
        Log("jpeg2000 decode: the code stream does not match the image size, components or depth");
        return false;
    }
    // Finishing the stream counts as part of decoding: if it fails, the frame is refused even
    // though samples were decoded.
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        Log("jpeg2000 decode error: cannot load image data");
        return false;
    }
    // A JP2 palette or channel box may have changed the components while decoding.
    if (!MatchesDataset(*image, columns, rows, samples, bytesPerSample) ||
        ExportRawSamples(image.get(), frame, frameBytes, bytesPerSample, pixelRepresentation) != 0) {
        Log("jpeg2000 decode error: cannot encode image en row");
        return false;
    }
    return true;
}
