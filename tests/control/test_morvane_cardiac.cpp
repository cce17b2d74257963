// The control's cardiac analyses in a person's hand: points clicked on a generated angiographic frame,
// the double click that runs the stenosis or the calibration, the results dialog and its buttons, the
// report page, and the events the host hears on each path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cardiac/LvaReport.h"
#include "cardiac/QcaCalibration.h"
#include "cardiac/QcaCanvas.h"
#include "cardiac/ReportDrawing.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "measure/MouseToolState.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/com/dispatch_table.h"
#include "platform/win32/msgbox.h"
#include "tests/cardiac/AngioFrame.h"
#include "tests/control/EventRecordingFixture.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/dialog_test_support.h"
#include "tools/CPatientInfoDlg.h"

namespace playtest {
namespace {

constexpr double kSpacing = 0.2; // mm

std::vector<std::string> gBoxes;
// The cursor each box was shown under.
std::vector<HCURSOR> gBoxCursors;

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    gBoxes.push_back(text ? text : "");
    gBoxCursors.push_back(::GetCursor());
    return IDOK;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height of a PNG from its header; 0 x 0 when it is not one.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string bytes = ReadAll(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
    };
    return {static_cast<int>(at(16)), static_cast<int>(at(20))};
}

// A horizontal vessel 3 mm wide (narrowed to `minimum` mm in its middle) along image row `row` of a frame of
// columns x rows pixels of 0.2 mm, written as a 16-bit XA image of the patient.
std::string VesselFile(const std::string& file, int columns, int rows, int row, double minimum,
                       const char* patient = "DOE^JANE", double noise = 4, const char* spacing = "0.2\\0.2") {
    AngioVessel v;
    v.x0 = 2;
    v.y0 = row * kSpacing;
    v.length = columns * kSpacing - 4;
    v.at = v.length / 2;
    v.minimum = minimum;
    const AngioFrame f = MakeAngioFrame(v, columns, rows, kSpacing, kSpacing, 400, noise, 7);
    ImageShape s;
    s.rows = static_cast<WORD>(rows);
    s.columns = static_cast<WORD>(columns);
    s.bits = 16;
    s.stored = 12;
    s.sopClass = "1.2.840.10008.5.1.4.1.1.12.1";
    for (int y = 0; y < rows; ++y) // the file holds image rows top down; the frame is stored bottom up
        for (int x = 0; x < columns; ++x) {
            const int16_t value = f.stored[static_cast<std::size_t>(rows - 1 - y) * columns + x];
            s.pixels += static_cast<char>(value & 0xFF);
            s.pixels += static_cast<char>(value >> 8 & 0xFF);
        }
    // Each file its own series, so that no two share a record of the per-image store.
    const std::string series = std::to_string(std::hash<std::string>{}(file) % 100000);
    s.before = [patient, series](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "XA");
        d.Text(0x0010, 0x0010, "PN", patient);
        d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.97", '\0');
        d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.97." + series, '\0');
    };
    s.after = [spacing](DicomBytes& d) { d.Text(0x0028, 0x0030, "DS", spacing); };
    std::ofstream(file, std::ios::binary) << ImageFile(s);
    return winpath::FromNative(file);
}

class MorvaneCardiac : public EventRecordingFixture {
protected:
    void SetUp() override {
        EventRecordingFixture::SetUp();
        if (HasFatalFailure())
            return;
        gLangFile.Clear();
        const std::string english = ReadAll(std::filesystem::path(GALDRIC_RESOURCES_DIR) / "EngLang.lang");
        ASSERT_EQ(gLangFile.LoadFromMemory(english.data(), english.size()), 1);
        gBoxes.clear();
        gBoxCursors.clear();
        m_previousPresenter = platform::SetMessageBoxPresenter(&RecordBox);
        SetToolState(ToolState::Select);
        ResetEntry();
    }
    void TearDown() override {
        ResetEntry();
        ::SetQCACaliber(kQcaNoCalibration);
        platform::SetMessageBoxPresenter(m_previousPresenter);
        gLangFile.Clear();
        EventRecordingFixture::TearDown();
    }
    static MorvaneModuleObjects& Module() { return *GetMorvaneModule(); }
    static void ResetEntry() {
        if (MorvaneModuleObjects* m = GetMorvaneModule()) {
            m->m_qcaEntryState = 0;
            m->m_qcaCalibrating = false;
            m->m_lvaMode = 0;
            m->m_catheterFrench = 0;
            m->m_analysisPoints.Clear();
        }
    }
    void Show(CMorvaneCtrl& ctrl, const std::string& path) {
        ASSERT_EQ(ctrl.BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        ASSERT_NE(ctrl.GetEngine().GetLayer(), nullptr);
        PumpPending();
        m_texts.clear();
    }
    // The first client point whose truncated image point is `image`.
    static POINT ToClient(CMorvaneCtrl& ctrl, CPoint image) {
        const CDrawManager* layer = ctrl.GetEngine().GetLayer();
        const double zoom = layer->m_fZoom > 0 ? layer->m_fZoom : 1.0;
        auto first = [zoom](int offset, int at) {
            int c = offset + static_cast<int>(std::floor(at * zoom)) - 1;
            while (static_cast<int>(std::trunc((c - offset) / zoom)) < at)
                ++c;
            return static_cast<LONG>(c);
        };
        return POINT{first(layer->m_nOffsetX, image.x), first(layer->m_nOffsetY, image.y)};
    }
    void Click(CMorvaneCtrl& ctrl, CPoint image) {
        uitest::MouseClick(ctrl.m_hWnd, ToClient(ctrl, image));
        PumpPending();
    }
    void DoubleClick(CMorvaneCtrl& ctrl, CPoint image) {
        uitest::MouseDoubleClick(ctrl.m_hWnd, ToClient(ctrl, image));
        PumpPending();
    }
    // The cardiac events since the last call.
    std::vector<std::string> CardiacEvents() {
        std::vector<std::string> kept;
        for (const std::string& e : CountedEvents())
            if (e.rfind("SendQCAFinished", 0) == 0 || e.rfind("SetQCAFormState", 0) == 0 ||
                e.rfind("CalibrerImage", 0) == 0)
                kept.push_back(e);
        return kept;
    }
    static std::string Text(const char* key) { return static_cast<const char*>(gLangFile.GetText(key)); }
    HWND Dialog() const { return m_ctrl->GetQcaLvaDlg().m_hWnd; }
    std::string DialogText(int id) const {
        char text[128] = {};
        ::GetDlgItemTextA(Dialog(), id, text, sizeof text);
        return text;
    }

    platform::MessageBoxPresenter m_previousPresenter = nullptr;
};

using Strings = std::vector<std::string>;

// The control's members called as its container calls them: through its dispatch map.
class HostCalls {
public:
    explicit HostCalls(CMorvaneCtrl& ctrl) : m_dispatch(static_cast<IDispatch*>(&ctrl)) {}
    HRESULT InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* ret, const BYTE* info, ...) {
        va_list args;
        va_start(args, info);
        const HRESULT hr = com::InvokeHelperV(m_dispatch, id, flags, vtRet, ret, info, args);
        va_end(args);
        return hr;
    }
    GALDRIC_DISPATCH_WRAPPER(MORVANE_DISPATCH)

private:
    IDispatch* m_dispatch;
};

// 160 columns, 240 rows: the vessel's row 150 lies beyond the column count, so a mirroring by Columns would
// look for it on another row.
constexpr int kColumns = 160, kRows = 240, kVesselRow = 150;

TEST_F(MorvaneCardiac, StenosisFromTheFirstPointToTheReportOnANonSquareImage) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->StartQCAAnalisys(1);
    EXPECT_EQ(Module().m_qcaEntryState, 1);

    // A double click with one point: the message, the point kept, entry going on.
    DoubleClick(*m_ctrl, {20, kVesselRow});
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_twoPt4Stenose")});
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 1);
    EXPECT_EQ(Module().m_analysisPoints.GetStored(0), CPoint(20, kRows - 1 - kVesselRow));
    EXPECT_EQ(Module().m_qcaEntryState, 1);

    // The second point's double click runs the analysis: outline on the clicked vessel, dialog with results.
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    EXPECT_EQ(Module().m_qcaEntryState, -1);
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);
    int count = 0;
    const CPoint* outline = m_ctrl->GetEngine().GetLayer()->GetAnalysisPolyline(count);
    ASSERT_NE(outline, nullptr);
    ASSERT_GT(count, 20);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(outline[i].y, kVesselRow, 10) << i;
        EXPECT_GE(outline[i].x, 15) << i;
        EXPECT_LE(outline[i].x, kColumns - 15) << i;
    }
    const QcaResult& result = m_ctrl->GetQcaAnalysis().GetResult();
    EXPECT_NEAR(result.reference, 3.0, 0.2);
    EXPECT_NEAR(result.minimum, 1.5, 0.2);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Dialog()));
    char minimum[64], reduction[64];
    std::snprintf(minimum, sizeof minimum, "Minimum: %.2f mm", static_cast<double>(result.minimum));
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_55), minimum);
    std::snprintf(reduction, sizeof reduction,
                  "R\xE9"
                  "duction: %.2f %%",
                  100.0 - result.minimum * 100.0 / result.reference);
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_52), reduction);
    uitest::GrabToPng(Dialog(), "qca_results_dialog");

    // After the run clicks add no point.
    Click(*m_ctrl, {40, kVesselRow});
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);

    // The report button writes the page where the control runs and says where.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_temp.path());
    gBoxes.clear();
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    PumpPending();
    std::filesystem::current_path(before);
    EXPECT_EQ(CardiacEvents(), Strings{"SendQCAFinished 0"});
    const std::string report = m_temp / kQcaReportName;
    EXPECT_EQ(PngSize(report), std::make_pair(kQcaReportWidth, kQcaReportHeight));
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(report), std::string::npos) << gBoxes[0];

    // The dialog closed by its close box.
    uitest::PressCloseBox(Dialog());
    PumpPending();
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 0"});
    EXPECT_FALSE(::IsWindowVisible(Dialog()));
    // Shown again by the host with its results.
    m_ctrl->ShowQcaLvaDlg(1);
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    m_ctrl->StartQCAAnalisys(0);
    EXPECT_EQ(Module().m_qcaEntryState, 0);
    EXPECT_EQ(m_ctrl->GetEngine().GetLayer()->GetAnalysisPolyline(count), nullptr);
}

// The sample disc's run of a coronary stenosis: 3 mm narrowed to 1.5 mm, measured on its first frame.
TEST_F(MorvaneCardiac, SampleDiscStenosisRunMeasuresItsNarrowing) {
    Show(*m_ctrl, winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P3/ST2/SE3/IM1"));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {60, 256});
    DoubleClick(*m_ctrl, {452, 256});
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    const QcaResult& result = m_ctrl->GetQcaAnalysis().GetResult();
    EXPECT_NEAR(result.reference, 3.0, 0.2);
    EXPECT_NEAR(result.minimum, 1.5, 0.2);
    EXPECT_NEAR(QcaDiameterReduction(result), 50, 5);
    uitest::GrabToPng(Dialog(), "qca_sample_disc_dialog");
    uitest::GrabToPng(m_ctrl->m_hWnd, "qca_sample_disc_outline");
}

// A frame whose noise hides the narrowing: the person's clicks run the analysis, and the dialog says the
// frame is too noisy instead of the noise's figures.
TEST_F(MorvaneCardiac, ANarrowingTheNoiseHidesIsSaidTooNoisyInTheDialog) {
    Show(*m_ctrl, VesselFile(m_temp / "noisy", kColumns, kRows, kVesselRow, 0.9, "DOE^JANE", 110));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    ASSERT_TRUE(m_ctrl->GetQcaAnalysis().GetResult().noisy);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Dialog()));
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_55), Text("MsgQca_MinimumTooNoisy"));
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_52), Text("MsgQca_ReductionTooNoisy"));
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_53), Text("MsgQca_LengthTooNoisy"));
    uitest::GrabToPng(Dialog(), "qca_too_noisy_dialog");
}

// A report that can be written nowhere is said on the screen, and the host is not told it was made.
TEST_F(MorvaneCardiac, AReportThatCannotBeSavedIsSaidAndNotReportedAsMade) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    const std::filesystem::path locked = m_temp / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::filesystem::path before = std::filesystem::current_path();
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    std::filesystem::current_path(locked);
    ::setenv("TMPDIR", locked.c_str(), 1);
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    PumpPending();
    std::filesystem::current_path(before);
    if (tmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(CardiacEvents(), Strings{});
    // The last place tried, the temporary folder, named with the cause.
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_QcaLvaDlg_CantCreateStenoeRap") + "\n" +
                              (locked / "RPRQCA.PNG").string() + "\n" + Text("MsgOutput_ReadOnly")});
}

// What is no file at the report's name where the control runs (a FIFO, a socket, a device, a folder, a
// link to a FIFO) is refused at once, unopened and untouched, and said with the path and the cause, not
// written elsewhere where the person would not find it; a link to an earlier report has the page written
// through it, the link kept.
TEST_F(MorvaneCardiac, AReportNameThatIsNoFileIsRefusedAndALinkIsWrittenThrough) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    const std::filesystem::path before = std::filesystem::current_path();
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    const std::filesystem::path temporary = m_temp / "temporary";
    std::filesystem::create_directories(temporary);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const std::string report = m_temp / kQcaReportName;
    const std::vector<outputtest::NoFile> kinds = outputtest::MakeNoFiles(m_temp.path(), "kind", "");
    ASSERT_EQ(kinds.size(), 4u);
    std::vector<outputtest::NoFile> targets = kinds;
    targets.push_back({"link to a FIFO", kinds[0].path});
    outputtest::FifoGuard guard(kinds[0].path);
    std::filesystem::current_path(m_temp.path());
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        // The kind stands at the report's name (the link, for the last one, leads to the FIFO).
        if (target.what == "link to a FIFO")
            ASSERT_EQ(::symlink(target.path.c_str(), report.c_str()), 0);
        else
            std::filesystem::rename(target.path, report);
        const outputtest::Node stood = outputtest::NodeAt(report);
        gBoxes.clear();
        uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
        PumpPending();
        EXPECT_EQ(CardiacEvents(), Strings{});
        EXPECT_EQ(gBoxes, Strings{Text("MsgQD_QcaLvaDlg_CantCreateStenoeRap") + "\n" + report + "\n" +
                                  Text("MsgOutput_NotAFile")});
        EXPECT_EQ(outputtest::NodeAt(report), stood) << "what stood there is untouched";
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "no report written elsewhere";
        if (target.what == "link to a FIFO")
            std::filesystem::remove(report);
        else
            std::filesystem::rename(report, target.path);
    }
    EXPECT_FALSE(guard.Written());

    std::ofstream(m_temp / "earlier.png") << "an earlier report";
    ASSERT_EQ(::symlink((m_temp / "earlier.png").c_str(), report.c_str()), 0);
    gBoxes.clear();
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    PumpPending();
    std::filesystem::current_path(before);
    if (tmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(CardiacEvents(), Strings{"SendQCAFinished 0"});
    EXPECT_TRUE(std::filesystem::is_symlink(report));
    EXPECT_EQ(PngSize(m_temp / "earlier.png"), std::make_pair(kQcaReportWidth, kQcaReportHeight));
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(report), std::string::npos) << gBoxes[0];
}

TEST_F(MorvaneCardiac, FailedRunsRepeatedClicksAndRestartsFollowTheEntryRules) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    // The same point twice (two slow clicks, the second added as the first was): a refusal, entry going on
    // with fresh points.
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {40, kVesselRow});
    Module().m_analysisPoints.Add(40, kVesselRow, kRows);
    m_ctrl->ComputeStenosis();
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_twoPt4Stenose")});
    EXPECT_EQ(CardiacEvents(), Strings{});
    EXPECT_EQ(Module().m_qcaEntryState, 1);
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);

    // StartQCAAnalisys(1) during entry forgets the points but keeps their markers.
    Click(*m_ctrl, {60, kVesselRow});
    const auto markers = [&] {
        int n = 0;
        for (const CDrawObj* o : m_ctrl->GetEngine().GetLayer()->GetObjects())
            n += o->m_bAnalysis;
        return n;
    };
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 1);
    ASSERT_EQ(markers(), 1);
    m_ctrl->StartQCAAnalisys(1);
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);
    EXPECT_EQ(markers(), 1);

    // Points on a flat part of a clean frame: a run without a width, so no results; it is said, and no blank
    // dialog is left on the screen.
    Show(*m_ctrl, VesselFile(m_temp / "clean", kColumns, kRows, kVesselRow, 1.5, "DOE^JANE", 0));
    gBoxes.clear();
    Click(*m_ctrl, {40, 30});
    DoubleClick(*m_ctrl, {120, 30});
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 0 0"});
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_ErrorCalculStenose")});
    EXPECT_TRUE(Dialog() == nullptr || !::IsWindowVisible(Dialog()));
    EXPECT_EQ(Module().m_qcaEntryState, -1);
    gBoxes.clear();
    // The same as a calibration: nothing to measure, the message, event 3, entry off, no calibration left.
    m_ctrl->StartQCACalibrage(1);
    ::SetQCACaliber(15000);
    Click(*m_ctrl, {40, 30});
    DoubleClick(*m_ctrl, {120, 30});
    EXPECT_EQ(CardiacEvents(), Strings{"SendQCAFinished 3"});
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_CalibrageImpossible")});
    EXPECT_EQ(Module().m_qcaEntryState, 0);
    EXPECT_FALSE(Module().m_qcaCalibrating);
    EXPECT_EQ(m_ctrl->GetQCACaliber(), kQcaNoCalibration);

    // The 101st click is refused.
    m_ctrl->StartQCAAnalisys(1);
    for (int i = 0; i < 101; ++i)
        Click(*m_ctrl, {10 + i, kVesselRow});
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), AnalysisPointList::kCapacity);
}

// A point clicked during the entry is marked on the image in the colour objects start with, white.
TEST_F(MorvaneCardiac, AnEntryPointIsMarkedInWhite) {
    Show(*m_ctrl, VesselFile(m_temp / "marked", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {40, kVesselRow + 20});
    m_ctrl->Refresh();
    PumpPending();
    const CDrawManager* layer = m_ctrl->GetEngine().GetLayer();
    const CDrawObj* marker = nullptr;
    for (const CDrawObj* o : layer->GetObjects())
        if (o->m_bAnalysis)
            marker = o;
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->m_crColor, RGB(255, 255, 255));
    // The centre of its cross, where the marker's stroke lies over its shadow.
    const auto view = [layer](double v, int offset) { return offset + static_cast<int>(v * layer->m_fZoom); };
    const int cx =
        (view(marker->m_rect.left, layer->m_nOffsetX) + view(marker->m_rect.right, layer->m_nOffsetX)) / 2;
    const int cy =
        (view(marker->m_rect.top, layer->m_nOffsetY) + view(marker->m_rect.bottom, layer->m_nOffsetY)) / 2;
    uitest::GrabToPng(m_ctrl->m_hWnd, "cardiac_entry_marker");
    EXPECT_EQ(uitest::GrabClientPixel(m_ctrl->m_hWnd, cx, cy), RGB(255, 255, 255));
}

// A catheter of 3 mm (9 F) 15 pixels wide: the width goes to the dialog and to the host.
TEST_F(MorvaneCardiac, CalibrationRunHandsTheHostTheWidthAndItsDialogAnswers) {
    Show(*m_ctrl, VesselFile(m_temp / "catheter", kColumns, kRows, kVesselRow, 3.0));
    // The print page and the catheter size through the same member: neither overwrites the other.
    m_ctrl->SetVarFromContener(2);
    m_ctrl->SetVarFromContener(9 * CMorvaneCtrl::kCatheterValueFloor);
    EXPECT_EQ(Module().m_catheterFrench, 9);
    EXPECT_EQ(Module().m_shared.m_containerValue, 2);
    // The host hears the run's end with the catheter's outline already shown.
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
    std::vector<bool> outlined;
    sink->On<MorvaneEvents::SendQCAFinished>([&](SHORT) {
        int n = 0;
        outlined.push_back(m_ctrl->GetEngine().GetLayer()->GetAnalysisPolyline(n) != nullptr);
    });
    ASSERT_EQ(sink->Connect(static_cast<IDispatch*>(m_ctrl)), S_OK);
    m_ctrl->StartQCACalibrage(1);
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    EXPECT_EQ(CardiacEvents(), (Strings{"SendQCAFinished -1", "SetQCAFormState 1 1"}));
    sink->Disconnect();
    EXPECT_EQ(outlined, std::vector<bool>{true});
    EXPECT_NEAR(m_ctrl->GetQCACaliber(), 1500000, 75000);
    EXPECT_EQ(m_ctrl->GetQcaLvaDlg().GetMode(), CQcaLvaDlg::kModeCalibration);
    const std::string shown = DialogText(CQcaLvaDlg::IDC_TEXT_57);
    EXPECT_NEAR(std::atof(shown.c_str()), 15.0, 0.75) << shown;
    // No minimum line on a catheter.
    int lines = 0;
    for (const CDrawObj* o : m_ctrl->GetEngine().GetLayer()->GetObjects())
        lines += o->m_bAnalysis && o->m_nKind != KindFreehand;
    EXPECT_EQ(lines, 0);
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_SAVE_IN_FILE);
    PumpPending();
    EXPECT_EQ(CardiacEvents(), (Strings{"SendQCAFinished 1", "SendQCAFinished 2"}));
    // The host turns the width into its pixel size and shows the dialog again: the size it set is shown.
    HostCalls host(*m_ctrl);
    host.SetQCACaliber(LONG(20000));
    host.ShowQcaLvaDlg(LONG(1));
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_57), "0.200 / 0.200");
    m_ctrl->StartQCACalibrage(0);
    EXPECT_EQ(Dialog(), nullptr);
}

// A calibration run hands the host the mean of every node's width: along a catheter whose width varies (here
// a narrowed vessel clicked as one), each node counts.
TEST_F(MorvaneCardiac, ACalibrationRunHandsTheMeanOfEveryNodesWidth) {
    HostCalls host(*m_ctrl);
    Show(*m_ctrl, VesselFile(m_temp / "narrowed", kColumns, kRows, kVesselRow, 1.5));
    host.StartQCACalibrage(LONG(1));
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    ASSERT_EQ(CardiacEvents(), (Strings{"SendQCAFinished -1", "SetQCAFormState 1 1"}));
    const std::vector<AnalysisNode>& nodes = m_ctrl->GetQcaAnalysis().GetNodes();
    ASSERT_GT(nodes.size(), 10u);
    double sum = 0;
    for (const AnalysisNode& node : nodes)
        sum += node.diameter;
    EXPECT_NEAR(host.GetQCACaliber(), std::trunc(sum / static_cast<double>(nodes.size()) * 100000), 1);
    host.StartQCACalibrage(LONG(0));
}

// Points clicked in one viewport are never measured on another's image: the other's double click starts
// its own points.
TEST_F(MorvaneCardiac, ADoubleClickInAnotherViewportDoesNotMixTheImages) {
    CMorvaneCtrl* other = new CMorvaneCtrl;
    const RECT rect{0, 0, 256, 256};
    HWND hwnd = nullptr;
    ASSERT_EQ(other->CreateControlWindow(m_host.m_hWnd, &rect, 2, WS_VISIBLE, &hwnd), S_OK);
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    Show(*other, VesselFile(m_temp / "other", kColumns, kRows, 60, 1.5, "ROE^RICHARD"));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {20, kVesselRow});
    Click(*m_ctrl, {80, kVesselRow});
    DoubleClick(*other, {kColumns - 20, kVesselRow});
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_twoPt4Stenose")});
    EXPECT_TRUE(m_ctrl->GetQcaAnalysis().GetNodes().empty());
    EXPECT_TRUE(other->GetQcaAnalysis().GetNodes().empty());
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 1);
    EXPECT_EQ(Module().m_analysisPoints.GetOwner().control, other);
    // Another image shown in that viewport takes its points with the former image.
    Show(*other, VesselFile(m_temp / "third", kColumns, kRows, 60, 1.5, "ROE^RICHARD"));
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);
    Click(*other, {40, 60});
    other->DestroyControlWindow();
    other->Release();
    EXPECT_EQ(Module().m_analysisPoints.GetCount(), 0);
}

// Every failure of a run or of the file's calibration is said with the wait cursor gone.
TEST_F(MorvaneCardiac, FailuresAreSaidWithoutTheWaitCursor) {
    HostCalls host(*m_ctrl);
    const HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    // A calibration run on a flat part of a clean frame: no width to average.
    Show(*m_ctrl, VesselFile(m_temp / "clean", kColumns, kRows, kVesselRow, 1.5, "DOE^JANE", 0));
    host.StartQCACalibrage(LONG(1));
    Click(*m_ctrl, {40, 30});
    DoubleClick(*m_ctrl, {120, 30});
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_CalibrageImpossible")});
    // The pixel size written into a file that is gone.
    const std::string gone = VesselFile(m_temp / "gone", kColumns, kRows, kVesselRow, 1.5);
    Show(*m_ctrl, gone);
    std::filesystem::remove(m_temp / "gone");
    gBoxes.clear();
    EXPECT_EQ(host.CaliberImage(0.2f, 0.2f), 0);
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_CantSaveCalib")});
    ASSERT_EQ(gBoxCursors.size(), 2u);
    for (HCURSOR cursor : gBoxCursors)
        EXPECT_NE(cursor, wait);
    EXPECT_NE(::GetCursor(), wait);
}

// The host hides the dialog the person had already closed: it stays where the person put it, and comes
// back there when the host shows the results again.
TEST_F(MorvaneCardiac, AClosedDialogComesBackWhereThePersonPutIt) {
    HostCalls host(*m_ctrl);
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    host.StartQCAAnalisys(LONG(1));
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    ASSERT_NE(Dialog(), nullptr);
    // Moved by the person, as the window manager moves it, then closed.
    ::SetWindowPos(Dialog(), nullptr, 37, 423, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    RECT moved{};
    ::GetWindowRect(Dialog(), &moved);
    uitest::PressCloseBox(Dialog());
    PumpPending();
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 0"});
    host.ShowQcaLvaDlg(LONG(0));
    EXPECT_EQ(CardiacEvents(), Strings{});
    host.ShowQcaLvaDlg(LONG(1));
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Dialog()));
    RECT shown{};
    ::GetWindowRect(Dialog(), &shown);
    EXPECT_EQ(shown.left, moved.left);
    EXPECT_EQ(shown.top, moved.top);
    // A visible dialog the host hides goes.
    host.ShowQcaLvaDlg(LONG(0));
    EXPECT_EQ(Dialog(), nullptr);
}

// The dialog shows the schema's own area, the size the drawing gave back, in its 247 x 66 pixels.
TEST_F(MorvaneCardiac, TheDialogShowsTheSchemasOwnArea) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->StartQCAAnalisys(1);
    Click(*m_ctrl, {20, kVesselRow});
    DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
    ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    const QcaSchema& schema = m_ctrl->GetQcaAnalysis().GetSchema();
    // The picture holds a 2-pixel margin beyond the width and height the drawing gave back.
    const int width = schema.width - 2, height = schema.height - 2;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    QcaPicture area{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            area.pixels.push_back(schema.grey[static_cast<std::size_t>(y) * schema.width + x] * 0x010101u);
    constexpr int w = CQcaLvaDlg::kSchemaShownWidth, h = CQcaLvaDlg::kSchemaShownHeight;
    QcaCanvas expected(w, h, kQcaWhite);
    ASSERT_TRUE(expected.Ok());
    ReportPicture(expected.Dc(), area, 0, 0, w, h);
    uitest::GrabToPng(Dialog(), "qca_dialog_schema");
    RECT window{};
    ::GetWindowRect(Dialog(), &window);
    POINT origin{CQcaLvaDlg::kSchemaLeft, CQcaLvaDlg::kSchemaTop};
    ::ClientToScreen(Dialog(), &origin);
    const RECT shown{origin.x - window.left, origin.y - window.top, origin.x - window.left + w,
                     origin.y - window.top + h};
    const std::vector<DWORD> pixels = uitest::GrabPixels(Dialog(), shown);
    const uint32_t* want = expected.Bits();
    int differ = 0;
    for (int i = 0; i < w * h; ++i) // grey: the byte orders agree
        differ += (pixels[static_cast<std::size_t>(i)] & 0xFFFFFFu) != (want[i] & 0xFFFFFFu);
    EXPECT_EQ(differ, 0);
}

// A half-size companion on show is calibrated in its own pixels: the pixel size goes into it, the full-size
// file is left as it was, and the companion is shown again. A full-size image on show is read again as it
// was shown.
TEST_F(MorvaneCardiac, CalibratingACompanionWritesTheFileShown) {
    HostCalls host(*m_ctrl);
    const std::string full = VesselFile(m_temp / "IM", 2 * kColumns, 2 * kRows, 2 * kVesselRow, 1.5);
    VesselFile(m_temp / "IM.std", kColumns, kRows, kVesselRow, 1.5);
    const std::string fullBytes = ReadAll(m_temp / "IM");
    ASSERT_EQ(host.BuildBitmapFromFile(full.c_str(), TRUE, LONG(0), TRUE), CMorvaneCtrl::kShown);
    PumpPending();
    ASSERT_EQ(m_ctrl->GetEngine().GetDataset()->m_reducedCompanion, 1);
    EXPECT_EQ(host.CaliberImage(0.4f, 0.5f), 1);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(ReadAll(m_temp / "IM") == fullBytes);
    DcmData companion;
    ASSERT_TRUE(companion.LoadFile(winpath::FromNative(m_temp / "IM.std").c_str(), true, false));
    EXPECT_DOUBLE_EQ(GetPixelSpacing(companion, 0), 0.5); // row, then column
    EXPECT_DOUBLE_EQ(GetPixelSpacing(companion, 1), 0.4);
    ASSERT_EQ(m_ctrl->IsImageLoaded(), TRUE);
    const DcmData* shown = m_ctrl->GetEngine().GetDataset();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_reducedCompanion, 1);
    EXPECT_EQ(shown->m_columns, kColumns);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(*shown, 1), 0.4);
    // The full-size image on show takes the size and is shown again, not swapped for its companion.
    host.ClearBitmap();
    ASSERT_EQ(host.BuildBitmapFromFile(full.c_str(), TRUE, LONG(0), FALSE), CMorvaneCtrl::kShown);
    PumpPending();
    EXPECT_EQ(host.CaliberImage(0.2f, 0.25f), 1);
    shown = m_ctrl->GetEngine().GetDataset();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_reducedCompanion, 0);
    EXPECT_EQ(shown->m_columns, 2 * kColumns);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(*shown, 0), 0.25);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(*shown, 1), 0.2);
    DcmData again;
    ASSERT_TRUE(again.LoadFile(winpath::FromNative(m_temp / "IM.std").c_str(), true, false));
    EXPECT_DOUBLE_EQ(GetPixelSpacing(again, 1), 0.4) << "the companion keeps its own";
}

// A ventricle of half-axes 60 (down) and 44 (across) round (80, 120), clicked every 10 degrees from 30 to 330
// (0 at the top), each point `inset` pixels in; far enough apart that no two clicks make a double click.
std::vector<CPoint> Ventricle(double inset) {
    std::vector<CPoint> points;
    for (int degree = 30; degree <= 330; degree += 10) {
        const double t = degree * M_PI / 180, a = 60 - inset, b = 44 - inset;
        points.emplace_back(static_cast<int>(std::lround(80 + b * std::sin(t))),
                            static_cast<int>(std::lround(120 - a * std::cos(t))));
    }
    return points;
}

std::vector<CPoint> ContourPoints(const CDrawObj* contour) {
    if (!contour)
        return {};
    return std::vector<CPoint>(contour->m_pPoints.get(), contour->m_pPoints.get() + contour->m_nPoints);
}

TEST_F(MorvaneCardiac, VentricleFromTheFirstPointToTheReport) {
    // Pixels of 0.7 mm: a ventricle 84 mm long, as on a ventriculogram.
    Show(*m_ctrl,
         VesselFile(m_temp / "ventricle", kColumns, kRows, kVesselRow, 1.5, "DOE^JANE", 4, "0.7\\0.7"));
    m_ctrl->StartLVAAnalisys(1);
    EXPECT_EQ(Module().m_lvaMode, 1);
    // Two points are not a contour: the message, entry going on with them.
    const std::vector<CPoint> diastole = Ventricle(0), systole = Ventricle(22);
    Click(*m_ctrl, diastole[0]);
    DoubleClick(*m_ctrl, diastole[1]);
    EXPECT_EQ(gBoxes, Strings{Text("MsgQD_MorvaneCtrl_twoPt4Diastol")});
    for (std::size_t i = 2; i + 1 < diastole.size(); ++i)
        Click(*m_ctrl, diastole[i]);
    DoubleClick(*m_ctrl, diastole.back());
    EXPECT_EQ(Module().m_lvaMode, 3);
    EXPECT_EQ(ContourPoints(m_ctrl->GetLvaAnalysis().GetContour(1)), diastole);
    EXPECT_EQ(CardiacEvents(), Strings{}); // one contour alone shows no dialog
    // The same type twice turns entry off and keeps the contour.
    m_ctrl->StartLVAAnalisys(2);
    m_ctrl->StartLVAAnalisys(2);
    EXPECT_EQ(Module().m_lvaMode, 0);
    EXPECT_EQ(ContourPoints(m_ctrl->GetLvaAnalysis().GetContour(1)), diastole);

    m_ctrl->StartLVAAnalisys(2);
    for (std::size_t i = 0; i + 1 < systole.size(); ++i)
        Click(*m_ctrl, systole[i]);
    DoubleClick(*m_ctrl, systole.back());
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(m_ctrl->GetQcaLvaDlg().GetMode(), CQcaLvaDlg::kModeLva);
    const LvaResult& r = m_ctrl->GetLvaAnalysis().m_result;
    ASSERT_TRUE(r.bSimpsonFractionValid);
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, "%.1f %%", r.fSimpsonFraction * 100.0);
    EXPECT_EQ(DialogText(CQcaLvaDlg::IDC_TEXT_59), fraction);
    EXPECT_GT(r.fSimpsonFraction, 0.3f);
    uitest::GrabToPng(Dialog(), "lva_results_dialog");

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_temp.path());
    gBoxes.clear();
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    PumpPending();
    std::filesystem::current_path(before);
    EXPECT_EQ(CardiacEvents(), Strings{"SendQCAFinished 0"});
    EXPECT_EQ(PngSize(m_temp / kLvaReportName), std::make_pair(kQcaReportWidth, kQcaReportHeight));
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(m_temp / kLvaReportName), std::string::npos)
        << gBoxes[0] << " " << m_ctrl->GetLvaAnalysis().GetFailure();

    // A contour deleted on the layer is let go: the host's request to show the results finds none.
    m_ctrl->GetEngine().GetLayer()->RemoveLvaContours(1);
    m_ctrl->ShowQcaLvaDlg(1);
    EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 0"});
    EXPECT_EQ(m_ctrl->GetLvaAnalysis().GetContour(1), nullptr);
}

TEST_F(MorvaneCardiac, PatientInfoGivesTheBodySurfaceAndANewPatientClearsIt) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    const INT_PTR answer = uitest::RunModal(
        [&] {
            m_ctrl->SetPatientInfo();
            return INT_PTR(1);
        },
        {[](HWND dlg) {
            ::SetDlgItemTextA(dlg, CPatientInfoDlg::IDC_WEIGHT, "70");
            ::SetDlgItemTextA(dlg, CPatientInfoDlg::IDC_HEIGHT, "170");
            ::SetDlgItemTextA(dlg, CPatientInfoDlg::IDC_HEART_RATE, "72");
            uitest::ClickDlgItem(dlg, IDOK);
        }});
    EXPECT_EQ(answer, 1);
    EXPECT_NEAR(m_ctrl->GetLvaAnalysis().m_fBSA, 1.82, 0.005);
    EXPECT_EQ(m_ctrl->GetLvaAnalysis().m_fHeartRate, 72.0f);
    Show(*m_ctrl, VesselFile(m_temp / "other", kColumns, kRows, 60, 1.5, "ROE^RICHARD"));
    EXPECT_EQ(m_ctrl->GetLvaAnalysis().m_fWeight, 0.0f);
    EXPECT_EQ(m_ctrl->GetLvaAnalysis().m_fBSA, 0.0f);
}

// The context menu's "Calibrer" on a selected line: its squared length to the host.
TEST_F(MorvaneCardiac, CalibrateCommandSendsTheSelectedLinesSquaredLength) {
    Show(*m_ctrl, VesselFile(m_temp / "vessel", kColumns, kRows, kVesselRow, 1.5));
    m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdCalibrate);
    EXPECT_EQ(CardiacEvents(), Strings{});
    CDrawManager* layer = m_ctrl->GetEngine().GetLayer();
    CDrawObj* line = layer->AddLine(CPoint(10, 20), CPoint(13, 24), FALSE);
    ASSERT_NE(line, nullptr);
    layer->Select(line);
    m_ctrl->SendMessage(WM_COMMAND, CMorvaneCtrl::kCmdCalibrate);
    EXPECT_EQ(CardiacEvents(), Strings{"CalibrerImage 25"});
}

// A stenosis measured on patient A, then the host shows another image in the same control: the results and
// their dialog go with A's image, so "Rapport" can neither read A's freed header nor put A's numbers under
// B's name or over B's image, and the host's request to show the results again finds none.
TEST_F(MorvaneCardiac, ResultsLeaveWithTheirImageByEveryRoad) {
    HostCalls host(*m_ctrl);
    const std::string a = VesselFile(m_temp / "a", kColumns, kRows, kVesselRow, 1.5, "DOE^JANE");
    const std::string b = VesselFile(m_temp / "b", kColumns, kRows, 60, 1.5, "ROE^RICHARD");
    CMultiFrameLoader hostLoader;
    ASSERT_TRUE(hostLoader.LoadFile(b.c_str()));
    const LONGLONG hostB = reinterpret_cast<LONGLONG>(hostLoader.GetDataset());
    const Strings none, noResults{"SetQCAFormState 1 0"};
    struct Road {
        const char* name;
        std::function<void()> change;
        const Strings& shownAgain; // the events of the host's request to show the results
    };
    const Road roads[] = {
        {"another file",
         [&] { EXPECT_EQ(host.BuildBitmapFromFile(b.c_str(), TRUE, LONG(0), FALSE), CMorvaneCtrl::kShown); },
         noResults},
        {"a dataset of the host", [&] { host.BuildBitmapFromDcmData(hostB, SHORT(0), b.c_str()); },
         noResults},
        {"the cine player", [&] { host.BuildBmpForCineMode(hostB); }, noResults},
        // Without an image (and its layer) the cardiac members do nothing.
        {"emptied", [&] { host.ClearBitmap(); }, none},
        {"reloaded after a calibration", [&] { EXPECT_EQ(host.CaliberImage(0.2f, 0.2f), 1); }, noResults},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_temp.path());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        host.ClearBitmap();
        ASSERT_EQ(host.BuildBitmapFromFile(a.c_str(), TRUE, LONG(0), FALSE), CMorvaneCtrl::kShown);
        PumpPending();
        m_texts.clear();
        host.StartQCAAnalisys(LONG(1));
        Click(*m_ctrl, {20, kVesselRow});
        DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
        ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
        ASSERT_TRUE(::IsWindowVisible(Dialog()));

        road.change();
        PumpPending();
        uitest::GrabToPng(m_ctrl->m_hWnd, "qca_results_gone_" + std::to_string(&road - roads));
        // The person presses "Rapport" wherever the dialog still offers it.
        const bool offered = Dialog() && ::IsWindowVisible(Dialog());
        EXPECT_FALSE(offered);
        if (offered) {
            uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
            PumpPending();
        }
        EXPECT_EQ(CardiacEvents(), Strings{});
        EXPECT_FALSE(std::filesystem::exists(m_temp / kQcaReportName));
        EXPECT_EQ(m_ctrl->GetQcaAnalysis().GetData(), nullptr);
        EXPECT_TRUE(m_ctrl->GetQcaAnalysis().GetNodes().empty());
        host.ShowQcaLvaDlg(LONG(1));
        EXPECT_EQ(CardiacEvents(), road.shownAgain);
        EXPECT_EQ(Dialog(), nullptr);
        std::filesystem::remove(m_temp / kQcaReportName);
        host.StartQCAAnalisys(LONG(0));
    }
    // B measured in its turn: its report is made from its own dataset.
    ASSERT_EQ(host.BuildBitmapFromFile(b.c_str(), TRUE, LONG(0), FALSE), CMorvaneCtrl::kShown);
    host.StartQCAAnalisys(LONG(1));
    Click(*m_ctrl, {20, 60});
    DoubleClick(*m_ctrl, {kColumns - 20, 60});
    ASSERT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
    uitest::ClickDlgItem(Dialog(), CQcaLvaDlg::IDC_REPORT);
    PumpPending();
    std::filesystem::current_path(before);
    EXPECT_EQ(CardiacEvents(), Strings{"SendQCAFinished 0"});
    EXPECT_EQ(m_ctrl->GetQcaAnalysis().GetData(), reinterpret_cast<const DcmData*>(host.GetDcmData()));
    EXPECT_EQ(PngSize(m_temp / kQcaReportName), std::make_pair(kQcaReportWidth, kQcaReportHeight));
    host.ClearBitmap();
}

// The host's value is millimetres per pixel x 100000; right after a calibration run it reads the catheter's
// mean width in pixels x 100000. The next stenosis measures with a pixel size either way, never with the
// width. The file's own spacing says 0.1 mm while its 3 mm vessel is drawn 15 pixels wide (0.2 mm): each
// source of the size shows in the numbers.
TEST_F(MorvaneCardiac, TheCalibrationValueMeansWhatTheHostExpects) {
    HostCalls host(*m_ctrl);
    Show(*m_ctrl,
         VesselFile(m_temp / "catheter", kColumns, kRows, kVesselRow, 3.0, "DOE^JANE", 4, "0.1\\0.1"));
    const auto calibrationRun = [&](int french) {
        Module().m_catheterFrench = french;
        host.StartQCACalibrage(LONG(1));
        Click(*m_ctrl, {20, kVesselRow});
        DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
        EXPECT_EQ(CardiacEvents(), (Strings{"SendQCAFinished -1", "SetQCAFormState 1 1"}));
        host.StartQCACalibrage(LONG(0));
    };
    struct Row {
        const char* name;
        std::function<void()> set;
        LONG caliber;   // what the host reads
        LONG tolerance; // on it
        double mm;      // the size the next stenosis measures with
    };
    const Row rows[] = {
        {"the host's 15000", [&] { host.SetQCACaliber(LONG(15000)); }, 15000, 0, 0.15},
        {"the host's 5, below 0.0001 mm", [&] { host.SetQCACaliber(LONG(5)); }, 5, 0, 0.1},
        {"a run on a 9 F catheter", [&] { calibrationRun(9); }, 1500000, 75000, 0.2},
        {"a run without the catheter's size", [&] { calibrationRun(0); }, 1500000, 75000, 0.1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.set();
        EXPECT_NEAR(host.GetQCACaliber(), row.caliber, row.tolerance);
        host.StartQCAAnalisys(LONG(1));
        Click(*m_ctrl, {20, kVesselRow});
        DoubleClick(*m_ctrl, {kColumns - 20, kVesselRow});
        EXPECT_EQ(CardiacEvents(), Strings{"SetQCAFormState 1 1"});
        const QcaResult& result = m_ctrl->GetQcaAnalysis().GetResult();
        EXPECT_NEAR(result.calibration, row.mm, row.mm * 0.05);
        EXPECT_NEAR(result.reference, 15 * row.mm, 15 * row.mm * 0.1);
        // The stenosis leaves the host's value as it was.
        EXPECT_NEAR(host.GetQCACaliber(), row.caliber, row.tolerance);
        host.StartQCAAnalisys(LONG(0));
    }
}

} // namespace
} // namespace playtest
