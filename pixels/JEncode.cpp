/*
 * Compresses a dataset's stored frames into encapsulated pixel data. The destination transfer
 * syntax decides the route: the JPEG 2000 syntaxes are encoded here through OpenJPEG, and the
 * others go to the codec registry with a DCMTK parameter. For JPEG 2000, each frame is read,
 * brought to pixel-interleaved order if needed and encoded in memory. The results are stored, and
 * the attributes changed, only after the last frame has succeeded. The object holds the codec lock
 * for its lifetime.
 */
#include "pixels/JEncode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmjpeg/djrplol.h"
#include "dcmtk/dcmjpeg/djrploss.h"

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmDataText.h"
#include "pixels/CodecCaller.h"
#include "pixels/DJEncoderRegistration.h"
#include "pixels/DcmCodecList.h"
#include "pixels/EncapsulatedPixels.h"
#include "pixels/J2kRawSamples.h"

using namespace codecdata;

namespace {

const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";
const char kJpeg2000Lossless[] = "1.2.840.10008.1.2.4.90";
const char kJpeg2000[] = "1.2.840.10008.1.2.4.91";

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// Resolution levels of the wavelet: 6, fewer when the image is too small for them.
int Resolutions(WORD columns, WORD rows) {
    int levels = 6;
    const uint32_t side = std::min(columns, rows);
    // Each level after the first halves the image, so 2^(levels - 1) must not exceed the shorter
    // side. A side of 20 gives 5 levels, as 32 is too large and 16 fits; a side of 32 or more
    // keeps 6.
    while (levels > 1 && (1u << (levels - 1)) > side)
        --levels;
    return levels;
}

} // namespace

// The lock is taken before the body runs, so the encoders are registered under it.
JEncode::JEncode() : m_lock(&jcodec::CurrentCaller().lock, TRUE) {
    jcodec::DJEncoderRegistration::registerCodecs();
}

// The lock member is destroyed after this body, so the cleanup still runs under the lock.
JEncode::~JEncode() {
    jcodec::DJEncoderRegistration::cleanup();
}

int JEncode::Encode(DcmData* data) {
    if (!data)
        return 0;
    const char* uid = data->m_dstSyntax.GetUID().GetText();
    if (std::strcmp(uid, kJpeg2000Lossless) == 0) {
        gLogFile.Trace_DICOM("Encoding JPEG2000 LOSSLESS");
        return EncodeJPEG2000Lossy(data, true) ? 1 : 0;
    }
    if (std::strcmp(uid, kJpeg2000) == 0) {
        char line[256];
        std::string text = "Encoding JPEG2000 LOSSY ";
        // Either element may be absent, and the trace line then simply goes without it.
        if (const IOD* name = data->FindElt(tags::kPatientName)) {
            char value[128];
            dcmtext::CopyText(name, value, sizeof value);
            std::snprintf(line, sizeof line, "Patient name : %s ", value);
            text += line;
        }
        if (const IOD* instance = data->FindElt(tags::kSOPInstanceUID)) {
            char value[UIDString::MaxLength + 1];
            dcmtext::CopyText(instance, value, sizeof value);
            std::snprintf(line, sizeof line, ".UIDImg : %s ", value);
            text += line;
        }
        gLogFile.Trace_DICOM(text.c_str());
        return EncodeJPEG2000Lossy(data, false) ? 1 : 0;
    }
    // Both parameter objects are built although one is used: the pointer below refers to one of
    // them, so they must live until the encode call returns.
    DJ_RPLossless lossless(m_prediction, m_pointTransform);
    DJ_RPLossy lossy(data->m_compressionSetting);
    const DcmRepresentationParameter* parameter =
        data->m_dstSyntax.IsLossless() ? static_cast<const DcmRepresentationParameter*>(&lossless) : &lossy;
    if (!jcodec::DcmCodecList::canChangeCoding(kExplicitLittleEndian, uid)) {
        char line[128];
        std::snprintf(line, sizeof line, "no encoder for the transfer syntax %s", uid);
        Log(line);
        return 0;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Encoding image (%s)", uid);
    gLogFile.Trace_DICOM(line);
    return jcodec::DcmCodecList::encode(uid, parameter, data).good() ? 1 : 0;
}

// Handles both JPEG 2000 syntaxes in spite of its name; the flag selects the frame encoder and the
// photometric label.
bool JEncode::EncodeJPEG2000Lossy(DcmData* data, bool lossless) {
    if (!data)
        return false;
    CMemory* stored = data->GetOrgPixelMemory();
    if (!stored || stored->GetLength() == 0) {
        Log("EncodeJPEG2000Lossy(DcmData* dcmdata) : if( !org_image_data)");
        return false;
    }
    IOD* pixels = data->FindElt(tags::kPixelData);
    if (!pixels)
        return false;
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    const uint32_t bytesPerSample = info.BytesPerSample();
    const uint64_t frameBytes = info.FrameBytes(bytesPerSample);
    // Bits Stored becomes the precision of the code stream, so it must lie between 1 and Bits
    // Allocated, which may not exceed the two bytes a sample can take.
    if (!info.hasBitsAllocated || !info.hasBitsStored || info.bitsAllocated > 16 || info.bitsStored == 0 ||
        info.bitsStored > info.bitsAllocated || (info.samples != 1 && info.samples != 3) || frameBytes == 0) {
        Log("jpeg2000 encode: the image attributes are not valid");
        return false;
    }
    const BYTE setting = data->m_compressionSetting;
    // Settings 11 to 50 are percentages of the raw size, so 25 gives 0.25. Anything outside,
    // including 10 and 51, falls back to 0.1. Lossless encoding ignores the rate.
    const double rate = setting >= 11 && setting <= 50 ? setting / 100.0 : 0.1;
    const bool isSigned = info.representation == 1;
    const uint64_t pixelCount = uint64_t{info.rows} * info.columns;

    std::vector<std::vector<BYTE>> encoded;
    std::vector<BYTE> frame, pixelOrder;
    for (uint32_t f = 0; f < info.frames; ++f) {
        if (!ReadStoredFrame(*stored, frameBytes, f, frame)) {
            Log("erreur lors de la lecture des pixels data");
            return false;
        }
        // Planar data holds all of one colour before the next, while the import expects the three
        // samples of a pixel side by side. The swap exchanges the two buffers without copying the
        // frame again.
        if (info.samples == 3 && info.planar == 1) {
            InterleaveFramePlanes(frame, pixelOrder, pixelCount, bytesPerSample);
            frame.swap(pixelOrder);
        }
        std::vector<BYTE> out;
        const bool ok =
            lossless ? EncodeFrameLossless(frame.data(), frame.size(), out, info.columns, info.rows, isSigned,
                                           info.samples, info.bitsAllocated, info.bitsStored)
                     : EncodeFrameLossy(frame.data(), frame.size(), out, info.columns, info.rows, isSigned,
                                        info.samples, info.bitsAllocated, info.bitsStored, rate);
        if (!ok) {
            char line[96];
            std::snprintf(line, sizeof line, "jpeg2000 encode: frame %u could not be encoded", f + 1);
            Log(line);
            return false;
        }
        // Each code stream is kept until the loop ends, so the compressed size of all frames must
        // fit in memory together.
        encoded.push_back(std::move(out));
    }
    if (!StoreEncodedFrames(*data, *pixels, encoded))
        return false;
    DeleteObsoleteAttributes(*data, false);
    if (info.samples == 3) {
        // EncodeFrame turns on the colour transform for three samples, so the label must name the
        // one used: RCT for lossless, ICT for lossy. The trailing space gives the text an even
        // length of 8.
        SetTextValue(*data, tags::kPhotometricInterpretation, lossless ? "YBR_RCT " : "YBR_ICT ");
        // The code stream interleaves the components, and a colour image must say how its pixels lie.
        SetWordValue(*data, tags::kPlanarConfiguration, 0);
    }
    return true;
}

bool JEncode::EncodeFrameLossy(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns,
                               WORD rows, bool isSigned, WORD samples, WORD bitsAllocated, WORD bitsStored,
                               double rate) {
    return EncodeFrame(bytes, length, out, columns, rows, isSigned, samples, bitsAllocated, bitsStored, false,
                       rate);
}

// The rate of 0.0 is only a placeholder, since the range test in EncodeFrame applies to lossy
// encoding alone.
bool JEncode::EncodeFrameLossless(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns,
                                  WORD rows, bool isSigned, WORD samples, WORD bitsAllocated,
                                  WORD bitsStored) {
    return EncodeFrame(bytes, length, out, columns, rows, isSigned, samples, bitsAllocated, bitsStored, true,
                       0.0);
}

bool JEncode::EncodeFrame(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns, WORD rows,
                          bool isSigned, WORD samples, WORD bitsAllocated, WORD bitsStored, bool lossless,
                          double rate) {
    // Cleared first, so that a failed call leaves no bytes of an earlier frame in the output.
    out.clear();
    // Written as a negated range so that a NaN is refused too. It also keeps zero out of the
    // division below.
    if (!lossless && !(rate > 0.0 && rate <= 1.0))
        return false;
    // The precision comes from Bits Stored and the byte width from Bits Allocated: 12 bits in 16
    // are read as two bytes, and the upper four bits are dropped.
    OpjImagePtr image = ImportRawSamples(bytes, length, columns, rows, isSigned, samples, bitsStored,
                                         SampleBytes(bitsAllocated));
    if (!image) {
        Log(lossless ? "jpeg2000 lossless error: cannot get the input image data"
                     : "jpeg2000 encode: cannot get the raw input image data");
        return false;
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder distribute its bits by the rate given in tcp_rates.
    parameters.cp_disto_alloc = 1;
    // The rate is a fraction of the raw size; OpenJPEG takes the compression ratio over the same size.
    parameters.tcp_rates[0] = lossless ? 0.0f : static_cast<float>(1.0 / rate);
    // Zero selects the reversible 5/3 wavelet, without which the samples could not be restored
    // exactly.
    parameters.irreversible = lossless ? 0 : 1;
    parameters.numresolution = Resolutions(columns, rows);
    parameters.tcp_mct = samples == 3 ? 1 : 0; // RCT with the 5/3 wavelet, ICT with the 9/7 one
    parameters.prog_order = OPJ_LRCP;
    parameters.cblockw_init = parameters.cblockh_init = 64;

    // Declared before the codec and the stream, so it is still alive when an early return destroys
    // them.
    J2kMemoryOutput output;
    // Produces a bare code stream without the JP2 file wrapper.
    OpjCodecPtr codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec) {
        Log(lossless ? "jpeg2000 lossless error: cannot open memopen for output"
                     : "jpeg2000 error: cannot open memopen for output");
        return false;
    }
    RouteJ2kMessages(codec.get());
    OpjStreamPtr stream;
    // The stream is opened only after a successful setup, so the null test below covers both
    // failures.
    if (opj_setup_encoder(codec.get(), &parameters, image.get()))
        stream = OpenJ2kOutput(output);
    if (!stream) {
        Log(lossless ? "jpeg2000 lossless error: cannot open memopen for output"
                     : "jpeg2000 error: cannot open memopen for output");
        return false;
    }
    // The three calls must run in this order, and the first failure skips the rest. The last one
    // completes the code stream, so its result matters as much as the others.
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) ||
        !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
        Log(lossless ? "jpeg2000 lossless encode: cannot encode image"
                     : "jpeg2000 encode: cannot encode image");
        return false;
    }
    // The stream still points at the output struct, so it is destroyed before the bytes are taken
    // away.
    stream.reset();
    out.swap(output.bytes);
    // Encapsulated fragments must have an even length: 1001 bytes become 1002, with the zero
    // placed after the end of the code stream.
    if (out.size() & 1)
        out.push_back(0);
    // An encoder that reported success but wrote nothing is still treated as a failure.
    return !out.empty();
}
