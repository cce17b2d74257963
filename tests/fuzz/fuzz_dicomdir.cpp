// libFuzzer target for the DICOMDIR reader: any bytes read as a disc's directory end without a fault, with
// every text within its field and no more records than the file could hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/msgbox.h"
#include "tests/fuzz/FuzzSupport.h"
#include "viewer/browser/cDCMDir.h"

using fuzzsupport::Require;

namespace {
std::string g_folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = fuzzsupport::MakeScratchFolder("fuzz_dicomdir");
    // A file that is not DICOM is answered with a message box: answered at once.
    platform::SetMessageBoxPresenter([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput(g_folder + "/DICOMDIR", data, size);
    cDCMDir dir;
    const DirPatientRecord* head = dir.OpenDicomDir(g_folder.c_str());
    if (!head)
        return 0;
    std::size_t records = 0;
    for (const DirPatientRecord* p = head; p; p = p->next, ++records) {
        Require(p->name.size() <= cDCMDir::kNameChars && p->patientId.size() <= cDCMDir::kNameChars &&
                p->birthDate.size() <= cDCMDir::kDateChars);
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next, ++records) {
            Require(s->folder.size() <= cDCMDir::kFolderChars &&
                    s->studyInstanceUid.size() <= cDCMDir::kUidChars);
            for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next, ++records) {
                Require(e->modality.size() <= cDCMDir::kModalityChars &&
                        e->seriesInstanceUid.size() <= cDCMDir::kUidChars);
                for (const DirImageRecord* m = e->firstImage; m; m = m->next, ++records)
                    Require(m->referencedFileId.size() <= cDCMDir::kFileIdChars &&
                            m->restOfPath.size() <= cDCMDir::kRestChars &&
                            m->sopInstanceUid.size() <= cDCMDir::kUidChars);
            }
        }
    }
    // Every record but the empty head takes at least an item header of the file.
    Require(records <= size / 8 + 1);
    return 0;
}
