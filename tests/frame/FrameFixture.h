/*
 * Gives each test a real CMainFrame wired to a grid that logs the frame's calls as text, so a test
 * can act on the frame and then compare one string. SetUp stores presets in a temporary folder,
 * resets the viewer's globals, hooks the grid and an item loader onto the frame and only then
 * creates the window. The grid's plain fields are the answers it gives to the frame's questions; a
 * test sets them, and some calls change them too. When cine modes end, the grid calls back through
 * gImageViewFrame.
 */
#pragma once
// The main frame made off-screen on the sample disc, with a recording stand-in for the viewport grid in the
// viewer layout's middle pane and as the frame's command interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CView.h"
#include "tests/support/TempDir.h"
#include "tests/browser/SampleDiscSuite.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/view/ImageViewCommands.h"
#include "viewer/view/ImageViewFrame.h"

namespace frametest {

// Every call the frame makes into the grid, as "Name(args)".
class RecordingGrid : public IImageViewCommands {
public:
// The # operator turns the method's name into text, so RECORD0(ZoomIn) defines a ZoomIn() that
// logs "ZoomIn()".
#define RECORD0(name)                                                                                         \
    void name() override { calls.push_back(#name "()"); }
// The argument is logged in decimal. This fits only methods taking one int, since override fails
// to compile on any other signature.
#define RECORD1(name)                                                                                         \
    void name(int a) override { calls.push_back(#name "(" + std::to_string(a) + ")"); }
    RECORD0(SetToolDistance)
    RECORD0(SetToolRectangle)
    RECORD0(SetToolEllipse)
    RECORD0(SetToolText)
    RECORD0(SetToolFreehand)
    RECORD0(SetToolArrow)
    RECORD0(SetToolSelectPart)
    RECORD0(SetToolAngle)
    RECORD0(SetToolMeasurePoint)
    RECORD0(SetToolCobbAngle)
    RECORD0(SetToolDistanceLines)
    int GetAnnotType() override { return 0; }
    RECORD0(CancelAnnotateOnAll)
    RECORD0(FlipHorizontal)
    RECORD0(FlipVertical)
    RECORD0(RotateRight)
    RECORD0(RotateLeft)
    RECORD0(InvertImage)
    RECORD0(ZoomIn)
    RECORD0(ZoomOut)
    RECORD0(UndoZoom)
    RECORD0(UndoAllTransformationsOnAll)
    RECORD0(DeleteAnnotationsOnAll)
    RECORD0(UndoLastAnnotation)
    RECORD0(EnableSelectionOnAll)
    RECORD1(CancelSelectedOnAll)
    int GetSelectionRect(RECT* rect) override {
        calls.push_back("GetSelectionRect()");
        // The rectangle is filled even when hasSelection is 0, so the return value alone says
        // whether there is a selection.
        if (rect)
            *rect = selection;
        return hasSelection;
    }
    RECORD0(DisableMouseMove)
    RECORD0(RefreshAll)
    RECORD0(ToggleTextOverlay)
    void SetRulers(int v, int h) override {
        calls.push_back("SetRulers(" + std::to_string(v) + "," + std::to_string(h) + ")");
    }
    RECORD0(ShowLoupe)
    RECORD0(CloseLoupeOnAll)
    RECORD1(EnableEffects)
    void SetControlStat(int, int) override {}
    RECORD1(SetCineModeFlag)
    RECORD0(ClearAnnotationHistory)
    RECORD0(CleanMultiFrame)
    BOOL IsMultiFramePlaying() override { return playing; }
    // Answers FALSE without logging, so the call leaves no trace in a test's expected string.
    BOOL LaunchMultiFrame() override { return FALSE; }
    RECORD1(SetDisplaySetting)
    void UpdateAnnotParamsOnAll(BOOL, LONGLONG, LONG, LONG, LONG) override {
        // The arguments are dropped: a test can tell that the call came, not with what values.
        calls.push_back("UpdateAnnotParamsOnAll()");
    }
    // The LONGLONG is left out of the text: showInfo 1, colour 255, style 0 and width 2 log
    // "UpdateAnnotParamsFirst(1,255,0,2)".
    void UpdateAnnotParamsFirst(BOOL showInfo, LONGLONG, LONG colour, LONG style, LONG width) override {
        calls.push_back("UpdateAnnotParamsFirst(" + std::to_string(showInfo) + "," + std::to_string(colour) + "," +
                        std::to_string(style) + "," + std::to_string(width) + ")");
    }
    RECORD0(ShowMeasureValues)
    RECORD0(ShowCurrentContrast)
    void ApplyContrast(int width, int centre, int preset) override {
        calls.push_back("ApplyContrast(" + std::to_string(width) + "," + std::to_string(centre) + "," +
                        std::to_string(preset) + ")");
    }
    void ApplyAnnotateLevel(const char*, const char*, int) override { calls.push_back("ApplyAnnotateLevel()"); }
    RECORD0(ApplyMultiModeSetting)
    int SetViewportCount(int count) override {
        calls.push_back("SetViewportCount(" + std::to_string(count) + ")");
        // Kept unchecked, so that GetViewportCount() answers with the last count asked for.
        viewports = count;
        return 1;
    }
    void OnSize(UINT type, int cx, int cy) override {
        calls.push_back("OnSize(" + std::to_string(type) + "," + std::to_string(cx) + "," + std::to_string(cy) +
                        ")");
    }
    int GetViewportCount() const override { return viewports; }
    int GetPinnedCount() const override { return 0; }
    RECORD1(DrawFocusFrame)
    RECORD0(CloseAllViewports)
    int IsSyncRunning() override { return 0; }
    RECORD0(StartAutoCine)
    RECORD1(EndAutoCine)
    RECORD0(StopCineThread)
    // The manual-cine flag follows the calls as the view's does.
    void StartManualCine() override {
        calls.push_back("StartManualCine()");
        manualCine = 1;
    }
    void EndManualCine(int mode) override {
        calls.push_back("EndManualCine(" + std::to_string(mode) + ")");
        manualCine = 0;
    }
    // As the view's: manual cine ends, the frame's effect flag goes down and the cine buttons come up.
    void EndCineModes() override {
        calls.push_back("EndCineModes()");
        if (manualCine && gImageViewFrame) {
            // Cleared before the call into the frame, so that a question about manual cine asked
            // during EnableEffect already gets 0.
            manualCine = 0;
            gImageViewFrame->EnableEffect(1);
        }
        // The buttons of groups 1 to 4 are released whether or not manual cine was on.
        if (gImageViewFrame)
            for (int group = 1; group <= 4; ++group)
                gImageViewFrame->ReleaseToolButtons(group);
    }
    // StartAutoCine and EndAutoCine only log; a test that needs a running cine sets autoCine
    // itself.
    BOOL IsCineRunning() override { return autoCine; }
    int IsManualCineActive() override { return manualCine; }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { calls.push_back("OnBeginPrinting()"); }
    // Paints the drawing rectangle black, so the page shows where the grid would lie.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        calls.push_back("OnPrint(" + std::to_string(pInfo->m_nCurPage) + ")");
        // Kept so that a test can compare the rectangle once printing is over.
        printRect = pInfo->m_rectDraw;
        ::PatBlt(pDC->GetSafeHdc(), printRect.left, printRect.top, printRect.Width(), printRect.Height(), BLACKNESS);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("OnEndPrinting()"); }
#undef RECORD0
#undef RECORD1

    // Joins the calls in order with one space between them: ZoomIn() then ZoomOut() gives
    // "ZoomIn() ZoomOut()", and no calls give an empty string.
    std::string Joined() const {
        std::string all;
        for (const std::string& c : calls)
            all += (all.empty() ? "" : " ") + c;
        return all;
    }

    // Filled from the frame's creation on and not emptied here; a test interested only in later
    // calls clears it first.
    std::vector<std::string> calls;
    BOOL playing = FALSE;
    int hasSelection = 0;
    RECT selection{}; // screen coordinates, corners in any order
    BOOL autoCine = FALSE;
    int manualCine = 0;
    int viewports = 1;
    CRect printRect;
};

// A derived fixture changes m_bShown or m_frameRect in its constructor, because SetUp reads them
// when it creates the window.
class MainFrame : public SampleDiscSuite {
protected:
    void SetUp() override {
        // A failed assertion leaves SetUp at once with m_frame still null, which TearDown checks
        // for.
        ASSERT_NE(gDicomDirPatients, nullptr);
        m_tmp.RelocatePlatformFolders();
        // Has to come before Create, since the frame is not made without a stored preset.
        WritePresets();
        m_tmp.MakeCurrent();
        ResetGlobals();
        m_frame = new CMainFrame;
        // Both hooks are set before Create, so that calls made while the window is being built
        // already reach them.
        m_frame->SetImageViewCommands(&m_grid);
        m_frame->SetItemLoader([this](HTREEITEM item) { m_loaded.push_back(item); });
        CCreateContext context;
        // For a hidden frame WS_VISIBLE is left out here and InitialUpdateFrame gets FALSE as
        // well; either one alone could still show it.
        ASSERT_TRUE(m_frame->Create(nullptr, "Galdric", WS_OVERLAPPEDWINDOW | (m_bShown ? WS_VISIBLE : 0), m_frameRect, nullptr, nullptr,
                                    0, &context));
        m_frame->InitialUpdateFrame(nullptr, m_bShown ? TRUE : FALSE);
        // Handles the messages left over from creation, so that a test starts on a settled frame.
        uitest::PumpPending();
    }
    void TearDown() override {
        if (m_frame && ::IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow(); // deletes itself
        uitest::PumpPending();
    }

    void WritePresets() {
        // The count passed to the writer below must match this table, and tests that expect two
        // presets depend on it.
        const WindowPreset presets[] = {{"Poumon", 1500, -600}, {"Os", 2000, 300}};
        CIniFileReader writer;
        ASSERT_EQ(writer.WritePresets(presets, 2, (m_tmp / "Fenetrage.ini").c_str()), 1);
    }
    // These globals outlive a fixture, so without the reset one test's layout or cine state would
    // carry over into the next.
    static void ResetGlobals() {
        gViewerLayoutActive = 0;
        gHierarchicalLists = 1;
        gExamListShown = 1;
        gHideExamListOnce = 1;
        gActiveCineCommand = 0;
    }
    // Reads the window's own style bit, so a pane counts as visible even while its parent is
    // hidden; a window not yet created counts as hidden.
    static bool Visible(CWnd& wnd) { return wnd.m_hWnd && (wnd.GetStyle() & WS_VISIBLE); }

    // Clicks a button of a bar as a person does.
    void Click(CImageToolBar& bar, UINT id) {
        RECT r{};
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        // Aims at the button's middle: edges at 10 and 34 give x = 22. Pumping afterwards lets the
        // resulting command run before the test looks at its effect.
        uitest::MouseClick(bar.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        uitest::PumpPending();
    }

    TempDir m_tmp;
    // Belongs to the fixture and so outlives the frame, which holds a pointer to it until TearDown
    // destroys the window.
    RecordingGrid m_grid;
    CMainFrame* m_frame = nullptr;
    CRect m_frameRect{0, 0, 1200, 800};
    bool m_bShown = true;
    // Items in the order the frame asked for them, repeats included, unless a test installs its
    // own loader.
    std::vector<HTREEITEM> m_loaded;
};


} // namespace frametest
