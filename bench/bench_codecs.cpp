// Decoding through the codec layers against their libraries alone, on the same
// data in one run: a 512x512 CT-like frame in JPEG lossless (first-order
// prediction) through JDecode on a DcmData and through DCMTK's own dataset
// path, the one dcmdjpeg takes; a 1024x1024 12-bit image in JPEG 2000 through
// JDecode and through OpenJPEG alone. The ratios of the medians are printed,
// then each pair of repetitions' ratio with their median and spread; the goal
// is at most 1.10: the layers add no real cost.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmjpeg/djdecode.h"

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "pixels/JDecode.h"
#include "pixels/JEncode.h"

namespace {

const char kSopClass[] = "1.2.840.10008.5.1.4.1.1.2";
const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";
const char kJpeg2000Lossless[] = "1.2.840.10008.1.2.4.90";

void SetWord(DcmData& d, DicomTag tag, WORD value) {
    const BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
    d.SetDataOfTag(bytes, tag, 2);
}

// A slice of a body: air around an ellipse of soft tissue with two bones and
// noise, in CT numbers + 1024, 12 bits stored, unsigned.
std::vector<uint16_t> Phantom(int side) {
    std::vector<uint16_t> v(static_cast<std::size_t>(side) * side);
    std::mt19937 noise(3);
    std::normal_distribution<double> gauss(0.0, 12.0);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = (x - c) / (0.45 * side), dy = (y - c) / (0.33 * side);
            double hu = -1000;
            if (dx * dx + dy * dy < 1)
                hu = 40 + 20 * std::sin(x * 0.05) * std::cos(y * 0.07);
            for (double bx : {-0.25, 0.25}) {
                const double ex = (x - c - bx * side) / (0.06 * side), ey = (y - c) / (0.06 * side);
                if (ex * ex + ey * ey < 1)
                    hu = 1200;
            }
            const double stored = std::clamp(hu + 1024 + gauss(noise), 0.0, 4095.0);
            v[static_cast<std::size_t>(y) * side + x] = static_cast<uint16_t>(stored);
        }
    return v;
}

// A native monochrome dataset of the samples, as the reader leaves one.
std::unique_ptr<DcmData> NativeDataset(const std::vector<uint16_t>& samples, int side) {
    auto d = std::make_unique<DcmData>();
    d->SetDataOfTag(kSopClass, tags::kSOPClassUID, DcmData::kTextLength);
    d->SetDataOfTag("1.2.826.0.1.3680043.10.5417.99.1", tags::kSOPInstanceUID, DcmData::kTextLength);
    SetWord(*d, tags::kSamplesPerPixel, 1);
    d->SetDataOfTag("MONOCHROME2", tags::kPhotometricInterpretation, DcmData::kTextLength);
    SetWord(*d, tags::kRows, static_cast<WORD>(side));
    SetWord(*d, tags::kColumns, static_cast<WORD>(side));
    SetWord(*d, tags::kBitsAllocated, 16);
    SetWord(*d, tags::kBitsStored, 12);
    SetWord(*d, tags::kHighBit, 11);
    SetWord(*d, tags::kPixelRepresentation, 0);
    IOD* pixels = d->CreateElt(tags::kPixelData);
    CMemory* store = pixels->GetOrgPixelStore();
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    store->AllocMemory(bytes);
    store->Write(samples.data(), bytes);
    pixels->m_length = bytes;
    d->m_srcSyntax.SetFromUID("1.2.840.10008.1.2.1");
    return d;
}

// The dataset encoded to `uid` by our encoder, then turned into what the reader
// gives for such a file: the fragments as the stored pixel data, in the source
// syntax.
std::unique_ptr<DcmData> EncodedDataset(const std::vector<uint16_t>& samples, int side, const char* uid) {
    std::unique_ptr<DcmData> d = NativeDataset(samples, side);
    d->m_dstSyntax.SetFromUID(uid);
    if (JEncode().Encode(d.get()) != 1)
        return nullptr;
    IOD* pixels = d->FindElt(tags::kPixelData);
    pixels->m_orgPixels.swap(pixels->m_dstPixels);
    pixels->m_dstPixels.reset();
    d->m_srcSyntax.SetFromUID(uid);
    return d;
}

std::vector<BYTE> FirstFragment(const DcmData& d) {
    const IOD* pixels = d.FindElt(tags::kPixelData);
    const IOD* fragment = pixels->m_fragments->m_next;
    const BYTE* p = pixels->m_orgPixels->GetData() + fragment->m_fragmentOffset;
    return std::vector<BYTE>(p, p + fragment->m_fragmentLength);
}

struct Case {
    std::unique_ptr<DcmData> ours;
    std::vector<BYTE> codeStream;
};

Case& JpegCase() {
    static Case c = [] {
        Case k;
        k.ours = EncodedDataset(Phantom(512), 512, kJpegLossless);
        if (k.ours)
            k.codeStream = FirstFragment(*k.ours);
        return k;
    }();
    return c;
}

Case& J2kCase() {
    static Case c = [] {
        Case k;
        k.ours = EncodedDataset(Phantom(1024), 1024, kJpeg2000Lossless);
        if (k.ours)
            k.codeStream = FirstFragment(*k.ours);
        return k;
    }();
    return c;
}

// Our decode of the case's dataset, through the same entry the viewer uses.
void DecodeOurs(benchmark::State& state, Case& c) {
    if (!c.ours) {
        state.SkipWithError("the image could not be encoded");
        return;
    }
    for (auto _ : state) {
        JDecode decoder;
        if (decoder.Decode(c.ours.get()) != 1) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(c.ours->GetDstPixelMemory()->GetData());
    }
}

void BM_OursJpegLossless(benchmark::State& state) {
    DecodeOurs(state, JpegCase());
}

// DCMTK's dataset with the same fragment, decoded by chooseRepresentation as
// dcmdjpeg does; each pass decodes a fresh copy of the compressed dataset.
void BM_DcmtkJpegLossless(benchmark::State& state) {
    Case& c = JpegCase();
    if (c.codeStream.empty()) {
        state.SkipWithError("the frame could not be encoded");
        return;
    }
    ::DJDecoderRegistration::registerCodecs();
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_SOPClassUID, kSopClass);
    dataset.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.5417.99.1");
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset.putAndInsertUint16(DCM_Rows, 512);
    dataset.putAndInsertUint16(DCM_Columns, 512);
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 12);
    dataset.putAndInsertUint16(DCM_HighBit, 11);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    sequence->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    DcmOffsetList offsets;
    std::vector<BYTE> bytes = c.codeStream;
    sequence->storeCompressedFrame(offsets, bytes.data(), static_cast<Uint32>(bytes.size()), 0);
    pixelData->putOriginalRepresentation(EXS_JPEGProcess14SV1, nullptr, sequence);
    dataset.insert(pixelData);
    for (auto _ : state) {
        DcmDataset pass(dataset); // the compressed dataset as read, decoded once
        if (pass.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) {
            state.SkipWithError("DCMTK could not decode the frame");
            break;
        }
        const Uint16* decoded = nullptr;
        if (pass.findAndGetUint16Array(DCM_PixelData, decoded).bad() || !decoded) {
            state.SkipWithError("DCMTK gave no decoded pixel data");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    ::DJDecoderRegistration::cleanup();
}

void BM_OursJpeg2000(benchmark::State& state) {
    DecodeOurs(state, J2kCase());
}

// OpenJPEG alone: the code stream read from memory into its own image, nothing
// copied out.
struct Input {
    const BYTE* data;
    std::size_t length;
    std::size_t position;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* in = static_cast<Input*>(user);
    if (in->position >= in->length)
        return static_cast<OPJ_SIZE_T>(-1);
    n = std::min<OPJ_SIZE_T>(n, in->length - in->position);
    std::memcpy(buffer, in->data + in->position, n);
    in->position += n;
    return n;
}
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
    auto* in = static_cast<Input*>(user);
    in->position += static_cast<std::size_t>(n);
    return n;
}
OPJ_BOOL Seek(OPJ_OFF_T to, void* user) {
    static_cast<Input*>(user)->position = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

void BM_OpenJpeg2000(benchmark::State& state) {
    Case& c = J2kCase();
    if (c.codeStream.empty()) {
        state.SkipWithError("the image could not be encoded");
        return;
    }
    for (auto _ : state) {
        Input input{c.codeStream.data(), c.codeStream.size(), 0};
        opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        opj_stream_set_read_function(stream, Read);
        opj_stream_set_skip_function(stream, Skip);
        opj_stream_set_seek_function(stream, Seek);
        opj_stream_set_user_data(stream, &input, nullptr);
        opj_stream_set_user_data_length(stream, input.length);
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_setup_decoder(codec, &parameters);
        opj_image_t* image = nullptr;
        const bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
                        opj_end_decompress(codec, stream);
        benchmark::DoNotOptimize(image);
        opj_image_destroy(image);
        opj_destroy_codec(codec);
        opj_stream_destroy(stream);
        if (!ok) {
            state.SkipWithError("OpenJPEG could not decode the image");
            break;
        }
    }
}

BENCHMARK(BM_OursJpegLossless)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DcmtkJpegLossless)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OursJpeg2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenJpeg2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\nour time / the library's time (goal: at most 1.10)\n");
    reporter.PrintRatio("JPEG lossless 512x512, DCMTK", "BM_OursJpegLossless/process_time",
                        "BM_DcmtkJpegLossless/process_time");
    reporter.PrintRatio("JPEG 2000 1024x1024, OpenJPEG", "BM_OursJpeg2000/process_time",
                        "BM_OpenJpeg2000/process_time");
    reporter.PrintPairRatios("JPEG lossless 512x512, DCMTK", "BM_OursJpegLossless/process_time",
                             "BM_DcmtkJpegLossless/process_time");
    reporter.PrintPairRatios("JPEG 2000 1024x1024, OpenJPEG", "BM_OursJpeg2000/process_time",
                             "BM_OpenJpeg2000/process_time");
    benchmark::Shutdown();
    return 0;
}
