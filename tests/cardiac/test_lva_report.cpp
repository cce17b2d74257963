// The ventricle report: which volume rows and indices the patient data allow, the page as an A4 PNG at
// 150 dpi, the display back on its frame, and a save that fails reported as such.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cardiac/LvaHost.h"
#include "cardiac/LvaReport.h"
#include "pixels/CDIBWrapper.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/cardiac/LvaFixture.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/pixels/DibFixture.h"
#include "tests/support/TempDir.h"

namespace {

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
