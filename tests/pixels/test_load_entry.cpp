// The load entry: every photometric kind the pipeline accepts against the stored pixels it must give, the
// kinds it refuses, the palette held within its tables, the progress steps, and the sample disc's CT phantom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CMemory.h"
#include "pixels/PixelState.h"
#include "tests/pixels/LoadFixture.h"

namespace {

ImageShape Grey(int bits, int representation, const std::string& pixels,
                const char* photometric = "MONOCHROME2") {
    ImageShape s;
    s.bits = static_cast<WORD>(bits);
    s.representation = static_cast<WORD>(representation);
    s.photometric = photometric;
    s.pixels = pixels;
    return s;
}

ImageShape Colour(const char* photometric, int planar, const std::string& pixels, int bits = 8,
                  int stored = 0) {
    ImageShape s;
    s.samples = 3;
    s.photometric = photometric;
    s.planar = static_cast<WORD>(planar);
    s.bits = static_cast<WORD>(bits);
    s.stored = static_cast<WORD>(stored);
    s.pixels = pixels;
    return s;
}

// A palette image: descriptors of `entries` entries (first mapped value, bits per entry) and the three
// tables' data as 16-bit words (or raw bytes when `bytes` is given).
ImageShape Palette(int bits, int representation, const std::string& pixels, std::vector<int> descriptor,
                   std::vector<std::vector<int>> tables, const std::string& bytes = "") {
    ImageShape s;
    s.bits = static_cast<WORD>(bits);
    s.representation = static_cast<WORD>(representation);
    s.photometric = "PALETTE COLOR";
    s.pixels = pixels;
    s.after = [descriptor, tables, bytes, representation](DicomBytes& d) {
        if (!descriptor.empty())
            for (WORD e : {0x1101, 0x1102, 0x1103})
                d.Element(0x0028, e, representation ? "SS" : "US", Words16(descriptor));
        for (int k = 0; k < 3; ++k)
            if (!tables.empty() || !bytes.empty())
                d.Element(0x0028, static_cast<uint16_t>(0x1201 + k), "OW",
                          bytes.empty() ? Words16(tables[k]) : bytes);
    };
    return s;
}

struct KindCase {
    const char* name;
    ImageShape shape;
    std::vector<int> expected; // monochrome: stored samples, bottom row first; colour: R, G, B, top row first
};

} // namespace

class LoadEntry : public LoadTest {};

// 2 x 2 images of every kind the pipeline prepares. Monochrome frames turn bottom-up; colour frames keep the
// file's row order as interleaved 8-bit R, G, B.
TEST_F(LoadEntry, EveryAcceptedKindGivesItsStoredPixels) {
    ImageShape rescaled = Grey(16, 0, Words16({0, 1, 2, 3}));
    // Two-byte grey frames turn over in their own block: an odd middle row and a single row too.
    ImageShape threeRows = Grey(16, 0, Words16({1, 2, 3, 4, 5, 6}));
    threeRows.rows = 3;
    ImageShape oneRow = Grey(16, 1, Words16({-1, 2}));
    oneRow.rows = 1;
    rescaled.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1052, "DS", "-10");
        d.Text(0x0028, 0x1053, "DS", "2");
    };
    const std::vector<KindCase> cases = {
        {"MONOCHROME2 8 bits", Grey(8, 0, Bytes8({1, 2, 3, 4})), {3, 4, 1, 2}},
        {"MONOCHROME2 16 bits, 3 rows", threeRows, {5, 6, 3, 4, 1, 2}},
        {"MONOCHROME2 16 bits signed, 1 row", oneRow, {-1, 2}},
        {"MONOCHROME2 8 bits signed", Grey(8, 1, Bytes8({-1, 2, -128, 127})), {-128, 127, -1, 2}},
        {"MONOCHROME1 16 bits signed",
         Grey(16, 1, Words16({-5, 7, 300, -300}), "MONOCHROME1"),
         {300, -300, -5, 7}},
        {"MONOCHROME2 16 bits rescaled", rescaled, {-6, -4, -10, -8}},
        {"RGB by pixel",
         Colour("RGB", 0, Bytes8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"RGB by plane",
         Colour("RGB", 1, Bytes8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
         {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}},
        // R = ceil(0 + 1.4022 x 127) = 179; G = ceil(-0.7145 x 127) = -90, held at 0.
        {"YBR_FULL by pixel",
         Colour("YBR_FULL", 0, Bytes8({128, 128, 128, 0, 128, 255, 255, 128, 128, 100, 0, 128})),
         {128, 128, 128, 179, 0, 0, 255, 255, 255, 100, 145, 0}},
        {"YBR_FULL by plane",
         Colour("YBR_FULL", 1, Bytes8({128, 0, 255, 100, 128, 128, 128, 0, 128, 255, 128, 128})),
         {128, 128, 128, 179, 0, 0, 255, 255, 255, 100, 145, 0}},
        // Two bytes per colour sample keep the top 8 bits of Bits Stored.
        {"RGB 16 bits, 12 stored",
         Colour("RGB", 0, Words16({4095, 2048, 16, 15, 0, 4095, 0, 0, 0, 4095, 4095, 4095}), 16, 12),
         {255, 128, 1, 0, 0, 255, 0, 0, 0, 255, 255, 255}},
        {"RGB 16 bits by plane",
         Colour("RGB", 1, Words16({65535, 0, 256, 512, 0, 0, 0, 0, 1, 2, 3, 4}), 16, 16),
         {255, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0}},
        // The high byte of each 16-bit entry: 0xFF00 gives 255.
        {"PALETTE COLOR 8-bit samples",
         Palette(8, 0, Bytes8({0, 1, 2, 3}), {4, 0, 16},
                 {{0xFF00, 0xFF00, 0xFF00, 0xFF00},
                  {0x0000, 0x1000, 0x8000, 0xFFFF},
                  {0x00FF, 0x0100, 0x7F00, 0x0000}}),
         {255, 0, 0, 255, 16, 1, 255, 128, 127, 255, 255, 0}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE* first = LoadShape(c.shape);
        ASSERT_NE(first, nullptr) << ::testing::PrintToString(log.Lines());
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(first, PixelsOf(*slot).StoredFrames().GetFrame(1));
        const bool colour = c.shape.samples == 3 || c.shape.photometric == "PALETTE COLOR";
        EXPECT_EQ(colour ? Colours(slot, 1) : Samples(slot, 1), c.expected);
        EXPECT_EQ(PixelsOf(*slot).GetDisplayReady(), 1);
        EXPECT_NE(PixelsOf(*slot).GetDisplayBuffer(1, 1, 0, 0, 0), nullptr);
        for (int n : {-1, 2})
            EXPECT_EQ(PixelsOf(*slot).GetDisplayBuffer(n, 1, 0, 0, 0), nullptr) << "frame " << n << " of 1";
        EXPECT_NE(PixelsOf(*slot).GetDisplayBuffer(0, 1, 0, 0, 0), nullptr) << "frame 0 names the first";
        EXPECT_TRUE(slot->GetRawFrames().IsEmpty());
        const CMemory* pixels = slot->GetOrgPixelMemory();
        EXPECT_TRUE(!pixels || pixels->GetLength() == 0)
            << "the pixel data is freed once the frames are made";
    }
}

// Kinds the pipeline does not prepare are refused with the log line, and the dataset is left empty.
TEST_F(LoadEntry, RefusedKindsAreLoggedAndLeaveAnEmptyDataset) {
    const std::string kinds = "uniquement images monochrome, PaletteColor et RGB pour le moment";
    const std::string samples = "Seulement Monochrome 1 ou 2, RGB ou palette color !!!";
    ImageShape ybr422 = Colour("YBR_FULL_422", 0, Bytes8(std::vector<int>(12, 128)));
    ImageShape hsv = Colour("HSV", 0, Bytes8(std::vector<int>(12, 1)));
    ImageShape rgbOneSample = Grey(8, 0, Bytes8({1, 2, 3, 4}), "RGB");
    ImageShape greyThreeSamples = Colour("MONOCHROME2", 0, Bytes8(std::vector<int>(12, 1)));
    const struct {
        const char* name;
        ImageShape shape;
        std::string logged;
        bool emptied;
    } cases[] = {
        {"YBR_FULL_422", ybr422, kinds, true},
        {"HSV", hsv, kinds, true},
        {"RGB of one sample", rgbOneSample, samples, false},
        {"MONOCHROME2 of three samples", greyThreeSamples, samples, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadShape(c.shape), nullptr);
        ASSERT_NE(slot, nullptr) << "the new dataset stays with the caller";
        EXPECT_EQ(PixelsOf(*slot).StoredFrames().GetFrame(1), nullptr);
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(slot->GetFirstElt() == nullptr, c.emptied);
    }
}

// Indices are held within the tables: below the first mapped value the first entry, past the end the last;
// the descriptor's first mapped value and 8-bit entries are honoured.
TEST_F(LoadEntry, PaletteIndicesStayWithinTheirTables) {
    const std::vector<int> red = {0x0A00, 0x1400, 0x1E00, 0x2800}; // entries 10, 20, 30, 40
    const std::vector<std::vector<int>> tables = {red, red, red};
    const struct {
        const char* name;
        ImageShape shape;
        std::vector<int> red; // the red byte of each pixel
    } cases[] = {
        {"16-bit samples past the table",
         Palette(16, 0, Words16({0, 3, 4, 65535}), {4, 0, 16}, tables),
         {10, 40, 40, 40}},
        {"table longer than its data",
         Palette(16, 0, Words16({0, 3, 200, 1}), {0, 0, 16}, tables),
         {10, 40, 40, 20}},
        {"negative signed samples",
         Palette(8, 1, Bytes8({-1, -128, 2, 127}), {4, 0, 16}, tables),
         {10, 10, 30, 40}},
        {"first mapped value 10",
         Palette(16, 0, Words16({9, 10, 13, 14}), {4, 10, 16}, tables),
         {10, 10, 40, 40}},
        {"no descriptor", Palette(8, 0, Bytes8({0, 1, 2, 255}), {}, tables), {10, 20, 30, 40}},
        {"8-bit entries in words",
         Palette(8, 0, Bytes8({0, 1, 2, 3}), {4, 0, 8}, {{5, 6, 7, 8}, {5, 6, 7, 8}, {5, 6, 7, 8}}),
         {5, 6, 7, 8}},
        {"8-bit entries packed",
         Palette(8, 0, Bytes8({0, 1, 2, 3}), {4, 0, 8}, {}, Bytes8({50, 60, 70, 80})),
         {50, 60, 70, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(LoadShape(c.shape), nullptr) << ::testing::PrintToString(log.Lines());
        const std::vector<int> rgb = Colours(slot, 1);
        ASSERT_EQ(rgb.size(), 12u);
        EXPECT_EQ((std::vector<int>{rgb[0], rgb[3], rgb[6], rgb[9]}), c.red);
    }
    // Without its tables a palette image is refused, not read through a null table.
    EXPECT_EQ(LoadShape(Palette(8, 0, Bytes8({0, 1, 2, 3}), {4, 0, 16}, {})), nullptr);
    EXPECT_TRUE(log.Contains("PALETTE COLOR : tables de couleurs absentes"));
}

TEST_F(LoadEntry, ReplacesTheSlotReportsProgressAndKeepsThePath) {
    slot = new DcmData;
    slot->m_printMark = 7; // tells the old dataset from the new one, which may reuse its address
    std::vector<int> steps;
    const std::string path = Put("grey.dcm", ImageFile(Grey(8, 0, Bytes8({1, 2, 3, 4}))));
    auto record = [](int percent, void* datum) {
        static_cast<std::vector<int>*>(datum)->push_back(percent);
        return 0;
    };
    ASSERT_NE(Load(path, record, &steps), nullptr);
    EXPECT_EQ(slot->m_printMark, 0) << "a new dataset";
    EXPECT_EQ(steps, (std::vector<int>{10, 50, 75, 90}));
    EXPECT_STREQ(slot->m_filePath, path.c_str());
    EXPECT_EQ(slot->m_reducedCompanion, 1) << "the caller's flag";
    // The viewer's call, with its trailing option: (path, slot, 1, none, 0, 1, 0).
    ASSERT_NE(LoadDicomImage(path.c_str(), &slot, 1, nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(Samples(slot, 1), (std::vector<int>{3, 4, 1, 2}));

    // A file that cannot be read: null, an empty dataset in the slot, the path kept.
    EXPECT_EQ(Load(Path("missing.dcm")), nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetFirstElt(), nullptr);
    EXPECT_EQ(LoadDicomImage(path.c_str(), nullptr, 1, nullptr, nullptr, 1), nullptr);
}

// Every frame of a multi-frame file lands at its own position, in both syntaxes' byte orders.
TEST_F(LoadEntry, MultiFrameFilesHoldEveryFrame) {
    for (DicomBytes::Syntax syntax :
         {DicomBytes::ExplicitLE, DicomBytes::ImplicitLE, DicomBytes::ExplicitBE}) {
        SCOPED_TRACE(DicomBytes::Uid(syntax));
        ImageShape s = Grey(16, 1, Words16({1, 2, 3, 4, -1, -2, -3, -4, 100, 200, 300, 400}, syntax));
        s.frames = 3;
        ASSERT_NE(LoadShape(s, syntax), nullptr) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(Samples(slot, 1), (std::vector<int>{3, 4, 1, 2}));
        EXPECT_EQ(Samples(slot, 2), (std::vector<int>{-3, -4, -1, -2}));
        EXPECT_EQ(Samples(slot, 3), (std::vector<int>{300, 400, 100, 200}));
        EXPECT_EQ(PixelsOf(*slot).StoredFrames().GetCount(), 3u);
    }
    // A planar colour run: each frame's planes land in that frame.
    ImageShape planar = Colour("RGB", 1, Bytes8({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    planar.frames = 2;
    ASSERT_NE(LoadShape(planar), nullptr);
    EXPECT_EQ(Colours(slot, 2), (std::vector<int>{21, 25, 29, 22, 26, 30, 23, 27, 31, 24, 28, 32}));
}

// Runs whose frames fill whole 16-byte lines are prepared from the pixel data where it lies in memory: each
// stored frame still holds its own frame's pixels, in every byte order and kind.
TEST_F(LoadEntry, RunsPreparedWhereTheirPixelDataLies) {
    constexpr int kSide = 4, kFrames = 3, kPixels = kSide * kSide;
    std::vector<int> grey; // frame-major, top row first
    for (int i = 0; i < kFrames * kPixels; ++i)
        grey.push_back(i * 37 - 900);
    // Stored frame n (from 0) as the load gives it: bottom row first.
    const auto greyFrame = [&](int n, bool eightBits) {
        std::vector<int> out;
        for (int r = kSide - 1; r >= 0; --r)
            for (int c = 0; c < kSide; ++c)
                out.push_back(grey[n * kPixels + r * kSide + c] & (eightBits ? 0xFF : -1));
        return out;
    };
    for (DicomBytes::Syntax syntax : {DicomBytes::ExplicitLE, DicomBytes::ExplicitBE}) {
        SCOPED_TRACE(DicomBytes::Uid(syntax));
        for (const char* photometric : {"MONOCHROME2", "MONOCHROME1"}) {
            ImageShape s = Grey(16, 1, Words16(grey, syntax), photometric);
            s.rows = s.columns = kSide;
            s.frames = kFrames;
            ASSERT_NE(LoadShape(s, syntax), nullptr) << ::testing::PrintToString(log.Lines());
            for (int n = 0; n < kFrames; ++n)
                EXPECT_EQ(Samples(slot, n + 1), greyFrame(n, false)) << photometric << " frame " << n + 1;
            EXPECT_TRUE(slot->GetRawFrames().IsEmpty());
        }
    }
    ImageShape bytes = Grey(8, 0, Bytes8(grey));
    bytes.rows = bytes.columns = kSide;
    bytes.frames = kFrames;
    ASSERT_NE(LoadShape(bytes), nullptr);
    for (int n = 0; n < kFrames; ++n)
        EXPECT_EQ(Samples(slot, n + 1), greyFrame(n, true)) << "8 bits, frame " << n + 1;

    std::vector<int> rgb; // frame-major, interleaved R, G, B, top row first
    for (int i = 0; i < kFrames * kPixels * 3; ++i)
        rgb.push_back((i * 11) & 0xFF);
    for (WORD planar : {0, 1}) {
        std::vector<int> stored = rgb; // as the file stores them
        if (planar)
            for (int n = 0; n < kFrames; ++n)
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < kPixels; ++i)
                        stored[(n * 3 + k) * kPixels + i] = rgb[(n * kPixels + i) * 3 + k];
        ImageShape colour = Colour("RGB", planar, Bytes8(stored));
        colour.rows = colour.columns = kSide;
        colour.frames = kFrames;
        ASSERT_NE(LoadShape(colour), nullptr);
        for (int n = 0; n < kFrames; ++n)
            EXPECT_EQ(Colours(slot, n + 1),
                      std::vector<int>(rgb.begin() + n * kPixels * 3, rgb.begin() + (n + 1) * kPixels * 3))
                << "planar " << planar << ", frame " << n + 1;
    }
}

// Pixel data shorter than the frames it should hold is refused with its log line, read into memory or from
// the file: by one byte too, where the byte that pads an odd length would have become the last pixel. The
// same images whole are shown.
TEST_F(LoadEntry, ShortPixelDataIsRefused) {
    const char kNotWhole[] = "Number of Frames \"%d\" is more than the pixel data hold and they do not hold "
                             "whole frames";
    const char kShort[] = "erreur lors de la lecture des pixels data";
    const struct {
        const char* name;
        int bits, side, frames;
        std::size_t missing; // bytes cut from the end of the pixel data
        const char* line;    // logged; %d: the frames
    } rows[] = {
        {"8-bit, one frame and a half", 8, 2, 2, 2, kNotWhole},
        {"16-bit, a frame's last byte missing", 16, 2, 1, 1, kShort},
        {"16-bit 64 x 64, a frame's last byte missing", 16, 64, 1, 1, kShort},
        {"16-bit, the third frame's last byte missing", 16, 2, 3, 1, kNotWhole},
        {"8-bit 3 x 3, a frame's last byte missing", 8, 3, 1, 1, kShort},
        {"8-bit 3 x 3, the second frame's last byte missing", 8, 3, 2, 1, kNotWhole},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<int> values;
        for (int i = 0; i < r.side * r.side * r.frames; ++i)
            values.push_back(-1000 + i % 7);
        ImageShape s = Grey(r.bits, 1, r.bits > 8 ? Words16(values) : Bytes8(values));
        s.rows = s.columns = static_cast<WORD>(r.side);
        s.frames = r.frames;
        s.pixels.resize(s.pixels.size() - r.missing);
        char line[160];
        std::snprintf(line, sizeof line, r.line, r.frames);
        for (const bool inMemory : {true, false}) {
            SCOPED_TRACE(inMemory ? "read into memory" : "read from the file");
            const std::size_t before = log.Lines().size();
            EXPECT_EQ(
                LoadDicomImage(Put("short.dcm", ImageFile(s)).c_str(), &slot, inMemory, nullptr, nullptr, 1),
                nullptr);
            const std::vector<std::string> lines = log.Lines();
            EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), line),
                      lines.end())
                << ::testing::PrintToString(lines);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->GetFirstElt(), nullptr);
        }
        // Whole, the same image shows every frame.
        s.pixels = r.bits > 8 ? Words16(values) : Bytes8(values);
        ASSERT_NE(LoadShape(s), nullptr) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(PixelsOf(*slot).StoredFrames().GetCount(), static_cast<uint32_t>(r.frames));
    }
}

// Compressed pixel data that does not decode is refused, never shown half made.
TEST_F(LoadEntry, CompressedPixelDataThatDoesNotDecodeIsRefused) {
    DicomBytes d(DicomBytes::ExplicitLE);
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    d.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2).Us(0x0028, 0x0100, 8).Us(0x0028, 0x0101, 8);
    d.Us(0x0028, 0x0102, 7).Us(0x0028, 0x0103, 0);
    d.Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined)
        .Item(0)
        .Item(4)
        .Raw(std::string("\xFF\xD8\xFF\xD9", 4));
    d.SequenceEnd();
    EXPECT_EQ(Load(Put("jpeg.dcm", DicomBytes::Part10(d.bytes, "1.2.840.10008.1.2.4.70"))), nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(PixelsOf(*slot).StoredFrames().GetFrame(1), nullptr);
    EXPECT_FALSE(log.Lines().empty());
}

// The sample disc's CT phantom: the stored values are Hounsfield units (stored = HU + 1024 in the file,
// Rescale Intercept -1024), bottom row first; the file's window 40/400 maps water to about 102 of 255.
TEST_F(LoadEntry, CtPhantomStoresHounsfieldUnits) {
    const std::filesystem::path file = BuildDir() / "disc" / "DICOM" / "P1" / "ST1" / "SE1" / "IM1";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the sample disc is not built";
    ASSERT_NE(Load(winpath::FromNative(file.string())), nullptr) << ::testing::PrintToString(log.Lines());
    ASSERT_EQ(slot->m_rows, 128);
    ASSERT_EQ(slot->m_columns, 128);
    const std::vector<int> hu = Samples(slot, 1);
    auto at = [&hu](int x, int y) { return hu[static_cast<std::size_t>(127 - y) * 128 + x]; };
    EXPECT_EQ(at(0, 0), -3024);
    EXPECT_EQ(at(64, 6), -1000);
    EXPECT_EQ(at(64, 110), -100);
    EXPECT_EQ(at(64, 64), 0);
    EXPECT_EQ(at(88, 64), 1000);
    EXPECT_EQ(at(40, 64), 100);
    EXPECT_EQ(at(64, 36), -1000);
    EXPECT_EQ(*std::min_element(hu.begin(), hu.end()), -3024);
    EXPECT_EQ(*std::max_element(hu.begin(), hu.end()), 1000);

    const BYTE* buffer = PixelsOf(*slot).GetDisplayBuffer(1, 1, 0, 0, 0);
    ASSERT_NE(buffer, nullptr);
    auto grey = [buffer](int x, int y) { return int{buffer[static_cast<std::size_t>(127 - y) * 128 + x]}; };
    EXPECT_EQ(grey(64, 6), 0);         // air, below the window
    EXPECT_EQ(grey(88, 64), 255);      // bone, above it
    EXPECT_NEAR(grey(64, 64), 102, 1); // water: (0 - (40 - 200)) x 255 / 400
}
