// The DICOMDIR reader: hand-made records (defined and undefined lengths, merging of patients, record
// types, malformed files) and directories written by DCMTK's dcmmkdir, including the sample disc.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/cDCMDir.h"

namespace {

using namespace dirbytes;

// Strips the trailing blanks and NULs that pad a DICOM value to an even length. The parameter is a
// copy, so the record keeps its bytes. Leading blanks stay and would show in an outline.
std::string Trim(std::string s) {
    // The empty test has to come first: back() on an empty string is undefined, and a value made
    // of padding alone is stripped down to nothing.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// The tree as one line per record, indented by level, values without their padding: "P name|id",
// "  S uid", "    E uid", "      I fileId".
std::string Outline(const DirPatientRecord* head) {
    std::string out;
    // A null head would give an empty text here, while a head without name, ID or studies gives "P
    // |". ReadOutline therefore tests for null itself, so that the two results stay apart in the
    // expectations.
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
    // The folder holds nothing but the DICOMDIR, so the trees these tests expect do not depend on
    // the image files being there. The reader belongs to the caller, who can still look at
    // GetHead() and WasIncomplete() after the call.
    TempDir folder;
    folder.Write("DICOMDIR", bytes);
    const DirPatientRecord* head = dir.OpenDicomDir(folder.path().c_str());
    return head ? Outline(head) : "(null)";
}

// For tests that need the text alone. The outline is a string of its own, so it outlives the
// reader and its records.
std::string ReadOutline(const std::string& bytes) {
    cDCMDir dir;
    return ReadOutline(bytes, dir);
}

// The message boxes shown while it lives, answered at once.
class ShownBoxes {
public:
    // The list is shared by all objects of this class, so it is emptied here: a test that makes
    // one object per case sees that case's boxes alone. Two objects alive at once would write to
    // the same list, and the second would wipe what the first had gathered.
    ShownBoxes() {
        s_texts.clear();
        m_old = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT) {
            s_texts.emplace_back(text);
            return IDOK;
        });
    }
    // Puts back the presenter that was there at construction, so objects have to end in the
    // reverse order of their making, as they do when each is a local of its scope.
    ~ShownBoxes() { platform::SetMessageBoxPresenter(m_old); }
    // A reference to the shared list, not a snapshot: the next ShownBoxes empties it.
    const std::vector<std::string>& Texts() const { return s_texts; }

private:
    // Static because the presenter lambda captures nothing and so cannot reach a member of the
    // object.
    static inline std::vector<std::string> s_texts;
    platform::MessageBoxPresenter m_old = nullptr;
};

// What a directory that could not be read whole says to the person.
std::string IncompleteText() {
    // Asked of the language file at each call, so the expected text is the one the program itself
    // has loaded and not a copy kept here.
    return gLangFile.GetText("MsgGaldricDicomDir_Incomplete").GetString();
}

// One patient with a study, a series and two images; one of them has an icon sequence nested inside.
std::string SmallTree(bool undefined) {
    // The innermost item takes the opposite length form to the rest, so a single file mixes
    // defined and undefined lengths whichever way the flag is set. The two-byte value is built
    // with an explicit length because its second byte is NUL, which would end a plain literal.
    const std::string icon =
        Sequence(0x00880200,
                 Item(Element(0x00280010, "US", std::string("\x40\x00", 2)) +
                          Sequence(0x00081140, Item(Element(0x00081155, "UI", "9.9"), !undefined), undefined),
                      undefined),
                 undefined);
    // The records simply follow each other, and their order alone says what belongs to what: a
    // study goes to the patient before it, a series to the study before it, an image to the series
    // before it.
    return Item(Patient("DOE^JOHN", "ID1"), undefined) + Item(Study("1.1"), undefined) +
           Item(Series("1.1.1"), undefined) +
           Item(Image("DICOM\\P1\\ST1\\SE1\\IM1", "1.1.1.1") + icon, undefined) +
           Item(Image("DICOM\\P1\\ST1\\SE1\\IM2", "1.1.1.2"), undefined);
}

// The caret between the name's parts comes out as a blank, and the nested icon adds no line of its
// own.
const char* kSmallOutline = "P DOE JOHN|ID1\n  S 1.1\n    E 1.1.1\n      I DICOM\\P1\\ST1\\SE1\\IM1\n"
                            "      I DICOM\\P1\\ST1\\SE1\\IM2\n";

TEST(DicomDir, DefinedAndUndefinedLengthsGiveTheSameTree) {
    // Four files, one for each pairing of the item and sequence length forms, all held against the
    // same outline. The trace names the pairing that failed.
    for (bool items : {false, true})
        for (bool sequence : {false, true}) {
            SCOPED_TRACE(testing::Message() << "undefined items " << items << ", sequence " << sequence);
            EXPECT_EQ(ReadOutline(File(SmallTree(items), sequence)), kSmallOutline);
        }
}

TEST(DicomDir, PathSplitAndPersonNames) {
    cDCMDir dir;
    // Asserted, not expected, because the lines below follow pointers from the head. Those
    // pointers lead into records held by dir, which has to stay alive for the rest of the checks.
    ASSERT_NE(ReadOutline(File(SmallTree(true)), dir), "(null)");
    const DirStudyRecord* study = dir.GetHead()->firstStudy;
    // One file ID is spread over three levels: of DICOM\P1\ST1\SE1\IM1 the study keeps "DICOM",
    // the series "P1" and the image the remaining "ST1\SE1\IM1".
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
        // A copy that the calls below move forward. Each starts where the one before it stopped,
        // so their order matters: from A\B\C\D the first takes "A", the second "B" and the last
        // "C\D". Once the ID is used up, as with "A" or "A\", the later parts come out empty.
        size_t position = p.position;
        cDCMDir::TakePathComponent(first, p.fileId, position, cDCMDir::kFolderChars);
        cDCMDir::TakePathComponent(second, p.fileId, position, cDCMDir::kSubFolderChars);
        cDCMDir::TakeRestOfPath(rest, p.fileId, position, cDCMDir::kRestChars);
        EXPECT_EQ(first + "|" + second + "|" + rest, std::string(p.first) + "|" + p.second + "|" + p.rest);
    }
    std::string name;
    // Carets become blanks one for one, those at the end too, so "DOE^JOHN^^" ends in two blanks.
    // This checks the stored form directly; the outlines hide such blanks through Trim.
    cDCMDir::CopyPersonName(name, "DOE^JOHN^^", cDCMDir::kNameChars);
    EXPECT_EQ(name, "DOE JOHN  ");
}

TEST(DicomDir, PatientsMergeOnlyWhenNameAndIdMatch) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> patients; // name, ID; each with one study
        const char* outline;
    };
    // Two patients become one when name and ID both match. The match ignores a leading blank, but
    // not a difference in case, and the merged patient is shown with the first record's name.
    // Records with neither name nor ID are not merged, not even with each other, since nothing
    // says they are the same person.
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
        // Studies are numbered through the whole case, so the outline shows where each one went:
        // "S 1" and "S 2" under a single P line mean the patients were merged.
        for (const auto& [name, id] : c.patients)
            records += Item(Patient(name, id), true) + Item(Study(std::to_string(++n)), true);
        EXPECT_EQ(ReadOutline(File(records)), c.outline);
    }
}

TEST(DicomDir, RecordsOfOtherTypesAreNotImages) {
    std::string records = Item(Patient("P", "1"), true) + Item(Study("1"), true) + Item(Series("1.1"), true);
    for (const char* type : {"SR DOCUMENT", "SPECTROSCOPY", "PRESENTATION", "KEY OBJECT DOC", "PRIVATE"})
        records += Item(Image(std::string("X\\") + type, "7", type), true);
    // A real image after the skipped records must still land in series 1.1, which shows that
    // skipping them does not lose the current series.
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
    // Series 9.9 has to vanish along with its dropped study. Were it hung on the last good study,
    // it would show under study 1.
    EXPECT_EQ(ReadOutline(File(records), dir), "P P|1\n  S 1\n  S 2\n");
    // Study 2 brings no description, so "LEAK" here would mean that the fields of the dropped
    // record were not cleared before the next one was read.
    EXPECT_EQ(dir.GetHead()->firstStudy->next->studyDescription, "");
}

TEST(DicomDir, LongValuesAreCutAndTheWalkStaysInStep) {
    // 72 characters in all, with a middle part of 64, which has to come back whole: the cut in
    // this test falls on the patient's name and not on the file ID.
    const std::string longId = "DICOM\\" + std::string(64, 'A') + "\\B";
    // With defined lengths the reader must move on by the 300 bytes the name declares, not by the
    // kNameChars it keeps. Otherwise it would take the leftover letters for the next element and
    // lose the study, series and image that follow.
    const std::string records = Item(Patient(std::string(300, 'N'), "1"), false) + Item(Study("1"), false) +
                                Item(Series("1.1"), false) + Item(Image(longId, "1.1.1"), false);
    cDCMDir dir;
    EXPECT_EQ(ReadOutline(File(records, false), dir), "P " + std::string(cDCMDir::kNameChars, 'N') +
                                                          "|1\n  S 1\n    E 1.1\n      I " + longId + "\n");
    EXPECT_EQ(dir.GetHead()->name, std::string(cDCMDir::kNameChars, 'N'));
    EXPECT_EQ(dir.GetHead()->firstStudy->firstSeries->firstImage->referencedFileId, longId);
}

TEST(DicomDir, NotDicomOrMissing) {
    // Static so that the lambda, which captures nothing, can reach it. It is emptied by hand
    // because a static keeps its content if the test runs again in the same process.
    static std::vector<std::string> shown;
    shown.clear();
    platform::MessageBoxPresenter old = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT) {
        shown.emplace_back(text);
        return IDOK;
    });
    // After the 128-byte preamble a DICOM file has the letters DICM. One wrong letter is enough to
    // refuse the file, although the records behind it are good.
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
    // A record sequence that the file ends inside of, after a whole patient record.
    auto open = [](const std::string& rest) {
        // The file normally ends in the 8-byte delimiter that closes the record sequence. Cutting
        // it off leaves the sequence open right after patient P, so whatever is passed in is read
        // as the next thing in it.
        const std::string file = File(Item(Patient("P", "1"), true));
        return file.substr(0, file.size() - 8) + rest; // no sequence delimiter
    };
    const std::string undefinedItem("\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 8);
    // The item claims 0x7FFFFFF0 bytes, about 2 GB, with one short study behind it. Patient P,
    // read before it, has to survive.
    const std::string lyingItem = open(std::string("\xFE\xFF\x00\xE0\xF0\xFF\xFF\x7F", 8) + Study("1"));
    // The name's two-byte length says 65535, but five characters follow.
    const std::string lyingValue =
        open(undefinedItem + std::string("\x10\x00\x10\x00PN\xFF\xFF", 8) + "short");
    // An OB value has a four-byte length after two reserved bytes. FFFFFFF0 lies just below the
    // undefined mark FFFFFFFF, so it counts as a real length, and adding it to a position in 32
    // bits would wrap round to a place before the value.
    const std::string hugeLong =
        open(undefinedItem + std::string("\x09\x00\x10\x00OB\x00\x00\xF0\xFF\xFF\xFF", 12));
    std::string nesting;
    // Each round opens a sequence and an item in it, 20 bytes together, and closes neither, so the
    // text reaches 200,000 bytes and 10,000 levels. A reader that called itself for each level
    // without a limit could run out of stack.
    for (int i = 0; i < 10000; ++i)
        nesting +=
            std::string("\x09\x00\x10\x00SQ\x00\x00\xFF\xFF\xFF\xFF\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 20);
    const std::string deep = open(undefinedItem + nesting);
    // What could be read stays, and the person is told that the rest could not (a file that ends inside
    // its file meta group holds no directory: the start-up says so).
    const struct {
        const char* name;
        std::string bytes;
        const char* outline;
    } cases[] = {
        {"truncated inside an image", good.substr(0, good.size() - 40),
         "P DOE JOHN|ID1\n  S 1.1\n    E 1.1.1\n      I DICOM\\P1\\ST1\\SE1\\IM1\n"},
        {"truncated inside the first image", good.substr(0, good.size() - 100),
         "P DOE JOHN|ID1\n  S 1.1\n    E 1.1.1\n"},
        {"item length beyond the file", lyingItem, "P P|1\n"},
        {"value length beyond the file", lyingValue, "P P|1\n"},
        {"huge value length", hugeLong, "P P|1\n"},
        {"10,000 nested sequences", deep, "P P|1\n"},
        {"a patient whose sequence nests deep", File(Item(Patient("Q", "2") + nesting, true)), "P |\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the check below also proves that a damaged directory brings
        // up exactly one message, however much of it was lost.
        ShownBoxes boxes;
        EXPECT_EQ(ReadOutline(c.bytes), c.outline);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{IncompleteText()});
    }
    ShownBoxes boxes;
    // 135 bytes are the preamble, the four letters DICM and three bytes of the first element, so
    // there is nothing to build a tree from. The result is null and no box appears, unlike the
    // cases above, which keep a head.
    EXPECT_EQ(ReadOutline(good.substr(0, 135)), "(null)");
    EXPECT_TRUE(boxes.Texts().empty());
}

// Two patients; the first has two studies, the second one. Numbered depth-first: 0 P1, 1 S1, 2 E1, 3 I1,
// 4 S3, 5 E3, 6 I3, 7 P2, 8 S2, 9 E2, 10 I2.
std::vector<DirNode> ThreeStudies(const SyntaxWriter& w) {
    // The records come from the writer passed in, so the same tree can be made in any of the
    // transfer syntaxes. Study 1.3 belongs to the first patient and 1.2 to the second, so a study
    // hung on the wrong patient shows at once in the outline.
    return {{w.Patient("DOE^JOHN", "1"),
             {{w.Study("1.1"), {{w.Series("1.1.1"), {{w.Image("D\\A\\IM1", "1.1.1.1"), {}}}}}},
              {w.Study("1.3"), {{w.Series("1.3.1"), {{w.Image("D\\C\\IM1", "1.3.1.1"), {}}}}}}}},
            {w.Patient("ROE^RICHARD", "2"),
             {{w.Study("1.2"), {{w.Series("1.2.1"), {{w.Image("D\\B\\IM1", "1.2.1.1"), {}}}}}}}}};
}

const char* kThreeStudies = "P DOE JOHN|1\n  S 1.1\n    E 1.1.1\n      I D\\A\\IM1\n  S 1.3\n    E 1.3.1\n"
                            "      I D\\C\\IM1\nP ROE RICHARD|2\n  S 1.2\n    E 1.2.1\n      I D\\B\\IM1\n";

TEST(DicomDir, EverySyntaxAndOrderGivesTheWholeTree) {
    const SyntaxWriter little(kExplicitLittle);
    // The first patient's second study written last, after the other patient's records: only its offsets
    // say whose it is.
    const std::vector<std::size_t> outOfOrder = {0, 1, 2, 3, 7, 8, 9, 10, 4, 5, 6};
    // Studies at the top level, with no patient above them. The reader gathers both under one
    // patient with empty name and ID.
    const std::vector<DirNode> noPatients = {
        {little.Study("1.1"), {{little.Series("1.1.1"), {{little.Image("D\\A\\IM1", "1.1.1.1"), {}}}}}},
        {little.Study("1.2"), {{little.Series("1.2.1"), {{little.Image("D\\B\\IM1", "1.2.1.1"), {}}}}}}};
    const char* unnamed =
        "P |\n  S 1.1\n    E 1.1.1\n      I D\\A\\IM1\n  S 1.2\n    E 1.2.1\n      I D\\B\\IM1\n";
    // Kept apart because the last case cuts 20 bytes off its end. That damages image D\B\IM1
    // alone; its series, 1.2.1, was complete before it and stays in the outline.
    const std::string whole = DirectoryFile(kExplicitLittle, ThreeStudies(little));
    const struct {
        const char* name;
        std::string bytes;
        std::string outline;
        // Whether records were lost, which also decides if the message box is expected. Reading in
        // file order for want of offsets loses nothing here, so those cases stay false and leave
        // no more than a line in the log.
        bool incomplete;
        const char* logged; // a line the read writes, or null
    } cases[] = {
        {"explicit VR little endian", whole, kThreeStudies, false, nullptr},
        {"implicit VR little endian",
         DirectoryFile(kImplicitLittle, ThreeStudies(SyntaxWriter(kImplicitLittle))), kThreeStudies, false,
         nullptr},
        {"explicit VR big endian", DirectoryFile(kExplicitBig, ThreeStudies(SyntaxWriter(kExplicitBig))),
         kThreeStudies, false, nullptr},
        {"records out of file order", DirectoryFile(kExplicitLittle, ThreeStudies(little), true, outOfOrder),
         kThreeStudies, false, nullptr},
        {"out of file order, big endian",
         DirectoryFile(kExplicitBig, ThreeStudies(SyntaxWriter(kExplicitBig)), true, outOfOrder),
         kThreeStudies, false, nullptr},
        {"no patient records", DirectoryFile(kExplicitLittle, noPatients), unnamed, false, nullptr},
        {"no patient records nor offsets", DirectoryFile(kExplicitLittle, noPatients, false), unnamed, false,
         "DICOMDIR: no offset of the first record: the records are read in file order"},
        {"no offsets", DirectoryFile(kExplicitLittle, ThreeStudies(little), false),
         "P DOE JOHN|1\n  S 1.1\n    E 1.1.1\n      I D\\A\\IM1\n  S 1.3\n    E 1.3.1\n      I D\\C\\IM1\n"
         "P ROE RICHARD|2\n  S 1.2\n    E 1.2.1\n      I D\\B\\IM1\n",
         false, "DICOMDIR: no offset of the first record: the records are read in file order"},
        {"an item running past the end of the file", whole.substr(0, whole.size() - 20),
         "P DOE JOHN|1\n  S 1.1\n    E 1.1.1\n      I D\\A\\IM1\n  S 1.3\n    E 1.3.1\n      I D\\C\\IM1\n"
         "P ROE RICHARD|2\n  S 1.2\n    E 1.2.1\n",
         true, "DICOMDIR: some records could not be read or placed: the lists miss them"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ShownBoxes boxes;
        cDCMDir dir;
        // The read has to come first: the flag, the boxes and the log lines checked below are its
        // results.
        EXPECT_EQ(ReadOutline(c.bytes, dir), c.outline);
        EXPECT_EQ(dir.WasIncomplete(), c.incomplete);
        EXPECT_EQ(boxes.Texts(),
                  c.incomplete ? std::vector<std::string>{IncompleteText()} : std::vector<std::string>{});
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Lines());
        }
    }
}

TEST(DicomDir, BrokenOffsetsFallBackToFileOrderAndSaySo) {
    const SyntaxWriter w(kExplicitLittle);
    std::string file = DirectoryFile(kExplicitLittle, ThreeStudies(w));
    // The root offset made to point between two records.
    const std::string root = w.UL(0x00041200, 0);
    // Searches for the element's first 8 bytes, which are tag, type and length, because the value
    // in the file is a real offset and not the 0 used to build the pattern.
    const std::size_t at = file.find(root.substr(0, 8));
    ASSERT_NE(at, std::string::npos);
    // The value starts 8 bytes in, lowest byte first, so this moves the offset on by 2 and it no
    // longer meets the start of a record.
    file[at + 8] = static_cast<char>(file[at + 8] + 2);
    LogCapture log;
    ShownBoxes boxes;
    cDCMDir dir;
    // In file order the first patient's second study follows its first, as it is written here.
    EXPECT_EQ(ReadOutline(file, dir), kThreeStudies);
    // The fallback found all the records, so nothing counts as missing and the person is not to be
    // told that it does.
    EXPECT_FALSE(dir.WasIncomplete());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix; what follows the colon is left open.
    EXPECT_EQ(lines[0].rfind("DICOMDIR: an offset leads to no record: ", 0), 0u) << lines[0];
}

TEST(DicomDir, FileIdsLeavingTheDiscAreRefused) {
    namespace fs = std::filesystem;
    TempDir root;
    // The disc is a subfolder, so that "outside" lies beside it within the same temporary folder.
    // The climbing paths and the links therefore lead to a file that exists, and its absence
    // cannot be the reason for leaving an image out.
    const std::string disc = root / "disc";
    fs::create_directories(disc + "/D");
    fs::create_directories(root / "outside");
    root.Write("outside/IM", "secret");
    root.Write("disc/D/IM1", "image");
    fs::create_directory_symlink(root / "outside", disc + "/LINKED");
    fs::create_symlink(root / "outside/IM", disc + "/D/IM2");
    fs::create_symlink("IM1", disc + "/D/IM3"); // a link that stays on the disc is taken
    const SyntaxWriter w(kExplicitLittle);
    std::vector<DirNode> images;
    // Of the eight IDs two stay on the disc, D\IM1 and the link D\IM3. The others leave it by
    // climbing with "..", by starting at a root or a drive, through a linked folder, or through a
    // linked file.
    for (const char* id : {"D\\IM1", "..\\outside\\IM", "D\\..\\..\\outside\\IM", "\\tmp\\IM", "C:\\tmp\\IM",
                           "LINKED\\IM", "D\\IM2", "D\\IM3"})
        images.push_back({w.Image(id, std::string("1.") + std::to_string(images.size())), {}});
    root.Write("disc/DICOMDIR",
               DirectoryFile(kExplicitLittle,
                             {{w.Patient("P", "1"), {{w.Study("1"), {{w.Series("1.1"), images}}}}}}));
    LogCapture log;
    ShownBoxes boxes;
    cDCMDir dir;
    // Opened directly and not through ReadOutline, because the folders and links have to lie
    // beside the DICOMDIR for the reader to follow them.
    const DirPatientRecord* head = dir.OpenDicomDir(disc.c_str());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Outline(head), "P P|1\n  S 1\n    E 1.1\n      I D\\IM1\n      I D\\IM3\n");
    // Images left out count as missing records: six refusals give one message box, and the log
    // names each ID.
    EXPECT_TRUE(dir.WasIncomplete());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{IncompleteText()});
    for (const char* id :
         {"..\\outside\\IM", "D\\..\\..\\outside\\IM", "\\tmp\\IM", "C:\\tmp\\IM", "LINKED\\IM", "D\\IM2"})
        EXPECT_TRUE(log.Contains(std::string("DICOMDIR: the file ID ") + id +
                                 " leads out of the disc: the image is left out"))
            << id;
}

TEST(DicomDir, NamesInUtf8AreShownInTheSystemsText) {
    const SyntaxWriter w(kExplicitLittle);
    // The same name in UTF-8, in Latin-1, undeclared ASCII, and a UTF-8 letter Windows-1252 cannot hold.
    const std::vector<DirNode> patients = {
        {w.Patient("M\xC3\x9CLLER^ANNA", "1", "ISO_IR 192"), {}},
        {w.Patient("M\xDCLLER^ANNA", "2", "ISO_IR 100"), {}},
        {w.Patient("DOE^JOHN", "3"), {}},
        {w.Patient("W\xC5\x81ODEK^\xC3\x89VA", "4", "ISO_IR 192"), {}},
        {w.Patient("M\xDCLLER^OTTO", "5"), {}},
    };
    // The letter C3 9C in UTF-8 and DC in Latin-1 end up as the same byte DC, and the undeclared
    // DC passes through unchanged. C5 81 has no place in Windows-1252 and becomes "?", while C3 89
    // becomes C9. When changing a name, keep letters A to F from directly following an escape: C++
    // would read them as part of the hex number.
    EXPECT_EQ(
        ReadOutline(DirectoryFile(kExplicitLittle, patients)),
        "P M\xDCLLER ANNA|1\nP M\xDCLLER ANNA|2\nP DOE JOHN|3\nP W?ODEK \xC9VA|4\nP M\xDCLLER OTTO|5\n");
}

// On a non-zero exit status it hands back what came through the pipe, so a comparison with ""
// prints the tool's own words in the test report. On status zero the output is dropped.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "popen failed";
    char buffer[4096];
    // Reads to the end before pclose, which waits for the command to finish: a command still
    // writing could otherwise be stuck on a full pipe or be ended by a closed one.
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
        // Relative names, because dcmmkdir is run from inside the folder and writes them as file
        // IDs: D/A1 comes back as D\A1.
        args += std::string(" ") + i.file;
    }
    ASSERT_EQ(Shell("cd " + dir.path() + " && dcmmkdir -q -Pgp +I +D DICOMDIR" + args), "");
    // The same directory rewritten with undefined and with defined lengths, so the reader meets
    // both forms as another program writes them.
    ASSERT_EQ(Shell("cd " + dir.path() + " && dcmconv -q -e DICOMDIR UNDEF && dcmconv -q +e DICOMDIR DEF"),
              "");
    const std::string expected = "P SAME NAME|1\n  S 1.9.1\n    E 1.9.1.1\n      I D\\A1\n    E 1.9.1.2\n"
                                 "      I D\\A2\nP SAME NAME|2\n  S 1.9.2\n    E 1.9.2.1\n      I D\\B1\n";
    for (const char* name : {"DICOMDIR", "UNDEF", "DEF"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadOutline(dir.Read(name)), expected);
    }
}

// The path an image is opened by, and the name it is shown by, start at the disc folder: "..\" (the
// program folder's parent) unless the directory was read from another.
TEST(DicomDir, ImagePathsStartAtTheDiscFolder) {
    const struct {
        const char* folder;
        std::string_view fileId; // as the DICOMDIR holds it, padding included
        const char* path;
    } cases[] = {
        {"..\\", "DICOM\\P1\\IM1 ", "..\\DICOM\\P1\\IM1"},
        {"..\\", std::string_view("IM1\0\0", 5), "..\\IM1"},
        {"/media/disc 2\\", "DICOM\\IM12", "/media/disc 2\\DICOM\\IM12"},
        {"/media/disc/", "DICOM\\IM1", "/media/disc/DICOM\\IM1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string path = browser::DiscImagePath(c.fileId, c.folder);
        EXPECT_EQ(path, c.path);
        // The shown name is the path with the folder taken off again, so for each case the two
        // functions have to undo each other.
        EXPECT_EQ(browser::DiscFileName(path, c.folder), std::string(c.path).substr(std::strlen(c.folder)));
    }
    // Slash and backslash count as the same when the folder is compared, but the rest of the name
    // is returned as it stands. A path that does not start with the folder comes back whole.
    EXPECT_EQ(browser::DiscFileName("../DICOM/IM1", "..\\"), "DICOM/IM1");
    EXPECT_EQ(browser::DiscFileName("/media/disc/DICOM/IM1", "/media/disc\\"), "DICOM/IM1");
    EXPECT_EQ(browser::DiscFileName("/media/other/IM1", "/media/disc\\"), "/media/other/IM1");
    EXPECT_EQ(browser::DiscFileName("..\\IM1", "/media/disc\\"), "..\\IM1");

    // No directory read yet, or the program's own disc: today's "..\" paths.
    EXPECT_EQ(cDCMDir().GetDiscFolder(), "..\\");
    EXPECT_EQ(browser::DiscImagePath("DICOM\\P1\\IM1 "), "..\\DICOM\\P1\\IM1");
    EXPECT_EQ(browser::DiscFileName("..\\DICOM\\P1\\IM1"), "DICOM\\P1\\IM1");

    // Read from another folder: that folder as given, with a separator when it has none.
    TempDir other;
    std::filesystem::copy_file(std::string(GALDRIC_DISC_DIR) + "/DICOMDIR", other.path() + "/DICOMDIR");
    for (const std::string& given : {other.path(), other.path() + "/"}) {
        cDCMDir dir;
        ASSERT_NE(dir.LoadDicomDir(given.c_str()), nullptr);
        // A folder given without a separator gets a backslash, even where its own parts are
        // divided by slashes; one ending in "/" is left alone.
        EXPECT_EQ(dir.GetDiscFolder(), given == other.path() ? given + "\\" : given);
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
                    // The viewer opens each file by its path from the folder read, odd-length IDs too.
                    const std::string path = browser::DiscImagePath(i->referencedFileId, dir.GetDiscFolder());
                    // The path holds backslashes, so it goes through winpath::Resolve before the
                    // file system is asked for it.
                    EXPECT_TRUE(std::filesystem::is_regular_file(winpath::Resolve(path))) << path;
                }
    // The totals also guard the checks inside the loops, which would pass without running if the
    // tree came back empty.
    EXPECT_EQ(patients, 3);
    EXPECT_EQ(studies, 6);
    EXPECT_EQ(images, 52);
    EXPECT_EQ(series, 18);
}

} // namespace
