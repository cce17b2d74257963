// Reading a DICOM file: our Part 10 reader (DcmData::LoadFile, whole file, all frames, as the image loader
// reads) side by side with DCMTK's DcmFileFormat::loadFile on the same files in the same run, for a
// 512 x 512 16-bit image and a file of about 100 MB (200 such frames). DCMTK leaves values above 4 KB in
// the file until they are used; the "all values" runs make it load them, which is the work our reader does.
// The ratios printed at the end are our time over DCMTK's (below 1: faster).
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/DicomBytes.h"

namespace {

struct Files {
    std::string folder;
    std::string small; // native paths
    std::string large;
};

// A CT-like header of a few dozen elements, then `frames` frames of 512 x 512 16-bit samples.
std::string Image(int frames) {
    DicomBytes d;
    d.Text(0x0008, 0x0005, "CS", "ISO_IR 100").Text(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\AXIAL");
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.77.1", '\0');
    d.Text(0x0008, 0x0020, "DA", "20240115")
        .Text(0x0008, 0x0030, "TM", "102030")
        .Text(0x0008, 0x0060, "CS", "CT");
    d.Text(0x0008, 0x0070, "LO", "GALDRIC").Text(0x0008, 0x1030, "LO", "BENCH STUDY");
    DicomBytes item;
    item.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0')
        .Text(0x0008, 0x1155, "UI", "1.2.3.4", '\0');
    d.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Item().Raw(item.bytes).ItemEnd().SequenceEnd();
    d.Text(0x0010, 0x0010, "PN", "DOE^JOHN")
        .Text(0x0010, 0x0020, "LO", "GALD0001")
        .Text(0x0010, 0x0030, "DA", "19700101");
    d.Text(0x0018, 0x0050, "DS", "2").Text(0x0018, 0x0060, "DS", "120");
    d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.1.1", '\0');
    d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.2.1", '\0');
    d.Text(0x0020, 0x0013, "IS", "1").Text(0x0020, 0x0032, "DS", "-127.75\\-127.75\\0");
    d.Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    if (frames > 1)
        d.Text(0x0028, 0x0008, "IS", std::to_string(frames));
    d.Us(0x0028, 0x0010, 512).Us(0x0028, 0x0011, 512).Text(0x0028, 0x0030, "DS", "0.5\\0.5");
    d.Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12).Us(0x0028, 0x0102, 11).Us(0x0028, 0x0103, 0);
    d.Text(0x0028, 0x1050, "DS", "40").Text(0x0028, 0x1051, "DS", "400");
    d.Text(0x0028, 0x1052, "DS", "-1024").Text(0x0028, 0x1053, "DS", "1");
    std::string pixels(static_cast<std::size_t>(frames) * 512 * 512 * 2, '\0');
    for (std::size_t i = 0; i < pixels.size(); i += 2)
        pixels[i] = static_cast<char>(i / 2 % 4096), pixels[i + 1] = static_cast<char>(i / 2 % 4096 >> 8);
    d.Element(0x7FE0, 0x0010, "OW", pixels);
    return DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
}

const Files& TheFiles() {
    static const Files files = [] {
        Files f;
        std::string folder = (std::filesystem::temp_directory_path() / "bench_reader-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        f.folder = folder;
        f.small = folder + "/small.dcm";
        f.large = folder + "/large.dcm";
        std::ofstream(f.small, std::ios::binary) << Image(1);
        std::ofstream(f.large, std::ios::binary) << Image(200);
        // The dictionary is read from the current folder.
        std::filesystem::copy_file(GALDRIC_DICOM_DIC, folder + "/dicom.dic");
        if (chdir(folder.c_str()) != 0 || !gDictionary.Load())
            std::abort();
        return f;
    }();
    return files;
}

void Ours(benchmark::State& state, const std::string& native) {
    const std::string path = winpath::FromNative(native);
    for (auto _ : state) {
        DcmData data;
        if (!data.LoadFile(path.c_str(), true, false))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.GetOrgPixelMemory()->GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(native)));
}

void Dcmtk(benchmark::State& state, const std::string& native, bool allValues) {
    const Uint32 maxReadLength = allValues ? std::numeric_limits<Uint32>::max() : DCM_MaxReadLength;
    for (auto _ : state) {
        DcmFileFormat file;
        if (file.loadFile(native.c_str(), EXS_Unknown, EGL_noChange, maxReadLength).bad())
            state.SkipWithError("read failed");
        const Uint16* pixels = nullptr;
        if (allValues)
            file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels);
        benchmark::DoNotOptimize(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(native)));
}

void BM_Galdric_Small(benchmark::State& s) {
    Ours(s, TheFiles().small);
}
void BM_Dcmtk_Small_AllValues(benchmark::State& s) {
    Dcmtk(s, TheFiles().small, true);
}
void BM_Dcmtk_Small_Deferred(benchmark::State& s) {
    Dcmtk(s, TheFiles().small, false);
}
void BM_Galdric_Large(benchmark::State& s) {
    Ours(s, TheFiles().large);
}
void BM_Dcmtk_Large_AllValues(benchmark::State& s) {
    Dcmtk(s, TheFiles().large, true);
}
void BM_Dcmtk_Large_Deferred(benchmark::State& s) {
    Dcmtk(s, TheFiles().large, false);
}

BENCHMARK(BM_Galdric_Small)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dcmtk_Small_AllValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dcmtk_Small_Deferred)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Galdric_Large)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Dcmtk_Large_AllValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Dcmtk_Large_Deferred)->Unit(benchmark::kMillisecond);

// The console report, keeping each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* label, const std::string& ours, const std::string& theirs) const {
        auto a = m_seconds.find(ours), b = m_seconds.find(theirs);
        if (a != m_seconds.end() && b != m_seconds.end() && b->second > 0)
            std::printf("ratio %-42s %6.2f\n", label, a->second / b->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nour time / DCMTK's time (goal: at most 1)\n");
    reporter.PrintRatio("512x512 16-bit, DCMTK loading all values", "BM_Galdric_Small",
                        "BM_Dcmtk_Small_AllValues");
    reporter.PrintRatio("512x512 16-bit, DCMTK deferring pixels", "BM_Galdric_Small",
                        "BM_Dcmtk_Small_Deferred");
    reporter.PrintRatio("100 MB, DCMTK loading all values", "BM_Galdric_Large", "BM_Dcmtk_Large_AllValues");
    reporter.PrintRatio("100 MB, DCMTK deferring pixels", "BM_Galdric_Large", "BM_Dcmtk_Large_Deferred");
    std::error_code ec;
    if (!TheFiles().folder.empty())
        std::filesystem::remove_all(TheFiles().folder, ec);
    benchmark::Shutdown();
    return 0;
}
