// The video export without its dialog: the frame-rate rule, the output name, the description of the sizes a
// compressor takes, and whole exports of the sample disc's run read back by ffprobe and ffmpeg, with the
// failures a person can meet (a folder that cannot be written, a full medium, a frame that cannot be read).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "pixels/CMultiFrameLoader.h"
#include "pixels/PixelState.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/BuildPath.h"
#include "tests/tools/VideoCheck.h"
#include "tools/CAviWriter.h"
#include "tools/VideoGeneration.h"

namespace fs = std::filesystem;

namespace {

std::string AtValue(uint16_t group, uint16_t element) {
    DicomBytes v;
    v.U16(group).U16(element);
    return v.bytes;
}

// The sample disc's 30-frame 512 x 512 XA run, Frame Time 33.333.
const std::string kDiscRun = std::string(GALDRIC_DISC_DIR) + "/DICOM/P3/ST2/SE1/IM1";

// The installed compressors' handler codes.
std::vector<ICINFO> Compressors() {
    std::vector<ICINFO> list;
    ICINFO info{};
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
        list.push_back(info);
    return list;
}

std::string Fourcc(DWORD code) {
    return std::string{static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                       static_cast<char>(code >> 24)};
}

// Runs `work` in a child process and gives its exit status (-1 when it did not exit by itself).
int InChild(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// For each JPEG picture of a file, in order, the number of symbols its Huffman tables list (the segments
// between its start and its scan). The standard tables list 12 + 12 + 162 + 162 = 348; tables made for the
// picture list only the symbols it uses.
std::vector<int> HuffmanSymbolsPerPicture(const std::string& bytes) {
    std::vector<int> pictures;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t start = bytes.find("\xFF\xD8\xFF"); start != std::string::npos;
         start = bytes.find("\xFF\xD8\xFF", start + 2)) {
        int symbols = 0;
        std::size_t i = start + 2;
        while (i + 4 <= bytes.size() && at(i) == 0xFF && at(i + 1) != 0xDA) {
            const std::size_t length = at(i + 2) * 256u + at(i + 3);
            if (at(i + 1) == 0xC4)
                for (std::size_t t = i + 4; t + 17 <= i + 2 + length && t + 17 <= bytes.size();) {
                    int count = 0;
                    for (int k = 1; k <= 16; ++k)
                        count += at(t + k);
                    symbols += count;
                    t += 17 + count;
                }
            i += 2 + length;
        }
        pictures.push_back(symbols);
    }
    return pictures;
}

} // namespace

class VideoExport : public LoadTest {
protected:
    // An export of the file at `size` with the compressor; true when GenerateVideo says it is done.
    // `fault`: why the file was not written, when the target refused it.
    bool Export(const std::string& source, const std::string& output, DWORD handler, int width, int height,
                std::function<bool(int)> progress = nullptr, winfile::OutputFault* fault = nullptr) {
        CMultiFrameLoader loader;
        if (!loader.OpenFile(source.c_str(), nullptr, nullptr))
            return false;
        HIC hic = ICOpen(ICTYPE_VIDEO, handler, ICMODE_COMPRESS);
        if (!hic)
            return false;
        CAviWriter writer;
        writer.SetFileName(output.c_str());
        writer.SetCompressor(hic);
        writer.SetFrameRate(VideoFrameRate(*loader.GetDataset()));
        VideoGeneration settings;
        settings.width = width;
        settings.height = height;
        settings.quality = 8500;
        settings.progress = std::move(progress);
        const bool done = GenerateVideo(loader, writer, settings);
        ICClose(hic);
        if (fault)
            *fault = writer.GetFailure().fault;
        return done;
    }
    // The names in the test's output folder.
    std::vector<std::string> OutputFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A folder of its own, holding a clip.avi of earlier contents.
    void SetUp() override {
        fs::create_directories(out);
        std::ofstream(out / "clip.avi", std::ios::binary) << "an earlier video";
    }

    const fs::path out = fs::path(dir.path()) / "videos";
    const std::string clip = winpath::FromNative((out / "clip.avi").string());
};

// Frame Time when the Frame Increment Pointer names it, else the Recommended Display Frame Rate, else 25;
// without the pointer 30. A Frame Time above a second is kept as frames per so many seconds; a Frame Time of
// 0 never gives a rate of 0.
TEST_F(VideoExport, FrameRateRule) {
    auto pointer = [](uint16_t element) {
        return [element](DicomBytes& d) { d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, element)); };
    };
    const struct {
        const char* name;
        const char* frameTime;   // null: absent
        const char* recommended; // null: absent
        int pointerElement;      // 0: no Frame Increment Pointer
        DWORD rate;              // frames in `scale` seconds
        DWORD scale = 1;
    } cases[] = {
        {"Frame Time 33.3", "33.3", nullptr, 0x1063, 30},
        {"another element, Recommended Display Frame Rate 15", "33.3", "15", 0x1065, 15},
        {"another element, no Recommended Display Frame Rate", "33.3", nullptr, 0x1065, 25},
        {"no Frame Increment Pointer", "40", "15", 0, 30},
        {"Frame Time 0", "0", nullptr, 0x1063, 25},
        {"Frame Time 2000", "2000", nullptr, 0x1063, 1, 2},
        {"Frame Time 1500", "1500", nullptr, 0x1063, 2, 3},
        {"Frame Time 1000", "1000", nullptr, 0x1063, 1},
        {"Frame Time 86400000 (a day)", "86400000", nullptr, 0x1063, 1, 86400},
        {"Frame Time 1e15, held at the longest a stream states", "1e15", nullptr, 0x1063, 1, 0x7FFFFFFF},
        {"Frame Time empty", "", nullptr, 0x1063, 25},
        {"Recommended Display Frame Rate 0", nullptr, "0", 0x1065, 25},
        {"Frame Time 1", "1", nullptr, 0x1063, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageShape shape;
        shape.frames = 2;
        shape.pixels = std::string(8, '\x10');
        shape.before = [&](DicomBytes& d) {
            if (c.recommended)
                d.Text(0x0008, 0x2144, "IS", c.recommended);
            if (c.frameTime)
                d.Text(0x0018, 0x1063, "DS", c.frameTime);
            if (c.pointerElement)
                pointer(static_cast<uint16_t>(c.pointerElement))(d);
        };
        CMultiFrameLoader loader;
        ASSERT_EQ(loader.OpenFile(Put("rate.dcm", ImageFile(shape)).c_str(), nullptr, nullptr), 1);
        const VideoRate rate = VideoFrameRate(*loader.GetDataset());
        EXPECT_EQ(rate.rate, c.rate);
        EXPECT_EQ(rate.scale, c.scale);
    }
    CAviWriter writer;
    writer.SetFrameRate(0);
    EXPECT_EQ(writer.GetFrameRate(), 1) << "a rate of 0 never reaches the stream";
    writer.SetFrameRate(VideoRate{0, 0});
    EXPECT_EQ(writer.GetFrameRate(), 1);
    EXPECT_EQ(writer.GetFrameScale(), 1u);
}

// A run of one frame every 2 seconds is written at that rate, not at 25 per second.
TEST_F(VideoExport, ASlowRunKeepsItsOwnRate) {
    ImageShape shape;
    shape.frames = 3;
    shape.rows = shape.columns = 8;
    shape.pixels = std::string(3 * 64, '\x60');
    shape.before = [](DicomBytes& d) {
        d.Text(0x0018, 0x1063, "DS", "2000");
        d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, 0x1063));
    };
    const std::string file = (out / "slow.avi").string();
    ASSERT_TRUE(Export(Put("slow.dcm", ImageFile(shape)), winpath::FromNative(file),
                       mmioFOURCC('M', 'J', 'P', 'G'), 8, 8));
    EXPECT_EQ(videocheck::Describe(file),
              "codec_name=mjpeg\nwidth=8\nheight=8\nr_frame_rate=1/2\nnb_read_frames=3\n");
}

TEST_F(VideoExport, OutputNameGetsAviUnlessItHoldsIt) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"clip", "clip.avi"},
                 {"myavi_clip", "myavi_clip"},
                 {"run.avi", "run.avi"},
                 {"CLIP.AVI", "CLIP.AVI"},
                 {"C:\\videos\\DOE_Exam1", "C:\\videos\\DOE_Exam1.avi"}};
    for (const auto& c : cases)
        EXPECT_STREQ(VideoFileName(c.in).GetString(), c.out) << c.in;
}

// The lines of the supported-formats list for compressors that take various sizes and depths.
TEST_F(VideoExport, SupportedFormatLines) {
    const std::vector<std::string> none = {"Aucun format compatible trouv\xE9",
                                           "Raisons possibles :", "*  Codec sppurte uniquement YUV",
                                           "*  Codec might be locked.",
                                           "*  Codec Pour d\xE9"
                                           "compression uniquement"};
    const struct {
        const char* name;
        std::function<bool(const BITMAPINFOHEADER&)> accepts;
        std::vector<std::string> lines;
    } cases[] = {
        {"multiples of 16 at 24 bits",
         [](const BITMAPINFOHEADER& h) {
             return h.biWidth % 16 == 0 && h.biHeight % 16 == 0 && h.biBitCount == 24;
         },
         {"Largeur doit \xEAtre multiple de 16", "Hauteur doit \xEAtre multiple de 16",
          "Profondeurs valides: 24"}},
        {"anything", [](const BITMAPINFOHEADER&) { return true; }, {"Aucune restriction"}},
        {"nothing", [](const BITMAPINFOHEADER&) { return false; }, none},
        {"even widths, any height, 16 and 32 bits",
         [](const BITMAPINFOHEADER& h) { return h.biWidth % 2 == 0 && h.biBitCount != 24; },
         {"Largeur doit \xEAtre multiple de 2", "Profondeurs valides: 16 32"}},
        // Widths of 160 and 168 only: the step found (8) is refused at 160 + 16. Both steps count as
        // negative, so the list also says there is no restriction.
        {"a step that does not hold",
         [](const BITMAPINFOHEADER& h) { return h.biWidth == 160 || h.biWidth == 168; },
         {"Largeur: inconnue (160x120 worked)", "Aucune restriction"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeSupportedFormats(c.accepts), c.lines) << c.name;
}

// The same lines in the English and Spanish interfaces; any other code reads as French.
TEST_F(VideoExport, SupportedFormatLinesSpeakTheInterfaceLanguage) {
    const auto sixteen = [](const BITMAPINFOHEADER& h) {
        return h.biWidth % 16 == 0 && h.biHeight % 16 == 0 && h.biBitCount == 24;
    };
    const auto unsure = [](const BITMAPINFOHEADER& h) { return h.biWidth == 160 || h.biWidth == 168; };
    const auto nothing = [](const BITMAPINFOHEADER&) { return false; };
    const struct {
        int language;
        std::function<bool(const BITMAPINFOHEADER&)> accepts;
        std::vector<std::string> lines;
    } cases[] = {
        {2,
         sixteen,
         {"Width must be a multiple of 16", "Height must be a multiple of 16", "Valid depths: 24"}},
        {3,
         sixteen,
         {"El ancho debe ser m\xFAltiplo de 16", "La altura debe ser m\xFAltiplo de 16",
          "Profundidades v\xE1lidas: 24"}},
        {2, unsure, {"Width: unknown (160x120 worked)", "No restriction"}},
        {3, unsure, {"Ancho: desconocido (160x120 funcion\xF3)", "Sin restricci\xF3n"}},
        {2,
         nothing,
         {"No compatible format found", "Possible reasons:", "*  Codec supports YUV only",
          "*  Codec might be locked.", "*  Codec for decompression only"}},
        {7,
         sixteen,
         {"Largeur doit \xEAtre multiple de 16", "Hauteur doit \xEAtre multiple de 16",
          "Profondeurs valides: 24"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeSupportedFormats(c.accepts, c.language), c.lines) << c.language;
}

// Every compressor of the machine, as the dialog lists it: uncompressed frames, Motion-JPEG and MPEG-4.
TEST_F(VideoExport, InstalledCompressorsTakeTheirSizes) {
    std::vector<std::string> codes;
    for (const ICINFO& info : Compressors())
        codes.push_back(Fourcc(info.fccHandler));
    EXPECT_EQ(codes, (std::vector<std::string>{"DIB ", "MJPG", "FMP4"}));
    const struct {
        const char* code;
        std::vector<std::string> lines;
    } cases[] = {
        {"DIB ", {"Profondeurs valides: 24 32"}},
        {"MJPG", {"Profondeurs valides: 24 32"}},
        {"FMP4",
         {"Largeur doit \xEAtre multiple de 2", "Hauteur doit \xEAtre multiple de 2",
          "Profondeurs valides: 24 32"}},
    };
    for (const auto& c : cases) {
        HIC hic =
            ICOpen(ICTYPE_VIDEO, mmioFOURCC(c.code[0], c.code[1], c.code[2], c.code[3]), ICMODE_COMPRESS);
        ASSERT_NE(hic, nullptr) << c.code;
        EXPECT_EQ(DescribeSupportedFormats([hic](const BITMAPINFOHEADER& h) {
                      return ICCompressQuery(hic, reinterpret_cast<const BITMAPINFO*>(&h), nullptr) ==
                             ICERR_OK;
                  }),
                  c.lines)
            << c.code;
        // A frame of 0, or beyond the compressor's limits, is refused.
        for (const auto& [w, h] : {std::pair{0, 64}, {64, 0}, {16384, 64}, {64, 16384}}) {
            const BITMAPINFOHEADER format = VideoInputFormat(w, h);
            EXPECT_EQ(ICCompressQuery(hic, reinterpret_cast<const BITMAPINFO*>(&format), nullptr),
                      ICERR_BADFORMAT)
                << c.code << " " << w << "x" << h;
        }
        ICClose(hic);
        EXPECT_EQ(ICClose(hic), ICERR_BADHANDLE) << "a closed handle is refused";
    }
}

// The sample disc's run exported with each compressor and read back: 30 frames of 512 x 512 at 30 per
// second, and frame 10 as the run's display shows it (exactly when uncompressed).
TEST_F(VideoExport, SampleRunWithEachCompressorReadsBack) {
    ASSERT_TRUE(fs::exists(kDiscRun)) << kDiscRun;
    // What the viewport shows of frame 11 (index 10): the display buffer with the file's window.
    CMultiFrameLoader shown;
    ASSERT_EQ(shown.OpenFile(kDiscRun.c_str(), nullptr, nullptr), 1);
    ASSERT_NE(shown.LoadFrame(11), 0);
    DcmData& data = *shown.GetDataset();
    const BYTE* display = PixelsOf(data).GetDisplayBuffer(11, 1, 0, 0, 0);
    ASSERT_NE(display, nullptr);
    auto displayed = [&](int x, int y) { return static_cast<int>(display[(511 - y) * 512 + x]); };
    const struct {
        const char* code;
        const char* codec;
        int tolerance;
    } cases[] = {{"DIB ", "rawvideo", 0}, {"MJPG", "mjpeg", 6}, {"FMP4", "mpeg4", 8}};
    // The ramp, the disc of frame 11 (centre x = 40 + 14 x 10) and its surroundings.
    const std::pair<int, int> probes[] = {{20, 20},   {180, 256}, {300, 100},
                                          {480, 400}, {250, 256}, {100, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string file = (out / (std::string(c.codec) + ".avi")).string();
        ASSERT_TRUE(Export(kDiscRun, winpath::FromNative(file),
                           mmioFOURCC(c.code[0], c.code[1], c.code[2], c.code[3]), 512, 512));
        EXPECT_EQ(videocheck::Describe(file),
                  std::string("codec_name=") + c.codec +
                      "\nwidth=512\nheight=512\nr_frame_rate=30/1\nnb_read_frames=30\n");
        std::string keys;
        for (int i = 0; i < 30; ++i)
            keys += "K_\n";
        EXPECT_EQ(videocheck::PacketFlags(file), keys) << "every frame a key frame in the index";
        if (std::string(c.code) == "MJPG") {
            const std::vector<int> symbols = HuffmanSymbolsPerPicture(ReadAll(file));
            ASSERT_EQ(symbols.size(), 30u);
            for (int n : symbols)
                EXPECT_LT(n, 348) << "every picture coded with tables made for it, not the standard ones";
        }
        const std::vector<unsigned char> frame = videocheck::Frame(file, 10);
        ASSERT_EQ(frame.size(), 512u * 512u * 3u);
        for (const auto& [x, y] : probes) {
            const unsigned char* rgb = &frame[(static_cast<std::size_t>(y) * 512 + x) * 3];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgb[k], displayed(x, y), c.tolerance) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(OutputFiles(),
              (std::vector<std::string>{"clip.avi", "mjpeg.avi", "mpeg4.avi", "rawvideo.avi"}));
}

// A width of 510 for the 512 x 512 run gives 508 x 508 frames, the whole picture resized; a picture whose
// rows alone differ from the frame's is resized too, so its top rows are not dropped.
TEST_F(VideoExport, FramesAreResizedWheneverASideDiffers) {
    const std::string resized = (out / "resized.avi").string();
    std::vector<int> told;
    ASSERT_TRUE(Export(kDiscRun, winpath::FromNative(resized), mmioFOURCC('D', 'I', 'B', ' '), 508, 508,
                       [&](int done) {
                           told.push_back(done);
                           return true;
                       }));
    std::vector<int> each(30);
    std::iota(each.begin(), each.end(), 1);
    EXPECT_EQ(told, each) << "the progress is told once a frame, in order";
    EXPECT_NE(videocheck::Describe(resized).find("width=508\nheight=508\n"), std::string::npos);

    // 64 columns, 67 rows, so 64 x 64 frames: a bright band over the top 3 rows, dark below. Taking the
    // first 64 rows of the bottom-up picture as they are would drop the band.
    ImageShape shape;
    shape.frames = 2;
    shape.rows = 67;
    shape.columns = 64;
    for (int f = 0; f < 2; ++f)
        for (int r = 0; r < 67; ++r)
            shape.pixels += std::string(64, r < 3 ? '\xF0' : '\x10');
    const std::string tall = (out / "tall.avi").string();
    ASSERT_TRUE(Export(Put("tall.dcm", ImageFile(shape)), winpath::FromNative(tall),
                       mmioFOURCC('D', 'I', 'B', ' '), 64, 64));
    const std::vector<unsigned char> frame = videocheck::Frame(tall, 0);
    ASSERT_EQ(frame.size(), 64u * 64u * 3u);
    EXPECT_GT(frame[(1 * 64 + 32) * 3], 150) << "row 1 is in the bright band";
    EXPECT_LT(frame[(40 * 64 + 32) * 3], 50) << "row 40 is dark";
}

// A failure at any frame leaves no file behind and the earlier video of the name as it was: a frame the
// export cannot go on from, a file whose frames end early, a folder that cannot be written, and a medium
// that takes no more bytes.
TEST_F(VideoExport, AFailureLeavesNoPartialFileAndKeepsTheEarlierOne) {
    ASSERT_TRUE(fs::exists(kDiscRun));
    const std::vector<std::string> before = OutputFiles();
    const std::string earlier = dir.Read("videos/clip.avi");

    EXPECT_FALSE(Export(kDiscRun, clip, mmioFOURCC('M', 'J', 'P', 'G'), 512, 512, [](int done) {
        return done < 12;
    })) << "stopped at frame 12";
    EXPECT_EQ(OutputFiles(), before);
    EXPECT_TRUE(dir.Read("videos/clip.avi") == earlier) << "the earlier video is kept";

    // The run cut after 10 of its 30 frames: the reading stops there, which is no video of the run.
    const std::string whole = ReadAll(kDiscRun);
    const std::string cut = Put("cut.dcm", whole.substr(0, whole.size() - 20u * 512u * 512u));
    EXPECT_FALSE(Export(cut, clip, mmioFOURCC('D', 'I', 'B', ' '), 512, 512));
    EXPECT_EQ(OutputFiles(), before);
    EXPECT_TRUE(dir.Read("videos/clip.avi") == earlier) << "the earlier video is kept";

    // A file-size limit of 1 MB stands for a full disc: the 24 MB of uncompressed frames fail on the way, and
    // the failure knows it for a full medium.
    EXPECT_EQ(InChild([&] {
                  signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{1 << 20, 1 << 20};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  winfile::OutputFault fault = winfile::OutputFault::None;
                  if (Export(kDiscRun, clip, mmioFOURCC('D', 'I', 'B', ' '), 512, 512, nullptr, &fault))
                      return 1;
                  return fault == winfile::OutputFault::Full ? 0 : 3;
              }),
              0);
    EXPECT_EQ(OutputFiles(), before);
    EXPECT_TRUE(dir.Read("videos/clip.avi") == earlier) << "the earlier video is kept";

    // A folder that may not be written (as another user when the tests run as root, who writes anywhere).
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    EXPECT_EQ(InChild([&] {
                  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                      return 2;
                  winfile::OutputFault fault = winfile::OutputFault::None;
                  if (Export(kDiscRun, clip, mmioFOURCC('M', 'J', 'P', 'G'), 512, 512, nullptr, &fault))
                      return 1;
                  return fault == winfile::OutputFault::ReadOnly ? 0 : 3;
              }),
              0);
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_EQ(OutputFiles(), before);
    EXPECT_TRUE(dir.Read("videos/clip.avi") == earlier) << "the earlier video is kept";
}

// The export reads the run frame by frame, the viewer whole: both take the same count from Number of Frames,
// or from pixel data holding whole frames when the count is missing or not a number of frames, and a file the
// viewer refuses is no video.
TEST_F(VideoExport, TheExportTakesTheFrameCountTheViewerTakes) {
    const struct {
        const char* frames;  // the element's text; null: no element
        std::size_t eighths; // Pixel Data in eighths of a 16 x 16 frame
        int expected;        // frames of the video and of the viewer; 0: both refuse the file
    } rows[] = {
        {"30", 240, 30},  {nullptr, 240, 30}, {"0", 240, 30},          {"-1", 240, 30},
        {"abc", 240, 30}, {"3abc", 240, 30},  {"4294967297", 240, 30}, {"0", 236, 0},
        {"abc", 236, 0},  {nullptr, 236, 0},  {nullptr, 8, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << (r.frames ? r.frames : "(none)") << ", " << r.eighths / 8.0 << " frames of data");
        ImageShape s;
        s.rows = s.columns = 16;
        s.pixels.resize(r.eighths * 32);
        for (std::size_t i = 0; i < s.pixels.size(); ++i)
            s.pixels[i] = static_cast<char>(i / 256 * 8);
        const std::string frames = r.frames ? r.frames : "";
        s.before = [frames](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "XA");
            if (!frames.empty())
                d.Text(0x0028, 0x0008, "IS", frames);
        };
        const std::string source = Put("run.dcm", ImageFile(s));
        Forget(slot);
        ASSERT_EQ(Load(source) != nullptr, r.expected != 0);
        if (r.expected) {
            EXPECT_EQ(slot->GetNumberOfFrames(), r.expected);
        }
        const std::string video = winpath::FromNative((out / "run.avi").string());
        EXPECT_EQ(Export(source, video, mmioFOURCC('D', 'I', 'B', ' '), 16, 16), r.expected != 0);
        if (r.expected) {
            EXPECT_NE(videocheck::Describe((out / "run.avi").string())
                          .find("nb_read_frames=" + std::to_string(r.expected)),
                      std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(out / "run.avi"));
        }
        fs::remove(out / "run.avi");
    }
}
