// Reading a disc's DICOMDIR of 10,000 images: our reader (the whole patient list) side by side with DCMTK's
// DcmDicomDir on the same file in the same run. The images are tiny secondary captures written by DCMTK,
// in 10 patients x 2 studies x 5 series x 100 images, and the DICOMDIR is made over them by dcmmkdir, once,
// in the build folder.
// The processor column counts every thread of the process.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "viewer/browser/cDCMDir.h"
#include "tests/support/BuildPath.h"

namespace {

// The product, 10 x 2 x 5 x 100 = 10,000, is the count both benchmarks demand. A disc already in
// the build folder is not made again when these numbers change, so delete the dicomdir10k folder
// along with such an edit.
constexpr int kPatients = 10, kStudies = 2, kSeries = 5, kImages = 100;

// Returns the disc's folder, or an empty string when the DICOMDIR could not be made. Both
// benchmarks call it before their timed loop, so making the disc stays out of the measured time.
std::string DiscFolder() {
    const std::string folder = std::string(GALDRIC_BENCH_DATA) + "/dicomdir10k";
    // The DICOMDIR gets its final name as the last step below, so its presence means dcmmkdir
    // finished. Without it the images are all written again.
    if (std::filesystem::exists(folder + "/DICOMDIR"))
        return folder;
    std::filesystem::create_directories(folder);
    for (int p = 1; p <= kPatients; ++p)
        for (int st = 1; st <= kStudies; ++st)
            for (int se = 1; se <= kSeries; ++se)
                for (int im = 1; im <= kImages; ++im) {
                    // Patient 3, study 2, series 5, image 7 gives P3/ST2/SE5/IM7. Each part is
                    // upper case, without an extension and within the 8 characters DICOM allows in
                    // a file ID component.
                    const std::string id = "P" + std::to_string(p) + "/ST" + std::to_string(st) + "/SE" +
                                           std::to_string(se) + "/IM" + std::to_string(im);
                    // This is the series UID, and the other two levels derive from it. For patient
                    // 3, study 2, series 5 it ends in 3.2.5; cutting at the last dot gives the
                    // study's 3.2, and image 7 appends its number for 3.2.5.7. All images of a
                    // series must share the first two for the records to group.
                    const std::string uid = "1.2.826.0.1.3680043.10.5417.9." + std::to_string(p) + "." +
                                            std::to_string(st) + "." + std::to_string(se);
                    std::filesystem::create_directories(
                        std::filesystem::path(folder + "/" + id).parent_path());
                    DcmFileFormat file;
                    DcmDataset* d = file.getDataset();
                    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
                    d->putAndInsertString(DCM_SOPInstanceUID, (uid + "." + std::to_string(im)).c_str());
                    d->putAndInsertString(DCM_PatientName, ("PATIENT^" + std::to_string(p)).c_str());
                    d->putAndInsertString(DCM_PatientID, std::to_string(p).c_str());
                    d->putAndInsertString(DCM_StudyInstanceUID, uid.substr(0, uid.rfind('.')).c_str());
                    d->putAndInsertString(DCM_SeriesInstanceUID, uid.c_str());
                    d->putAndInsertString(DCM_StudyDate, "20260101");
                    d->putAndInsertString(DCM_StudyTime, "120000");
                    d->putAndInsertString(DCM_StudyID, std::to_string(st).c_str());
                    d->putAndInsertString(DCM_Modality, "OT");
                    d->putAndInsertString(DCM_SeriesNumber, std::to_string(se).c_str());
                    d->putAndInsertString(DCM_InstanceNumber, std::to_string(im).c_str());
                    d->putAndInsertString(DCM_ConversionType, "WSD");
                    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
                    // One 8-bit sample for each of 2 x 2 pixels makes the 4 bytes of pixel data
                    // below, an even length as DICOM requires. Change these values together with
                    // the array.
                    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
                    d->putAndInsertUint16(DCM_Rows, 2);
                    d->putAndInsertUint16(DCM_Columns, 2);
                    d->putAndInsertUint16(DCM_BitsAllocated, 8);
                    d->putAndInsertUint16(DCM_BitsStored, 8);
                    d->putAndInsertUint16(DCM_HighBit, 7);
                    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
                    const Uint8 pixels[4] = {0, 1, 2, 3};
                    d->putAndInsertUint8Array(DCM_PixelData, pixels, 4);
                    file.saveFile((folder + "/" + id).c_str(), EXS_LittleEndianExplicit);
                }
    // The patients' folders are walked by dcmmkdir itself: 10,000 names would overflow one command line.
    const std::string command =
        "cd '" + folder + "' && dcmmkdir -q +r +D DICOMDIR.part P* && mv DICOMDIR.part DICOMDIR";
    if (std::system(command.c_str()) != 0)
        return std::string();
    return folder;
}

void BM_OurDicomDir(benchmark::State& state) {
    const std::string folder = DiscFolder();
    if (folder.empty()) {
        // SkipWithError only marks the run as failed, so the function has to return by itself.
        state.SkipWithError("dcmmkdir failed");
        return;
    }
    for (auto _ : state) {
        // Made anew in each iteration, so every pass loads the file again, and the list is walked
        // while its reader is still alive.
        cDCMDir dir;
        const DirPatientRecord* head = dir.LoadDicomDir(folder.c_str());
        int images = 0;
        for (const DirPatientRecord* p = head; p; p = p->next)
            for (const DirStudyRecord* s = p->firstStudy; s; s = s->next)
                for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next)
                    for (const DirImageRecord* i = e->firstImage; i; i = i->next)
                        ++images;
        // A null list counts as 0 images and fails here too, so a reader cannot look fast by
        // listing less.
        if (images != kPatients * kStudies * kSeries * kImages)
            state.SkipWithError("not every image was listed");
        benchmark::DoNotOptimize(images);
    }
}

void BM_DcmtkDicomDir(benchmark::State& state) {
    const std::string folder = DiscFolder();
    if (folder.empty()) {
        state.SkipWithError("dcmmkdir failed");
        return;
    }
    for (auto _ : state) {
        // The constructor reads the file, so it belongs inside the loop like LoadDicomDir above.
        DcmDicomDir dir((folder + "/DICOMDIR").c_str());
        int images = 0;
        DcmDirectoryRecord& root = dir.getRootRecord();
        // nextSub(nullptr) gives the first child and nextSub(p) the one after p, so the parent's
        // record is asked at each step, where our list follows next pointers.
        for (DcmDirectoryRecord* p = root.nextSub(nullptr); p; p = root.nextSub(p))
            for (DcmDirectoryRecord* s = p->nextSub(nullptr); s; s = p->nextSub(s))
                for (DcmDirectoryRecord* e = s->nextSub(nullptr); e; e = s->nextSub(e))
                    for (DcmDirectoryRecord* i = e->nextSub(nullptr); i; i = e->nextSub(i))
                        ++images;
        if (images != kPatients * kStudies * kSeries * kImages)
            state.SkipWithError("DCMTK did not list every image");
        benchmark::DoNotOptimize(images);
    }
}

} // namespace

// MeasureProcessCPUTime adds "/process_time" to the benchmark's name. The names given to
// PrintRatio in main carry that suffix and must follow a change of these options.
BENCHMARK(BM_OurDicomDir)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DcmtkDicomDir)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\n");
    reporter.PrintRatio(
        "our DICOMDIR reader / DCMTK's DcmDicomDir, 10,000 images (goal: at most 1, under 1 s)",
        "BM_OurDicomDir/process_time", "BM_DcmtkDicomDir/process_time");
    benchmark::Shutdown();
    return 0;
}
