// The Fuji CR processing: which images are Fuji computed radiographs, the filter settings and QualityDraw in
// the registry, the curves through the filters, the 95 % window, and the processing run by the first
// conversion of an image.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "dicomlib/CKXRegKey.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/FujiCurves.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/pixels/MonochromeFixture.h"

namespace {

const std::string kFujiKey = std::string(kProductRegKey) + "\\FujiCR";
const std::string kGeneralKey = std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
constexpr char kCRImage[] = "1.2.840.10008.5.1.4.1.1.1";

class FujiTest : public MonochromeTest {
protected:
    // A Fuji CR image that is not post-processed, of one frame of 16 x 16 unsigned samples.
    static void FujiImage(DcmData& d, const char* bodyPart) {
        Text(d, 0x0008, 0x0016, kCRImage);
        Text(d, 0x0008, 0x0060, "CR");
        Text(d, 0x0008, 0x0070, "FUJIFILM Corporation");
        Text(d, 0x0008, 0x0008, "DERIVED\\PRIMARY");
        Text(d, 0x0018, 0x0015, bodyPart);
        Image(d, 16, 16, 16, 0);
    }
    // Stored frames as the conversion leaves them: one per list of samples, bottom-up order ignored.
    static void StoredFrames(DcmData& d, WORD rows, WORD columns,
                             const std::vector<std::vector<int16_t>>& frames) {
        Image(d, rows, columns, 16, 1);
        for (std::size_t j = 0; j < frames.size(); ++j)
            PixelsOf(d).StoredFrames().CopyBlocks(frames[j].data(), frames[j].size() * 2,
                                                  static_cast<int>(j));
    }
    // The levels 0 to 255 of one 16 x 16 frame, level p at sample p.
    static std::vector<int16_t> Ramp() {
        std::vector<int16_t> v(256);
        std::iota(v.begin(), v.end(), 0);
        return v;
    }
};

} // namespace

TEST_F(FujiTest, FujiComputedRadiographsAreRecognised) {
    struct Case {
        const char* modality;
        const char* manufacturer;
        const char* imageType; // null: absent
        int fuji;
        int processedMark;
    };
    const Case cases[] = {
        {"CR", "FUJIFILM Corporation", "DERIVED\\PRIMARY", 1, 0},
        {"CR", "FUJIFILM Corporation", "DERIVED\\PRIMARY\\POST_PROCESSED", 1, 1},
        {"CR", "FUJI PHOTO FILM Co., ltd.", "ORIGINAL\\PRIMARY", 1, 0},
        {"CR", "FUJIFILM Corporation", nullptr, 0, 1},
        {"DX", "FUJIFILM Corporation", "ORIGINAL\\PRIMARY", 0, 1},
        {"CR", "Fujifilm", "ORIGINAL\\PRIMARY", 0, 1}, // the words are compared case included
        {"CR", nullptr, "ORIGINAL\\PRIMARY", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modality) + " " + (c.manufacturer ? c.manufacturer : "-") + " " +
                     (c.imageType ? c.imageType : "-"));
        DcmData d;
        Text(d, 0x0008, 0x0060, c.modality);
        if (c.manufacturer)
            Text(d, 0x0008, 0x0070, c.manufacturer);
        if (c.imageType)
            Text(d, 0x0008, 0x0008, c.imageType);
        EXPECT_EQ(IsFujiCR(d), c.fuji);
        EXPECT_EQ(d.m_processedMark, c.processedMark);
        // The answer is kept for the dataset.
        Text(d, 0x0008, 0x0060, c.fuji ? "MR" : "CR");
        EXPECT_EQ(IsFujiCR(d), c.fuji);
    }
}

TEST_F(FujiTest, FilterSettingsMatchTheExactTexts) {
    struct Case {
        const char* text; // null: no value
        FujiFilterCode code;
    };
    const Case cases[] = {
        {"Aucun filtre", FUJI_NO_FILTER}, {"Ecran normal", FUJI_SCREEN_NORMAL},
        {"Ecran HR", FUJI_SCREEN_HR},     {"Fuji print filtre", FUJI_PRINT},
        {"Log filtre", FUJI_LOG},         {"ecran normal", FUJI_NO_FILTER},
        {"Ecran HR ", FUJI_NO_FILTER},    {"4", FUJI_NO_FILTER},
        {nullptr, FUJI_NO_FILTER},
    };
    const char* names[] = {"ScreenMammo", "ScreenConv", "PrintMammo", "PrintConv", "SendMammo", "SendConv"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        // Each value in its own place, so a swapped name or index shows.
        for (int i = 0; i < 6; ++i) {
            ForgetPixelRegistrySettings();
            TempDir registry;
            registry.RelocatePlatformFolders();
            if (c.text)
                PutRegistry(kFujiKey, names[i], c.text);
            ReadFujiFilterSettings();
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(GetFujiFilterSetting(j % 2, j / 2), i == j ? c.code : FUJI_NO_FILTER) << names[j];
        }
    }
    dir.RelocatePlatformFolders();
}

TEST_F(FujiTest, FilterSettingsAreReadOncePerProcess) {
    PutRegistry(kFujiKey, "ScreenConv", "Ecran HR");
    ReadFujiFilterSettings();
    PutRegistry(kFujiKey, "ScreenConv", "Log filtre");
    ReadFujiFilterSettings();
    EXPECT_EQ(GetFujiFilterSetting(FUJI_KIND_OTHER, FUJI_PURPOSE_SCREEN), FUJI_SCREEN_HR);
}

TEST_F(FujiTest, QualityDrawIsReadOnce) {
    struct Case {
        const char* text; // null: no value
        int quality;
    };
    const Case cases[] = {{"6", 6}, {"0", 0}, {"3x", 3}, {"9", 7}, {"7", 7}, {"", 7}, {nullptr, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        ForgetPixelRegistrySettings();
        TempDir registry;
        registry.RelocatePlatformFolders();
        if (c.text)
            PutRegistry(kGeneralKey, "QualityDraw", c.text);
        EXPECT_EQ(QualityDraw.load(), -1);
        EXPECT_EQ(ReadQualityDraw(), c.quality);
        PutRegistry(kGeneralKey, "QualityDraw", "2");
        EXPECT_EQ(ReadQualityDraw(), c.quality);
        EXPECT_EQ(QualityDraw.load(), c.quality);
    }
    dir.RelocatePlatformFolders();
}

// Over the stored range 0 to 255 the curve filters give 255 - curve[p] (and 0 for p = 0), so the levels
// below show each curve at its ends and in its middle.
TEST_F(FujiTest, CurvesThroughTheLutFilter) {
    struct Case {
        const char* name;
        const BYTE (&curve)[256];
        int level;
        int16_t filtered;
    };
    const Case cases[] = {
        {"mammo", MammoNormalCurve, 0, 0},     {"mammo", MammoNormalCurve, 1, 3},
        {"mammo", MammoNormalCurve, 128, 180}, {"mammo", MammoNormalCurve, 241, 254},
        {"mammo", MammoNormalCurve, 242, 255}, {"mammo", MammoNormalCurve, 255, 255},
        {"conv", ConvNormalCurve, 1, 0},       {"conv", ConvNormalCurve, 2, 2},
        {"conv", ConvNormalCurve, 128, 186},   {"conv", ConvNormalCurve, 255, 255},
        {"hr", HighResolutionCurve, 7, 0},     {"hr", HighResolutionCurve, 8, 1},
        {"hr", HighResolutionCurve, 128, 160}, {"hr", HighResolutionCurve, 248, 254},
        {"hr", HighResolutionCurve, 249, 255}, {"hr", HighResolutionCurve, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.level));
        DcmData d;
        StoredFrames(d, 16, 16, {Ramp()});
        EXPECT_EQ(FujiLutFilter(d, 255, 0, c.curve), 1);
        EXPECT_EQ(Stored(d, 1)[c.level], c.filtered);
    }
}

TEST_F(FujiTest, LutFilterMapsTheRangeFromZeroToItsWidth) {
    DcmData d;
    StoredFrames(d, 1, 4, {{-1000, -999, 0, 1000}});
    EXPECT_EQ(FujiLutFilter(d, 1000, -1000, ConvNormalCurve), 1);
    // t = (p + 1000) x 255 / 2000; v = -1000 + ((t x 2000 / 255) x curve[t]) / t; sample = 1000 - v.
    const std::vector<int16_t> expected = {0, 0, 1459, 2000};
    EXPECT_EQ(Stored(d, 1), expected);
    // The marks start at the first sample as stored, -1000, and the filtered ones take them to 2000: 95 % of
    // [-1000, 2000], top 1850.
    EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), 425);
    EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), 2850);
    EXPECT_EQ(d.m_fileWindowCenter, 425);
    EXPECT_EQ(d.m_fileWindowWidth, 2850);
}

TEST_F(FujiTest, LogFilterRunsFromBelowTheMinimumToTheMaximum) {
    DcmData d;
    StoredFrames(d, 1, 4, {{0, 250, 500, 1000}});
    EXPECT_EQ(FujiLogFilter(d, 1000, 0), 1);
    // p' = S x (ln(K x p + 0.25) + 1.25), K = 2.108 / 1000, S = 1 / K, truncated toward zero: the top of the
    // curve (2.1078 / 2.108 of the range) falls just short of the maximum.
    const std::vector<int16_t> expected = {-64, 473, 718, 999};
    EXPECT_EQ(Stored(d, 1), expected);
    // 95 % of [-64, 999]: top 945.
    EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), 440);
    EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), 1009);
    EXPECT_EQ(d.m_fileWindowCenter, 440);
    EXPECT_EQ(d.m_fileWindowWidth, 1009);
}

// Samples outside the range handed in (frames not loaded yet hold zeros) are held at its ends, and a range
// of zero width leaves everything alone: no division by zero, no logarithm of zero.
TEST_F(FujiTest, FiltersStayFiniteOnEdgeRanges) {
    struct Case {
        const char* name;
        bool log;
        int32_t maximum, minimum;
        std::vector<int16_t> samples, filtered;
    };
    const Case cases[] = {
        {"log, zero range", true, 500, 500, {500, 500}, {500, 500}},
        {"lut, zero range", false, 500, 500, {500, 500}, {500, 500}},
        {"log, samples outside", true, 1000, 0, {-7, 2000}, {-64, 999}},
        {"lut, samples outside", false, 255, 0, {-7, 2000}, {0, 255}},
        {"lut, widest range", false, 32767, -32768, {-32768, 32767}, {0, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData d;
        StoredFrames(d, 1, 2, {c.samples});
        PixelsOf(d).SetDisplayWindow(77, 88);
        EXPECT_EQ(c.log ? FujiLogFilter(d, c.maximum, c.minimum)
                        : FujiLutFilter(d, c.maximum, c.minimum, ConvNormalCurve),
                  1);
        EXPECT_EQ(Stored(d, 1), c.filtered);
        if (c.maximum == c.minimum) {
            EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), 77);
            EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), 88);
        }
    }
}

// Every frame is filtered; frames without a block are skipped and the window follows the last frame.
TEST_F(FujiTest, FiltersSkipFramesWithoutBlocks) {
    DcmData d;
    Image(d, 1, 2, 16, 1);
    ASSERT_EQ(PixelsOf(d).StoredFrames().Reserve(2), 1); // position 0 has no block
    const int16_t frame2[] = {0, 255};
    const int16_t frame3[] = {128, 2};
    std::memcpy(PixelsOf(d).StoredFrames().GetFrame(2), frame2, sizeof frame2);
    std::memcpy(PixelsOf(d).StoredFrames().GetFrame(3), frame3, sizeof frame3);
    EXPECT_EQ(FujiLutFilter(d, 255, 0, ConvNormalCurve), 1);
    EXPECT_EQ(PixelsOf(d).StoredFrames().GetFrame(1), nullptr);
    EXPECT_EQ(Stored(d, 2), (std::vector<int16_t>{0, 255}));
    EXPECT_EQ(Stored(d, 3), (std::vector<int16_t>{186, 2}));
    // 95 % of the last frame's [2, 186]: top 176.
    EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), 89);
    EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), 174);
}

// The first conversion of an image hands its range to the processing, which picks the filter by kind of
// examination and purpose.
TEST_F(FujiTest, FirstConversionAppliesTheConfiguredFilter) {
    struct Case {
        const char* name;
        const char* bodyPart;
        int printMark;
        const char* setting; // the registry value read
        const char* text;
        int16_t levelOf128; // stored level of raw 128 afterwards
        int32_t center, width;
    };
    const Case cases[] = {
        {"chest, screen normal", "CHEST", 0, "ScreenConv", "Ecran normal", 186, 121, 242},
        {"breast, screen normal", "BREAST", 0, "ScreenMammo", "Ecran normal", 180, 121, 242},
        {"chest, print HR", "CHEST", 1, "PrintConv", "Fuji print filtre", 160, 121, 242},
        {"breast, print HR", "BREAST", 1, "PrintMammo", "Ecran HR", 160, 121, 242},
        // 255 / 2.108 x (ln(2.108 x 128 / 255 + 0.25) + 1.25) = 183.7; the range becomes -16 to 254.
        {"breast, screen log", "BREAST", 0, "ScreenMammo", "Log filtre", 183, 112, 256},
        {"chest, screen value only for breasts", "CHEST", 0, "ScreenMammo", "Log filtre", 128, 127, 255},
        {"chest, print value not used on screen", "CHEST", 0, "PrintConv", "Ecran HR", 128, 127, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetPixelRegistrySettings();
        TempDir registry;
        registry.RelocatePlatformFolders();
        PutRegistry(kFujiKey, c.setting, c.text);
        DcmData d;
        FujiImage(d, c.bodyPart);
        d.m_printMark = c.printMark;
        std::vector<uint16_t> ramp(256);
        std::iota(ramp.begin(), ramp.end(), 0);
        CFrameBufferList raw;
        Raw(raw, 256, std::vector<std::vector<uint16_t>>{ramp});
        ASSERT_EQ(ConvertFramesU16(d, raw, 0, 256), 1);
        // Raw 128 (row 8, column 0) is stored at row 7 of the bottom-up frame.
        EXPECT_EQ(Stored(d, 1)[7 * 16], c.levelOf128);
        EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), c.center);
        EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), c.width);
        EXPECT_EQ(QualityDraw.load(), 7);
    }
    dir.RelocatePlatformFolders();
}

TEST_F(FujiTest, ImagesThatAreNotFujiAreNotFiltered) {
    PutRegistry(kFujiKey, "ScreenConv", "Ecran normal");
    DcmData d;
    FujiImage(d, "CHEST");
    ASSERT_TRUE(d.DeleteElt(0x0008, 0x0008)); // no Image Type
    CFrameBufferList raw;
    Raw(raw, 256, std::vector<std::vector<uint16_t>>{std::vector<uint16_t>(256, 128)});
    ASSERT_EQ(ConvertFramesU16(d, raw, 0, 256), 1);
    EXPECT_EQ(Stored(d, 1)[0], 128);
    EXPECT_EQ(d.m_processedMark, 1);
    EXPECT_EQ(IsFujiCR(d), 0);
}
