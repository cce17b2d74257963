// The DICOMDIR reader: hand-made records (defined and undefined lengths, merging of patients, record
// types, malformed files) and directories written by DCMTK's dcmmkdir, including the sample disc.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/support/TempDir.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/cDCMDir.h"
#include "tests/support/BuildPath.h"

namespace {

using namespace dirbytes;

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// The tree as one line per record, indented by level, values without their padding: "P name|id",
// "  S uid", "    E uid", "      I fileId".
std::string Outline(const DirPatientRecord* head) {
    std::string out;
    for (const DirPatientRecord* p = head; p; p = p->next) {
        out += "P " + Trim(p->name) + "|" + Trim(p->patientId) + "\n";
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next) {
            out += "  S " + Trim(s->studyInstanceUid) + "\n";
            for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next) {
                out += "    E " + Trim(e->seriesInstanceUid) + "\n";
                for (const DirImageRecord* i = e->firstImage; i; i = i->next)
                    out += "      I " + Trim(i->referencedFileId) + "\n";
            }
        }
    }
    return out;
}

// Reads `bytes` written as a DICOMDIR into `dir`; the tree's outline, or "(null)".
std::string ReadOutline(const std::string& bytes, cDCMDir& dir) {
    TempDir folder;
    folder.Write("DICOMDIR", bytes);
    const DirPatientRecord* head = dir.OpenDicomDir(folder.path().c_str());
    return head ? Outline(head) : "(null)";
}

std::string ReadOutline(const std::string& bytes) {
    cDCMDir dir;
    return ReadOutline(bytes, dir);
}

// One patient with a study, a series and two images; one of them has an icon sequence nested inside.
std::string SmallTree(bool undefined) {
    const std::string icon =
        Sequence(0x00880200,
                 Item(Element(0x00280010, "US", std::string("\x40\x00", 2)) +
                          Sequence(0x00081140, Item(Element(0x00081155, "UI", "9.9"), !undefined), undefined),
                      undefined),
                 undefined);
    return Item(Patient("DOE^JOHN", "ID1"), undefined) + Item(Study("1.1"), undefined) +
           Item(Series("1.1.1"), undefined) +
           Item(Image("DICOM\\P1\\ST1\\SE1\\IM1", "1.1.1.1") + icon, undefined) +
           Item(Image("DICOM\\P1\\ST1\\SE1\\IM2", "1.1.1.2"), undefined);
}

const char* kSmallOutline = "P DOE JOHN|ID1\n  S 1.1\n    E 1.1.1\n      I DICOM\\P1\\ST1\\SE1\\IM1\n"
                            "      I DICOM\\P1\\ST1\\SE1\\IM2\n";

TEST(DicomDir, DefinedAndUndefinedLengthsGiveTheSameTree) {
    for (bool items : {false, true})
        for (bool sequence : {false, true}) {
            SCOPED_TRACE(testing::Message() << "undefined items " << items << ", sequence " << sequence);
            EXPECT_EQ(ReadOutline(File(SmallTree(items), sequence)), kSmallOutline);
        }
}

TEST(DicomDir, PathSplitAndPersonNames) {
    cDCMDir dir;
    ASSERT_NE(ReadOutline(File(SmallTree(true)), dir), "(null)");
    const DirStudyRecord* study = dir.GetHead()->firstStudy;
    EXPECT_EQ(study->folder, "DICOM");
    EXPECT_EQ(study->firstSeries->subFolder, "P1");
    EXPECT_EQ(study->firstSeries->firstImage->restOfPath, "ST1\\SE1\\IM1");
    EXPECT_EQ(study->firstSeries->firstImage->next->rows, 0); // the icon's rows stay in the icon

    const struct {
        const char* fileId;
        size_t position;
        const char* first;
        const char* second;
        const char* rest;
    } paths[] = {{"A", 0, "A", "", ""}, {"A\\B\\C\\D", 0, "A", "B", "C\\D"}, {"A\\", 0, "A", "", ""}};
    for (const auto& p : paths) {
        std::string first, second, rest;
        size_t position = p.position;
        cDCMDir::TakePathComponent(first, p.fileId, position, cDCMDir::kFolderChars);
        cDCMDir::TakePathComponent(second, p.fileId, position, cDCMDir::kSubFolderChars);
        cDCMDir::TakeRestOfPath(rest, p.fileId, position, cDCMDir::kRestChars);
        EXPECT_EQ(first + "|" + second + "|" + rest, std::string(p.first) + "|" + p.second + "|" + p.rest);
    }
    std::string name;
    cDCMDir::CopyPersonName(name, "DOE^JOHN^^", cDCMDir::kNameChars);
    EXPECT_EQ(name, "DOE JOHN  ");
}

TEST(DicomDir, PatientsMergeOnlyWhenNameAndIdMatch) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> patients; // name, ID; each with one study
        const char* outline;
    };
    const std::vector<Case> cases = {
        {"same name and ID, blanks aside", {{"DOE^JO", "7"}, {" DOE^JO", "7"}}, "P DOE JO|7\n  S 1\n  S 2\n"},
        {"same name, other ID", {{"DOE^JO", "7"}, {"DOE^JO", "8"}}, "P DOE JO|7\n  S 1\nP DOE JO|8\n  S 2\n"},
        {"names differing in case", {{"DOE", "7"}, {"doe", "7"}}, "P DOE|7\n  S 1\nP doe|7\n  S 2\n"},
        {"anonymised: empty names", {{"", "A1"}, {"", "A2"}}, "P |A1\n  S 1\nP |A2\n  S 2\n"},
        {"neither name nor ID: a patient of its own",
         {{"X", "1"}, {"", ""}, {"", ""}},
         "P X|1\n  S 1\nP |\n  S 2\nP |\n  S 3\n"},
        {"first patient without name nor ID", {{"", ""}, {"X", "1"}}, "P |\n  S 1\nP X|1\n  S 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string records;
        int n = 0;
        for (const auto& [name, id] : c.patients)
            records += Item(Patient(name, id), true) + Item(Study(std::to_string(++n)), true);
        EXPECT_EQ(ReadOutline(File(records)), c.outline);
    }
}

TEST(DicomDir, RecordsOfOtherTypesAreNotImages) {
    std::string records = Item(Patient("P", "1"), true) + Item(Study("1"), true) + Item(Series("1.1"), true);
    for (const char* type : {"SR DOCUMENT", "SPECTROSCOPY", "PRESENTATION", "KEY OBJECT DOC", "PRIVATE"})
        records += Item(Image(std::string("X\\") + type, "7", type), true);
    records += Item(Image("DICOM\\IM1", "8"), true);
    EXPECT_EQ(ReadOutline(File(records)), "P P|1\n  S 1\n    E 1.1\n      I DICOM\\IM1\n");
}

TEST(DicomDir, FailedRecordLeaksNothingIntoTheNext) {
    // A study without UID nor ID is dropped, with its description; its series go nowhere.
    const std::string records =
        Item(Patient("P", "1"), true) + Item(Study("1"), true) +
        Item(Element(0x00041430, "CS", "STUDY") + Element(0x00081030, "LO", "LEAK"), true) +
        Item(Series("9.9"), true) + Item(Study("2"), true);
    cDCMDir dir;
    EXPECT_EQ(ReadOutline(File(records), dir), "P P|1\n  S 1\n  S 2\n");
    EXPECT_EQ(dir.GetHead()->firstStudy->next->studyDescription, "");
}

TEST(DicomDir, LongValuesAreCutAndTheWalkStaysInStep) {
    const std::string longId = "DICOM\\" + std::string(64, 'A') + "\\B";
    const std::string records = Item(Patient(std::string(300, 'N'), "1"), false) + Item(Study("1"), false) +
                                Item(Series("1.1"), false) + Item(Image(longId, "1.1.1"), false);
    cDCMDir dir;
    EXPECT_EQ(ReadOutline(File(records, false), dir), "P " + std::string(cDCMDir::kNameChars, 'N') +
                                                          "|1\n  S 1\n    E 1.1\n      I " + longId + "\n");
    EXPECT_EQ(dir.GetHead()->name, std::string(cDCMDir::kNameChars, 'N'));
    EXPECT_EQ(dir.GetHead()->firstStudy->firstSeries->firstImage->referencedFileId, longId);
}

TEST(DicomDir, NotDicomOrMissing) {
    static std::vector<std::string> shown;
    shown.clear();
    platform::MessageBoxPresenter old = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT) {
        shown.emplace_back(text);
        return IDOK;
    });
    EXPECT_EQ(ReadOutline(std::string(128, '\0') + "DICX" + SmallTree(true)), "(null)");
    EXPECT_EQ(shown, std::vector<std::string>({"Ce CD n'est pas DICOM"}));
    cDCMDir dir;
    EXPECT_EQ(dir.OpenDicomDir("/nonexistent-folder"), nullptr);
    EXPECT_EQ(shown.size(), 1u); // a missing file is the caller's to report
    platform::SetMessageBoxPresenter(old);
    // No valid patient: the empty head, not null.
    EXPECT_EQ(ReadOutline(File("")), "P |\n");
}

TEST(DicomDir, MalformedFilesEndTheWalkKeepingWhatWasRead) {
    const std::string good = File(SmallTree(true));
    std::string lyingItem = File(Item(Patient("P", "1"), true));
    lyingItem += std::string("\xFE\xFF\x00\xE0\xF0\xFF\xFF\x7F", 8) + Study("1"); // item longer than the file
    std::string lyingValue = File(Item(Patient("P", "1"), true));
    lyingValue += std::string("\x10\x00\x10\x00PN\xFF\xFF", 8) + "short";
    std::string hugeLong = File(Item(Patient("P", "1"), true));
    hugeLong += std::string("\x09\x00\x10\x00OB\x00\x00\xF0\xFF\xFF\xFF", 12);
    std::string nesting;
    for (int i = 0; i < 10000; ++i)
        nesting +=
            std::string("\x09\x00\x10\x00SQ\x00\x00\xFF\xFF\xFF\xFF\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 20);
    const std::string deep = File(Item(Patient("P", "1"), true)) + nesting;
    const struct {
        const char* name;
        std::string bytes;
        const char* outline;
    } cases[] = {
        {"truncated inside an image", good.substr(0, good.size() - 40), kSmallOutline},
        {"truncated between records", good.substr(0, good.size() - 100),
         "P DOE JOHN|ID1\n  S 1.1\n    E 1.1.1\n      I DICOM\\P1\\ST1\\SE1\\IM1\n"},
        {"truncated in a tag", good.substr(0, 135), "P |\n"},
        {"item length beyond the file", lyingItem, "P P|1\n"},
        {"value length beyond the file", lyingValue, "P P|1\n"},
        {"huge value length", hugeLong, "P P|1\n"},
        {"10,000 nested sequences", deep, "P P|1\n"},
        {"a patient whose sequence nests deep", File(Item(Patient("Q", "2") + nesting, true)), "P Q|2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOutline(c.bytes), c.outline);
    }
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "popen failed";
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? std::string() : out;
}

TEST(DicomDir, DirectoriesWrittenByDcmmkdir) {
    TempDir dir;
    // Two patients of one name with other IDs, one with two series, each image a tiny secondary capture.
    const struct {
        const char* file;
        const char* name;
        const char* id;
        const char* study;
        const char* series;
    } images[] = {{"D/A1", "SAME^NAME", "1", "1.9.1", "1.9.1.1"},
                  {"D/A2", "SAME^NAME", "1", "1.9.1", "1.9.1.2"},
                  {"D/B1", "SAME^NAME", "2", "1.9.2", "1.9.2.1"}};
    std::string args;
    int n = 0;
    for (const auto& i : images) {
        ++n;
        dir.Write(
            std::string(i.file) + ".dump",
            "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [1.9.9." + std::to_string(n) +
                "]\n(0008,0060) CS [OT]\n(0010,0010) PN [" + i.name + "]\n(0010,0020) LO [" + i.id +
                "]\n(0020,000d) UI [" + i.study + "]\n(0020,000e) UI [" + i.series +
                "]\n(0020,0010) SH [1]\n(0020,0011) IS [1]\n(0020,0013) IS [1]\n(0028,0002) US 1\n"
                "(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n(0028,0100) US 8\n"
                "(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB 00\\01\\02\\03\n");
        const std::string file = dir / i.file;
        ASSERT_EQ(Shell("dump2dcm -q +te " + file + ".dump " + file), "");
        args += std::string(" ") + i.file;
    }
    ASSERT_EQ(Shell("cd " + dir.path() + " && dcmmkdir -q -Pgp +I +D DICOMDIR" + args), "");
    ASSERT_EQ(Shell("cd " + dir.path() + " && dcmconv -q -e DICOMDIR UNDEF && dcmconv -q +e DICOMDIR DEF"),
              "");
    const std::string expected = "P SAME NAME|1\n  S 1.9.1\n    E 1.9.1.1\n      I D\\A1\n    E 1.9.1.2\n"
                                 "      I D\\A2\nP SAME NAME|2\n  S 1.9.2\n    E 1.9.2.1\n      I D\\B1\n";
    for (const char* name : {"DICOMDIR", "UNDEF", "DEF"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadOutline(dir.Read(name)), expected);
    }
}

TEST(DicomDir, SampleDisc) {
    cDCMDir dir;
    const DirPatientRecord* head = dir.LoadDicomDir(GALDRIC_DISC_DIR);
    ASSERT_NE(head, nullptr);
    int patients = 0, studies = 0, series = 0, images = 0;
    for (const DirPatientRecord* p = head; p; p = p->next, ++patients)
        for (const DirStudyRecord* s = p->firstStudy; s; s = s->next, ++studies)
            for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next, ++series)
                for (const DirImageRecord* i = e->firstImage; i; i = i->next, ++images) {
                    EXPECT_EQ(i->referencedFileId.rfind("DICOM\\P", 0), 0u) << i->referencedFileId;
                    EXPECT_EQ(s->folder, "DICOM");
                    // The viewer opens each file by its path from the program folder, odd-length IDs too.
                    std::string path = browser::DiscImagePath(i->referencedFileId).substr(3);
                    for (char& c : path)
                        c = c == '\\' ? '/' : c;
                    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(GALDRIC_DISC_DIR) + "/" + path))
                        << i->referencedFileId;
                }
    EXPECT_EQ(patients, 3);
    EXPECT_EQ(studies, 6);
    EXPECT_EQ(images, 50);
    EXPECT_EQ(series, 16);
}

} // namespace
