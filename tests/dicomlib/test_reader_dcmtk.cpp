// The Part 10 reader against an independent toolkit: files written by DCMTK's tools (dump2dcm, dcmconv,
// dcmcrle, dcmcjpeg) in every syntax give the same elements, which are those dcmdump sees; the sample
// disc's images read alike in every form.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "tests/dicomlib/ReaderFixture.h"

namespace {

// Output of a shell command, or "" with `ok` false when it fails.
std::string Shell(const std::string& command, bool& ok) {
    std::string out;
    // Error output is joined to normal output so that a failing tool's message reaches the test
    // report. In a chain joined by && the redirection applies to the last command.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe)
        return out;
    char buffer[4096];
    // The pipe is read to its end before it is closed. Closing it earlier could break the tool's
    // writing and turn a good run into a failed status.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // The status is 0 only when the shell ends with 0, so a tool that is not installed also counts
    // as a failure. The text read until then is still returned, and the callers print it.
    ok = pclose(pipe) == 0;
    return out;
}

// Single quotes make the shell take spaces and special characters literally. The path itself must
// not contain a single quote.
std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

struct DumpLine {
    std::string tag; // "(0008,0016)", upper case
    std::string vr;
    std::string value; // the text between brackets, or the numbers as printed
};

// dcmdump's top-level elements of the dataset (not the meta group), with UIDs as numbers.
std::vector<DumpLine> DcmdumpElements(const std::string& path) {
    bool ok = false;
    // +L prints long values in full instead of cutting them, and -Un prints UIDs as numbers
    // instead of names, so both can be compared with the stored text.
    const std::string out = Shell("dcmdump -q +L -Un " + Quote(path), ok);
    EXPECT_TRUE(ok) << out;
    std::vector<DumpLine> lines;
    bool dataset = false;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.rfind("# Dicom-Data-Set", 0) == 0)
            dataset = true;
        // Elements inside sequences are indented, so a line that does not start with '(' is nested
        // or a comment. The delimiter that closes a top-level sequence is not indented and is
        // skipped by its tag. The length check keeps the substr calls below within the line.
        if (!dataset || line.size() < 15 || line[0] != '(' || line.rfind("(fffe", 0) == 0)
            continue;
        DumpLine d;
        // The columns are fixed: tag in 0 to 10, VR in 12 and 13, value from 15.
        d.tag = line.substr(0, 11);
        for (char& c : d.tag)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        d.vr = line.substr(12, 2);
        std::string rest = line.substr(15);
        // The last ']' ends the value, so one inside the text does no harm. For "[DOE^JOHN]" it is
        // at index 9, and 8 characters are taken from index 1.
        if (!rest.empty() && rest[0] == '[') {
            d.value = rest.substr(1, rest.rfind(']') - 1);
        } else {
            // Numbers have no brackets and are followed by padding and a '#' comment, both of
            // which are cut off. The text for an empty element becomes an empty string, as
            // Comparable gives for a missing value.
            d.value = rest.substr(0, rest.find(" #"));
            while (!d.value.empty() && d.value.back() == ' ')
                d.value.pop_back();
            if (d.value == "(no value available)")
                d.value.clear();
        }
        lines.push_back(d);
    }
    return lines;
}

// Our element's value as dcmdump prints it, for the VRs whose stored form differs from the file's only by
// padding.
bool Comparable(const IOD* e, std::string& value) {
    switch (e->m_vr) {
    case VR_US:
        // m_us is one number, so an element with several values, or none, is left out of the value
        // comparison.
        if (e->m_length != 2)
            return false;
        value = std::to_string(e->m_us);
        return true;
    case VR_AE:
    case VR_CS:
    case VR_DS:
    case VR_IS:
    case VR_LO:
    case VR_PN:
    case VR_SH:
    case VR_UI:
        // Building the string from a char pointer stops at the first NUL, which drops the padding
        // of UIDs. The loop then drops the padding spaces of the other text VRs.
        value = e->m_value ? std::string(reinterpret_cast<const char*>(e->m_value.get())) : "";
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        return true;
    default:
        return false;
    }
}

std::string Tag(const IOD* e) {
    char tag[16];
    // Upper-case hexadecimal, to match the tags DcmdumpElements converts. The text is 11
    // characters and a NUL, within the 16 of the buffer.
    std::snprintf(tag, sizeof tag, "(%04X,%04X)", e->m_group, e->m_element);
    return tag;
}

class DcmtkReaderTest : public ReaderTest {
protected:
    // The path as the command-line tools take it. The reader is given Path(name) for the same
    // file.
    std::string Native(const std::string& name) const { return dir / name; }
    void Tool(const std::string& command) {
        bool ok = false;
        const std::string out = Shell(command, ok);
        // A failed assertion leaves this method only, not the test that called it, so the test
        // goes on and then fails at loading the file that was not made.
        ASSERT_TRUE(ok) << command << ": " << out;
    }
    // Every top-level element of ours is dcmdump's, in the same order, with the same VR and value.
    void ExpectSameAsDcmdump(const DcmData& data, const std::string& nativePath) {
        const std::vector<DumpLine> theirs = DcmdumpElements(nativePath);
        std::size_t i = 0;
        // The two lists are walked in step. The assertion inside stops before reading past the end
        // of dcmdump's list, and the count after the loop catches elements that dcmdump has and
        // ours lacks.
        for (const IOD* e = data.GetFirstElt(); e; e = e->m_next, ++i) {
            ASSERT_LT(i, theirs.size()) << Tag(e);
            SCOPED_TRACE(Tag(e));
            EXPECT_EQ(Tag(e), theirs[i].tag);
            // Pixel Data may be OB on one side and OW on the other, so its VR is not compared.
            if (!e->IsPixelData()) {
                EXPECT_EQ(VRCodeText(e->m_vr), theirs[i].vr);
            }
            std::string value;
            if (Comparable(e, value)) {
                EXPECT_EQ(value, theirs[i].value);
            }
        }
        EXPECT_EQ(i, theirs.size());
    }
};

// Sequences and items are written with undefined lengths: a defined length depends on the syntax.
const char kDump[] = R"((0008,0008) CS [ORIGINAL\PRIMARY]
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.5417.99.1]
(0008,0020) DA [20240115]
(0008,0060) CS [OT]
(0008,1140) SQ (Sequence with undefined length)
  (fffe,e000) na (Item with undefined length)
    (0008,1150) UI =CTImageStorage
    (0008,1155) UI [1.2.3.4]
    (0040,a170) SQ (Sequence with undefined length)
      (fffe,e000) na (Item with undefined length)
        (0008,0100) SH [121320]
        (0008,0102) SH [DCM]
      (fffe,e00d) na (ItemDelimitationItem)
    (fffe,e0dd) na (SequenceDelimitationItem)
  (fffe,e00d) na (ItemDelimitationItem)
  (fffe,e000) na (Item with undefined length)
    (0008,1155) UI [1.2.3.5]
  (fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
(0010,0010) PN [DOE^JOHN]
(0010,0020) LO [GALD0099]
(0018,602c) FD 0.25
(0020,0013) IS [7]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0008) IS [3]
(0028,0010) US 64
(0028,0011) US 64
(0028,0030) DS [0.5\0.5]
(0028,0100) US 16
(0028,0101) US 12
(0028,0102) US 11
(0028,0103) US 0
(0028,1050) DS [2048]
(0028,1051) DS [4096]
(7fe0,0010) OW =frames.raw
)";

TEST_F(DcmtkReaderTest, TheSameDatasetInEverySyntaxGivesTheSameElements) {
    const std::string frames = NoiseFrames(12345);
    dir.Write("frames.raw", frames);
    dir.Write("image.dump", kDump);
    // The dump names frames.raw without a directory, so the tool has to run inside the test's
    // directory. The six other files are all converted from le.dcm and so carry the same dataset.
    Tool("cd " + Quote(dir.path()) + " && dump2dcm -q -e +te image.dump le.dcm");
    const std::string le = Native("le.dcm");
    Tool("dcmconv -q -e +ti " + Quote(le) + " " + Quote(Native("ti.dcm")));
    Tool("dcmconv -q -e +tb " + Quote(le) + " " + Quote(Native("be.dcm")));
    Tool("dcmcrle -q -e " + Quote(le) + " " + Quote(Native("rle.dcm")));
    Tool("dcmcjpeg -q -e " + Quote(le) + " " + Quote(Native("jpeg.dcm")));
    // +fs 1 limits fragments to 1 KB, which splits a frame over several of them. -ot in the next
    // command also leaves the offset table empty, so the reader must find the start of frame 2
    // from the data.
    Tool("dcmcjpeg -q -e +fs 1 " + Quote(le) + " " + Quote(Native("jpeg-fragments.dcm")));
    Tool("dcmcjpeg -q -e +fs 1 -ot " + Quote(le) + " " + Quote(Native("jpeg-no-table.dcm")));

    DcmData reference;
    ASSERT_EQ(Load(reference, Path("le.dcm"), Memory), 1);
    ExpectSameAsDcmdump(reference, le);
    std::vector<std::string> expected = Listing(reference);
    ASSERT_EQ(expected.size(), 23u);
    expected.pop_back(); // Pixel Data: OW or OB, native or encapsulated

    struct Input {
        const char* name;
        bool encapsulated;
    } files[] = {{"le.dcm", false},          {"ti.dcm", false},  {"be.dcm", false},
                 {"rle.dcm", true},          {"jpeg.dcm", true}, {"jpeg-fragments.dcm", true},
                 {"jpeg-no-table.dcm", true}};
    for (const Input& f : files) {
        DcmData whole;
        ASSERT_EQ(Load(whole, Path(f.name), Memory), 1) << f.name;
        ExpectSameAsDcmdump(whole, Native(f.name));
        for (Form form : {Memory, File, FirstFrame, FileFirstFrame}) {
            SCOPED_TRACE(testing::Message() << f.name << ", " << FormName(form));
            DcmData data;
            ASSERT_EQ(Load(data, Path(f.name), form), 1);
            std::vector<std::string> listing = Listing(data);
            // (0008,2111) is the Derivation Description, which compression can add and which
            // le.dcm does not have.
            std::erase_if(listing, [](const std::string& l) { return l.rfind("(0008,2111)", 0) == 0; });
            ASSERT_FALSE(listing.empty());
            listing.pop_back();
            EXPECT_EQ(listing, expected);
            const bool first = form == FirstFrame || form == FileFirstFrame;
            EXPECT_EQ(data.m_framesLoaded, first ? 1u : 3u);
            if (!f.encapsulated) {
                // The strings are compared inside EXPECT_TRUE so that a mismatch does not print
                // kilobytes of binary data. One frame is 64 x 64 x 2 = 8192 bytes.
                EXPECT_TRUE(Stored(data) == (first ? frames.substr(0, 64 * 64 * 2) : frames));
                continue;
            }
            // The first frame keeps every fragment that frame 1 spans: those before the offset the table of
            // the whole read gives frame 2 or, without a table, before the next fragment starting a JPEG
            // code stream.
            const IOD* pixels = data.FindElt(0x7FE0, 0x0010);
            const IOD* all = whole.FindElt(0x7FE0, 0x0010);
            ASSERT_TRUE(pixels && all && pixels->m_fragments && all->m_fragments);
            const IOD* table = all->m_fragments;
            // Bytes 4 to 7 of the table are the offset of frame 2, present when there are at least
            // two entries. 0 can stand for "no table" because frame 1 is the one that starts at 0.
            const uint32_t frame2 =
                table->m_length >= 8 ? *reinterpret_cast<const uint32_t*>(table->m_value.get() + 4) : 0;
            int fragments = 0, frame1 = 0, frame1Bytes = 0;
            uint32_t position = 0;
            for (const IOD* item = table->m_next; item && item->m_element == 0xE000; item = item->m_next) {
                const BYTE* start = whole.GetOrgPixelMemory()->GetData() + item->m_fragmentOffset;
                // `position` counts as the table does, with 8 bytes of item header per fragment:
                // after two fragments of 1000 bytes the third is at 2016, although it lies at 2000
                // in the stored pixels.
                const bool opensFrame2 = frame2 ? position >= frame2 : start[0] == 0xFF && start[1] == 0xD8;
                // The very first fragment also starts a code stream, hence fragments > 0. frame1
                // is set once, so the start of frame 3 does not change it. The test comes before
                // the byte count below, so the fragment that opens frame 2 is not counted for
                // frame 1.
                if (fragments > 0 && opensFrame2 && frame1 == 0)
                    frame1 = fragments;
                if (!frame1)
                    frame1Bytes += item->m_fragmentLength;
                ++fragments;
                position += 8 + static_cast<uint32_t>(item->m_fragmentLength);
            }
            if (std::string(f.name).find("jpeg-") == 0) {
                EXPECT_GT(frame1, 1); // frame 1 really spans several fragments
            }
            int kept = 0;
            for (const IOD* item = pixels->m_fragments->m_next; item && item->m_element == 0xE000;
                 item = item->m_next)
                ++kept;
            EXPECT_EQ(kept, first ? frame1 : fragments);
            // The stored bytes of the first frame must be the beginning of those of the whole
            // read, exactly as long as the fragments counted for frame 1.
            EXPECT_TRUE(Stored(data) == Stored(whole).substr(0, first ? frame1Bytes : Stored(whole).size()));
        }
    }
}

TEST_F(DcmtkReaderTest, SampleDiscImagesReadAlikeInEveryFormAndAsDcmdumpSeesThem) {
    const std::filesystem::path disc = BuildDir() / "disc" / "DICOM";
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(disc))
        if (entry.is_regular_file())
            images.push_back(entry.path());
    // An empty directory would let the loop below pass without checking anything, so a minimum
    // number of images is required.
    ASSERT_GE(images.size(), 9u) << disc;
    for (const auto& image : images) {
        SCOPED_TRACE(image.string());
        // The reader gets the converted path, while dcmdump is given the native one.
        const std::string path = winpath::FromNative(image.string());
        DcmData reference;
        ASSERT_EQ(Load(reference, path, Memory), 1);
        ExpectSameAsDcmdump(reference, image.string());
        for (Form form : {File, FirstFrame, FileFirstFrame}) {
            DcmData data;
            ASSERT_EQ(Load(data, path, form), 1) << FormName(form);
            EXPECT_EQ(Listing(data), Listing(reference)) << FormName(form);
        }
        cFMM file;
        DcmData header;
        // The header reader answers 0 for success, where Load answers 1.
        ASSERT_EQ(header.ReadDicomHeader(path.c_str(), &file, nullptr, nullptr), 0);
        std::vector<std::string> expected = Listing(reference);
        // Pixel Data is the last element of the full listing, and the header reader stops before
        // it, so the remaining elements must match one for one.
        expected.pop_back();
        EXPECT_EQ(Listing(header), expected);
    }
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
