// The writer against independent toolkits: files made by DCMTK's tools in every syntax, and the images of
// the sample disc, written back by us read alike in dcmdump (which reports nothing about them) and in our
// reader; the native syntaxes we convert to match dcmconv's; and dciodvfy (dicom3tools) finds nothing in
// what we write that it did not find in the file we read, but the pixel group's length the writer adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"

namespace {

// Output of a shell command (its error stream too when `withErrors`), with its exit status.
std::string Shell(const std::string& command, int& status, bool withErrors = true) {
    std::string out;
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    status = -1;
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// "(Sequence with explicit length #=3)" and "(Item with undefined length #=1)" without how the length was
// given: "(Sequence #=3)", "(Item #=1)".
std::string WithoutLengthKind(const std::string& line) {
    for (const char* kind : {"(Sequence with ", "(Item with "}) {
        const std::size_t at = line.find(kind);
        if (at == std::string::npos)
            continue;
        std::size_t from = at + std::strlen(kind);
        for (const char* how : {"explicit length ", "undefined length "})
            if (line.compare(from, std::strlen(how), how) == 0) {
                from += std::strlen(how);
                const std::size_t close = line.find(')', from);
                if (line.compare(from, 2, "#=") != 0 || close == std::string::npos || close == from + 2 ||
                    line.find_first_not_of("0123456789", from + 2) != close)
                    return line;
                const std::string name(kind + 1, std::strlen(kind) - 7);
                return line.substr(0, at) + "(" + name + " " + line.substr(from, close - from) + ")";
            }
    }
    return line;
}

// dcmdump's dataset, less what depends on the encoding: group lengths, delimiters, and whether sequences
// and items had defined lengths.
std::vector<std::string> DumpedDataset(const std::string& path) {
    int status = 0;
    const std::string out = Shell("dcmdump " + Quote(path), status, false);
    EXPECT_EQ(status, 0) << path;
    std::vector<std::string> lines;
    bool dataset = false;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("# Dicom-Data-Set", 0) == 0)
            dataset = true;
        const std::size_t tag = line.find('(');
        if (!dataset || tag == std::string::npos || line.compare(tag + 5, 6, ",0000)") == 0 ||
            line.find("DelimitationItem") != std::string::npos)
            continue;
        lines.push_back(WithoutLengthKind(line));
    }
    return lines;
}

// What dcmdump and dciodvfy report on stderr and as errors and warnings.
std::string DcmdumpComplaints(const std::string& path) {
    int status = 0;
    const std::string out = Shell("dcmdump " + Quote(path) + " 2>&1 >/dev/null", status, false);
    return status == 0 ? out : "exit status " + std::to_string(status) + ": " + out;
}

std::set<std::string> DciodvfyFindings(const std::string& path) {
    int status = 0;
    std::set<std::string> findings;
    for (const std::string& line : Lines(Shell("dciodvfy " + Quote(path), status)))
        if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0)
            findings.insert(line);
    return findings;
}

// What dciodvfy says of the pixel group's length, which the writer gives every file of a native syntax: the
// element is retired in the standard, so the tool names it and says the dataset holds a retired attribute.
bool OfThePixelGroupLength(const std::string& finding, const std::set<std::string>& findings) {
    const auto named = [](const std::string& line) {
        return line.find("(0x7fe0,0x0000)") != std::string::npos;
    };
    if (named(finding))
        return true;
    return finding.find("contains retired attributes") != std::string::npos &&
           std::any_of(findings.begin(), findings.end(), named);
}

std::vector<std::string> Comparable(const std::vector<std::string>& listing) {
    std::vector<std::string> out;
    for (const std::string& line : listing)
        if (line.compare(5, 6, ",0000)") != 0)
            out.push_back(written::WithoutSequenceLengths(line));
    return out;
}

const char kDump[] = R"((0008,0008) CS [ORIGINAL\PRIMARY]
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.10.5417.99.2]
(0008,0020) DA [20240115]
(0008,0030) TM [101530]
(0008,0050) SH [A1]
(0008,0060) CS [OT]
(0008,0064) CS [WSD]
(0008,0090) PN [REF^DOC]
(0008,1140) SQ (Sequence with undefined length)
  (fffe,e000) na (Item with undefined length)
    (0008,1150) UI =CTImageStorage
    (0008,1155) UI [1.2.3.4]
  (fffe,e00d) na (ItemDelimitationItem)
  (fffe,e000) na (Item with undefined length)
    (0008,1150) UI =CTImageStorage
    (0008,1155) UI [1.2.3.5]
  (fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
(0010,0010) PN [DOE^JOHN]
(0010,0020) LO [GALD0100]
(0010,0030) DA [19700101]
(0010,0040) CS [O]
(0018,1063) DS [33.3]
(0018,1310) US 64\0\0\64
(0020,000d) UI [1.2.826.0.1.3680043.10.5417.99.3]
(0020,000e) UI [1.2.826.0.1.3680043.10.5417.99.4]
(0020,0010) SH [1]
(0020,0011) IS [1]
(0020,0013) IS [7]
(0020,0020) CS [L\F]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0008) IS [3]
(0028,0009) AT (0018,1063)
(0028,0010) US 64
(0028,0011) US 64
(0028,0100) US 16
(0028,0101) US 12
(0028,0102) US 11
(0028,0103) US 0
(0028,1050) DS [2048]
(0028,1051) DS [4096]
(7fe0,0010) OW =frames.raw
(fffc,fffc) OB 00\00\00\00
)";

class DcmtkWriterTest : public ReaderTest {
protected:
    std::string Native(const std::string& name) const { return dir / name; }
    void Tool(const std::string& command) {
        int status = 0;
        const std::string out = Shell(command, status);
        ASSERT_EQ(status, 0) << command << ": " << out;
    }
    // Reads a file, writes it back (in its own syntax, or `uid`) into `name`; the dataset read is kept.
    void WriteBack(DcmData& data, const std::string& path, const std::string& name,
                   const char* uid = nullptr) {
        ASSERT_EQ(Load(data, path, Memory), 1) << path;
        const std::string bytes = written::Write(data, uid);
        ASSERT_FALSE(bytes.empty()) << path;
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    void MakeFixtures() {
        dir.Write("frames.raw", NoiseFrames(777));
        dir.Write("image.dump", kDump);
        Tool("cd " + Quote(dir.path()) + " && dump2dcm -q -e +te image.dump le.dcm");
        Tool("dcmconv -q -e +ti " + Quote(Native("le.dcm")) + " " + Quote(Native("ti.dcm")));
        Tool("dcmconv -q -e +tb " + Quote(Native("le.dcm")) + " " + Quote(Native("be.dcm")));
        Tool("dcmcrle -q -e " + Quote(Native("le.dcm")) + " " + Quote(Native("rle.dcm")));
        Tool("dcmcjpeg -q -e +fs 1 " + Quote(Native("le.dcm")) + " " + Quote(Native("jpeg.dcm")));
    }
    // The sample disc's files do not change: each is dumped and checked once for every test of the program
    // (one record per kind of result).
    template <typename Result>
    static Result Theirs(const std::string& path, Result (*read)(const std::string&)) {
        static std::map<std::string, Result> done;
        if (path.rfind((BuildDir() / "disc").string(), 0) != 0)
            return read(path);
        auto found = done.find(path);
        if (found == done.end())
            found = done.emplace(path, read(path)).first;
        return found->second;
    }
    std::vector<std::string> SampleImages() {
        std::vector<std::string> images;
        for (const auto& e : std::filesystem::recursive_directory_iterator(BuildDir() / "disc" / "DICOM"))
            if (e.is_regular_file())
                images.push_back(e.path().string());
        EXPECT_GE(images.size(), 9u);
        return images;
    }
};

TEST_F(DcmtkWriterTest, FilesWrittenBackReadAlikeInDcmdumpAndInOurReader) {
    MakeFixtures();
    std::vector<std::string> inputs;
    for (const char* name : {"le.dcm", "ti.dcm", "be.dcm", "rle.dcm", "jpeg.dcm"})
        inputs.push_back(Native(name));
    for (const std::string& image : SampleImages())
        inputs.push_back(image);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        DcmData data;
        WriteBack(data, winpath::FromNative(input), "ours.dcm");
        EXPECT_EQ(DcmdumpComplaints(Native("ours.dcm")), "");
        const std::vector<std::string> theirs = Theirs(input, DumpedDataset);
        EXPECT_GE(theirs.size(), 10u);
        EXPECT_EQ(DumpedDataset(Native("ours.dcm")), theirs);
        DcmData back;
        ASSERT_EQ(Load(back, Path("ours.dcm"), Memory), 1);
        EXPECT_EQ(Comparable(Listing(back)), Comparable(Listing(data)));
        EXPECT_TRUE(Stored(back) == Stored(data));
    }
}

TEST_F(DcmtkWriterTest, NativeSyntaxesWeConvertToMatchDcmconv) {
    MakeFixtures();
    struct Case {
        const char* uid;
        const char* theirs;
    } cases[] = {{"1.2.840.10008.1.2", "ti.dcm"},
                 {"1.2.840.10008.1.2.2", "be.dcm"},
                 {"1.2.840.10008.1.2.1", "le.dcm"}};
    for (const char* from : {"le.dcm", "ti.dcm", "be.dcm"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << from << " as " << c.uid);
            DcmData data;
            WriteBack(data, Path(from), "ours.dcm", c.uid);
            EXPECT_EQ(DcmdumpComplaints(Native("ours.dcm")), "");
            EXPECT_EQ(DumpedDataset(Native("ours.dcm")), DumpedDataset(Native(c.theirs)));
        }
    }
}

TEST_F(DcmtkWriterTest, DciodvfyFindsNothingNewInWhatWeWrite) {
    int status = 0;
    Shell("command -v dciodvfy", status);
    if (status != 0)
        GTEST_SKIP() << "dciodvfy (Debian package dicom3tools) is not installed";
    MakeFixtures();
    std::vector<std::string> inputs = SampleImages();
    inputs.push_back(Native("le.dcm"));
    inputs.push_back(Native("jpeg.dcm"));
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        DcmData data;
        WriteBack(data, winpath::FromNative(input), "ours.dcm");
        const std::set<std::string> theirs = Theirs(input, DciodvfyFindings);
        const std::set<std::string> ours = DciodvfyFindings(Native("ours.dcm"));
        for (const std::string& finding : ours)
            EXPECT_TRUE(theirs.count(finding) || OfThePixelGroupLength(finding, ours)) << finding;
    }
}

TEST_F(DcmtkWriterTest, RewritesOfSampleImagesStayValidForDcmdumpAndDciodvfy) {
    int status = 0;
    Shell("command -v dciodvfy", status);
    const bool dciodvfy = status == 0;
    for (const std::string& image : SampleImages()) {
        SCOPED_TRACE(image);
        std::filesystem::copy_file(image, Native("copy.dcm"),
                                   std::filesystem::copy_options::overwrite_existing);
        DcmData shown;
        ASSERT_EQ(Load(shown, Path("copy.dcm"), Memory), 1);
        std::snprintf(shown.m_filePath, sizeof shown.m_filePath, "%s", Path("copy.dcm").c_str());
        if (shown.m_rows < 4 || shown.m_columns < 4)
            continue;
        ASSERT_TRUE(shown.SaveValuesOfRectangularShutterInFile({1, 1, 3, 3}, "LTRB"));
        DcmData calibration;
        ASSERT_EQ(calibration.Calibrate(Path("copy.dcm").c_str(), 0.5, 0.25), 1);
        EXPECT_EQ(DcmdumpComplaints(Native("copy.dcm")), "");
        // The dataset is the original one, less its encoding, with the shutter and the spacing added.
        std::vector<std::string> theirs = Theirs(image, DumpedDataset),
                                 ours = DumpedDataset(Native("copy.dcm"));
        std::erase_if(ours, [](const std::string& l) {
            return l.rfind("(0018,16", 0) == 0 || l.rfind("(0028,0030)", 0) == 0;
        });
        std::erase_if(theirs, [](const std::string& l) {
            return l.rfind("(0018,16", 0) == 0 || l.rfind("(0028,0030)", 0) == 0;
        });
        EXPECT_EQ(ours, theirs);
        if (!dciodvfy)
            continue;
        // CT and MR objects have no Display Shutter module: a shutter makes them standard extended, which
        // is what the shutter command does, not a fault of the file.
        const std::set<std::string> before = Theirs(image, DciodvfyFindings);
        const std::set<std::string> after = DciodvfyFindings(Native("copy.dcm"));
        for (const std::string& finding : after)
            if (finding.find("(0x0018,0x16") == std::string::npos &&
                finding.find("Standard Extended SOP Class") == std::string::npos &&
                !OfThePixelGroupLength(finding, after)) {
                EXPECT_TRUE(before.count(finding)) << finding;
            }
    }
}

} // namespace
