// The ventricle report: which volume rows and indices the patient data allow, the page as an A4 PNG at
// 150 dpi, the display back on its frame, and a save that fails reported as such.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cardiac/LvaHost.h"
#include "cardiac/LvaReport.h"
#include "cardiac/QcaCanvas.h"
#include "cardiac/ReportDrawing.h"
#include "pixels/CDIBWrapper.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/cardiac/LvaFixture.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/pixels/DibFixture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr COLORREF kGreyText = RGB(146, 146, 148);

uint32_t PngWord(const std::string& s, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// A host over the fixture's layer with a display of its own; it notes whether the display was used only
// inside its lock.
class TestHost : public LvaHost {
public:
    explicit TestHost(CDrawManager& layer, CSize size = CSize(1024, 1024)) : m_layer(layer), m_size(size) {}
    CDrawManager* GetLvaLayer() override { return &m_layer; }
    int GetLvaDisplayedFrame() override { return 1; }
    CSize GetLvaImageSize() override { return m_size; }
    BOOL WithLvaDisplay(const std::function<void(CDIBWrapper&)>& work) override {
        ++locked;
        const int before = display.GetCurrentFrame();
        work(display);
        unchanged = display.GetCurrentFrame() == before;
        return TRUE;
    }
    CDIBWrapper display;
    int locked = 0;
    bool unchanged = false;

private:
    CDrawManager& m_layer;
    CSize m_size;
};

TEST(LvaReportTexts, RowsFollowThePatientData) {
    struct Row {
        const char* name;
        float weight, height, rate;
        const char* heartRate;
        const char* bsa;
        bool co, indices, ci;
    } rows[] = {
        {"no patient data", 0, 0, 0, "N/A", "", false, false, false},
        {"heart rate without weight", 0, 170, 72, "72 bpm", "", true, false, false},
        {"rate truncated, below 10 none", 70, 170, 9.9f, "N/A", "1.8 m²"_cp1252, false, true, false},
        {"everything", 70.9f, 170.99f, 72.9f, "72 bpm", "1.8 m²"_cp1252, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CLvaAnalysis lva;
        lva.SetPatient(r.weight, r.height, r.rate, "");
        lva.m_result.fSimpsonDiastole = 150000;
        lva.m_result.fSimpsonSystole = 50000;
        lva.m_result.dDodgeDiastole = 160000;
        lva.m_result.dDodgeSystole = 60000;
        const LvaReportValues v = LvaReportTexts(lva);
        EXPECT_EQ(v.heartRate, r.heartRate);
        EXPECT_EQ(v.bsa, r.bsa);
        // Whole kilograms and centimetres, never a float handed to an integer format.
        EXPECT_EQ(v.weight, std::to_string(static_cast<int>(r.weight)) + " kg");
        EXPECT_EQ(v.height, std::to_string(static_cast<int>(r.height)) + " cm");
        for (const auto& method : v.rows) {
            EXPECT_EQ(method[2], "100.00 ml");
            EXPECT_EQ(!method[3].empty(), r.co);
            for (int i : {4, 5, 6})
                EXPECT_EQ(!method[static_cast<std::size_t>(i)].empty(), r.indices);
            EXPECT_EQ(!method[7].empty(), r.ci);
        }
    }
    EXPECT_NEAR(CLvaAnalysis::BodySurfaceArea(70, 170), 1.818, 0.001);
}

class LvaReportTest : public LvaTest {};

TEST_F(LvaReportTest, PageIsAnA4PngAt150DpiAndTheDisplayKeepsItsFrame) {
    Image(1024, 1024, "0.1\\0.1");
    Contour(kLvaDiastole, LvaVentricle(30, 330, [](double) { return 0.0; }));
    Contour(kLvaSystole, LvaVentricle(30, 330, [](double) { return 150.0; }));
    lva.m_nDiastoleFrame = 1;
    lva.m_nSystoleFrame = 3;
    TestHost host(layer);
    layer.SetViewTransform(CRect(0, 0, 400, 300), 7, 9, 0.5f);
    int width = 0, height = 0;
    ASSERT_EQ(lva.DrawShema(host, width, height), 1);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(layer.m_fZoom, 0.5f) << "the view the control shows is put back";
    EXPECT_EQ(layer.m_nOffsetX, 7);
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    TempDir dir;
    std::string saved;
    ASSERT_EQ(GenererRapportLVA(host, lva, dir.path().c_str(), &saved), 1);
    EXPECT_EQ(host.locked, 1);
    EXPECT_TRUE(host.unchanged);
    EXPECT_EQ(saved, dir / "RPRLVA.png");
    std::ifstream in(saved, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(PngWord(file, 16), 1240u);
    EXPECT_EQ(PngWord(file, 20), 1754u);
    const std::size_t phys = file.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(PngWord(file, phys + 4), 5906u); // 150 dots per inch
    std::ofstream(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lva_report.png",
                  std::ios::binary)
        << file;
}

TEST_F(LvaReportTest, AReportThatCannotBeSavedIsReported) {
    LogCapture log;
    Image(512, 512);
    TestHost host(layer);
    TempDir disc, temporary;
    ASSERT_EQ(chmod(disc.path().c_str(), 0555), 0);
    ASSERT_EQ(chmod(temporary.path().c_str(), 0555), 0);
    const ScopedTemporaryFolder moved(temporary.path());
    std::string saved;
    EXPECT_EQ(GenererRapportLVA(host, lva, disc.path().c_str(), &saved), 0);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(log.Contains("GenererRapportLVA: impossible d'enregistrer le rapport"));
    chmod(temporary.path().c_str(), 0755);
    chmod(disc.path().c_str(), 0755);
}

// A page whose frames cannot be pictured is not logged here: the dialog's button, its caller, logs the
// failure once and says it.
TEST_F(LvaReportTest, APageThatCannotBeDrawnIsLoggedOnceByTheCaller) {
    LogCapture log;
    Image(512, 512);
    TestHost host(layer, CSize(0, 0));
    TempDir dir;
    std::string saved;
    EXPECT_EQ(GenererRapportLVA(host, lva, dir.path().c_str(), &saved), 0);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(log.Contains("Failed when generating LVA GenererRapportLVA"));
}

// A cell of the page: a text in 8-point bold black drawn at (x, y), alone in the w x h box there.
struct PageCell {
    int x, y, w, h;
    std::string text; // empty: the box stays blank
    COLORREF colour = kQcaBlack;
};

// The cells the page must show: each box of the page against the same box of a white page where only the
// expected text was drawn, so a wrong value or a value in another place both fail.
void ExpectCells(const QcaPicture& page, const std::vector<PageCell>& cells) {
    QcaCanvas expected(page.width, page.height, kQcaWhite);
    ASSERT_TRUE(expected.Ok());
    for (const PageCell& c : cells)
        ReportText(expected.Dc(), c.x, c.y, 8, true, c.colour, c.text);
    const uint32_t* want = expected.Bits();
    for (const PageCell& c : cells) {
        int differ = 0;
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * page.width + x;
                differ += (page.pixels[at] & 0xFFFFFFu) != (want[at] & 0xFFFFFFu);
            }
        EXPECT_EQ(differ, 0) << "\"" << c.text << "\" at " << c.x << "," << c.y;
    }
}

// Volumes, heart rate, height and weight chosen so that every figure was worked out by hand:
// BSA = sqrt(170 x 70 / 3600) = 1.81812 m2; rate 72.5 (shown truncated, used whole);
// first method EDV 150 ml, ESV 50 ml: SV 100, CO 72.5 x 100 / 1000 = 7.25, EDVI 150 / 1.81812 = 82.50,
// ESVI 27.50, SVI 55.00, CI 7.25 / 1.81812 = 3.99;
// second method EDV 140 ml, ESV 60 ml: SV 80, CO 5.80, EDVI 77.00, ESVI 33.00, SVI 44.00, CI 3.19.
// Each segment's chords are put below, inside and above its normal range in numbers of their own, so the
// hypokinetic, normal and hyperkinetic columns each hold a different share.
TEST_F(LvaReportTest, FiguresAndWallMotionColumnsAreThoseWorkedOutByHand) {
    struct Case {
        const char* name;
        float weight, height, rate;
        std::vector<PageCell> cells;
    };
    const std::string m2 = " ml/m²"_cp1252, cim2 = " L/min/m²"_cp1252;
    const int rows[] = {953, 974, 995, 1016, 1041, 1062, 1083, 1104};
    auto table = [&](const std::array<const char*, 8>& first, const std::array<const char*, 8>& second) {
        const char* names[] = {"EDV:", "ESV:", "SV:", "CO:", "EDVI:", "ESVI:", "SVI:", "CI:"};
        const char* units[] = {" ml", " ml", " ml", " L/min", "", "", "", ""};
        std::vector<PageCell> cells;
        for (int i = 0; i < 8; ++i) {
            const std::string unit = i < 4 ? units[i] : i < 7 ? m2 : cim2;
            const bool shown = *first[i] != 0;
            cells.push_back({75, rows[i], 58, 20, shown ? names[i] : "", kGreyText});
            cells.push_back({405, rows[i], 54, 20, shown ? names[i] : "", kGreyText});
            cells.push_back({134, rows[i], 260, 20, shown ? first[i] + unit : ""});
            cells.push_back({460, rows[i], 150, 20, shown ? second[i] + unit : ""});
        }
        return cells;
    };
    std::vector<Case> cases = {
        {"everything", 70, 170, 72.5f,
         table({"150.00", "50.00", "100.00", "7.25", "82.50", "27.50", "55.00", "3.99"},
               {"140.00", "60.00", "80.00", "5.80", "77.00", "33.00", "44.00", "3.19"})},
        {"rate without weight", 0, 170, 72.5f,
         table({"150.00", "50.00", "100.00", "7.25", "", "", "", ""},
               {"140.00", "60.00", "80.00", "5.80", "", "", "", ""})},
        {"no patient data", 0, 0, 0,
         table({"150.00", "50.00", "100.00", "", "", "", "", ""},
               {"140.00", "60.00", "80.00", "", "", "", "", ""})},
    };
    cases[0].cells.push_back({254, 454, 140, 20, "72 bpm"});
    cases[0].cells.push_back({254, 476, 140, 20, "1.8 m²"_cp1252});
    cases[0].cells.push_back({75, 476, 170, 20, "BSA:", kGreyText});
    cases[1].cells.push_back({254, 454, 140, 20, "72 bpm"});
    cases[1].cells.push_back({254, 476, 140, 20, ""});
    cases[1].cells.push_back({75, 476, 170, 20, "", kGreyText});
    cases[2].cells.push_back({254, 454, 140, 20, "N/A"});
    // Per segment: chords below, above and inside the normal range, and the shares each makes of the
    // segment's chords, rounded down.
    struct Segment {
        int hypo, hyper;
        const char *hypoShare, *normalShare, *hyperShare;
    } segments[] = {
        {1, 2, "7%", "76%", "15%"},  // 13 chords: 100/13, 1000/13, 200/13
        {3, 0, "23%", "76%", "0%"},  // 13 chords
        {5, 1, "25%", "70%", "5%"},  // 20 chords
        {0, 4, "0%", "80%", "20%"},  // 20 chords
        {7, 3, "33%", "52%", "14%"}, // 21 chords: 700/21, 1100/21, 300/21
    };
    std::vector<AnalysisNode> chords(101);
    std::vector<PageCell> motion;
    for (int s = 0; s < kLvaSegmentCount; ++s) {
        const Segment& g = segments[s];
        for (int k = kLvaSegments[s].first; k <= kLvaSegments[s].last; ++k) {
            const int i = k - kLvaSegments[s].first;
            const double table = i < g.hypo                ? kLvaNormalLower[k] * 0.9
                                 : i < g.hypo + g.hyper ? kLvaNormalUpper[k] * 1.1
                                                          : (kLvaNormalLower[k] + kLvaNormalUpper[k]) / 2.0;
            chords[static_cast<std::size_t>(k)].diameter = static_cast<float>(table * kLvaTableUnit);
        }
        const int y = 988 + 28 * s;
        motion.push_back({964, y, 58, 26, g.hypoShare});
        motion.push_back({1048, y, 58, 26, g.normalShare});
        motion.push_back({1130, y, 74, 26, g.hyperShare});
    }
    Image(64, 64, "0.1\\0.1");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        lva.SetPatient(c.weight, c.height, c.rate, "");
        lva.m_result.fSimpsonDiastole = 150000;
        lva.m_result.fSimpsonSystole = 50000;
        lva.m_result.dDodgeDiastole = 140000;
        lva.m_result.dDodgeSystole = 60000;
        LvaSegmentShares(chords, lva.m_nWallMotion);
        TestHost host(layer, CSize(64, 64));
        QcaPicture page;
        ASSERT_TRUE(DrawLvaReportPage(lva, host, page));
        ASSERT_EQ(page.width, 1240);
        ExpectCells(page, c.cells);
        ExpectCells(page, motion);
    }
}

// The frames on the page come from the display itself, switched under the host's lock and put back on the
// frame it showed: frame n of the image is 100 n brighter.
class LvaReportFrames : public LoadTest {
protected:
    CDrawManager layer;
    TestHost host{layer, CSize(64, 64)};
    CLvaAnalysis lva;
};

TEST_F(LvaReportFrames, FramesAreDrawnFromTheDisplayWhichKeepsItsFrame) {
    ASSERT_NE(LoadShape(dibtest::GreyImage(64, 64, 4)), nullptr);
    CDIBWrapper& display = host.display;
    ASSERT_TRUE(display.Attach(slot, 1));
    display.SetFrame(2);
    ASSERT_EQ(display.GetCurrentFrame(), 2);
    lva.m_pDataset = slot;
    lva.m_nDiastoleFrame = 1;
    lva.m_nSystoleFrame = 4;
    QcaPicture page;
    ASSERT_TRUE(DrawLvaReportPage(lva, host, page));
    EXPECT_EQ(display.GetCurrentFrame(), 2);
    EXPECT_EQ(host.locked, 1);
    // Near the top-left corner of each frame picture (147, 1221) and (668, 1221), 425 pixels square.
    auto grey = [&](int x, int y) {
        return page.pixels[static_cast<std::size_t>(y) * page.width + x] & 0xFF;
    };
    const uint32_t diastole = grey(147 + 20, 1221 + 20), systole = grey(668 + 20, 1221 + 20);
    EXPECT_LT(diastole + 50, systole) << diastole << " " << systole;
}

} // namespace
