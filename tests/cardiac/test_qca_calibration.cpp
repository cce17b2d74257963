// The calibration: a run on a generated catheter of known width, the process-wide value the container reads
// (the run's width in pixels, or its own millimetres per pixel) apart from the size the analysis measures
// with, and the pixel spacing written into an image file as row\column through the atomic rewrite,
// checked with dcmdump and with our reader, every element kept, and the original byte-identical when a
// write step fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaCalibration.h"
#include "dicomlib/FileRewrite.h"
#include "pixels/DcmDataPipeline.h"
#include "tests/cardiac/AngioFrame.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/dicomlib/ReaderFixture.h"

namespace {

// A catheter 20 pixels wide (2 mm on 0.1 mm pixels), without a narrowing.
void RunOnCatheter(CQcaAnalysis& qca, double spacing) {
    AngioVessel v;
    v.reference = v.minimum = 2.0;
    const AngioFrame f = MakeAngioFrame(v, 480, 480, 0.1, 0.1, 500, 4, 9);
    const std::vector<CPoint> clicks = CentrelineClicks(f, v, {1.0, 39.0});
    ASSERT_GT(
        qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, clicks.data(), 2, spacing, spacing),
        0);
}

class QcaCalibrationTest : public ::testing::Test {
protected:
    ~QcaCalibrationTest() override { SetQCACaliber(kQcaNoCalibration); }
};

TEST_F(QcaCalibrationTest, CatheterRunHandsOutItsWidthAndTheNextAnalysisMeasuresInMillimetres) {
    CQcaAnalysis catheter;
    RunOnCatheter(catheter, 1.0); // a frame without a spacing of its own
    QcaCatheterCalibration result;
    ASSERT_TRUE(CalibrateOnCatheter(catheter, 6, result)); // 6 F = 2 mm
    EXPECT_NEAR(result.meanWidth, 20 * 100000, 50000);
    EXPECT_NEAR(result.calibration, 10000, 300);
    // The container reads the width: 20 pixels give two million.
    EXPECT_EQ(GetQCACaliber(), result.meanWidth);
    EXPECT_NEAR(QcaCalibrationMillimetresPerPixel(), 0.1, 0.003);

    // The next analysis uses the value as a pixel size: a 2 mm catheter measures 2 mm, not 20 x 20.
    CQcaAnalysis next;
    RunOnCatheter(next, 1.0);
    next.SetCalibration(QcaCalibrationMillimetresPerPixel());
    next.ComputeResults();
    EXPECT_NEAR(next.GetResult().reference, 2.0, 0.1);

    // Without the catheter's size only the width is known: the container gets it, the analysis no size.
    ASSERT_FALSE(CalibrateOnCatheter(catheter, 0, result));
    EXPECT_NEAR(result.meanWidth, 20 * 100000, 50000);
    EXPECT_EQ(result.calibration, kQcaNoCalibration);
    EXPECT_EQ(GetQCACaliber(), result.meanWidth);
    EXPECT_EQ(QcaCalibrationMillimetresPerPixel(), -1.0f);
    EXPECT_FALSE(CalibrateOnCatheter(CQcaAnalysis(), 6, result));
    EXPECT_EQ(GetQCACaliber(), kQcaNoCalibration);
    // The container's own value afterwards is a pixel size again.
    SetQCACaliber(15000);
    EXPECT_FLOAT_EQ(QcaCalibrationMillimetresPerPixel(), 0.15f);
}

TEST_F(QcaCalibrationTest, ContainerValueIsMillimetresPerPixelTimes100000) {
    struct Row {
        int32_t value;
        float mm;
    };
    for (const Row& r : {Row{15000, 0.15f}, Row{5, -1.0f}, Row{-1, -1.0f}, Row{100000, 1.0f}}) {
        SetQCACaliber(r.value);
        EXPECT_EQ(GetQCACaliber(), r.value);
        EXPECT_FLOAT_EQ(QcaCalibrationMillimetresPerPixel(), r.mm) << r.value;
    }
    // Below the floor, the frame's spacing is used.
    CQcaAnalysis qca;
    RunOnCatheter(qca, 0.1);
    SetQCACaliber(5);
    qca.SetCalibration(QcaCalibrationMillimetresPerPixel());
    qca.ComputeResults();
    EXPECT_FLOAT_EQ(qca.GetResult().calibration, 0.1f);
}

class CaliberImageTest : public ReaderTest {
protected:
    // A 4 x 4 image with Pixel Spacing 0.5\0.5 and private elements after the Pixel Data, made by dump2dcm.
    std::string MakeImage(const char* sopClass = "1.2.840.10008.5.1.4.1.1.12.1") {
        std::string dump =
            std::string("(0008,0016) UI [") + sopClass +
            "]\n(0008,0018) UI [1.2.826.0.1.3680043.2.1143.47.1]\n"
            "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 4\n(0028,0011) US 4\n"
            "(0028,0030) DS [0.5\\0.5]\n(0028,0100) US 16\n(0028,0101) US 12\n(0028,0102) US 11\n"
            "(0028,0103) US 0\n(7fe0,0010) OW 0\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\12\\13\\14\\15\n"
            "(7fe1,0010) LO [GALDRIC TEST]\n(7fe1,1001) LO [kept after the pixels]\n";
        dir.Write("image.txt", dump);
        EXPECT_EQ(Run("dump2dcm " + Native("image.txt") + " " + Native("image.dcm")), 0);
        return dir.Read("image.dcm");
    }
    std::string Native(const std::string& name) const { return dir / name; }
    static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
    std::string Dump(const std::string& name) const {
        const std::string command = "dcmdump " + Native(name) + " > " + Native("dump.txt") + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return dir.Read("dump.txt");
    }
};

TEST_F(CaliberImageTest, WritesRowThenColumnSpacingAndKeepsEveryElement) {
    MakeImage();
    // 0.25 mm across (between columns), 0.2 mm down (between rows).
    ASSERT_EQ(CaliberImageFile(Path("image.dcm").c_str(), 0.25f, 0.2f), 1);
    const std::string dump = Dump("image.dcm");
    EXPECT_NE(dump.find("(0028,0030) DS [0.200000\\0.250000]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("kept after the pixels"), std::string::npos) << dump;
    DcmData back;
    ASSERT_TRUE(back.LoadFile(Path("image.dcm").c_str(), true, false));
    EXPECT_DOUBLE_EQ(GetPixelSpacing(back, 0), 0.2);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(back, 1), 0.25);
}

// Fails at one step of the rewrite: creating or writing the new content, or putting it in place.
class FailingRewrite : public FileRewrite {
public:
    explicit FailingRewrite(Step step) : m_step(step) {}

protected:
    Step WriteWhole(const char* path, const BYTE* bytes, uint64_t size) override {
        if (m_step == kOpen)
            return kOpen;
        const Step done =
            FileRewrite::WriteWhole(path, bytes, size / 2); // half written, then the disc is full
        return m_step == kWrite ? kWrite : done == kNone ? FileRewrite::WriteWhole(path, bytes, size) : done;
    }
    bool Replace(const char* from, const char* to) override {
        return m_step == kReplace ? false : FileRewrite::Replace(from, to);
    }

private:
    Step m_step;
};

TEST_F(CaliberImageTest, AFailedWriteStepLeavesTheOriginalByteIdentical) {
    const std::string original = MakeImage();
    LogCapture log;
    for (FileRewrite::Step step : {FileRewrite::kOpen, FileRewrite::kWrite, FileRewrite::kReplace}) {
        SCOPED_TRACE(step);
        DcmData data;
        data.m_shutterRewrite = [step] { return std::make_unique<FailingRewrite>(step); };
        EXPECT_EQ(data.Calibrate(Path("image.dcm").c_str(), 0.2, 0.25), 0);
        EXPECT_TRUE(dir.Read("image.dcm") == original);
    }
    // A read-only file: refused with the message, unchanged.
    ASSERT_EQ(chmod(Native("image.dcm").c_str(), 0444), 0);
    EXPECT_EQ(CaliberImageFile(Path("image.dcm").c_str(), 0.25f, 0.2f), 0);
    EXPECT_TRUE(log.Contains("Impossible de sauvegarder la calibration dans l'image d'origine"));
    EXPECT_TRUE(dir.Read("image.dcm") == original);
}

} // namespace
