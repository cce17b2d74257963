// The JPEG file export: a frame written as the image first shows (its window, its mask subtracted, no
// monitor correction), upright for grey and colour images, read back with the IJG decoder; what is refused;
// the cause of a target that cannot be written, left for the caller to say; and no file, not even a partial
// one, on any failure, the library's own included.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CMyRegKey.h"
#include "pixels/CodecLock.h"
#include "pixels/JpegExport.h"
#include "pixels/MonitorCorrection.h"
#include "pixels/PixelState.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"
#include "tests/pixels/LoadFixture.h"

namespace {

// The burn draws its texts with Qt, off screen.
const bool kOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

constexpr int kSize = 16; // two 8 x 8 blocks a side, so each flat block is coded almost exactly
constexpr int kTolerance = 3;

std::vector<std::string> g_boxes;

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    g_boxes.push_back(text);
    return IDOK;
}

// A JPEG file as the IJG decoder reads it.
struct Decoded {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool adobe = false;
    bool unitSampling = true; // every component sampled 1 x 1
    std::vector<BYTE> pixels;

    const BYTE* At(int row, int column) const {
        return pixels.data() + (static_cast<std::size_t>(row) * width + column) * components;
    }
};

struct DecodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void DecodeErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<DecodeError*>(info->err)->jump, 1);
}

// Nothing here has a destructor: a library error leaves through longjmp.
bool DecodeFile(std::FILE* file, Decoded& out) {
    jpeg_decompress_struct info{};
    DecodeError error{};
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = DecodeErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out.space = info.jpeg_color_space;
    out.adobe = info.saw_Adobe_marker;
    for (int i = 0; i < info.num_components; ++i)
        out.unitSampling =
            out.unitSampling && info.comp_info[i].h_samp_factor == 1 && info.comp_info[i].v_samp_factor == 1;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.components = info.output_components;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + std::size_t{info.output_scanline} * out.width * out.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Decode(const std::string& nativePath, Decoded& out) {
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = DecodeFile(file, out);
    std::fclose(file);
    return ok;
}

// A 16 x 16 image whose top-left 8 x 8 block, top-right block and bottom half hold three values.
std::vector<int> Quadrants(int topLeft, int topRight, int bottom) {
    std::vector<int> v;
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            v.push_back(r >= kSize / 2 ? bottom : c < kSize / 2 ? topLeft : topRight);
    return v;
}

// A MONOCHROME1 CT: stored values less 1024 are Hounsfield units; window 40 / 400. Air top left, water top
// right, bone below.
ImageShape CtImage() {
    ImageShape s;
    s.rows = s.columns = kSize;
    s.bits = 16;
    s.representation = 1;
    s.photometric = "MONOCHROME1";
    s.sopClass = "1.2.840.10008.5.1.4.1.1.2";
    s.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "CT");
        d.Text(0x0010, 0x0010, "PN", "EXPORT^CT");
    };
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1050, "DS", "40");
        d.Text(0x0028, 0x1051, "DS", "400");
        d.Text(0x0028, 0x1052, "DS", "-1024");
        d.Text(0x0028, 0x1053, "DS", "1");
    };
    std::vector<int> stored;
    for (int hu : Quadrants(-1000, 40, 500))
        stored.push_back(hu + 1024);
    s.pixels = Words16(stored);
    return s;
}

struct Rgb {
    int r, g, b;
};

// An RGB run whose frame f has the colours frameColours[f] (top left, top right, bottom).
ImageShape RgbRun(const std::vector<std::vector<Rgb>>& frameColours) {
    ImageShape s;
    s.rows = s.columns = kSize;
    s.samples = 3;
    s.photometric = "RGB";
    s.sopClass = "1.2.840.10008.5.1.4.1.1.6.1";
    s.frames = static_cast<int>(frameColours.size());
    for (const auto& colours : frameColours)
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                const Rgb& p = colours[r >= kSize / 2 ? 2 : c < kSize / 2 ? 0 : 1];
                s.pixels += static_cast<char>(p.r);
                s.pixels += static_cast<char>(p.g);
                s.pixels += static_cast<char>(p.b);
            }
    return s;
}

// Two 8-bit frames: the mask (all 100), then the live frame (200 top left, else 100), subtracted in frame 2.
ImageShape SubtractedRun() {
    ImageShape s;
    s.rows = s.columns = kSize;
    s.frames = 2;
    s.pixels = Bytes8(Quadrants(100, 100, 100)) + Bytes8(Quadrants(200, 100, 100));
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1090, "CS", "SUB");
        DicomBytes item;
        item.Text(0x0028, 0x6101, "CS", "AVG_SUB").Element(0x0028, 0x6102, "US", Words16({2, 2}));
        item.Element(0x0028, 0x6110, "US", Words16({1}));
        DicomBytes sequence;
        sequence.DefinedItem(item);
        d.DefinedSequence(0x0028, 0x6100, sequence);
    };
    return s;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

class JpegExport : public LoadTest {
protected:
    JpegExport() {
        ForgetMonitorCalibration();
        std::filesystem::create_directories(dir / "out");
        g_boxes.clear();
        m_previous = platform::SetMessageBoxPresenter(RecordBox);
    }
    ~JpegExport() override {
        platform::SetMessageBoxPresenter(m_previous);
        ForgetMonitorCalibration();
    }

    std::string Out(const std::string& name) const { return Path("out/" + name); }
    std::string NativeOut(const std::string& name) const { return dir / ("out/" + name); }
    std::set<std::string> OutEntries() const { return Entries(dir / "out"); }

    // Exports and reads the file back; the test fails when either cannot be done.
    Decoded ExportAndRead(const std::string& source, int frame, const std::string& name = "x.jpg") {
        Decoded d;
        EXPECT_EQ(ExportDicomToJpeg(source.c_str(), Out(name).c_str(), static_cast<WORD>(frame)), 1)
            << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(Decode(NativeOut(name), d));
        return d;
    }

    // The display buffer of frame n of the image loaded whole, top row first.
    std::vector<int> DisplayTopDown(const std::string& source, int frame) {
        std::vector<int> out;
        if (!Load(source))
            return out;
        const BYTE* p = PixelsOf(*slot).GetDisplayBuffer(frame, 1, 0, 0, 0);
        if (!p)
            return out;
        for (int r = kSize - 1; r >= 0; --r)
            for (int c = 0; c < kSize; ++c)
                out.push_back(p[r * kSize + c]);
        return out;
    }

    static void SetMonitorValue(const char* text) {
        CMyRegKey key;
        const std::string subKey = std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
        ASSERT_EQ(
            key.SetStringValue(HKEY_LOCAL_MACHINE, subKey.c_str(), "DicomPart14CalibratedMonitor", text), 1);
    }

private:
    platform::MessageBoxPresenter m_previous = nullptr;
};

// A MONOCHROME1 CT comes out as RGB of three equal samples, windowed as the display windows it, air bright
// in the top-left corner; the monitor correction of the workstation does not change the file.
TEST_F(JpegExport, MonochromeCtIsWindowedGreyUpright) {
    const std::string source = Put("ct.dcm", ImageFile(CtImage()));
    const Decoded d = ExportAndRead(source, 1);
    ASSERT_EQ(d.width, kSize);
    ASSERT_EQ(d.height, kSize);
    ASSERT_EQ(d.components, 3);
    EXPECT_EQ(d.space, JCS_RGB);
    EXPECT_TRUE(d.adobe);

    const std::vector<int> display = DisplayTopDown(source, 1);
    ASSERT_EQ(display.size(), std::size_t{kSize * kSize});
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            const BYTE* p = d.At(r, c);
            EXPECT_EQ(p[0], p[1]) << r << "," << c;
            EXPECT_EQ(p[0], p[2]) << r << "," << c;
            EXPECT_NEAR(p[0], display[r * kSize + c], kTolerance) << r << "," << c;
        }
    EXPECT_NEAR(d.At(0, 0)[0], 255, kTolerance) << "air, bright in MONOCHROME1, top left";
    EXPECT_NEAR(d.At(0, kSize - 1)[0], 128, kTolerance) << "water, the window's centre";
    EXPECT_NEAR(d.At(kSize - 1, 0)[0], 0, kTolerance) << "bone, dark, at the bottom";

    // An uncorrected monitor changes what the display shows, not the file.
    SetMonitorValue("0");
    ForgetMonitorCalibration();
    ASSERT_EQ(DisplayTopDown(source, 1)[kSize - 1], MonitorCorrectionTable[display[kSize - 1]]);
    const std::string first = dir.Read("out/x.jpg");
    ExportAndRead(source, 1, "corrected.jpg");
    EXPECT_EQ(dir.Read("out/corrected.jpg"), first);
}

// Colour frames come out with their colours, top left where it was; frame 2, which the preparation puts in
// bitmap order, too.
TEST_F(JpegExport, ColourFramesAreUnchangedAndUpright) {
    const std::vector<std::vector<Rgb>> colours = {
        {{250, 40, 20}, {20, 60, 200}, {128, 128, 30}},
        {{40, 220, 30}, {200, 200, 200}, {10, 10, 90}},
    };
    const std::string source = Put("rgb.dcm", ImageFile(RgbRun(colours)));
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        const Decoded d = ExportAndRead(source, frame);
        ASSERT_EQ(d.width, kSize);
        ASSERT_EQ(d.height, kSize);
        ASSERT_EQ(d.components, 3);
        EXPECT_EQ(d.space, JCS_RGB);
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c) {
                const Rgb& want = colours[frame - 1][r >= kSize / 2 ? 2 : c < kSize / 2 ? 0 : 1];
                const BYTE* p = d.At(r, c);
                EXPECT_NEAR(p[0], want.r, kTolerance) << r << "," << c;
                EXPECT_NEAR(p[1], want.g, kTolerance) << r << "," << c;
                EXPECT_NEAR(p[2], want.b, kTolerance) << r << "," << c;
            }
    }
}

// Frame 2 comes out with its mask subtracted (the subtraction windowed around 0), as the display shows it;
// frame 1, not subtracted, does not.
TEST_F(JpegExport, SubtractedFrameComesOutSubtracted) {
    const std::string source = Put("sub.dcm", ImageFile(SubtractedRun()));
    const Decoded live = ExportAndRead(source, 2);
    ASSERT_EQ(live.width, kSize);
    const std::vector<int> display = DisplayTopDown(source, 2);
    ASSERT_EQ(display.size(), std::size_t{kSize * kSize});
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            EXPECT_NEAR(live.At(r, c)[0], display[r * kSize + c], kTolerance) << r << "," << c;
    EXPECT_NEAR(live.At(0, 0)[0], 255, kTolerance);
    const int background = live.At(kSize - 1, kSize - 1)[0];
    EXPECT_TRUE(background > 110 && background < 140) << background << ": live equals mask, 0 is mid-grey";

    const Decoded mask = ExportAndRead(source, 1, "mask.jpg");
    ASSERT_EQ(mask.width, kSize);
    EXPECT_NEAR(mask.At(kSize - 1, kSize - 1)[0], 0, kTolerance);
}

// A frame the file does not have, or an image the on-demand loader refuses, gives 0 and no file.
TEST_F(JpegExport, MissingFrameOrRefusedImageGivesNoFile) {
    const std::string rgb = Put(
        "rgb.dcm", ImageFile(RgbRun({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}})));
    ImageShape palette;
    palette.photometric = "PALETTE COLOR";
    palette.pixels = Bytes8({0, 1, 0, 1});
    const std::string paletteFile = Put("palette.dcm", ImageFile(palette));
    // Runs of 2 x 2 frames whose count cannot be told: 7.5 frames of data, as the viewer refuses them.
    const auto splitRun = [&](const char* frames, const std::string& name) {
        ImageShape run;
        run.pixels = std::string(30, '\x10');
        const std::string text = frames ? frames : "";
        run.before = [text](DicomBytes& d) {
            if (!text.empty())
                d.Text(0x0028, 0x0008, "IS", text);
        };
        return Put(name, ImageFile(run));
    };
    const struct {
        const char* name;
        std::string source;
        int frame;
    } cases[] = {
        {"frame 0", rgb, 0},
        {"frame 3 of 2", rgb, 3},
        {"frame 65535", rgb, 65535},
        {"palette colour", paletteFile, 1},
        {"missing file", Path("nothing.dcm"), 1},
        {"empty source path", "", 1},
        {"count 0 over 7.5 frames", splitRun("0", "split0.dcm"), 1},
        {"count abc over 7.5 frames", splitRun("abc", "splitabc.dcm"), 1},
        {"no count over 7.5 frames", splitRun(nullptr, "splitnone.dcm"), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportDicomToJpeg(c.source.c_str(), Out("x.jpg").c_str(), static_cast<WORD>(c.frame)), 0)
            << c.name;
        EXPECT_TRUE(OutEntries().empty()) << c.name;
    }
    EXPECT_EQ(ExportDicomToJpeg(rgb.c_str(), "", 1), 0);
    EXPECT_EQ(ExportDicomToJpeg(nullptr, Out("x.jpg").c_str(), 1), 0);
    EXPECT_TRUE(g_boxes.empty());
}

// A run whose count is missing or not a number is read as the viewer reads it: its last whole frame exports.
TEST_F(JpegExport, ACountTakenFromTheDataReachesTheLastFrame) {
    for (const char* frames : {"", "abc", "3abc"}) {
        SCOPED_TRACE(frames);
        ImageShape run;
        run.pixels = std::string(32, '\x10');
        const std::string text = frames;
        run.before = [text](DicomBytes& d) {
            if (!text.empty())
                d.Text(0x0028, 0x0008, "IS", text);
        };
        const std::string source = Put("run.dcm", ImageFile(run));
        EXPECT_EQ(ExportDicomToJpeg(source.c_str(), Out("x.jpg").c_str(), 8), 1);
        EXPECT_EQ(ExportDicomToJpeg(source.c_str(), Out("y.jpg").c_str(), 9), 0);
        std::filesystem::remove(NativeOut("x.jpg"));
    }
}

// A target that cannot be written gives 0, leaves nothing behind and shows nothing itself: its cause, with
// the path as named in native form, is left for the one caller that tells the person.
TEST_F(JpegExport, UnwritableTargetSaysWhyAndLeavesNoFile) {
    const std::string source = Put("ct.dcm", ImageFile(CtImage()));
    dir.Write("out/plain.txt", "text");
    dir.Write("out/ro.jpg", "old");
    chmod(NativeOut("ro.jpg").c_str(), 0444);
    std::filesystem::create_directories(NativeOut("folder.jpg"));
    std::filesystem::create_directories(NativeOut("rofolder"));
    chmod(NativeOut("rofolder").c_str(), 0555);
    struct Row {
        std::string target;
        winfile::OutputFault fault;
    };
    std::vector<Row> rows = {{Out("missing/x.jpg"), winfile::OutputFault::MissingFolder},
                             {Out("plain.txt/x.jpg"), winfile::OutputFault::MissingFolder},
                             {Out("ro.jpg"), winfile::OutputFault::ReadOnly},
                             {Out("folder.jpg"), winfile::OutputFault::NotAFile},
                             {"C:\\proc\\x.jpg", winfile::OutputFault::ReadOnly}};
    if (geteuid() != 0) // root writes into any folder
        rows.push_back({Out("rofolder/x.jpg"), winfile::OutputFault::ReadOnly});
    const std::set<std::string> before = OutEntries();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        g_boxes.clear();
        EXPECT_EQ(ExportDicomToJpeg(source.c_str(), row.target.c_str(), 1), 0);
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(winfile::LastOutputFailure().fault, row.fault);
        EXPECT_EQ(winfile::LastOutputFailure().path, winpath::Resolve(row.target));
        EXPECT_NE(JpegWriteError(), 0);
        EXPECT_EQ(OutEntries(), before);
        EXPECT_TRUE(Entries(NativeOut("rofolder")).empty());
        EXPECT_TRUE(Entries(NativeOut("folder.jpg")).empty());
    }
    EXPECT_EQ(dir.Read("out/ro.jpg"), "old");
    EXPECT_TRUE(log.Contains("error in exporting the jpeg file"));
    // A source that cannot be read is no fault of the target's.
    EXPECT_EQ(ExportDicomToJpeg(Out("nothing.dcm").c_str(), Out("x.jpg").c_str(), 1), 0);
    EXPECT_EQ(winfile::LastOutputFailure().fault, winfile::OutputFault::None);
    EXPECT_EQ(JpegWriteError(), 0);
}

// A library failure after the temporary file is open leaves no file, and an existing target as it was; a
// success replaces it.
TEST_F(JpegExport, LibraryFailureLeavesNoFile) {
    const std::vector<BYTE> pixels(4 * 4 * 4, 200);
    const struct {
        const char* name;
        int width, height, colourType, bits, components;
    } cases[] = {
        {"width 0", 0, 4, 4, 8, 3},
        {"height 0", 4, 0, 4, 8, 3},
        {"negative width", -4, 4, 4, 8, 3},
        {"wider than JPEG allows", 70000, 1, 4, 8, 3},
        {"RGB of one component", 4, 4, 4, 8, 1},
        {"no component", 4, 4, 0, 8, 0},
        {"12-bit samples", 4, 4, 4, 12, 3},
    };
    dir.Write("out/keep.jpg", "old");
    for (const auto& c : cases) {
        EXPECT_EQ(WriteJpegFile(pixels.data(), Out("new.jpg").c_str(), c.width, c.height, c.colourType, 90,
                                c.bits, c.components),
                  0)
            << c.name;
        EXPECT_EQ(WriteJpegFile(pixels.data(), Out("keep.jpg").c_str(), c.width, c.height, c.colourType, 90,
                                c.bits, c.components),
                  0)
            << c.name;
        EXPECT_EQ(OutEntries(), std::set<std::string>{"keep.jpg"}) << c.name;
        EXPECT_EQ(dir.Read("out/keep.jpg"), "old") << c.name;
    }
    EXPECT_TRUE(g_boxes.empty());

    ASSERT_EQ(WriteJpegFile(pixels.data(), Out("keep.jpg").c_str(), 4, 4, 4, 90, 8, 3), 1);
    EXPECT_EQ(OutEntries(), std::set<std::string>{"keep.jpg"});
    Decoded d;
    ASSERT_TRUE(Decode(NativeOut("keep.jpg"), d));
    EXPECT_EQ(d.width, 4);
    EXPECT_NEAR(d.At(3, 3)[1], 200, kTolerance);
}

// The colour type gives the colour space the samples are stored in, every component sampled 1 x 1.
TEST_F(JpegExport, ColourTypeGivesTheStoredColourSpace) {
    const struct {
        int colourType, components;
        J_COLOR_SPACE space;
        bool adobe;
    } cases[] = {
        {PHOTOMETRIC_MONOCHROME2, 1, JCS_GRAYSCALE, false},
        {PHOTOMETRIC_RGB, 3, JCS_RGB, true},
        {PHOTOMETRIC_CMYK, 4, JCS_CMYK, true},
        {PHOTOMETRIC_YBR_FULL, 3, JCS_YCbCr, false},
    };
    std::vector<BYTE> pixels(static_cast<std::size_t>(kSize) * kSize * 4, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colourType);
        // A bright top-left block, every sample of it.
        for (int r = 0; r < kSize / 2; ++r)
            for (int i = 0; i < kSize / 2 * c.components; ++i)
                pixels[static_cast<std::size_t>(r) * kSize * c.components + i] = 220;
        ASSERT_EQ(WriteJpegFile(pixels.data(), Out("t.jpg").c_str(), kSize, kSize, c.colourType, 90, 8,
                                c.components),
                  1);
        Decoded d;
        ASSERT_TRUE(Decode(NativeOut("t.jpg"), d));
        EXPECT_EQ(d.space, c.space);
        EXPECT_EQ(d.adobe, c.adobe);
        EXPECT_TRUE(d.unitSampling);
        EXPECT_EQ(d.width, kSize);
        EXPECT_EQ(d.height, kSize);
        if (c.space == JCS_GRAYSCALE || c.space == JCS_RGB) {
            EXPECT_NEAR(d.At(0, 0)[0], 220, kTolerance);
            EXPECT_NEAR(d.At(kSize - 1, kSize - 1)[0], 30, kTolerance);
        }
    }
}

// A truncated file, cut anywhere, gives 0 cleanly and no file.
TEST_F(JpegExport, TruncatedInputGivesNoFile) {
    const std::string whole = ImageFile(CtImage());
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < whole.size(); n += 29)
        cuts.push_back(n);
    cuts.push_back(whole.size() - 1);
    for (std::size_t n : cuts) {
        const std::string source = Put("cut.dcm", whole.substr(0, n));
        EXPECT_EQ(ExportDicomToJpeg(source.c_str(), Out("x.jpg").c_str(), 1), 0) << n;
        EXPECT_TRUE(OutEntries().empty()) << n;
    }
    EXPECT_EQ(ExportDicomToJpeg(Put("cut.dcm", whole).c_str(), Out("x.jpg").c_str(), 1), 1);
}

// The export takes the codec lock itself: while another thread holds it, the export waits for it.
TEST_F(JpegExport, TheExportRunsUnderTheCodecLock) {
    ImageShape s;
    s.rows = s.columns = 8;
    s.pixels = Bytes8(std::vector<int>(64, 90));
    const std::string source = Put("small.dcm", ImageFile(s));
    std::promise<void> held, release;
    std::thread holder([&] {
        CSingleLock lock(&sl_jpeg_compression, TRUE);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    std::future<int> exported = std::async(
        std::launch::async, [&] { return ExportDicomToJpeg(source.c_str(), Out("small.jpg").c_str(), 1); });
    EXPECT_EQ(exported.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    release.set_value();
    holder.join();
    EXPECT_EQ(exported.get(), 1);
}

// An encapsulated JPEG image: its decode, which takes the codec lock, runs under the lock the export holds,
// on the same thread.
TEST_F(JpegExport, EncapsulatedImageExportsUnderTheCodecLock) {
    std::vector<BYTE> grey(static_cast<std::size_t>(kSize) * kSize, 20);
    for (int r = 0; r < kSize / 2; ++r)
        for (int c = 0; c < kSize / 2; ++c)
            grey[static_cast<std::size_t>(r) * kSize + c] = 235;
    ASSERT_EQ(
        WriteJpegFile(grey.data(), Out("frame.jpg").c_str(), kSize, kSize, PHOTOMETRIC_MONOCHROME2, 90, 8, 1),
        1);
    std::string stream = dir.Read("out/frame.jpg");
    std::filesystem::remove(NativeOut("frame.jpg"));
    if (stream.size() & 1)
        stream += '\0';

    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.99.2", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    d.Us(0x0028, 0x0010, kSize).Us(0x0028, 0x0011, kSize).Us(0x0028, 0x0100, 8).Us(0x0028, 0x0101, 8);
    d.Us(0x0028, 0x0102, 7).Us(0x0028, 0x0103, 0);
    d.Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined).Item(0);
    d.Item(static_cast<uint32_t>(stream.size())).Raw(stream).SequenceEnd();
    const std::string source = Put("jpeg.dcm", DicomBytes::Part10(d.bytes, "1.2.840.10008.1.2.4.50"));

    ASSERT_EQ(ExportDicomToJpeg(source.c_str(), Out("x.jpg").c_str(), 1), 1)
        << ::testing::PrintToString(log.Lines());
    Decoded out;
    ASSERT_TRUE(Decode(NativeOut("x.jpg"), out));
    ASSERT_EQ(out.width, kSize);
    EXPECT_GT(out.At(0, 0)[0], 200);
    EXPECT_LT(out.At(kSize - 1, kSize - 1)[0], 50);
}
