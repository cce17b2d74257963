// Files that are not DICOM images, found in a "NOTDICOM" folder beside a study's images, listed as one
// more series of that study only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/paths.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/support/TempDir.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/cDCMDir.h"

namespace {

using namespace dirbytes;

// The documents' series of a study: "number|file ID|referenced UID" of each image, in list order.
std::vector<std::string> Documents(const DirStudyRecord* study) {
    std::vector<std::string> out;
    for (const DirSeriesRecord* e = study->firstSeries; e; e = e->next) {
        if (e->seriesInstanceUid.find(cDCMDir::kNonDicomMarker) == std::string::npos)
            continue;
        EXPECT_EQ(e->modality, "NON DICOM ");
        EXPECT_EQ(e->seriesNumber, "(NON DICOM) ");
        for (const DirImageRecord* i = e->firstImage; i; i = i->next)
            out.push_back(i->instanceNumber + "|" + i->referencedFileId + "|" +
                          i->referencedSopInstanceInFile);
    }
    return out;
}

TEST(NonDicomFiles, EachStudyListsItsOwnDocumentsOnly) {
    TempDir disc;
    // Every file ID starts with the same folder; each study has its own folder below it.
    const std::string longUid = "1.2.3." + std::string(56, '7');
    const std::string records =
        Item(Patient("P", "1"), true) + Item(Study("1.1"), true) + Item(Series("1.1.1"), true) +
        Item(Image("DICOM\\P1\\ST1\\SE1\\IM1", "1.1.1.1"), true) + Item(Series("1.1.2"), true) +
        Item(Image("DICOM\\P1\\ST1\\SE2\\IM1", "1.1.2.1"), true) + Item(Study(longUid), true) +
        Item(Series("1.2.1"), true) + Item(Image("DICOM\\P1\\ST2\\SE1\\IM1", "1.2.1.1"), true) +
        Item(Study("1.3"), true); // no images: nothing is looked for
    disc.Write("DICOMDIR", File(records));
    const std::string longName = std::string(120, 'n') + ".pdf";
    for (const char* f : {"a.pdf", "b.jpg", "c.txt"})
        disc.Write(std::string("DICOM/P1/ST1/NOTDICOM/") + f, "x");
    disc.Write("DICOM/P1/ST2/NOTDICOM/" + longName, "y");
    disc.Write("DICOM/P1/ST2/NOTDICOM/sub/hidden.pdf", "z"); // sub-folders are not listed
    disc.Write("DICOM/NOTDICOM/shared.pdf", "w");            // the common folder belongs to no study
    disc.Write("NOTDICOM/root.pdf", "v");

    cDCMDir dir;
    const DirPatientRecord* head = dir.OpenDicomDir(disc.path().c_str());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(dir.AddNonDicomFiles("NOTDICOM", disc.path().c_str()), 0);
    const DirStudyRecord* first = head->firstStudy;
    ASSERT_NE(first, nullptr);
    const DirStudyRecord* second = first->next;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->next, nullptr);
    EXPECT_EQ(Documents(first), std::vector<std::string>({"1 |DICOM\\P1\\ST1\\NOTDICOM\\c.txt|3",
                                                          "2 |DICOM\\P1\\ST1\\NOTDICOM\\b.jpg|2",
                                                          "3 |DICOM\\P1\\ST1\\NOTDICOM\\a.pdf|1"}));
    EXPECT_EQ(Documents(second),
              std::vector<std::string>({"1 |DICOM\\P1\\ST2\\NOTDICOM\\" + longName + "|1"}));
    EXPECT_TRUE(Documents(second->next).empty());
    EXPECT_EQ(second->next->firstSeries, nullptr);

    // The marker survives a long study UID.
    const DirSeriesRecord* docs = second->firstSeries->next;
    ASSERT_NE(docs, nullptr);
    EXPECT_LE(docs->seriesInstanceUid.size(), cDCMDir::kUidChars);
    EXPECT_EQ(docs->seriesInstanceUid.substr(docs->seriesInstanceUid.size() - 8), "NONDICOM");
    EXPECT_TRUE(std::filesystem::exists(winpath::Resolve(docs->firstImage->fullPath)));

    // A second scan finds every file listed already.
    dir.AddNonDicomFiles("NOTDICOM", disc.path().c_str());
    EXPECT_EQ(Documents(first).size(), 3u);
    EXPECT_EQ(Documents(second).size(), 1u);

    // Without a folder, the one the directory was read from; the viewer opens each file there.
    cDCMDir read;
    ASSERT_NE(read.OpenDicomDir(disc.path().c_str()), nullptr);
    read.AddNonDicomFiles("NOTDICOM");
    ASSERT_NE(read.GetHead()->firstStudy, nullptr);
    EXPECT_EQ(Documents(read.GetHead()->firstStudy), Documents(first));
    for (const DirSeriesRecord* e = read.GetHead()->firstStudy->firstSeries; e; e = e->next) {
        if (e->seriesInstanceUid.find(cDCMDir::kNonDicomMarker) == std::string::npos)
            continue;
        for (const DirImageRecord* i = e->firstImage; i; i = i->next)
            EXPECT_TRUE(std::filesystem::is_regular_file(
                winpath::Resolve(browser::DiscImagePath(i->referencedFileId, read.GetDiscFolder()))))
                << i->referencedFileId;
    }
}

TEST(NonDicomFiles, StudyFolderIsTheOneItsImagesShare) {
    const struct {
        std::vector<std::string> fileIds;
        const char* folder;
    } cases[] = {
        {{"ST1\\SE1\\IM1", "ST1\\SE1\\IM2"}, "ST1"},
        {{"DICOM\\P1\\ST1\\SE1\\IM1", "DICOM\\P1\\ST1\\SE2\\IM1"}, "DICOM\\P1\\ST1"},
        {{"IM1"}, ""},
        {{"SE1\\IM1"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        DirStudyRecord study;
        DirSeriesRecord series;
        std::vector<DirImageRecord> images(c.fileIds.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            images[i].referencedFileId = c.fileIds[i];
            images[i].next = i + 1 < images.size() ? &images[i + 1] : nullptr;
        }
        series.firstImage = images.empty() ? nullptr : images.data();
        study.firstSeries = &series;
        EXPECT_EQ(cDCMDir::StudyFolderOf(study), c.folder);
    }
}

} // namespace
