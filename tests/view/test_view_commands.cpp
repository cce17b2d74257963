// The image view's commands as the display controls receive them: which viewports get which member, with
// which arguments, over a grid of four recording controls with the focus on viewport 1 and viewport 2
// pinned.
#include <functional>

#include "tests/support/msgbox_test_support.h"
#include "tests/view/ViewFixture.h"
#include "viewer/view/ImageViewFrame.h"

namespace viewtest {
namespace {

using Calls = std::vector<std::string>;

// Runs the view's commands against four recording controls and compares the text each control
// writes for a call it receives. SetUp fixes the focus on viewport 1 and the pin on viewport 2, so
// an expected list shows at once whether a command goes to viewport 0, to the focused one, to the
// unpinned ones or to the whole grid. Take hands over the calls recorded since the last Take, and
// Answer sets what a control returns when it is asked. The lists are compared as ordered vectors,
// so the order of calls counts as much as their content.
class ViewCommands : public ViewFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first: the lines below already use m_view.
        ViewFixture::SetUp();
        Grid(4);
        m_view->m_nFocused = 1;
        m_view->PinViewport(2, 1, "pinned");
        // Throws away what building the grid and pinning recorded, so a test's first Take starts
        // with its own calls.
        Take();
    }
};

// "i:Member(args)" for each viewport of the list.
Calls OnEach(std::initializer_list<int> viewports, const std::string& call) {
    // Keeps the order of the list: {0, 2} with "Refresh()" gives "0:Refresh()", "2:Refresh()".
    Calls calls;
    for (int i : viewports)
        calls.push_back(std::to_string(i) + ":" + call);
    return calls;
}

// One command and the complete list of calls it must cause; an empty list means that no control
// may be reached. In the text, "Name=value" is a property written, "Name?" a property read, and
// "Name(args)" a method called.
struct CommandRow {
    const char* name;
    std::function<void(CImageView&)> run;
    Calls expected;
};

TEST_F(ViewCommands, EachCommandReachesItsViewports) {
    // The rows share one view and run from top to bottom, so a row that moved the focus, changed
    // the pins or resized the grid would change what later rows see. Viewport 4 is just past the
    // grid's 0 to 3 and reaches nothing. For ApplyAnnotateLevel, choice 0 gives "11" to all, 1
    // gives it to viewport 0 and "00" to the rest, 2 the reverse, and 22019 matches none of these
    // and sends nothing.
    const CommandRow rows[] = {
        {"distance tool, pinned included", [](CImageView& v) { v.SetToolDistance(); },
         OnEach({0, 1, 2, 3}, "AnnotType=1")},
        {"rectangle", [](CImageView& v) { v.SetToolRectangle(); }, OnEach({0, 1, 2, 3}, "AnnotType=2")},
        {"ellipse", [](CImageView& v) { v.SetToolEllipse(); }, OnEach({0, 1, 2, 3}, "AnnotType=3")},
        {"text", [](CImageView& v) { v.SetToolText(); }, OnEach({0, 1, 2, 3}, "AnnotType=4")},
        {"free hand", [](CImageView& v) { v.SetToolFreehand(); }, OnEach({0, 1, 2, 3}, "AnnotType=5")},
        {"arrow", [](CImageView& v) { v.SetToolArrow(); }, OnEach({0, 1, 2, 3}, "AnnotType=6")},
        {"select part", [](CImageView& v) { v.SetToolSelectPart(); }, OnEach({0, 1, 2, 3}, "AnnotType=7")},
        {"angle", [](CImageView& v) { v.SetToolAngle(); }, OnEach({0, 1, 2, 3}, "AnnotType=8")},
        {"measure point", [](CImageView& v) { v.SetToolMeasurePoint(); },
         OnEach({0, 1, 2, 3}, "AnnotType=9")},
        {"Cobb angle", [](CImageView& v) { v.SetToolCobbAngle(); }, OnEach({0, 1, 2, 3}, "AnnotType=11")},
        {"distance between lines", [](CImageView& v) { v.SetToolDistanceLines(); },
         OnEach({0, 1, 2, 3}, "AnnotType=12")},
        {"read tool", [](CImageView& v) { v.GetAnnotType(); }, {"0:AnnotType?"}},
        {"cancel tool", [](CImageView& v) { v.CancelAnnotateOnAll(); },
         OnEach({0, 1, 2, 3}, "CancelAnnotate()")},
        {"flip horizontal", [](CImageView& v) { v.FlipHorizontal(); }, {"1:ApplyOrientation(2)"}},
        {"flip vertical", [](CImageView& v) { v.FlipVertical(); }, {"1:ApplyOrientation(1)"}},
        {"rotate right", [](CImageView& v) { v.RotateRight(); }, {"1:ApplyOrientation(3)"}},
        {"rotate left", [](CImageView& v) { v.RotateLeft(); }, {"1:ApplyOrientation(4)"}},
        {"invert", [](CImageView& v) { v.InvertImage(); }, {"1:InverserImage(1)"}},
        {"zoom in", [](CImageView& v) { v.ZoomIn(); }, {"1:ZoomIn()"}},
        {"zoom out", [](CImageView& v) { v.ZoomOut(); }, {"1:ZoomOut()"}},
        {"undo zoom", [](CImageView& v) { v.UndoZoom(); }, {"1:UndoZoomAndDeplacement(1)"}},
        {"undo all", [](CImageView& v) { v.UndoAllTransformationsOnAll(); },
         OnEach({0, 1, 2, 3}, "UndoAllTransformations()")},
        {"delete annotations", [](CImageView& v) { v.DeleteAnnotationsOnAll(); },
         OnEach({0, 1, 2, 3}, "SupAnnotation(TRUE)")},
        {"undo last annotation", [](CImageView& v) { v.UndoLastAnnotation(); }, {"1:UndoLastAnnotate()"}},
        {"enable selection", [](CImageView& v) { v.EnableSelectionOnAll(); },
         OnEach({0, 1, 2, 3}, "SetbSelect()")},
        {"cancel selection", [](CImageView& v) { v.CancelSelectedOnAll(0); },
         OnEach({0, 1, 2, 3}, "CancelSelected()")},
        {"cancel selection but the focused", [](CImageView& v) { v.CancelSelectedOnAll(1); },
         OnEach({0, 2, 3}, "CancelSelected()")},
        {"no mouse move", [](CImageView& v) { v.DisableMouseMove(); }, {"1:DisActiveMousMove()"}},
        {"refresh", [](CImageView& v) { v.RefreshAll(); }, OnEach({0, 1, 2, 3}, "Refresh()")},
        {"rulers",
         [](CImageView& v) { v.SetRulers(1, 0); },
         {"0:SetAffichReglette(\"V_Actif\")", "0:SetAffichReglette(\"H_Desatif\")",
          "1:SetAffichReglette(\"V_Actif\")", "1:SetAffichReglette(\"H_Desatif\")",
          "2:SetAffichReglette(\"V_Actif\")", "2:SetAffichReglette(\"H_Desatif\")",
          "3:SetAffichReglette(\"V_Actif\")", "3:SetAffichReglette(\"H_Desatif\")"}},
        {"loupe", [](CImageView& v) { v.ShowLoupe(); }, {"1:ShowGlass(1)"}},
        {"close loupes", [](CImageView& v) { v.CloseLoupeOnAll(); }, OnEach({0, 1, 2, 3}, "CloseLope()")},
        {"effects", [](CImageView& v) { v.EnableEffects(1); }, {"0:EnableEffet(1,0)"}},
        {"control state", [](CImageView& v) { v.SetControlStat(3, 1); }, {"3:SetControlStat(1)"}},
        {"control state beyond the grid", [](CImageView& v) { v.SetControlStat(4, 1); }, {}},
        {"cine flag", [](CImageView& v) { v.SetCineModeFlag(1); }, {"0:SetStatOfflagModCine(1)"}},
        {"annotation history", [](CImageView& v) { v.ClearAnnotationHistory(); }, {"0:RemoveAllHistoAnn()"}},
        {"multi-frame clean", [](CImageView& v) { v.CleanMultiFrame(); }, {"0:CleanMFrameRes()"}},
        {"multi-frame playing", [](CImageView& v) { v.IsMultiFramePlaying(); }, {"0:IsPlayMFrameActive()"}},
        {"multi-frame launch", [](CImageView& v) { v.LaunchMultiFrame(); }, {"1:LaunchMFrame()"}},
        {"display setting",
         [](CImageView& v) { v.SetDisplaySetting(2); },
         {"0:SetDisplySetting(2)", "0:Refresh()", "1:Refresh()", "2:Refresh()", "3:Refresh()"}},
        {"annotation parameters", [](CImageView& v) { v.UpdateAnnotParamsOnAll(TRUE, 77, 255, 0, 2); },
         OnEach({0, 1, 2, 3}, "UpdateAnnotParams(TRUE,77,255,0,2)")},
        {"annotation parameters, first",
         [](CImageView& v) { v.UpdateAnnotParamsFirst(FALSE, 0, 1, 2, 3); },
         {"0:UpdateAnnotParams(FALSE,0,1,2,3)"}},
        {"level on all", [](CImageView& v) { v.ApplyAnnotateLevel("11", "00", 0); },
         OnEach({0, 1, 2, 3}, "AnnotateLevel=\"11\"")},
        {"level on the first",
         [](CImageView& v) { v.ApplyAnnotateLevel("11", "00", 1); },
         {"0:AnnotateLevel=\"11\"", "1:AnnotateLevel=\"00\"", "2:AnnotateLevel=\"00\"",
          "3:AnnotateLevel=\"00\""}},
        {"level on the others",
         [](CImageView& v) { v.ApplyAnnotateLevel("11", "00", 2); },
         {"0:AnnotateLevel=\"00\"", "1:AnnotateLevel=\"11\"", "2:AnnotateLevel=\"11\"",
          "3:AnnotateLevel=\"11\""}},
        {"level, settings' initial choice",
         [](CImageView& v) { v.ApplyAnnotateLevel("11", "00", 22019); },
         {}},
        {"single mode", [](CImageView& v) { v.ApplyMultiModeSetting(); }, {"0:MultiMod=0"}},
    };
    for (const CommandRow& row : rows) {
        row.run(*m_view);
        // Taking the log in each round keeps one row's calls out of the next. EXPECT rather than
        // ASSERT lets the remaining rows run after a mismatch.
        EXPECT_EQ(Take(), row.expected) << row.name;
    }
}

TEST_F(ViewCommands, TextOverlayTogglesOnEveryViewportAndReachesNewOnes) {
    m_view->ToggleTextOverlay();
    EXPECT_EQ(Take(), (Calls{"0:HideShowText=1", "0:Refresh()", "1:HideShowText=1", "1:Refresh()",
                             "2:HideShowText=1", "2:Refresh()", "3:HideShowText=1", "3:Refresh()"}));
    // Grows from 4 to 6 while the overlay state is 1; the new viewports 4 and 5 must receive that
    // state without another toggle.
    ASSERT_EQ(m_view->SetViewportCount(6), 1);
    const Calls grown = Take();
    // Searches instead of comparing the whole list, because making controls records other calls as
    // well.
    for (const char* expected : {"4:HideShowText=1", "5:HideShowText=1"})
        EXPECT_NE(std::find(grown.begin(), grown.end(), expected), grown.end()) << expected;
    m_view->ToggleTextOverlay();
    EXPECT_EQ(Take().front(), "0:HideShowText=0");
}

TEST_F(ViewCommands, MultiModeResetsTheUnpinnedViewports) {
    // Set before the call, since ApplyMultiModeSetting takes the mode from this global; with it at
    // 0 the table above expects only "0:MultiMod=0".
    gMultiMode = 1;
    m_view->ApplyMultiModeSetting();
    Calls expected = {"0:MultiMod=1"};
    // Viewport 2 is pinned and therefore left out. Two separate loops, because the view finishes
    // SetInitPosition on all three viewports before it starts UndoAllTransformations on the first.
    for (int i : {0, 1, 3})
        expected.push_back(std::to_string(i) + ":SetInitPosition()");
    for (int i : {0, 1, 3})
        expected.push_back(std::to_string(i) + ":UndoAllTransformations()");
    EXPECT_EQ(Take(), expected);
}

TEST_F(ViewCommands, ATurnSendsThePendingOrientationFirst) {
    {
        // The inner block limits the lock to the write, so it is released before RotateRight runs.
        SyncLock lock;
        // Record 1 belongs to the focused viewport; its text comes back as the second argument of
        // SetEtatCour.
        gSyncRecords[1].current.Set("BLTR");
    }
    m_view->RotateRight();
    EXPECT_EQ(Take(), (Calls{"1:SetEtatCour(1,\"BLTR\",0,TRUE)", "1:ApplyOrientation(3)"}));
    // The first turn used up the pending orientation, so this one sends the turn alone.
    m_view->RotateRight();
    EXPECT_EQ(Take(), (Calls{"1:ApplyOrientation(3)"})) << "sent once";
}

// One contrast case: focusedLocked becomes viewport 1's LockingStat answer, multi becomes
// gMultiMode, and preset is the third argument of ApplyContrast.
struct ContrastRow {
    const char* name;
    bool focusedLocked, multi;
    int preset;
    Calls expected;
    LONG queuedCentre; // what viewport 0's record holds afterwards
};

TEST_F(ViewCommands, ApplyContrastTable) {
    // Only the row with preset 0 reads these two: the control then gets 350,35 in place of the
    // 400,40 passed in.
    Answer("1:GetOrgWidth", "350");
    Answer("1:GetOrgCenter", "35");
    // Viewport 3 stays locked for all rows, so in multi-mode it is asked for its lock but gets no
    // preset. Viewport 2 does get one, although it is pinned.
    Answer("3:LockingStat", "1");
    const ContrastRow rows[] = {
        {"single mode",
         false,
         false,
         3,
         {"1:LockingStat?", "1:SetCurContrastSelected(3)", "1:ApplyNewContrast(400,40)"},
         0},
        {"focused locked",
         true,
         true,
         3,
         {"1:LockingStat?", "1:SetCurContrastSelected(3)", "1:ApplyNewContrast(400,40)"},
         0},
        {"image's own window",
         false,
         false,
         0,
         {"1:LockingStat?", "1:SetCurContrastSelected(0)", "1:GetOrgWidth()", "1:GetOrgCenter()",
          "1:ApplyNewContrast(350,35)"},
         0},
        {"multi-mode: every unlocked control",
         false,
         true,
         3,
         {"1:LockingStat?", "0:LockingStat?", "0:SetCurContrastSelected(3)", "1:LockingStat?",
          "1:SetCurContrastSelected(3)", "2:LockingStat?", "2:SetCurContrastSelected(3)", "3:LockingStat?",
          "1:ApplyNewContrast(400,40)"},
         40},
    };
    for (const ContrastRow& row : rows) {
        // Both switches are set before ApplyContrast, which decides by them. Nothing in this loop
        // resets the sync records, so a row added after the multi-mode one may start with its 40
        // still queued.
        gMultiMode = row.multi;
        Answer("1:LockingStat", row.focusedLocked ? "1" : "0");
        m_view->ApplyContrast(400, 40, row.preset);
        FinishPass();
        Calls calls = Take();
        // Compares only the leading calls; what follows them is ignored. The min keeps resize from
        // padding a list that is too short with empty strings, so a failure prints the calls
        // really made.
        calls.resize(std::min(calls.size(), row.expected.size()));
        EXPECT_EQ(calls, row.expected) << row.name;
        SyncLock lock;
        EXPECT_EQ(gSyncRecords[kSyncAccumulator].windowCentre, row.queuedCentre) << row.name;
        // Viewport 1 got the window directly through ApplyNewContrast, so its own record must stay
        // at 0 even in multi-mode.
        EXPECT_EQ(gSyncRecords[1].windowCentre, 0) << row.name << ": not queued for its source";
        // Only the last row is both multi and unlocked and leaves preset 3; the locked row also
        // runs in multi-mode but queues nothing.
        EXPECT_EQ(gSyncRecords[kSyncAccumulator].preset, row.multi && !row.focusedLocked ? 3 : kNoPreset)
            << row.name;
    }
}

TEST_F(ViewCommands, SelectionRectangleIsReadFromTheFocusedControl) {
    RECT rect = {};
    // The answer reads left, top, right, bottom. Here right is less than left, yet the selection
    // counts and the corners come back unswapped: left 30, bottom 20.
    Answer("1:SelectedRect", "30,40,10,20");
    EXPECT_EQ(m_view->GetSelectionRect(&rect), 1) << "corners in any order";
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.bottom, 20);
    // Left and right are both 5, so the width is 0 and the call reports no selection despite a
    // height of 4.
    Answer("1:SelectedRect", "5,5,5,9");
    EXPECT_EQ(m_view->GetSelectionRect(&rect), 0) << "no width";
    Answer("1:SelectedRect", "");
    EXPECT_EQ(m_view->GetSelectionRect(&rect), 0) << "no selection";
    Answer("1:SelectedRect", "1,2,3,4");
    // Reads 1,2,3,4 while viewport 1 still has the focus; this is the rectangle that must survive
    // the move to slot 7, hence right is 3 below.
    m_view->GetSelectionRect();
    m_view->m_nFocused = 7; // no control there: the last rectangle read stands
    EXPECT_EQ(m_view->GetSelectionRect(&rect), 1);
    EXPECT_EQ(rect.right, 3);
}

// Stands in for the main frame and turns the view's readouts into lines such as "density 2 12.5",
// so they can be compared like the controls' calls.
class RecordingFrame : public IImageViewFrame {
public:
    void ShowDensity(int kind, double value) override { Add("density", kind, value); }
    void ShowSurface(int kind, double value) override { Add("surface", kind, value); }
    // Makes 0 to 4 the valid presets, which puts the test's 5 just past the end.
    int GetPresetCount() override { return 5; }
    void SelectContrastPreset(int index) override { Add("preset", index, 0); }
    void ShowUserContrast(int width, int centre) override { Add("user", width, centre); }
    void LoadAnnotationLevel() override {}
    void Add(const char* what, double a, double b) {
        char text[80];
        // %g drops trailing zeros, so 400.0 prints as "400" and 12.5 stays "12.5"; the expected
        // texts rely on this.
        std::snprintf(text, sizeof text, "%s %g %g", what, a, b);
        calls.push_back(text);
    }
    Calls calls;
};

TEST_F(ViewCommands, ReadoutsAndWindowGoToTheFrame) {
    RecordingFrame frame;
    // The global points at a local object, so it must be cleared before the test returns. An
    // ASSERT in the loop would return early and skip that.
    gImageViewFrame = &frame;
    Answer("1:CurAnnType", "2");
    Answer("1:CurAnnDens", "12.5");
    Answer("1:CurAnnSurf", "3.25");
    Answer("1:GetCurWidth", "400");
    Answer("1:GetCurCenter", "40");
    // Without a CT the density becomes 255 with value 0, although the control still answers 12.5,
    // while the surface is passed on either way. Preset 2 is selected by index; -1 and 5 lie
    // outside the five presets, so the current window 400/40 is shown as the user's own.
    struct Row {
        const char* ct;
        const char* preset;
        Calls expected;
    } rows[] = {
        {"1", "2", {"density 2 12.5", "surface 2 3.25", "preset 2 0"}},
        {"0", "-1", {"density 255 0", "surface 2 3.25", "user 400 40"}},
        {"0", "5", {"density 255 0", "surface 2 3.25", "user 400 40"}},
    };
    for (const Row& row : rows) {
        Answer("1:IsImageCT", row.ct);
        Answer("1:GetCurContrastSelected", row.preset);
        m_view->ShowMeasureValues();
        m_view->ShowCurrentContrast();
        EXPECT_EQ(frame.calls, row.expected) << row.ct << " " << row.preset;
        frame.calls.clear();
    }
    gImageViewFrame = nullptr;
}

} // namespace
} // namespace viewtest

namespace viewtest {
namespace {

using FirstUpdate = ViewFixture;

// At the first update the controls are made with the remembered count, and control 0 gets the base key,
// the annotation level and the multi-mode setting.
TEST_F(FirstUpdate, BindsTheControlsOnce) {
    m_view->m_nViewportCount = 1;
    // The remembered count wins over the current 1; once used it goes back to -1, meaning none is
    // remembered.
    m_view->m_nSavedViewportCount = 4;
    // Choice 1 gives gAnnotLevel to viewport 0, which is why "1111" is expected on it.
    gAnnotApplyChoice = 1;
    std::snprintf(gAnnotLevel, sizeof gAnnotLevel, "%s", "1111");
    std::snprintf(gAnnotLevelOff, sizeof gAnnotLevelOff, "%s", "0000");
    gMultiMode = 1;
    m_view->OnInitialUpdate();
    FinishPass();
    EXPECT_EQ(m_view->GetViewportCount(), 4);
    EXPECT_EQ(m_view->m_nSavedViewportCount, -1);
    Calls binding;
    // Keeps viewport 0's calls only, without the position reset and undo that multi-mode sends to
    // unpinned viewports.
    for (const std::string& call : Take())
        if (call.rfind("0:", 0) == 0 && call.find("SetInitPosition") == std::string::npos &&
            call.find("UndoAll") == std::string::npos)
            binding.push_back(call);
    // The level appears twice: "0000" before the base key is set, then "1111" after it, so the
    // chosen level is the one that stands.
    EXPECT_EQ(binding, (Calls{"0:IndexCurrent=0", "0:AnnotateLevel=\"0000\"",
                              "0:SetBaseAnnotKey(\"SOFTWARE\\Q7M\\PELLIX1.0\")", "0:AnnotateLevel=\"1111\"",
                              "0:MultiMod=1"}));
}

// A grid change that cannot make all its controls leaves the grid as it was: the controls it had made go
// again, and the person is told which program file is at fault.
TEST_F(FirstUpdate, AGridThatCannotMakeItsControlsTakesBackThoseItMade) {
    Grid(1);
    {
        // Guards the shared log for this one write; the block releases it before SetViewportCount
        // makes controls.
        std::lock_guard<std::mutex> guard(m_log->lock);
        m_log->controlsLeft = 2; // viewports 1 and 2 are made, viewport 3 cannot be
    }
    // Set up before the failing call, so that its message box is answered instead of waiting for a
    // person.
    uitest::MessageBoxAnswers boxes({"OK"});
    EXPECT_EQ(m_view->SetViewportCount(6), 0);
    EXPECT_EQ(m_view->GetViewportCount(), 1);
    ASSERT_NE(m_view->m_pViewports[0], nullptr);
    // Checks the slots to the end of the array, both those filled and taken back and those never
    // reached.
    for (int i = 1; i < kMaxViewports; ++i)
        EXPECT_EQ(m_view->m_pViewports[i], nullptr) << "viewport " << i;
    // Counts the real child windows, since an empty slot alone would not show that its window was
    // destroyed.
    int controls = 0;
    for (HWND child = ::GetWindow(m_view->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ++controls;
    EXPECT_EQ(controls, 1) << "only the first viewport's control stays in the view";
    EXPECT_TRUE(m_view->GetCellRect(1).IsRectEmpty()) << "the cells are those of one viewport";
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_NE(boxes.Seen()[0].text.find("recording_morvane.ocx"), std::string::npos) << boxes.Seen()[0].text;
    EXPECT_EQ(m_view->GetNoticeText(), "") << "the grid still holds a control";
}

} // namespace
} // namespace viewtest
