// A DICOMDIR is outside input: mutants of small directories, made by a fixed-seed mutator, must read
// without a fault, with every field within its capacity and no more records than the file could hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/support/Mutator.h"
#include "tests/support/TempDir.h"
#include "viewer/browser/cDCMDir.h"

namespace {

using namespace dirbytes;

TEST(DicomDirMutation, MutantsReadWithinBounds) {
    const std::vector<std::string> seeds = SeedFiles();
    const Mutator::Options options = {std::string("\xFE\xFF\x00\xE0\x0D\xDD\xFFSQOBUN\\^", 15), 8, 8, 600,
                                      4096};
    // A mutated "DICM" makes the reader say the disc is not DICOM: answered silently.
    const platform::MessageBoxPresenter old =
        platform::SetMessageBoxPresenter([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
    TempDir folder;
    // The seeds themselves read whole.
    for (const std::string& seed : seeds) {
        folder.Write("DICOMDIR", seed);
        cDCMDir dir;
        ASSERT_NE(dir.OpenDicomDir(folder.path().c_str()), nullptr);
        EXPECT_FALSE(dir.WasIncomplete());
    }
    constexpr int kMutants = 1500;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x44495244u + static_cast<uint32_t>(i), options);
        const std::string bytes = mutator.Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()]);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");
        folder.Write("DICOMDIR", bytes);
        cDCMDir dir;
        const DirPatientRecord* head = dir.OpenDicomDir(folder.path().c_str());
        if (!head)
            continue;
        std::size_t records = 0;
        for (const DirPatientRecord* p = head; p; p = p->next, ++records) {
            ASSERT_LE(p->name.size(), cDCMDir::kNameChars);
            for (const DirStudyRecord* s = p->firstStudy; s; s = s->next, ++records) {
                ASSERT_LE(s->folder.size(), cDCMDir::kFolderChars);
                for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next, ++records) {
                    ASSERT_LE(e->modality.size(), cDCMDir::kModalityChars);
                    for (const DirImageRecord* m = e->firstImage; m; m = m->next, ++records) {
                        ASSERT_LE(m->referencedFileId.size(), cDCMDir::kFileIdChars);
                        ASSERT_LE(m->restOfPath.size(), cDCMDir::kRestChars);
                        ASSERT_LE(m->sopInstanceUid.size(), cDCMDir::kUidChars);
                    }
                }
            }
        }
        // Every record but the empty head takes at least an item header of the file.
        ASSERT_LE(records, bytes.size() / 8 + 1);
    }
    platform::SetMessageBoxPresenter(old);
}

} // namespace
