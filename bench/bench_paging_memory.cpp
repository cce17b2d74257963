// The memory of the whole viewer while a long CT series is paged through and once it is closed, as a person
// pages it: the viewer started on a disc of one series of 512 x 512 slices (1,000 by default; --slices=N for
// another count, 10,000 for the largest), the series opened by a double-click in the lists, its prefetch left
// to read every file, then the tree's Down key pressed until the last slice shows, every slice shown in turn,
// and the viewer layout left by its close box. Resident memory (/proc/self/statm) is read at each step, above
// what the process held at the lists before the first opening:
// - series_MiB: with the series read whole and nothing paged; paged_MiB: once every slice was shown, and
//   paged_ratio = paged / series (goal at most 1.15);
// - closed_MiB: after the close (goal within 20 MiB of the lists, whatever was viewed);
// - the bytes the cached datasets hold, counted: their stored frames (frames_MiB) and their display buffers
//   (display_MiB, once every slice was shown).
// BM_OpenCloseCycles opens the series, pages 100 slices and closes it ten times: what each close leaves
// (first_close_MiB, tenth_close_MiB; goal: no growth). The discs are written into the build folder at their
// first use by DCMTK (slices with their own instance UIDs) and dcmmkdir, never committed.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/WholeViewerBench.h"
#include "pixels/PixelState.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/frame/CMainFrame.h"

namespace {

namespace fs = std::filesystem;
using wholeviewer::ViewerSuite;

constexpr int kSide = 512;
constexpr int kPagedPerCycle = 100;
const char kUidRoot[] = "1.2.826.0.1.3680043.10.5417";

int gSlices = 1000;

using bench::MiB;
using bench::ResidentBytes;

fs::path DiscFolder(int slices) {
    return fs::path(bench::DataFolder()) / ("pagingdisc" + std::to_string(slices));
}

// Slice k of patient 1, study 1, series 1, as the sample disc names its images.
bool WriteSlice(const fs::path& path, int k, const std::vector<Uint16>& pixels) {
    const std::string instance = std::string(kUidRoot) + ".3.1.1.1." + std::to_string(k + 1);
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    d.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
    d.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d.putAndInsertString(DCM_SOPInstanceUID, instance.c_str());
    d.putAndInsertString(DCM_StudyDate, "20240115");
    d.putAndInsertString(DCM_SeriesDate, "20240115");
    d.putAndInsertString(DCM_StudyTime, "101500");
    d.putAndInsertString(DCM_Modality, "CT");
    d.putAndInsertString(DCM_SeriesDescription, "Long CT");
    d.putAndInsertString(DCM_PatientName, "PAGING^BENCH");
    d.putAndInsertString(DCM_PatientID, "GALD0001");
    d.putAndInsertString(DCM_PatientBirthDate, "19700101");
    d.putAndInsertString(DCM_PatientSex, "O");
    d.putAndInsertString(DCM_StudyInstanceUID, (std::string(kUidRoot) + ".1.1.1").c_str());
    d.putAndInsertString(DCM_SeriesInstanceUID, (std::string(kUidRoot) + ".2.1.1.1").c_str());
    d.putAndInsertString(DCM_StudyID, "1");
    d.putAndInsertString(DCM_SeriesNumber, "1");
    d.putAndInsertString(DCM_InstanceNumber, std::to_string(k + 1).c_str());
    d.putAndInsertString(DCM_PixelSpacing, "0.75\\0.75");
    d.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d.putAndInsertString(DCM_ImagePositionPatient, ("-191.625\\-191.625\\" + std::to_string(k)).c_str());
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_Rows, kSide);
    d.putAndInsertUint16(DCM_Columns, kSide);
    d.putAndInsertUint16(DCM_BitsAllocated, 16);
    d.putAndInsertUint16(DCM_BitsStored, 12);
    d.putAndInsertUint16(DCM_HighBit, 11);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    d.putAndInsertString(DCM_WindowCenter, "40");
    d.putAndInsertString(DCM_WindowWidth, "400");
    d.putAndInsertString(DCM_RescaleIntercept, "-1024");
    d.putAndInsertString(DCM_RescaleSlope, "1");
    if (d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()))
            .bad())
        return false;
    return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// The disc: the sample disc's program folder (its files linked), DICOM/P1/ST1/SE1/IM1..IM<slices> and the
// DICOMDIR over them; made once, marked whole by a last file.
bool MakeDisc(int slices) {
    const fs::path disc = DiscFolder(slices);
    if (fs::exists(disc / "made"))
        return true;
    std::fprintf(stderr, "making %s\n", disc.c_str());
    std::error_code ec;
    fs::remove_all(disc, ec);
    const fs::path program = disc / "PELLIX", series = disc / "DICOM" / "P1" / "ST1" / "SE1";
    fs::create_directories(program, ec);
    fs::create_directories(series, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GALDRIC_DISC_DIR) / "PELLIX", ec))
        fs::create_symlink(entry.path(), program / entry.path().filename(), ec);
    if (ec)
        return false;
    // Sixteen pictures, moved a little from one to the next, over and over.
    std::vector<std::vector<Uint16>> pictures(16, std::vector<Uint16>(std::size_t{kSide} * kSide));
    for (uint32_t f = 0; f < pictures.size(); ++f)
        bench::Phantom(kSide, f, pictures[f].data());
    for (int k = 0; k < slices; ++k)
        if (!WriteSlice(series / ("IM" + std::to_string(k + 1)), k, pictures[k % pictures.size()]))
            return false;
    const std::string command = "cd '" + disc.string() +
                                "' && dcmmkdir -q -nb -Nxc +r +F GALDRIC_PAGING +id '" + disc.string() +
                                "' +D '" + (disc / "DICOMDIR").string() + "' DICOM";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ofstream(disc / "made") << slices << "\n";
    return true;
}

// What the cached datasets hold: their stored frames and their display buffers, in bytes; the files read.
struct Held {
    int64_t frames = 0;
    int64_t display = 0;
    int loaded = 0;
};

Held CountHeld() {
    Held held;
    std::lock_guard<std::mutex> hold(gReaderLock);
    if (!gSeriesDatasetCache || !gSeriesFileList)
        return held;
    for (std::size_t i = 0; i < gSeriesDatasetCache->slots.size(); ++i) {
        const DcmData* data = gSeriesDatasetCache->slots[i];
        held.loaded += gSeriesFileList->loaded[i] ? 1 : 0;
        if (!data)
            continue;
        const PixelState& pixels = PixelsOf(*data);
        held.frames +=
            static_cast<int64_t>(pixels.StoredFrames().GetCount()) * pixels.StoredFrames().GetBlockSize();
        held.display += static_cast<int64_t>(pixels.GetDisplay8().size() + 2 * pixels.GetDisplay16().size());
    }
    return held;
}

bool EveryFileRead() {
    return ViewerSuite::PumpUntil([] { return CountHeld().loaded >= gSlices; }, 30 * 60 * 1000);
}

bool CloseViewerLayout() {
    if (!gViewerLayoutActive.load())
        return true;
    uitest::PressCloseBox(ViewerSuite::Frame()->m_hWnd);
    const bool closed = ViewerSuite::PumpUntil([] { return !gViewerLayoutActive.load(); });
    ViewerSuite::Pump();
    return closed;
}

// The tree takes the keyboard (a click on its selected image), then Down until slice `last` shows.
bool PageTo(int last) {
    CTreeCtrl& tree = ViewerSuite::Tree()->GetTreeCtrl();
    RECT item{};
    if (!tree.GetItemRect(tree.GetSelectedItem(), &item, TRUE))
        return false;
    uitest::MouseClick(ViewerSuite::Tree()->m_hWnd,
                       POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    ViewerSuite::Pump();
    for (int step = 0; step <= last; ++step) {
        if (ViewerSuite::Shows(0, 1, 1, 1, last))
            return true;
        uitest::KeyClick(ViewerSuite::Tree()->m_hWnd, VK_DOWN);
        ViewerSuite::Pump();
    }
    return ViewerSuite::Shows(0, 1, 1, 1, last);
}

int64_t gLists = -1; // resident bytes at the lists before the first opening

void BM_PageWholeSeries(benchmark::State& state) {
    double series = 0, paged = 0, closed = 0, frames = 0, display = 0;
    for (auto _ : state) {
        if (!CloseViewerLayout() || !ViewerSuite::OpenSeries(1, 1, 1) || !EveryFileRead()) {
            state.SkipWithError("the series could not be opened and read");
            break;
        }
        const int64_t withSeries = ResidentBytes();
        frames = MiB(CountHeld().frames);
        if (!PageTo(gSlices)) {
            state.SkipWithError("the series could not be paged to its end");
            break;
        }
        const int64_t afterPaging = ResidentBytes();
        display = MiB(CountHeld().display);
        if (!CloseViewerLayout()) {
            state.SkipWithError("the viewer layout did not close");
            break;
        }
        series = MiB(withSeries - gLists);
        paged = MiB(afterPaging - gLists);
        closed = MiB(ResidentBytes() - gLists);
    }
    state.counters["slices"] = gSlices;
    state.counters["series_MiB"] = series;
    state.counters["paged_MiB"] = paged;
    state.counters["paged_ratio"] = series > 0 ? paged / series : 0;
    state.counters["closed_MiB"] = closed;
    state.counters["frames_MiB"] = frames;
    state.counters["display_MiB"] = display;
}

void BM_OpenCloseCycles(benchmark::State& state) {
    double first = 0, tenth = 0, most = 0;
    for (auto _ : state) {
        for (int cycle = 1; cycle <= 10; ++cycle) {
            if (!CloseViewerLayout() || !ViewerSuite::OpenSeries(1, 1, 1) || !EveryFileRead() ||
                !PageTo(std::min(gSlices, kPagedPerCycle)) || !CloseViewerLayout()) {
                state.SkipWithError("a cycle could not open, page and close the series");
                return;
            }
            const double left = MiB(ResidentBytes() - gLists);
            std::printf("%s%.1f", cycle == 1 ? "left after each close (MiB):" : ", ", left);
            if (cycle == 1)
                first = left;
            tenth = left;
            most = std::max(most, left);
        }
        std::printf("\n");
    }
    state.counters["first_close_MiB"] = first;
    state.counters["tenth_close_MiB"] = tenth;
    state.counters["most_close_MiB"] = most;
    state.counters["growth_MiB"] = tenth - first;
}

void Settings(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);
}
BENCHMARK(BM_PageWholeSeries)->Apply(Settings)->Repetitions(3);
BENCHMARK(BM_OpenCloseCycles)->Apply(Settings)->Repetitions(1);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--slices=", 9) == 0)
            gSlices = std::max(1, std::atoi(argv[i] + 9));
        else
            args.push_back(argv[i]);
    }
    if (!MakeDisc(gSlices)) {
        std::fprintf(stderr, "the disc of %d slices could not be made\n", gSlices);
        return 1;
    }
    if (!bench::StartViewerOnDisc(DiscFolder(gSlices)))
        return 1;
    ViewerSuite::Pump();
    const int64_t cold = ResidentBytes();
    // The viewer layout's grid and display controls are made at the first opening, once for the program:
    // the lists' level is taken after one opening closed at once.
    if (!ViewerSuite::OpenSeries(1, 1, 1) || !CloseViewerLayout()) {
        std::fprintf(stderr, "the series could not be opened\n");
        return 1;
    }
    gLists = ResidentBytes();
    std::printf("lists: %.1f MiB at start, %.1f MiB once the viewer layout was made\n", MiB(cold),
                MiB(gLists));
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ViewerSuite::StopViewer();
    benchmark::Shutdown();
    return 0;
}
