// The Part 10 reader on malformed files, one row per defect: the status of each form of reading and the
// log line that says why. Every form must end cleanly; a crash a fuzzer finds becomes a new row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"

namespace {

const char* const kExplicit = "1.2.840.10008.1.2.1";
const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";

// The SOP UIDs, then the defect.
DicomBytes Start() {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0').Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
    return d;
}

struct Row {
    const char* name;
    std::string bytes; // the whole file
    int status;        // of ReadFromMemory and of the file form (1 read, 0 failed)
    const char* memoryLine; // "": the read fails without a line
    const char* fileLine;   // the same; null: the file form reads the bytes otherwise (no meta group to refuse)
};

// The line the row names is logged, or, for "", nothing at all.
bool Says(const LogCapture& log, const char* line) {
    return *line ? log.Contains(line) : log.Lines().empty();
}

std::vector<Row> Rows() {
    const std::string truncated = Start().Header(0x0010, 0x0010, "PN", 20).Raw("DOE").bytes;
    const std::string huge = Start().Header(0x0009, 0x1001, "OB", 0xFFFFFFF0u).Raw("abc").bytes;
    const std::string neverClosed = Start()
                                        .Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined)
                                        .Item()
                                        .Text(0x0008, 0x0100, "SH", "A")
                                        .ItemEnd()
                                        .bytes;
    const std::string itemNeverClosed = Start()
                                            .Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined)
                                            .Item()
                                            .Text(0x0008, 0x0100, "SH", "A")
                                            .bytes;
    const std::string notAnItem = Start()
                                      .Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined)
                                      .Text(0x0008, 0x0100, "SH", "A")
                                      .SequenceEnd()
                                      .bytes;
    const std::string itemTooLong = Start()
                                        .Header(0x0008, 0x1140, "SQ", 16)
                                        .Item(100)
                                        .Text(0x0008, 0x0100, "SH", "A")
                                        .Raw(std::string(8, 0))
                                        .bytes;
    const std::string oddUs = Start().Header(0x0028, 0x0010, "US", 3).Raw("abc").bytes;
    const std::string shortPixels = Start().Header(0x7FE0, 0x0010, "OW", 100).Raw(std::string(10, 'p')).bytes;
    const std::string definedEncapsulated = Start().Header(0x7FE0, 0x0010, "OB", 16).Item(0).Item(0).bytes;
    const std::string fragmentPastEnd = Start()
                                            .Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined)
                                            .Item(0)
                                            .Item(1000)
                                            .Raw("\xFF\xD8xx")
                                            .bytes;
    const std::string fragmentNeverClosed = Start()
                                                .Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined)
                                                .Item(0)
                                                .Item()
                                                .Raw("\xFF\xD8xxxxxxxx")
                                                .bytes;
    const std::string headerCut = Start().Tag(0x0009, 0x1001).Raw("OB").U16(0).bytes;
    const std::string garbageVR =
        Start().Tag(0x0010, 0x0010).Raw("\x01\x02").U16(0).U32(0x7FFFFFFF).Raw("abcd").bytes;

    DicomBytes noSyntaxMeta;
    noSyntaxMeta.bytes.assign(128, '\0');
    noSyntaxMeta.Raw("DICM").Text(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    DicomBytes metaNotGroup2;
    metaNotGroup2.bytes.assign(128, '\0');
    metaNotGroup2.Raw("DICM");
    const std::string cutMeta = DicomBytes::Part10("", kExplicit).substr(0, 170);

    return {
        // An element that does not fit in what the file holds fails the read without a line.
        {"value cut by the end of the file", DicomBytes::Part10(truncated, kExplicit), 0, "", ""},
        {"huge declared length", DicomBytes::Part10(huge, kExplicit), 0, "", ""},
        {"sequence never closed", DicomBytes::Part10(neverClosed, kExplicit), 0, "error in reading sub Elt 1",
         "error in reading sub Elt 2"},
        {"item never closed", DicomBytes::Part10(itemNeverClosed, kExplicit), 0, "error in reading sub Elt 1",
         "error in reading sub Elt 2"},
        {"element where an item belongs", DicomBytes::Part10(notAnItem, kExplicit), 0,
         "error in reading sub Elt 1", "error in reading sub Elt 2"},
        {"item longer than its sequence", DicomBytes::Part10(itemTooLong, kExplicit), 0,
         "error in reading sub Elt 1", "error in reading sub Elt 2"},
        {"odd length of a binary value", DicomBytes::Part10(oddUs, kExplicit), 0,
         "Fatal error : IOD length odd in Read Sub Elt", "Fatal error : IOD length odd in Read Sub Elt"},
        {"native pixels shorter than declared", DicomBytes::Part10(shortPixels, kExplicit), 0,
         "Impossible de lire correctement les pixels datas, fichier mal ecrit",
         "error in reading pixel data 2"},
        {"encapsulated pixels of defined length", DicomBytes::Part10(definedEncapsulated, kJpegLossless), 0,
         "this pixel data length should be 0xFFFFFFFF !!!", "error in reading pixel data 2"},
        {"fragment past the end", DicomBytes::Part10(fragmentPastEnd, kJpegLossless), 0,
         "Erreur on veut lire plus de ce qui reste dans le fichier !",
         "Erreur on veut lire plus de ce qui reste dans le fichier 3 !"},
        {"undefined fragment never closed", DicomBytes::Part10(fragmentNeverClosed, kJpegLossless), 0,
         "Erreur on veut lire plus de ce qui reste dans le fichier 2 !",
         "Erreur on veut lire plus de ce qui reste dans le fichier 4 !"},
        {"header cut by the end of the file", DicomBytes::Part10(headerCut, kExplicit), 0,
         "error in reading Tag And Length 0", "error in reading Tag And Length"},
        {"garbage VR letters", DicomBytes::Part10(garbageVR, kExplicit), 0, "unkown VR in ReadTagAndLength()",
         "unkown VR in ReadTagAndLength()"},
        {"no SOP Instance UID",
         DicomBytes::Part10(DicomBytes().Image(2, 2, 8, 1, "abcd", nullptr).bytes, kExplicit), 0,
         "SOP Instance UID not found in the Dicom file", "SOP Instance UID not found in the Dicom file"},
        {"meta group without transfer syntax",
         noSyntaxMeta.bytes + DicomBytes().Image(2, 2, 8, 1, "abcd").bytes, 0,
         "Transfer Syntax not found in the Dicom file", nullptr},
        {"meta group not starting with group 0002",
         metaNotGroup2.bytes + DicomBytes().Image(2, 2, 8, 1, "abcd").bytes, 0,
         "fatal error : not a proper transfer syntax for dicom meta file", nullptr},
        {"meta group cut by the end of the file", cutMeta, 0, "Error in reading dicom meta file", nullptr},
        {"deflated syntax",
         DicomBytes::Part10(DicomBytes().Image(2, 2, 8, 1, "abcd").bytes, "1.2.840.10008.1.2.1.99"), 0,
         "Transfer Syntax 1.2.840.10008.1.2.1.99 not supported",
         "Transfer Syntax 1.2.840.10008.1.2.1.99 not supported"},
    };
}

TEST_F(ReaderTest, MalformedFilesGiveTheStatusAndLogLineOfTheirDefect) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const std::string path = Put("bad.dcm", row.bytes);
        {
            LogCapture lines;
            DcmData data;
            EXPECT_EQ(ReadMemory(data, row.bytes), row.status);
            EXPECT_TRUE(Says(lines, row.memoryLine)) << testing::PrintToString(lines.Lines());
            EXPECT_TRUE(ListIsSound(data));
        }
        {
            LogCapture lines;
            DcmData data;
            const int status = Load(data, path, File);
            if (row.fileLine) {
                EXPECT_EQ(status, row.status);
                EXPECT_TRUE(Says(lines, row.fileLine)) << testing::PrintToString(lines.Lines());
            }
            EXPECT_TRUE(ListIsSound(data));
        }
        // The block-by-block and header readers end cleanly too, and never claim a read that failed whole.
        for (Form form : {FirstFrame, FileFirstFrame}) {
            DcmData data;
            EXPECT_EQ(Load(data, path, form), 0) << FormName(form);
            EXPECT_TRUE(ListIsSound(data));
        }
        DcmData* header = nullptr;
        cFMM file;
        LoadDicomFile(path.c_str(), header, &file, nullptr, nullptr);
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(ListIsSound(*header));
        delete header;
    }
}

// A multi-frame image whose Number of Frames cannot be true (not a whole number, text after its digits, or
// more frames than the pixel data hold): the count is taken from native pixel data that hold whole frames
// (and logged), else the file is refused; every form of reading agrees, the header read too.
TEST_F(ReaderTest, AFrameCountThatCannotBeTrueComesFromWholeFramesOrRefusesTheFile) {
    const char kSecondaryCapture[] = "1.2.840.10008.5.1.4.1.1.12.1";
    const char kRtDose[] = "1.2.840.10008.5.1.4.1.1.481.2";
    const struct {
        const char* frames; // the element's text; null: no element
        uint16_t side;      // rows and columns
        std::size_t pixels; // bytes of Pixel Data
        int expected;       // frames read; 0: the file is refused
        const char* line;   // logged; null: nothing about the count
        uint16_t bits = 8;  // Bits Allocated (32: an RT dose)
    } rows[] = {
        {"0", 2, 32, 8, "Number of Frames \"0\": frame count 8 taken from the pixel data"},
        {"-1", 2, 32, 8, "Number of Frames \"-1\": frame count 8 taken from the pixel data"},
        {"abc", 2, 32, 8, "Number of Frames \"abc\": frame count 8 taken from the pixel data"},
        {nullptr, 2, 32, 8, "Number of Frames \"missing\": frame count 8 taken from the pixel data"},
        {"8", 2, 32, 8, nullptr},
        {nullptr, 2, 4, 1, nullptr},
        {"0", 3, 10, 1,
         "Number of Frames \"0\": frame count 1 taken from the pixel data"}, // 9 bytes and a pad
        {"0", 2, 30, 0, "Number of Frames \"0\" is not a number of frames and the pixel data do not tell it"},
        {"abc", 2, 2, 0,
         "Number of Frames \"abc\" is not a number of frames and the pixel data do not tell it"},
        {"3abc", 2, 32, 8, "Number of Frames \"3abc\": frame count 8 taken from the pixel data"},
        {"4294967297", 2, 32, 8, "Number of Frames \"4294967297\": frame count 8 taken from the pixel data"},
        {nullptr, 2, 30, 0, "Number of Frames missing and the pixel data do not hold whole frames"},
        {nullptr, 2, 6, 1, nullptr}, // one frame and a little more: the single frame it always was
        {nullptr, 1, 2, 1, nullptr}, // one byte and its pad
        {"0", 1, 8, 7, "Number of Frames \"0\": frame count 7 taken from the pixel data"},
        // More frames than the data hold: the frames the data hold, as other readers show them.
        {"40", 2, 120, 30, "Number of Frames \"40\": frame count 30 taken from the pixel data"},
        {"2147483647", 2, 120, 30,
         "Number of Frames \"2147483647\": frame count 30 taken from the pixel data"},
        {"30", 2, 120, 30, nullptr},
        {"1", 2, 120, 1, nullptr}, // fewer frames than the data hold: the count stands
        {"40", 2, 122, 0,
         "Number of Frames \"40\" is more than the pixel data hold and they do not hold whole frames"},
        // A last frame one byte short, its odd length padded by the reader: the pad is no pixel.
        {"3", 2, 11, 0,
         "Number of Frames \"3\" is more than the pixel data hold and they do not hold whole frames"},
        {nullptr, 2, 11, 0, "Number of Frames missing and the pixel data do not hold whole frames"},
        {"2", 2, 15, 0,
         "Number of Frames \"2\" is more than the pixel data hold and they do not hold whole frames", 16},
        {"2", 3, 17, 0,
         "Number of Frames \"2\" is more than the pixel data hold and they do not hold whole frames"},
        {"2", 3, 18, 2, nullptr}, // two frames of 9 bytes
        // 15 whole frames of 10 x 10 32-bit doses behind a count with a letter after its digits.
        {"1A", 10, 6000, 15, "Number of Frames \"1A\": frame count 15 taken from the pixel data", 32},
        {"15", 10, 6000, 15, nullptr, 32},
        {"16", 10, 6000, 15, "Number of Frames \"16\": frame count 15 taken from the pixel data", 32},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.frames ? r.frames : "(none)") << ", " << r.pixels
                                        << " bytes of " << r.bits << "-bit samples");
        DicomBytes d;
        d.Text(0x0008, 0x0016, "UI", r.bits == 32 ? kRtDose : kSecondaryCapture, '\0')
            .Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
        d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
        if (r.frames)
            d.Text(0x0028, 0x0008, "IS", r.frames);
        d.Us(0x0028, 0x0010, r.side).Us(0x0028, 0x0011, r.side).Us(0x0028, 0x0100, r.bits);
        d.Us(0x0028, 0x0101, r.bits)
            .Us(0x0028, 0x0102, static_cast<uint16_t>(r.bits - 1))
            .Us(0x0028, 0x0103, 0)
            .Element(0x7FE0, 0x0010, r.bits > 8 ? "OW" : "OB", std::string(r.pixels, 'p'));
        const std::string bytes = DicomBytes::Part10(d.bytes, kExplicit);
        const std::string path = Put("frames.dcm", bytes);
        const auto expectLines = [&r](const LogCapture& lines) {
            if (r.line) {
                EXPECT_TRUE(lines.Contains(r.line)) << testing::PrintToString(lines.Lines());
            } else {
                for (const std::string& line : lines.Lines())
                    EXPECT_EQ(line.find("Number of Frames"), std::string::npos) << line;
            }
        };
        for (Form form : {Memory, File, FirstFrame, FileFirstFrame}) {
            SCOPED_TRACE(FormName(form));
            LogCapture lines;
            DcmData data;
            const int status = form == Memory ? ReadMemory(data, bytes) : Load(data, path, form);
            EXPECT_EQ(status != 0, r.expected != 0);
            if (r.expected) {
                EXPECT_EQ(data.GetNumberOfFrames(), r.expected);
            }
            expectLines(lines);
            EXPECT_TRUE(ListIsSound(data));
        }
        SCOPED_TRACE("header");
        LogCapture lines;
        DcmData header;
        cFMM file;
        EXPECT_EQ(header.ReadDicomHeader(path.c_str(), &file, nullptr, nullptr), r.expected ? 0 : 4);
        if (r.expected) {
            EXPECT_EQ(header.GetNumberOfFrames(), r.expected);
        }
        expectLines(lines);
    }
}

TEST_F(ReaderTest, DeepNestingIsCutAtTheLimitAndTheRestOfTheFileIsRead) {
    // Items of undefined length: past the limit the item's end is found by its delimiter, and the
    // elements after the sequence are read.
    DicomBytes d = Start();
    for (int i = 0; i < IOD::kMaxNestingDepth + 6; ++i)
        d.Header(0x0040, 0xA730, "SQ", DicomBytes::kUndefined).Item();
    for (int i = 0; i < IOD::kMaxNestingDepth + 6; ++i)
        d.ItemEnd().SequenceEnd();
    d.Image(2, 2, 8, 1, "abcd", nullptr);
    DcmData data;
    ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, kExplicit)), 1);
    EXPECT_TRUE(log.Contains("Fatal error : sequences nested deeper than 64 levels"));
    int depth = 0;
    for (const IOD* sq = data.FindElt(0x0040, 0xA730); sq && sq->m_children; sq = sq->m_children->m_children)
        ++depth;
    EXPECT_EQ(depth, IOD::kMaxNestingDepth);
    EXPECT_EQ(Stored(data), "abcd");
}

} // namespace
