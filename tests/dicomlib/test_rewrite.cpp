// The rewrites of image files on temporary copies: display shutters set in memory and written into the file
// (and into the full-size file of a ".std" companion, coordinates doubled), shutter removal and calibration;
// each file read back by our reader and by dcmdump. A rewrite that cannot be completed — a read-only file,
// a write that fails half-way — leaves every file byte-identical and no temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/ShutterKind.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"

namespace {

// Makes 2 * count bytes of ramp. The cast keeps the low 16 bits, so the ramp starts again after i
// = 9362 (65534): i = 9363 gives 65541, stored as 5.
std::string Samples(int count) {
    DicomBytes b;
    for (int i = 0; i < count; ++i)
        b.U16(static_cast<uint16_t>(i * 7));
    return b.bytes;
}

// A 16-bit monochrome image of rows x columns with a sequence, a meta element the writer does not make,
// and an element after Pixel Data, in explicit VR little endian.
std::string ImageFile(uint16_t rows, uint16_t columns, const char* sopClass = "1.2.840.10008.5.1.4.1.1.7") {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", sopClass, '\0').Text(0x0008, 0x0018, "UI", "1.2.3.4.5", '\0');
    // The sequence and its item have undefined length, so both need their end delimiters. Without
    // them a reader would take the patient name that follows for part of the item.
    d.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Item();
    d.Text(0x0008, 0x1155, "UI", "1.2.3", '\0').ItemEnd().SequenceEnd();
    d.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    d.Us(0x0028, 0x0010, rows).Us(0x0028, 0x0011, columns).Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12);
    d.Us(0x0028, 0x0102, 11).Us(0x0028, 0x0103, 0);
    // The product is computed as an int: 512 x 512 gives 262144 samples, which a uint16_t could
    // not hold. Each sample takes two bytes.
    d.Element(0x7FE0, 0x0010, "OW", Samples(rows * columns));
    d.Element(0xFFFC, 0xFFFC, "OB", std::string(4, '\0'));
    std::string file = DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE), false);
    const std::string source = DicomBytes().Text(0x0002, 0x0016, "AE", "MODALITY1").bytes;
    // The dataset is the tail of the file, so the file size less the dataset size is the offset
    // where the meta group ends. The extra element must go in there, before the first dataset
    // element.
    file.insert(file.size() - d.bytes.size(), source);
    return file;
}

// The text of an element of group 0018, "" when absent.
std::string ShutterText(const DcmData& data, WORD element) {
    // A missing element gives "(absent)", while an element present without a value gives "". The
    // tests rely on the difference to prove that elements of a replaced shape are removed and not
    // just emptied.
    const IOD* e = data.FindElt(0x0018, element);
    if (!e || !e->m_value)
        return e ? "" : "(absent)";
    // Built from the stored length, so the value needs no terminator. DICOM pads values to an even
    // length, hence the trimming: "5" is stored with one more byte and has to compare equal to
    // "5".
    std::string text(reinterpret_cast<const char*>(e->m_value.get()), e->m_length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Every element but the shutter elements and the group lengths, listed.
std::vector<std::string> OtherElements(const DcmData& data) {
    // Used to compare a dataset before and after a rewrite. The whole of group 0018 is left out,
    // which costs nothing here because ImageFile puts no element in it. Group lengths are left out
    // because they change with the content of their group.
    std::vector<std::string> lines;
    for (const IOD* e = data.GetFirstElt(); e; e = e->m_next)
        if (e->m_group != 0x0018 && e->m_element != 0x0000)
            lines.push_back(written::WithoutSequenceLengths(static_cast<const char*>(e->Dump(""))));
    return lines;
}

// Common steps of the rewrite tests: Put a file, load it with Shown, rewrite it through the
// dataset, then check it with ReadBack, or compare its bytes and the directory's file names when
// the rewrite has to fail.
class RewriteTest : public ReaderTest {
protected:
    // The path for the system calls and the shell command. The reader and the rewrites are given
    // the form that Path returns.
    std::string Native(const std::string& name) const { return dir / name; }
    // A dataset read from the file as the viewer holds it: every frame, its path kept.
    bool Shown(DcmData& data, const std::string& name, bool companion = false) {
        const std::string path = Path(name);
        if (Load(data, path, Memory) != 1)
            return false;
        // The shutter rewrites find their target through m_filePath, so it must be set before any
        // of them is called. The companion flag tells them to write the full-size file too. A
        // dataset that was only loaded lacks this preparation.
        std::snprintf(data.m_filePath, sizeof data.m_filePath, "%s", path.c_str());
        data.m_reducedCompanion = companion ? 1 : 0;
        return true;
    }
    // The file read back by our reader and checked by dcmdump, which must report nothing.
    void ReadBack(DcmData& back, const std::string& name) {
        // ASSERT macros need a function returning void, so the dataset comes back through a
        // parameter. A failure here ends only this helper, and the calling test goes on.
        ASSERT_EQ(Load(back, Path(name), Memory), 1) << name;
        // The order of the redirections matters: stderr is first joined to the pipe, then stdout
        // alone is discarded. The other way round both would go to /dev/null and no complaint
        // would be seen.
        FILE* pipe = popen(("dcmdump -q '" + Native(name) + "' 2>&1 >/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[512];
        std::string complaints;
        while (std::fgets(line, sizeof line, pipe))
            complaints += line;
        // The pipe is read to its end before it is closed, so dcmdump is not cut off while
        // writing. A missing dcmdump also fails here, as the shell then exits with a status other
        // than 0.
        EXPECT_EQ(pclose(pipe), 0) << complaints;
        EXPECT_EQ(complaints, "") << name;
    }
    // The names are compared as a whole set, so a temporary file left behind shows up as an extra
    // name and a lost file as a missing one. Subdirectories are ignored.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.is_regular_file())
                names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(RewriteTest, RectangleIsOrderedAndHeldWithinTheImage) {
    Put("big.dcm", ImageFile(512, 512));
    struct Case {
        // Given as left, top, right, bottom. In the first case left 30 and right -5 are swapped
        // and -5 is raised to 0, giving columns 0 to 30; bottom 600 is lowered to 511, the last
        // row of 512.
        ImageRect given;
        const char* left;
        const char* right;
        const char* top;
        const char* bottom;
    } cases[] = {
        {{30, 40, -5, 600}, "0", "30", "40", "511"},
        {{600, 700, 800, 900}, "511", "511", "511", "511"}, // wholly beyond: no edge past the last column
        {{7, 9, 8, 10}, "7", "8", "9", "10"},
    };
    for (const auto& c : cases) {
        DcmData data;
        ASSERT_TRUE(Shown(data, "big.dcm"));
        // The circle is added first so that the checks on 1610 and 1612 below mean something: its
        // centre and radius have to disappear when the rectangle takes over.
        ASSERT_TRUE(data.AddCircularShutter(5, 10, 10)); // a shape replaced, its elements gone
        ASSERT_TRUE(data.AddRectangularShutterToDcmData(c.given));
        EXPECT_EQ(ShutterText(data, 0x1600), "RECTANGULAR");
        EXPECT_EQ(ShutterText(data, 0x1602), c.left);
        EXPECT_EQ(ShutterText(data, 0x1604), c.right);
        EXPECT_EQ(ShutterText(data, 0x1606), c.top);
        EXPECT_EQ(ShutterText(data, 0x1608), c.bottom);
        EXPECT_EQ(ShutterText(data, 0x1610), "(absent)");
        EXPECT_EQ(ShutterText(data, 0x1612), "(absent)");
        // The pixel state has to follow the elements at once. Nothing is read again between adding
        // the rectangle and these checks.
        EXPECT_EQ(PixelsOf(data).GetShutterKind(), SHUTTER_RECTANGULAR);
        EXPECT_EQ(std::to_string(PixelsOf(data).GetShutterLeft()), c.left);
        EXPECT_EQ(std::to_string(PixelsOf(data).GetShutterBottom()), c.bottom);
    }
}

TEST_F(RewriteTest, CircleAndPolygonAreWrittenRowThenColumnAndReadBackAlike) {
    // Rows and columns differ on purpose. Column 20 fits into 24 columns but not into 16 rows, so
    // a swapped pair would not pass as a valid centre.
    Put("image.dcm", ImageFile(16, 24));
    DcmData data;
    ASSERT_TRUE(Shown(data, "image.dcm"));
    // The arguments are radius, x, y, but the element holds row before column: x = 20, y = 3
    // becomes "3\20".
    ASSERT_TRUE(data.AddCircularShutter(5, 20, 3));
    EXPECT_EQ(ShutterText(data, 0x1600), "CIRCULAR");
    EXPECT_EQ(ShutterText(data, 0x1610), "3\\20");
    EXPECT_EQ(ShutterText(data, 0x1612), "5");
    // Parses the elements just written back into the pixel state, so the centre checked next has
    // gone through the text form and its order has been reversed twice.
    EXPECT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
    EXPECT_EQ(PixelsOf(data).GetShutterCenterX(), 20);
    EXPECT_EQ(PixelsOf(data).GetShutterCenterY(), 3);

    const ImagePoint points[] = {{1, 2}, {20, 3}, {12, 14}};
    ASSERT_TRUE(data.AddPolygonalShutter(3, points));
    EXPECT_EQ(ShutterText(data, 0x1600), "POLYGONAL");
    // Each point is turned round on its own while the order of the points stays: (1,2), (20,3),
    // (12,14) become 2\1, 3\20, 14\12.
    EXPECT_EQ(ShutterText(data, 0x1620), "2\\1\\3\\20\\14\\12");
    EXPECT_EQ(ShutterText(data, 0x1610), "(absent)");
    EXPECT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
    ASSERT_EQ(PixelsOf(data).GetShutterPolygon().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(PixelsOf(data).GetShutterPolygon()[i].x, points[i].x);
        EXPECT_EQ(PixelsOf(data).GetShutterPolygon()[i].y, points[i].y);
    }
}

TEST_F(RewriteTest, APolygonOfTwoPointsIsRefusedAndNothingChanges) {
    const std::string file = ImageFile(16, 24);
    Put("image.dcm", file);
    DcmData data;
    ASSERT_TRUE(Shown(data, "image.dcm"));
    // Set in memory only, so the file on disk still equals the original bytes at the end. It gives
    // the refused polygon something it could wrongly replace.
    ASSERT_TRUE(data.AddRectangularShutterToDcmData({1, 2, 3, 4}));
    const std::vector<std::string> before = Listing(data);
    const ImagePoint points[] = {{1, 2}, {5, 6}};
    // Three points are the least that enclose an area. Both ways in are tried, the one in memory
    // and the one that writes the file, and neither may drop the rectangle before refusing.
    EXPECT_FALSE(data.AddPolygonalShutter(2, points));
    EXPECT_FALSE(data.SaveValuesOfPolygonalShutterInFile(2, points, "LTRB"));
    EXPECT_EQ(Listing(data), before);
    EXPECT_EQ(PixelsOf(data).GetShutterKind(), SHUTTER_RECTANGULAR);
    // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing the
    // whole binary file.
    EXPECT_TRUE(dir.Read("image.dcm") == file);
}

// What a rewrite cannot place is refused before any file is touched: an orientation that names none of the
// eight states, a circle without area, a spacing that is not a positive number.
TEST_F(RewriteTest, WhatCannotBePlacedIsRefusedAndTheFileKept) {
    const std::string file = ImageFile(16, 24);
    Put("image.dcm", file);
    // Expected for the two circles without area as well: they log this same text, rectangular
    // names included, so changing the wording affects those cases.
    const std::string added =
        "error in AddRectangularShutterToDcmData in SaveValuesOfRectangularShutterInFile fct 1";
    const ImagePoint points[] = {{1, 2}, {20, 3}, {12, 14}};
    // The orientation has to match exactly: a wrong letter, a null pointer, lower case and a fifth
    // letter after a valid name are each refused.
    const struct {
        const char* name;
        std::function<bool(DcmData&)> rewrite;
        std::string line;
    } cases[] = {
        {"rectangle, unknown orientation",
         [](DcmData& d) {
             return d.SaveValuesOfRectangularShutterInFile({1, 2, 3, 4}, "LTRX");
         },
         "unknown orientation in SaveValuesOfRectangularShutterInFile fct"},
        {"rectangle, no orientation",
         [](DcmData& d) {
             return d.SaveValuesOfRectangularShutterInFile({1, 2, 3, 4}, nullptr);
         },
         "unknown orientation in SaveValuesOfRectangularShutterInFile fct"},
        {"circle, lower-case orientation",
         [](DcmData& d) { return d.SaveValuesOfCircularShutterInFile(3, 5, 5, "ltrb"); },
         "unknown orientation in SaveValuesOfCircularShutterInFile fct"},
        {"polygon, unknown orientation",
         [&](DcmData& d) { return d.SaveValuesOfPolygonalShutterInFile(3, points, "LTRBL"); },
         "unknown orientation in SaveValuesOfPolygonalShutterInFile fct"},
        {"circle of radius 0",
         [](DcmData& d) { return d.SaveValuesOfCircularShutterInFile(0, 5, 5, "LTRB"); }, added},
        {"circle of negative radius",
         [](DcmData& d) { return d.SaveValuesOfCircularShutterInFile(-3, 5, 5, "LTRB"); }, added},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        ASSERT_TRUE(Shown(data, "image.dcm"));
        EXPECT_FALSE(c.rewrite(data));
        EXPECT_TRUE(log.Contains(c.line)) << testing::PrintToString(log.Lines());
        // The refusal comes before the dataset in memory is changed too, so the viewer does not
        // show a shutter that the file lacks.
        EXPECT_EQ(data.FindElt(0x0018, 0x1600), nullptr);
        EXPECT_TRUE(dir.Read("image.dcm") == file);
    }
    // Neither value is caught by a plain test for "zero or less": NaN makes every ordered
    // comparison false, and positive infinity is greater than zero.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // The first four pairs have one bad value each, in either place, so both spacings must be
    // checked. The other value, 0.5, would be accepted.
    for (const auto& spacing : {std::pair{nan, 0.5}, std::pair{0.5, inf}, std::pair{-0.25, 0.5},
                                std::pair{0.5, 0.0}, std::pair{-inf, -inf}}) {
        SCOPED_TRACE(std::to_string(spacing.first) + " " + std::to_string(spacing.second));
        // Calibrate takes the path as an argument, so an empty dataset is enough and Shown is not
        // needed.
        DcmData data;
        EXPECT_EQ(data.Calibrate(Path("image.dcm").c_str(), spacing.first, spacing.second), 0);
        EXPECT_TRUE(dir.Read("image.dcm") == file);
    }
    EXPECT_TRUE(log.Contains("not a pixel spacing in Calibrate fct"));
}

TEST_F(RewriteTest, EachRewriteOnACopyReadsBackInOurReaderAndInDcmdump) {
    const ImagePoint polygon[] = {{1, 1}, {20, 2}, {10, 14}};
    struct Case {
        const char* name;
        std::function<bool(DcmData&)> rewrite;
        std::vector<std::pair<WORD, std::string>> expected;
    } cases[] = {
        {"rectangle",
         [](DcmData& d) {
             // The right edge 30 lies beyond the 24 columns and is held at 23, so the limit
             // applies to the written file as well as to the dataset in memory.
             return d.SaveValuesOfRectangularShutterInFile({2, 3, 30, 12}, "LTRB");
         },
         {{0x1600, "RECTANGULAR"}, {0x1602, "2"}, {0x1604, "23"}, {0x1606, "3"}, {0x1608, "12"}}},
        {"circle",
         [](DcmData& d) { return d.SaveValuesOfCircularShutterInFile(4, 9, 6, "LTRB"); },
         {{0x1600, "CIRCULAR"}, {0x1610, "6\\9"}, {0x1612, "4"}}},
        {"polygon",
         [&](DcmData& d) { return d.SaveValuesOfPolygonalShutterInFile(3, polygon, "LTRB"); },
         {{0x1600, "POLYGONAL"}, {0x1620, "1\\1\\2\\20\\14\\10"}}},
        {"removal",
         [](DcmData& d) { return d.DisableShutting(); },
         {{0x1600, "(absent)"}, {0x1602, "(absent)"}}},
    };
    Put("image.dcm", ImageFile(16, 24));
    DcmData original;
    ASSERT_TRUE(Shown(original, "image.dcm"));
    // Taken once, before the first rewrite, so changes that build up over the four rewrites are
    // caught too.
    const std::vector<std::string> others = OtherElements(original);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData shown;
        ASSERT_TRUE(Shown(shown, "image.dcm"));
        ASSERT_TRUE(c.rewrite(shown));
        DcmData back;
        ReadBack(back, "image.dcm");
        for (const auto& [element, text] : c.expected)
            EXPECT_EQ(ShutterText(back, element), text) << element;
        // The sequence and the element after Pixel Data have to survive, as do the pixels
        // themselves.
        EXPECT_EQ(OtherElements(back), others);
        EXPECT_EQ(Files(), (std::set<std::string>{"dicom.dic", "image.dcm"}));
    }
}

TEST_F(RewriteTest, AShutterDrawnOnTheCompanionIsWrittenIntoBothFiles) {
    // The companion is half the size of its full-size file; the view shows it turned (mirrored left to
    // right), so the view's rectangle is mapped through the companion's size, then doubled.
    Put("IM0001", ImageFile(12, 16));
    // The extension is in upper case here and in lower case in other tests; both have to lead to
    // the full-size file "IM0001" or "IM".
    Put("IM0001.STD", ImageFile(6, 8));
    DcmData shown;
    ASSERT_TRUE(Shown(shown, "IM0001.STD", true));
    // With 8 columns, mirrored column x is column 7 - x: 1 becomes 6 and 3 becomes 4, then the
    // edges are put in order. Rows 2 and 4 stay as they are.
    ASSERT_TRUE(shown.SaveValuesOfRectangularShutterInFile({1, 2, 3, 4}, "RTLB"));
    DcmData companion, full;
    ReadBack(companion, "IM0001.STD");
    ReadBack(full, "IM0001");
    // Columns 1 to 3 of the mirrored view are columns 4 to 6 of the companion.
    EXPECT_EQ(ShutterText(companion, 0x1602) + "," + ShutterText(companion, 0x1604) + "," +
                  ShutterText(companion, 0x1606) + "," + ShutterText(companion, 0x1608),
              "4,6,2,4");
    // Every edge is simply multiplied by two: 4,6,2,4 gives 8,12,4,8.
    EXPECT_EQ(ShutterText(full, 0x1602) + "," + ShutterText(full, 0x1604) + "," + ShutterText(full, 0x1606) +
                  "," + ShutterText(full, 0x1608),
              "8,12,4,8");

    // The same dataset is rewritten again, so its state after a first save must allow a second.
    // For the full-size file the radius is doubled along with the centre: row 3, column 1, radius
    // 2 become 6, 2 and 4.
    ASSERT_TRUE(shown.SaveValuesOfCircularShutterInFile(2, 1, 3, "LTRB"));
    ReadBack(companion, "IM0001.STD");
    ReadBack(full, "IM0001");
    EXPECT_EQ(ShutterText(companion, 0x1610) + " " + ShutterText(companion, 0x1612), "3\\1 2");
    EXPECT_EQ(ShutterText(full, 0x1610) + " " + ShutterText(full, 0x1612), "6\\2 4");
    // The rectangle's elements must go from the full-size file too, not only from the companion
    // that was drawn on.
    EXPECT_EQ(ShutterText(full, 0x1602), "(absent)");

    ASSERT_TRUE(shown.DisableShutting());
    ReadBack(companion, "IM0001.STD");
    ReadBack(full, "IM0001");
    EXPECT_EQ(ShutterText(companion, 0x1600), "(absent)");
    EXPECT_EQ(ShutterText(full, 0x1610), "(absent)");
    EXPECT_EQ(Files(), (std::set<std::string>{"dicom.dic", "IM0001", "IM0001.STD"}));

    // A companion that is not named like a full-size file is not rewritten alone.
    Put("other.dcm", ImageFile(6, 8));
    DcmData misnamed;
    // Flagged as a companion although the name has no ".std" to take off, so there is no full-size
    // file to derive. The removal fails instead of leaving the pair out of step.
    ASSERT_TRUE(Shown(misnamed, "other.dcm", true));
    const std::string before = dir.Read("other.dcm");
    EXPECT_FALSE(misnamed.DisableShutting());
    EXPECT_TRUE(dir.Read("other.dcm") == before);
}

TEST_F(RewriteTest, AReadOnlyTargetFailsAtTheOpenStepWithEveryFileUnchanged) {
    const std::string full = ImageFile(12, 16), companion = ImageFile(6, 8);
    struct Case {
        // Each case names the one file of the pair that is made read-only. Whichever it is, the
        // other must stay unchanged as well: both are rewritten or neither.
        const char* name;
        const char* readOnly;
        std::function<bool(DcmData&)> rewrite;
        const char* logText;
    } cases[] = {
        {"rectangle, companion read-only", "IM.std",
         [](DcmData& d) {
             return d.SaveValuesOfRectangularShutterInFile({1, 1, 2, 2}, "LTRB");
         },
         "error in opening file in SaveValuesOfRectangularShutterInFile fct"},
        {"polygon, full-size file read-only", "IM",
         [](DcmData& d) {
             const ImagePoint p[] = {{0, 0}, {3, 0}, {3, 3}};
             return d.SaveValuesOfPolygonalShutterInFile(3, p, "LTRB");
         },
         "error in opening file in SaveValuesOfPolygonalShutterInFile fct"},
        {"removal, full-size file read-only", "IM", [](DcmData& d) { return d.DisableShutting(); },
         "error in opening file in DisableShutting fct"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written afresh for each case, so one case cannot hide the damage of
        // another.
        Put("IM", full);
        Put("IM.std", companion);
        // Root is not held back by mode bits, so this test needs an ordinary user.
        ASSERT_EQ(chmod(Native(c.readOnly).c_str(), 0444), 0);
        DcmData shown;
        ASSERT_TRUE(Shown(shown, "IM.std", true));
        // Created after loading, so that it holds only the lines logged by the rewrite.
        LogCapture fresh;
        EXPECT_FALSE(c.rewrite(shown));
        EXPECT_TRUE(fresh.Contains(c.logText));
        EXPECT_TRUE(dir.Read("IM") == full);
        EXPECT_TRUE(dir.Read("IM.std") == companion);
        EXPECT_EQ(Files(), (std::set<std::string>{"dicom.dic", "IM", "IM.std"}));
        // Made writable again so that the next case can Put its content over it.
        chmod(Native(c.readOnly).c_str(), 0644);
    }

    Put("calibrated.dcm", full);
    ASSERT_EQ(chmod(Native("calibrated.dcm").c_str(), 0444), 0);
    LogCapture fresh;
    DcmData data;
    EXPECT_EQ(data.Calibrate(Path("calibrated.dcm").c_str(), 0.5, 0.5), 0);
    EXPECT_TRUE(fresh.Contains("error in opening file in Calibrate fct"));
    EXPECT_TRUE(dir.Read("calibrated.dcm") == full);
}

// A file that cannot be read, or a dataset that names none, fails the rewrite with the reader's own line and
// nothing more.
TEST_F(RewriteTest, AFileThatCannotBeReadFailsWithTheReadersLineAlone) {
    Put("gone.dcm", ImageFile(8, 8));
    DcmData shown;
    ASSERT_TRUE(Shown(shown, "gone.dcm"));
    // Removed only after loading: the dataset in memory is complete, and the failure comes from
    // the rewrite having to read its file again.
    ASSERT_TRUE(std::filesystem::remove(dir / "gone.dcm"));
    Put("image.dcm", ImageFile(8, 8));
    DcmData unnamed;
    ASSERT_TRUE(Shown(unnamed, "image.dcm"));
    unnamed.m_filePath[0] = '\0';
    const std::string image = dir.Read("image.dcm");

    const std::string gone = "Impossible d'ouvrir le fichier " + Path("gone.dcm") + " en lecture seule";
    // The name is empty, which leaves two spaces in a row. The lines are compared exactly, so both
    // must stay.
    const std::string none = "Impossible d'ouvrir le fichier  en lecture seule";
    const struct {
        const char* name;
        // Takes no dataset, unlike the other tables, because the cases work on two different ones
        // that the lambdas capture.
        std::function<bool()> rewrite;
        std::string line;
    } cases[] = {
        {"shutter on a file gone",
         [&] {
             return shown.SaveValuesOfRectangularShutterInFile({1, 1, 3, 3}, "LTRB");
         },
         gone},
        {"removal on a file gone", [&] { return shown.DisableShutting(); }, gone},
        {"removal on a dataset without file", [&] { return unnamed.DisableShutting(); }, none},
        {"circle on a dataset without file",
         [&] { return unnamed.SaveValuesOfCircularShutterInFile(2, 4, 4, "LTRB"); }, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture fresh;
        EXPECT_FALSE(c.rewrite());
        // Compares the whole list, so a second line added by the shutter code would fail the test
        // just as a missing one would.
        EXPECT_EQ(fresh.Lines(), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(dir.Read("image.dcm") == image);
    // "gone.dcm" must not be created again by a rewrite that failed.
    EXPECT_EQ(Files(), (std::set<std::string>{"dicom.dic", "image.dcm"}));
}

// A file size limit for the process, as a full disc: writes past it fail (the signal it raises is
// ignored), and it is lifted again when the scope ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the
        // limit returns an error that the rewrite can handle.
        m_handler = signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved limits so that the hard limit is kept. Only the soft one is
        // lowered, which a process without privileges may raise again.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old handler returns, so the signal cannot strike in
        // between.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    sighandler_t m_handler;
};

TEST_F(RewriteTest, AWriteThatFailsHalfWayLeavesEveryOriginalByteIdentical) {
    // The full-size file is larger than the limit, its companion smaller: the companion's new content is
    // written whole, the full-size file's is cut, and neither file changes.
    const std::string full = ImageFile(64, 64), companion = ImageFile(32, 32);
    Put("IM", full);
    Put("IM.std", companion);
    DcmData shown, single;
    ASSERT_TRUE(Shown(shown, "IM.std", true));
    ASSERT_TRUE(Shown(single, "IM"));
    // The pixels alone take 32 x 32 x 2 = 2048 bytes in the companion and 64 x 64 x 2 = 8192 in
    // the full-size file. The 200 bytes leave room for the shutter elements, so only the full-size
    // file passes 4096.
    ASSERT_LT(companion.size() + 200, 4096u);
    ASSERT_GT(full.size(), 8192u);
    // The results start as successes, so only the calls themselves can make the checks below pass.
    bool pair = true, alone = true;
    int calibrated = 1;
    {
        // The limit holds for the whole process, so the block contains the three rewrites alone.
        // Checks and file comparisons run after it is lifted.
        FileSizeLimit limit(4096);
        pair = shown.SaveValuesOfRectangularShutterInFile({1, 1, 5, 5}, "LTRB");
        alone = single.DisableShutting();
        DcmData data;
        calibrated = data.Calibrate(Path("IM").c_str(), 0.25, 0.25);
    }
    EXPECT_FALSE(pair);
    EXPECT_FALSE(alone);
    EXPECT_EQ(calibrated, 0);
    // The rewrite names the file it could not write; the shutter and calibration add no line of their own.
    EXPECT_TRUE(log.Contains("error in writing the new content of " + Path("IM")));
    for (const char* function : {"SaveValuesOfRectangularShutterInFile", "DisableShutting", "Calibrate"})
        EXPECT_FALSE(log.Contains(std::string("error in writing file in ") + function + " fct"));
    EXPECT_TRUE(dir.Read("IM") == full);
    EXPECT_TRUE(dir.Read("IM.std") == companion);
    EXPECT_EQ(Files(), (std::set<std::string>{"dicom.dic", "IM", "IM.std"}));
}

TEST_F(RewriteTest, CalibrationStoresRowThenColumnSpacingExceptInVlPhotographicImages) {
    Put("image.dcm", ImageFile(12, 16));
    DcmData data;
    EXPECT_EQ(data.Calibrate(Path("image.dcm").c_str(), 0.25, 0.5), 1);
    DcmData back;
    ReadBack(back, "image.dcm");
    const IOD* e = back.FindElt(0x0028, 0x0030);
    ASSERT_TRUE(e && e->m_value);
    // Two numbers of 8 characters and the backslash make 17, hence one space. This comparison
    // reads up to a null byte, so the stored value must be followed by one; ShutterText goes by
    // the length instead.
    EXPECT_STREQ(reinterpret_cast<const char*>(e->m_value.get()), "0.250000\\0.500000 "); // padded to even
    EXPECT_DOUBLE_EQ(GetPixelSpacing(back, 0), 0.25);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(back, 1), 0.5);
    EXPECT_EQ(data.Calibrate(Path("image.dcm").c_str(), 0.0, 0.5), 0);
    EXPECT_EQ(data.Calibrate(Path("missing.dcm").c_str(), 0.25, 0.5), 0);
    // Calibrate works on the file only: the dataset it was called on is still empty after one
    // success and two failures.
    EXPECT_EQ(data.GetFirstElt(), nullptr);

    // The SOP class UID of VL Photographic Image Storage. It alone decides here, as the size and
    // the spacings are those accepted above.
    const std::string photo = ImageFile(12, 16, "1.2.840.10008.5.1.4.1.1.77.1.4");
    Put("photo.dcm", photo);
    DcmData vl;
    EXPECT_EQ(vl.Calibrate(Path("photo.dcm").c_str(), 0.25, 0.5), 0);
    EXPECT_TRUE(log.Contains("VL Photographic image: no Pixel Spacing written in Calibrate fct"));
    EXPECT_TRUE(dir.Read("photo.dcm") == photo);
}

} // namespace
