// The main frame: its two layouts and the way between them, closing, the command table of its tool rows
// reaching the grid, the cine modes, the exam list, the menus' greying, and the wheel.
#include "tests/frame/FrameFixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CFrameMenuBar.h"
#include "platform/mfc/CMenu.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commdlg.h"
#include "platform/win32/codepage.h"
#include "platform/win32/output_file.h"
#include "tests/frame/FrameTestResources.h"
#include "tests/support/PdfPages.h"
#include "tests/support/msgbox_test_support.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/CListTree.h"
#include "viewer/shell/CSettings.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace frametest {
namespace {

using namespace frame_ids;

// The fixture supplies the frame in m_frame and a recording grid in m_grid. Tests drive the frame
// through window messages, clicks or its own methods, then compare m_grid.Joined(), the recorded
// calls in order with a space between them. This test checks the state before any layout switch:
// both layouts' panes exist, and the splitters decide which of them is seen.
TEST_F(MainFrame, StartsOnTheFlatListLayoutWithNoToolRow) {
    EXPECT_EQ(gMainFrame, m_frame);
    EXPECT_EQ(gViewerLayoutActive, 0);
    EXPECT_EQ(gHierarchicalLists, 0);
    for (CImageToolBar* bar :
         {&m_frame->GridBar(), &m_frame->NavigationBar(), &m_frame->MeasuresBar(), &m_frame->ZoomBar()})
        EXPECT_FALSE(Visible(*bar));
    // GetHiddenRow gives the index of the pane the splitter hides: 0 here, and 1 after the switch
    // to the viewer layout, when the lists are the hidden row.
    EXPECT_EQ(m_frame->OuterSplitter().GetHiddenRow(), 0);      // the viewer layout
    EXPECT_EQ(m_frame->ListRowSplitter().GetHiddenColumn(), 0); // the plain window
    ASSERT_NE(gListStudyRoot[kListLayout], nullptr);
    EXPECT_GT(gListStudyRoot[kListLayout]->GetListCtrl().GetItemCount(), 0);
    EXPECT_EQ(m_frame->PresetPanel().GetPresetCount(), 2);
    uitest::GrabToPng(m_frame->m_hWnd, "frame_list_layout");
}

// One frame goes through the whole cycle: list layout, viewer layout, a close that only goes back,
// a second visit to the viewer layout, then a close that destroys the window. The steps depend on
// each other, so their order matters.
TEST_F(MainFrame, SwitchesToTheViewerLayoutAndCloseGoesBackThenEnds) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    EXPECT_EQ(gViewerLayoutActive, 1);
    for (CImageToolBar* bar :
         {&m_frame->GridBar(), &m_frame->NavigationBar(), &m_frame->MeasuresBar(), &m_frame->ZoomBar()})
        EXPECT_TRUE(Visible(*bar));
    EXPECT_EQ(m_frame->OuterSplitter().GetHiddenRow(), 1);
    EXPECT_EQ(m_frame->ViewerRowSplitter().GetHiddenColumn(), 1); // the first switch hides the lists
    // Joined() compares the whole list, so an extra call, a missing one or another order fails
    // here.
    EXPECT_EQ(m_grid.Joined(),
              "ShowMeasureValues() ShowCurrentContrast() UpdateAnnotParamsFirst(1,16777215,0,0)");

    // The exam list command shows the lists again, and later switches keep that choice.
    m_frame->SendMessage(WM_COMMAND, kExamList, 0);
    uitest::PumpPending();
    // -1 means the splitter hides no column, so the lists and the grid stand side by side.
    EXPECT_EQ(m_frame->ViewerRowSplitter().GetHiddenColumn(), -1);
    uitest::GrabToPng(m_frame->m_hWnd, "frame_viewer_layout");

    m_grid.calls.clear();
    ASSERT_NE(gListTree, nullptr);
    // The multi-frame mark is set by hand so that the close has something to reset; without it the
    // check for 0 further down would pass even if nothing were cleared.
    gListTree->SetMultiFrameStarted(1);
    // In the viewer layout WM_CLOSE is taken as the way back to the lists: the window must survive
    // it, and the grid is reduced to one viewport and emptied.
    m_frame->SendMessage(WM_CLOSE, 0, 0);
    uitest::PumpPending();
    ASSERT_TRUE(::IsWindow(m_frame->m_hWnd));
    EXPECT_EQ(gViewerLayoutActive, 0);
    EXPECT_EQ(gListTree->GetMultiFrameStarted(), 0);
    EXPECT_EQ(m_frame->OuterSplitter().GetHiddenRow(), 0);
    EXPECT_EQ(m_grid.Joined(), "SetViewportCount(1) CleanMultiFrame() StopCineThread() CloseAllViewports()");

    // The first switch of this test hid the lists. This later one must not, because the exam list
    // command has shown them since.
    m_frame->ToggleViewerLayout();
    EXPECT_EQ(m_frame->ViewerRowSplitter().GetHiddenColumn(), -1);
    // The frame has to be back in the list layout here, or the next WM_CLOSE would only change the
    // layout again.
    m_frame->ToggleViewerLayout();

    m_grid.calls.clear();
    // The handle is copied because an MFC frame deletes its C++ object when its window is
    // destroyed, so m_frame->m_hWnd cannot be read after the close.
    const HWND hwnd = m_frame->m_hWnd;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    uitest::PumpPending();
    EXPECT_FALSE(::IsWindow(hwnd));
    // The frame object has gone with its window; the pointer is cleared so that nothing uses it
    // again.
    m_frame = nullptr;
    EXPECT_EQ(m_grid.Joined(), "ClearAnnotationHistory()");
}

// "Liste des examens" on the menu bar shows or hides the viewer layout's lists column. Whatever a person
// clicked in the list layout before (where the item is greyed and does nothing), every start's first viewer
// layout comes without the lists, and there each click shows or hides them.
TEST_F(MainFrame, EveryStartHidesTheListsAndEachExamListClickTogglesThem) {
    // Both parities are tried. If the clicks on the greyed item were counted after all, 1 and 3
    // clicks would give another first viewer layout than 0 and 2.
    for (const int clicksBefore : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(clicksBefore) + " clicks in the list layout");
        if (m_frame && ::IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow();
        uitest::PumpPending();
        // The globals are reset after the old window has gone and before the new frame is built,
        // so that each pass stands for a fresh start and inherits no layout or list choice from
        // the pass before.
        ResetGlobals();
        m_frame = new CMainFrame;
        m_frame->SetImageViewCommands(&m_grid);
        CCreateContext context;
        // The frame is loaded from a resource with a menu because this test clicks on the menu bar
        // control, which it looks up below by AFX_IDW_MENUBAR.
        ASSERT_TRUE(m_frame->LoadFrameFrom(AfxGetResourceHandle(), kFrameTestMenu,
                                           WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, &context));
        m_frame->MoveWindow(&m_frameRect);
        m_frame->InitialUpdateFrame(nullptr, TRUE);
        uitest::PumpPending();
        auto* bar = static_cast<CFrameMenuBar*>(m_frame->GetControlBar(AFX_IDW_MENUBAR));
        ASSERT_NE(bar, nullptr);
        const CRect item = bar->GetItemRect(1);
        ASSERT_FALSE(item.IsRectEmpty());
        const auto clickItem = [&] {
            uitest::MouseClick(bar->m_hWnd, item.CenterPoint());
            uitest::PumpPending();
        };
        // GetMenuState answers -1, with every bit set, for an item that is not there, so a missing
        // item would also read as greyed. The check that it is not greyed in the viewer layout
        // rules that out.
        const auto greyed = [&] {
            return (::GetMenuState(::GetMenu(m_frame->m_hWnd), kExamList, MF_BYCOMMAND) & MF_GRAYED) != 0;
        };
        EXPECT_TRUE(greyed()) << "no lists column to show in the list layout";
        for (int i = 0; i < clicksBefore; ++i)
            clickItem();
        m_frame->ToggleViewerLayout();
        uitest::PumpPending();
        EXPECT_FALSE(greyed());
        EXPECT_EQ(m_frame->ViewerRowSplitter().GetHiddenColumn(), 1)
            << "the first viewer layout starts without";
        // The column starts hidden (1), so three clicks give shown, hidden, shown: -1, 1, -1, with
        // gExamListShown at 1, 0, 1. Ending on shown matters: the next pass must start hidden
        // although this one left the lists visible.
        for (const int hidden : {-1, 1, -1}) {
            clickItem();
            EXPECT_EQ(m_frame->ViewerRowSplitter().GetHiddenColumn(), hidden);
            EXPECT_EQ(gExamListShown, hidden == -1 ? 1 : 0);
        }
        m_frame->ToggleViewerLayout(); // back to the lists: the item greys again
        uitest::PumpPending();
        EXPECT_TRUE(greyed());
    }
}

// View > Toolbar shows and hides the grid row in either layout, as the frame's own toolbar item does; the
// measures and zoom items are the ones greyed in the list layout.
TEST_F(MainFrame, TheViewMenusToolbarItemShowsAndHidesTheGridRowInTheListLayout) {
    // The fixture's frame is replaced by one loaded with the test menu, since the View menu has to
    // be opened by a real click on the menu bar.
    m_frame->DestroyWindow();
    uitest::PumpPending();
    ResetGlobals();
    m_frame = new CMainFrame;
    m_frame->SetImageViewCommands(&m_grid);
    CCreateContext context;
    ASSERT_TRUE(m_frame->LoadFrameFrom(AfxGetResourceHandle(), kFrameTestMenu,
                                       WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, &context));
    m_frame->MoveWindow(&m_frameRect);
    m_frame->InitialUpdateFrame(nullptr, TRUE);
    uitest::PumpPending();
    auto* bar = static_cast<CFrameMenuBar*>(m_frame->GetControlBar(AFX_IDW_MENUBAR));
    ASSERT_NE(bar, nullptr);
    const CRect view = bar->GetItemRect(2);
    ASSERT_FALSE(view.IsRectEmpty());
    ASSERT_EQ(gViewerLayoutActive, 0);
    // The same item is chosen twice: the first choice shows the grid row, the second hides it
    // again.
    for (const bool shown : {true, false}) {
        // The choice is prepared before the click because an open menu runs its own message loop,
        // and the test gets no turn to pick an item until that menu has closed.
        const auto choice = uitest::ChooseFromNextMenu({"Barre d'&outils"});
        uitest::MouseClick(bar->m_hWnd, view.CenterPoint());
        EXPECT_TRUE(uitest::PumpUntil([&] { return choice->opened; }, 5000));
        uitest::PumpPending();
        EXPECT_TRUE(choice->chosen) << "the item is there to choose in the list layout";
        EXPECT_EQ(Visible(m_frame->GridBar()), shown);
        // Only the grid row may follow this item; the navigation row has to stay hidden in the
        // list layout.
        EXPECT_FALSE(Visible(m_frame->NavigationBar()));
        if (shown)
            uitest::GrabToPng(m_frame->m_hWnd, "frame_list_layout_grid_row");
    }
}

// A greyed button of a row shows the row's own picture: the rows' disabled pictures are their normal ones.
TEST_F(MainFrame, AGreyedButtonShowsItsNormalPicture) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    // One button from each of the four rows is enough, as the pictures belong to a row and not to
    // a single button.
    const struct {
        CImageToolBar* bar;
        UINT id;
    } buttons[] = {{&m_frame->GridBar(), 32961},
                   {&m_frame->NavigationBar(), kFirstImage},
                   {&m_frame->MeasuresBar(), kCmdToolDistance},
                   {&m_frame->ZoomBar(), kZoomIn}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        RECT r{};
        b.bar->GetItemRect(b.bar->CommandToIndex(b.id), &r);
        const std::vector<DWORD> enabled = uitest::GrabPixels(b.bar->m_hWnd, r);
        // The button is disabled directly in the toolbar control, so the picture can be compared
        // without bringing the frame into a state that greys it.
        b.bar->GetToolBarCtrl().EnableButton(static_cast<int>(b.id), FALSE);
        // The redraw is done at once; otherwise the pixels grabbed next could still be those of
        // the enabled button.
        b.bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::vector<DWORD> greyed = uitest::GrabPixels(b.bar->m_hWnd, r);
        // This guards the comparison below: if the button had become enabled again, equal pictures
        // would prove nothing.
        EXPECT_FALSE(b.bar->GetToolBarCtrl().IsButtonEnabled(static_cast<int>(b.id)));
        EXPECT_EQ(greyed, enabled);
        b.bar->GetToolBarCtrl().EnableButton(static_cast<int>(b.id), TRUE);
    }
}

// The values index the bars array in EveryToolRowCommandReachesTheGridAsTheTableSays, so both must
// keep the same order.
enum Bar { kGridRow, kNavigationRow, kMeasuresRow, kZoomRow };

// One click on a tool row, the state it happens in, and the exact calls expected from it.
struct CommandCase {
    Bar bar;
    UINT id;
    // Becomes the recording grid's answer to whether an image is playing.
    bool playing;
    // When true, the test calls EnableEffect(2) on the frame before the click.
    bool effect;
    // An empty string means that the click must not reach the grid at all.
    const char* calls; // what the grid receives
};

// The commands 32960 to 32967 stand for 1, 2, 4, 6, 9, 12, 16 and 20 cells. For example, 32962
// with nothing playing ends both cine modes, sets 4 viewports and then has the grid lay itself out
// with OnSize. In the rows with an effect, the single EnableEffects(2) comes from the test's own
// preparation, and the click adds nothing to it.
const CommandCase kCommands[] = {
    {kGridRow, 32960, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(1) OnSize(4,0,0)"},
    {kGridRow, 32961, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(2) OnSize(4,0,0)"},
    {kGridRow, 32962, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(4) OnSize(4,0,0)"},
    {kGridRow, 32963, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(6) OnSize(4,0,0)"},
    // The nine-cell grid leaves the cine modes as they are.
    {kGridRow, 32964, false, false, "SetViewportCount(9) OnSize(4,0,0)"},
    {kGridRow, 32965, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(12) OnSize(4,0,0)"},
    {kGridRow, 32966, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(16) OnSize(4,0,0)"},
    {kGridRow, 32967, false, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(20) OnSize(4,0,0)"},
    // The sizes up to nine cells wait for a playing image; every size waits for a running cine.
    {kGridRow, 32960, true, false, ""},
    {kGridRow, 32963, true, false, ""},
    {kGridRow, 32964, true, false, ""},
    {kGridRow, 32965, true, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(12) OnSize(4,0,0)"},
    {kGridRow, 32967, true, false, "EndManualCine(0) EndAutoCine(0) SetViewportCount(20) OnSize(4,0,0)"},
    {kGridRow, 32964, false, true, "EnableEffects(2)"},
    {kGridRow, 32967, false, true, "EnableEffects(2)"},
    {kNavigationRow, kTextOverlay, false, false, "ToggleTextOverlay() RefreshAll()"},
    {kNavigationRow, kTextOverlay, true, false, ""},
    {kZoomRow, kZoomIn, false, false, "ZoomIn()"},
    {kZoomRow, kUndoZoom, false, false, "UndoZoom()"},
    {kZoomRow, kZoomOut, false, false, "ZoomOut()"},
    {kZoomRow, kFlipVertical, false, false, "FlipVertical()"},
    {kZoomRow, kFlipHorizontal, false, false, "FlipHorizontal()"},
    {kZoomRow, kRotateRight, false, false, "RotateRight()"},
    {kZoomRow, kRotateLeft, false, false, "RotateLeft()"},
    {kZoomRow, kInvert, false, false, "InvertImage()"},
    {kZoomRow, kInvert, true, false, ""},
    {kZoomRow, kLoupe, false, false, "ShowLoupe()"},
    {kZoomRow, kLoupe, true, false, ""},
    {kMeasuresRow, kCmdToolDistance, false, false, "SetToolDistance()"},
    {kMeasuresRow, kCmdToolRectangle, false, false, "SetToolRectangle()"},
    {kMeasuresRow, kCmdToolEllipse, false, false, "SetToolEllipse()"},
    {kMeasuresRow, kCmdToolFreehand, false, false, "SetToolFreehand()"},
    {kMeasuresRow, kCmdToolArrow, false, false, "SetToolArrow()"},
    {kMeasuresRow, kCmdToolText, false, false, "SetToolText()"},
    {kMeasuresRow, kCmdToolAngle, false, false, "SetToolAngle()"},
    {kMeasuresRow, kCmdToolCobbAngle, false, false, "SetToolCobbAngle()"},
    {kMeasuresRow, kCmdToolDistanceLines, false, false, "SetToolDistanceLines()"},
    {kMeasuresRow, kCmdToolSelectPart, false, false, "SetToolSelectPart()"},
    {kMeasuresRow, kCmdToolDistance, true, false, ""},
    {kMeasuresRow, kCmdToolDistance, false, true, "EnableEffects(2)"},
    {kMeasuresRow, kUndoAll, false, false, "UndoAllTransformationsOnAll()"},
};

// A settings store that cannot be written when the viewer closes (a full medium) is said on screen, in a box
// the person closes, before the window goes; a store the session did not change is not written and says
// nothing. The box is kept as frame_settings_not_saved_1.png.
TEST_F(MainFrame, ClosingSaysWhenTheChangedSettingsCannotBeSaved) {
    // Stands in for the file writer of the settings store: no byte is written, and each attempt is
    // counted.
    class FullMedium : public FileRewrite {
    public:
        explicit FullMedium(int& writes) : m_writes(writes) {}

    protected:
        // Returning kWrite without writing is what the store takes for a failed save, which leads
        // to the message box expected below.
        Step WriteWhole(const char*, const BYTE*, uint64_t) override {
            ++m_writes;
            return kWrite;
        }

    private:
        // The count lives in the test and not in this object, because the store makes its writer
        // through a factory and the test never holds the writer itself.
        int& m_writes;
    };
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        // The first pass closes the fixture's frame and leaves m_frame null, so the second pass
        // builds its own.
        if (!m_frame) {
            m_frame = new CMainFrame;
            m_frame->SetImageViewCommands(&m_grid);
            CCreateContext context;
            ASSERT_TRUE(m_frame->Create(nullptr, "Galdric", WS_OVERLAPPEDWINDOW, m_frameRect, nullptr,
                                        nullptr, 0, &context));
            uitest::PumpPending();
        }
        // Declared before the store, so that the counter outlives the factory and the writers that
        // refer to it.
        int writes = 0;
        CSettings settings((m_tmp / "KXSettings.ini").c_str(),
                           [&writes] { return std::make_unique<FullMedium>(writes); });
        // The global points at a local object for the length of the close and is set back to null
        // before that object leaves its scope.
        gSettings = &settings;
        // This one value is what makes the store differ from its file; in the unchanged pass
        // nothing is set, so the close has nothing to write.
        if (changed)
            settings.SetString("MultiMode Settings", "OuiNon", "0");
        const HWND hwnd = m_frame->m_hWnd;
        std::vector<uitest::MessageBoxSeen> seen;
        {
            // The answers must be ready before WM_CLOSE is sent: the box is modal, so SendMessageA
            // does not return until somebody has closed it.
            uitest::MessageBoxAnswers person({"OK"});
            person.KeepPictures("frame_settings_not_saved");
            ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
            uitest::PumpPending();
            // The record is copied out here because the object that keeps it ends with this block.
            seen = person.Seen();
        }
        gSettings = nullptr;
        EXPECT_FALSE(::IsWindow(hwnd));
        m_frame = nullptr;
        // Exactly one attempt is expected for a changed store: a failed save is not tried a second
        // time.
        EXPECT_EQ(writes, changed ? 1 : 0);
        ASSERT_EQ(seen.size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_NE(seen[0].text.find("KXSettings.ini"), std::string::npos) << seen[0].text;
            // The window is destroyed by now, so its handle serves only as a value to compare with
            // the owner noted while the box was open.
            EXPECT_EQ(seen[0].owner, hwnd) << "over the viewer, which is still there";
            EXPECT_TRUE(seen[0].answered);
        }
    }
}

// Each row of kCommands is played on the same frame, so everything a row changes has to be undone
// at the end of the loop before the next row starts.
TEST_F(MainFrame, EveryToolRowCommandReachesTheGridAsTheTableSays) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CImageToolBar* bars[] = {&m_frame->GridBar(), &m_frame->NavigationBar(), &m_frame->MeasuresBar(),
                             &m_frame->ZoomBar()};
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(testing::Message()
                     << "command " << c.id << " playing " << c.playing << " effect " << c.effect);
        m_grid.calls.clear();
        m_grid.playing = c.playing ? TRUE : FALSE;
        // This comes after the list was cleared, so the EnableEffects(2) it causes is part of the
        // expected calls.
        if (c.effect)
            m_frame->EnableEffect(2);
        Click(*bars[c.bar], c.id);
        EXPECT_EQ(m_grid.Joined(), c.calls);
        // A tool button stays down only when its tool was set.
        if (c.bar == kMeasuresRow) {
            // rfind with position 0 is a test for a prefix. "SetToolText()" passes, while an empty
            // string and "UndoAllTransformationsOnAll()" do not, so those buttons have to be up
            // after the click.
            const bool set = std::string(c.calls).rfind("SetTool", 0) == 0;
            EXPECT_EQ(bars[c.bar]->GetToolBarCtrl().IsButtonChecked(static_cast<int>(c.id)) != 0, set);
        }
        // The argument 1 switches the effects off again, as the end of a cine does in
        // CineModesSwitchAndStop.
        if (c.effect)
            m_frame->EnableEffect(1);
        // A click on a button that is still down only raises it and sends the grid nothing. The
        // distance tool occurs in several rows, so its button must be up before each of them;
        // releasing the zoom group raises the measure tools too.
        m_frame->ReleaseToolButtons(kZoomToolGroup, 0);
        m_grid.playing = FALSE;
    }
}

// The measure buttons act as a group of which at most one is down, though all of them may be up.
TEST_F(MainFrame, AToolButtonRaisesTheOthersAndAClickUpKeepsTheTool) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CImageToolBar& measures = m_frame->MeasuresBar();
    m_grid.calls.clear();
    Click(measures, kCmdToolDistance);
    Click(measures, kCmdToolRectangle);
    EXPECT_FALSE(measures.GetToolBarCtrl().IsButtonChecked(kCmdToolDistance));
    EXPECT_TRUE(measures.GetToolBarCtrl().IsButtonChecked(kCmdToolRectangle));
    // The third click raises the button that is down. No third call is recorded, so the grid keeps
    // the rectangle tool although no button shows it.
    Click(measures, kCmdToolRectangle);
    EXPECT_FALSE(measures.GetToolBarCtrl().IsButtonChecked(kCmdToolRectangle));
    EXPECT_EQ(m_grid.Joined(), "SetToolDistance() SetToolRectangle()");
}

// One call of ReleaseToolButtons with its result: keep is the command whose button should stay
// down, and the four flags tell which of the pressed buttons must be up afterwards.
struct ReleaseCase {
    int group;
    UINT keep;
    bool loupeUp, distanceUp, textUp, overlayUp;
};

TEST_F(MainFrame, ReleasingToolButtonsByGroup) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    // In the second row the measure group is released while the text tool is kept: distance goes
    // up, text stays down, and the loupe and the overlay, which belong to other groups, are left
    // alone. Group 4 is no known group and raises nothing.
    const ReleaseCase cases[] = {
        {kZoomToolGroup, kLoupe, true, true, true, false}, // group 1 raises the loupe whatever is kept
        {kMeasureToolGroup, kCmdToolText, false, true, false, false},
        {kNavigationToolGroup, 0, false, false, false, true},
        {4, 0, false, false, false, false},
    };
    CToolBarCtrl& zoom = m_frame->ZoomBar().GetToolBarCtrl();
    CToolBarCtrl& measures = m_frame->MeasuresBar().GetToolBarCtrl();
    CToolBarCtrl& navigation = m_frame->NavigationBar().GetToolBarCtrl();
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group);
        // All four buttons are pressed anew for each case, directly in the controls, so a button
        // found up was raised by the call under test.
        zoom.CheckButton(kLoupe, TRUE);
        measures.CheckButton(kCmdToolDistance, TRUE);
        measures.CheckButton(kCmdToolText, TRUE);
        navigation.CheckButton(kTextOverlay, TRUE);
        m_grid.calls.clear();
        m_frame->ReleaseToolButtons(c.group, c.keep);
        EXPECT_EQ(!zoom.IsButtonChecked(kLoupe), c.loupeUp);
        EXPECT_EQ(!measures.IsButtonChecked(kCmdToolDistance), c.distanceUp);
        EXPECT_EQ(!measures.IsButtonChecked(kCmdToolText), c.textUp);
        EXPECT_EQ(!navigation.IsButtonChecked(kTextOverlay), c.overlayUp);
        // A raised tool's command runs with its button up: no tool changes.
        EXPECT_EQ(m_grid.Joined(), "");
        navigation.CheckButton(kTextOverlay, FALSE);
    }
}

// Only one cine mode runs at a time, and gActiveCineCommand holds the command of the running one,
// or 0. A click on the other mode's button changes over, and a click on the running mode's button
// stops it.
TEST_F(MainFrame, CineModesSwitchAndStop) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CImageToolBar& navigation = m_frame->NavigationBar();
    m_grid.calls.clear();
    Click(navigation, kManualCine);
    EXPECT_EQ(gActiveCineCommand, kManualCine);
    // The flag is one less than the argument given to the grid: EnableEffects(2) goes with 1,
    // EnableEffects(1) with 0.
    EXPECT_EQ(m_frame->GetEffectFlag(), 1);
    EXPECT_EQ(m_grid.Joined(), "EnableEffects(2) StartManualCine() SetCineModeFlag(1)");

    m_grid.calls.clear();
    // Manual cine is still running at this click, so it has to be ended and its flag cleared
    // before the automatic one starts.
    Click(navigation, kAutoCine);
    // The recording grid is told by hand that auto cine runs, and only after the click, so the
    // frame finds it running from the next command on.
    m_grid.autoCine = TRUE;
    EXPECT_EQ(gActiveCineCommand, kAutoCine);
    EXPECT_FALSE(navigation.GetToolBarCtrl().IsButtonChecked(kManualCine));
    EXPECT_TRUE(navigation.GetToolBarCtrl().IsButtonChecked(kAutoCine));
    EXPECT_EQ(m_grid.Joined(),
              "EndManualCine(2) SetCineModeFlag(0) EnableEffects(2) StartAutoCine() SetCineModeFlag(1)");

    // While it runs the grid keeps its size.
    m_grid.calls.clear();
    // With no cine running this button would give the four calls of its row in kCommands, ending
    // in SetViewportCount(4) and OnSize; here none of them may come.
    Click(m_frame->GridBar(), 32962);
    EXPECT_EQ(m_grid.Joined(), "");

    // The grid still reports auto cine as running during this click, which is why the click counts
    // as a stop and not as a new start.
    Click(navigation, kAutoCine);
    m_grid.autoCine = FALSE;
    EXPECT_EQ(gActiveCineCommand, 0u);
    EXPECT_EQ(m_frame->GetEffectFlag(), 0);
    EXPECT_FALSE(navigation.GetToolBarCtrl().IsButtonChecked(kAutoCine));
    EXPECT_EQ(m_grid.Joined(), "EndAutoCine(0) SetCineModeFlag(0) EnableEffects(1)");
}

// Manual cine ended by the browser (a series unloaded or another one loaded), then the grid changed or not:
// the first click on the manual cine button starts it again.
TEST_F(MainFrame, ManualCineStartsOnTheFirstClickAfterItsEnd) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CImageToolBar& navigation = m_frame->NavigationBar();
    // The second pass puts a change of the grid between the end of the cine and the next click, as
    // that command also calls EndManualCine and must not upset the state of the button.
    for (const bool gridChange : {false, true}) {
        SCOPED_TRACE(gridChange ? "grid change" : "unload");
        Click(navigation, kManualCine);
        ASSERT_EQ(m_grid.manualCine, 1);
        // The cine ends from the grid's side, without a click on its button. The frame must still
        // drop its effect flag, or the next click would be taken for a stop.
        m_grid.EndCineModes(); // the browser's unload or series change
        ASSERT_EQ(m_frame->GetEffectFlag(), 0);
        if (gridChange)
            Click(m_frame->GridBar(), 32962);
        // The calls of the ending and of the grid change are dropped, so that only those of the
        // click are compared.
        m_grid.calls.clear();
        Click(navigation, kManualCine);
        EXPECT_EQ(m_grid.Joined(), "EnableEffects(2) StartManualCine() SetCineModeFlag(1)");
        EXPECT_EQ(m_grid.manualCine, 1);
        EXPECT_TRUE(navigation.GetToolBarCtrl().IsButtonChecked(kManualCine));
        // The second click stops it.
        Click(navigation, kManualCine);
        EXPECT_EQ(m_grid.manualCine, 0);
        EXPECT_EQ(m_frame->GetEffectFlag(), 0);
    }
}

TEST_F(MainFrame, MenusGreyWhatIsNotOfferedAndLoseTheStatusAndEffectsBars) {
    // The layouts are tried in the order 0, 1, so a single toggle at the start of the second pass
    // is enough.
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout ? "viewer layout" : "list layout");
        if (layout)
            m_frame->ToggleViewerLayout();
        // A popup of the test's own takes the place of the frame's menu; the frame knows it only
        // by the handle in the message sent below.
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        // Every item greyed, as a showing in the other layout may have left the frame's own menu: what is
        // offered here is enabled again.
        for (UINT id : {kPrintPage, kCopy, kStatusBar, kEffectsBar, kMeasuresBar, kViewToolBar,
                        kConfigMeasures, kConfigCine, kPatientStudyLists, kStudyRootList, kConfigDisplay})
            menu.AppendMenu(MF_STRING | MF_GRAYED, id, "item");
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
        // An item that was removed would answer -1 and so read as greyed too. That is why the two
        // removed bars are compared with -1 itself.
        const auto grey = [&](UINT id) { return (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
        EXPECT_EQ(menu.GetMenuState(kStatusBar, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_EQ(menu.GetMenuState(kEffectsBar, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_TRUE(grey(kPrintPage));
        EXPECT_TRUE(grey(kConfigMeasures));
        EXPECT_TRUE(grey(kPatientStudyLists));
        EXPECT_FALSE(grey(kStudyRootList));
        EXPECT_FALSE(grey(kConfigDisplay));
        // Where the item is offered in one layout only, greying is compared with the layout: true
        // for 0, false for 1. As every item begins greyed, the false needs the frame to enable it
        // actively.
        EXPECT_EQ(grey(kCopy), layout == 0);
        EXPECT_EQ(grey(kConfigCine), layout == 0);
        EXPECT_EQ(grey(kMeasuresBar), layout == 0);
        EXPECT_FALSE(grey(kViewToolBar));
        // In the viewer layout the rows are shown, and their items checked.
        EXPECT_EQ((menu.GetMenuState(kViewToolBar, MF_BYCOMMAND) & MF_CHECKED) != 0, layout == 1);
        menu.DestroyMenu();
    }
}

// The print command's dialog, answered by the test, and the print service's steps it may refuse.
struct PrintSeams {
    static inline platform::PrintDialogAnswer answer;
    static inline bool accept = true;
    static inline int dialogs = 0;
    static inline DWORD flags = 0;
    static inline int refused = -1; // a PrintStep, or -1

    static bool Answer(const platform::PrintDialogRequest& request, platform::PrintDialogAnswer& out) {
        ++dialogs;
        flags = request.flags;
        // The answer is filled in only on acceptance, so a cancelled dialog leaves the caller's
        // target as it was.
        if (accept)
            out = answer;
        return accept;
    }
    static bool Refuse(platform::PrintStep step) { return static_cast<int>(step) == refused; }
};

// The print command: the dialog, then the grid's printing steps on one landscape page whose drawing
// rectangle is inset by 20 dots; a cancel prints nothing and says nothing; a refused step aborts the
// document and says so. In the list layout there is nothing to print.
TEST_F(MainFrame, PrintPutsTheGridOnOneLandscapePageOrSaysWhyNot) {
    // The page is 297 by 210 mm: 297 / 25.4 * 100 gives 1169 dots and 210 / 25.4 * 100 gives 827.
    constexpr int kDpi = 100; // A4 landscape: 1169 x 827 dots
    const std::string pdf = m_tmp / "printed.pdf";
    PrintSeams::answer.target.outputFile = pdf;
    PrintSeams::answer.dotsPerInch = kDpi;
    // The hooks apply to the whole program, so the earlier ones are kept and put back at the end
    // of the test.
    const auto previousDialog = platform::SetPrintDialogPresenter(&PrintSeams::Answer);
    const auto previousFault = platform::SetPrintFault(&PrintSeams::Refuse);
    using S = platform::PrintStep;
    // In each row where printing began, OnEndPrinting follows, even after a refusal. OnPrint(1) is
    // missing when the document or the page could not be started, as there is no page to draw on.
    struct Case {
        const char* name;
        int layout;
        bool accept;
        int refused;
        int dialogs;
        const char* calls;
        bool message;
        bool printed;
    } const cases[] = {
        {"list layout", 0, true, -1, 0, "", false, false},
        {"printed", 1, true, -1, 1, "OnBeginPrinting() OnPrint(1) OnEndPrinting()", false, true},
        {"cancelled", 1, false, -1, 1, "", false, false},
        {"document refused", 1, true, int(S::StartDoc), 1, "OnBeginPrinting() OnEndPrinting()", true, false},
        {"page refused", 1, true, int(S::StartPage), 1, "OnBeginPrinting() OnEndPrinting()", true, false},
        {"page end refused", 1, true, int(S::EndPage), 1, "OnBeginPrinting() OnPrint(1) OnEndPrinting()",
         true, false},
        {"document end refused", 1, true, int(S::EndDoc), 1, "OnBeginPrinting() OnPrint(1) OnEndPrinting()",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.layout != gViewerLayoutActive)
            m_frame->ToggleViewerLayout();
        uitest::PumpPending();
        // The file of an earlier case is removed first, so that its presence afterwards speaks
        // only for this one.
        std::filesystem::remove(pdf);
        PrintSeams::accept = c.accept;
        PrintSeams::refused = c.refused;
        PrintSeams::dialogs = 0;
        m_grid.calls.clear();
        // The answer has to be waiting before the command, since a message box would otherwise
        // hold up SendMessage for good.
        uitest::MessageBoxAnswers boxes({"OK"});
        m_frame->SendMessage(WM_COMMAND, kPrintPage, 0);
        uitest::PumpPending();
        EXPECT_EQ(PrintSeams::dialogs, c.dialogs);
        EXPECT_EQ(m_grid.Joined(), c.calls);
        ASSERT_EQ(boxes.Seen().size(), c.message ? 1u : 0u);
        if (c.message) {
            // The language file gives its text in code page 1252 and the box's text is recorded as
            // UTF-8, so the expected text is converted before comparing.
            const CString text = gLangFile.GetText("MsgGaldricMainFram_ImpCanceled");
            EXPECT_EQ(boxes.Seen()[0].text, Cp1252ToUtf8(static_cast<const char*>(text)));
        }
        EXPECT_EQ(std::filesystem::exists(pdf), c.printed);
        // The flags are noted only when the dialog opens; without a dialog they would be those of
        // an earlier case.
        if (c.dialogs) {
            EXPECT_EQ(PrintSeams::flags,
                      static_cast<DWORD>(PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS |
                                         PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE));
        }
        if (!c.printed)
            continue;
        // 20 dots are taken off each side of the 1169 by 827 page: 1169 - 20 = 1149 and 827 - 20 =
        // 807.
        EXPECT_EQ(m_grid.printRect, CRect(20, 20, 1149, 807));
        EXPECT_EQ(pdftest::Info(pdf, "Title"), "Images - Tarvino");
        const pdftest::Page page = pdftest::RenderFirstPage(pdf, kDpi);
        ASSERT_FALSE(page.Empty());
        EXPECT_NEAR(page.width, 1169, 1); // the PDF page is in points, rounded by the renderer
        EXPECT_NEAR(page.height, 827, 1);
        // The stand-in grid paints its drawing rectangle black: the margin of 20 dots stays white.
        for (POINT p : {POINT{22, 22}, POINT{1146, 22}, POINT{22, 804}, POINT{1146, 804}, POINT{584, 413}})
            EXPECT_LT(page.Grey(p.x, p.y), 40) << p.x << "," << p.y;
        // These points lie 2 or 3 dots outside the rectangle, and the corner points before them 2
        // or 3 dots inside, so the softened edge of the rendered page falls between them and
        // cannot decide the result.
        for (POINT p : {POINT{17, 17}, POINT{1151, 17}, POINT{17, 809}, POINT{1151, 809}})
            EXPECT_GT(page.Grey(p.x, p.y), 215) << p.x << "," << p.y;
    }
    platform::SetPrintDialogPresenter(previousDialog);
    platform::SetPrintFault(previousFault);
}

// A medium that runs out while the PDF is written (the outputs' seam stands in for it): the print says the
// file could not be written, with the file and the cause, in the interface's language, and an earlier file
// of the name stays whole with nothing beside it; a PDF written whole replaces it.
TEST_F(MainFrame, APdfThatCannotBeWrittenWholeIsSaidAndKeepsTheEarlierFile) {
    // A folder of its own lets the test list everything that the print leaves behind.
    const std::filesystem::path folder = m_tmp / "pdfs";
    std::filesystem::create_directories(folder);
    const std::string pdf = folder / "printed.pdf";
    PrintSeams::answer.target.outputFile = pdf;
    PrintSeams::answer.dotsPerInch = 100;
    PrintSeams::accept = true;
    PrintSeams::refused = -1;
    const auto previousDialog = platform::SetPrintDialogPresenter(&PrintSeams::Answer);
    struct Medium {
        // The hook answers with the error code to pretend, here that of a full medium; a null hook
        // lets the file through.
        static int Full(const std::string&) { return ENOSPC; }
    };
    if (!gViewerLayoutActive)
        m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full medium" : "room enough");
        // The earlier file is written anew in both passes, so each can tell whether the print kept
        // it or replaced it.
        std::ofstream(pdf, std::ios::binary | std::ios::trunc) << "an earlier document";
        const auto previousFile = winfile::SetOutputCommitFault(full ? &Medium::Full : nullptr);
        uitest::MessageBoxAnswers boxes({"OK"});
        m_frame->SendMessage(WM_COMMAND, kPrintPage, 0);
        uitest::PumpPending();
        // The hook is put back as soon as the print is over, so that no later output of the
        // program meets the pretended failure.
        winfile::SetOutputCommitFault(previousFile);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // The whole folder is compared, so a temporary file left by a failed or a finished print
        // would show up as a second name.
        EXPECT_EQ(names, std::vector<std::string>{"printed.pdf"}) << "nothing left beside it";
        std::ifstream in(pdf, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (full) {
            ASSERT_EQ(boxes.Seen().size(), 1u);
            const CString text = gLangFile.GetText("MsgGaldricMainFram_PrintFileNotWritten");
            const CString cause = gLangFile.GetText("MsgOutput_Full");
            // The message has three lines: the sentence, the full path of the file, and the cause.
            EXPECT_EQ(boxes.Seen()[0].text, Cp1252ToUtf8(static_cast<const char*>(text)) + "\n" + pdf + "\n" +
                                                Cp1252ToUtf8(static_cast<const char*>(cause)));
            EXPECT_EQ(kept, "an earlier document");
        } else {
            EXPECT_TRUE(boxes.Seen().empty());
            // Beginning with %PDF shows that the new document has taken the place of the earlier
            // text.
            EXPECT_EQ(kept.rfind("%PDF", 0), 0u);
            EXPECT_EQ(pdftest::Info(pdf, "Pages"), "1");
        }
    }
    platform::SetPrintDialogPresenter(previousDialog);
}

TEST_F(MainFrame, OneWheelNotchMovesOneImage) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    ASSERT_NE(gListTree, nullptr);
    CTreeCtrl& tree = gListTree->GetTreeCtrl();
    // The tree is filled from the first patient of the test disc by name and id alone; the empty
    // keys leave the rest of the selection open.
    gListTree->SetKeys(gDicomDirPatients->name, gDicomDirPatients->patientId, "", "", "");
    gListTree->LoadByKeys(0, 1);
    uitest::PumpPending();
    // An image with a next sibling, shown as a click on it shows it.
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
        // The search goes along the siblings and down into the children of each before moving on.
        // It returns the first image that has another after it, or null when the tree is empty or
        // no series has two images.
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (gListTree->GetLevel(item) == kLevelImage && tree.GetNextSiblingItem(item))
                return item;
            if (HTREEITEM below = find(tree.GetChildItem(item)))
                return below;
        }
        return nullptr;
    };
    HTREEITEM start = find(tree.GetRootItem());
    ASSERT_NE(start, nullptr) << "no series of the disc has two images";
    tree.SelectItem(start);
    uitest::PumpPending();
    HTREEITEM next = tree.GetNextSiblingItem(start);
    // Selecting the first image may itself have loaded something; clearing the record leaves only
    // what the wheel causes.
    m_loaded.clear();
    CWnd* grid = m_frame->ViewerGridPane();
    ASSERT_NE(grid, nullptr);
    const CRect where(10, 10, 11, 11);
    // The wheel goes to the window with the focus: the grid, as a person works on the images.
    ::SetFocus(grid->m_hWnd);
    // 120 is one notch of the wheel, and the negative sign turns it towards the person, which
    // moves on to the next image.
    uitest::MouseWheel(grid->m_hWnd, POINT{where.left, where.top}, -120);
    uitest::PumpPending();
    EXPECT_EQ(tree.GetSelectedItem(), next);
    // One notch must cause one load. The size is asserted before the first element is read.
    ASSERT_EQ(m_loaded.size(), 1u);
    EXPECT_EQ(m_loaded[0], next);
    uitest::MouseWheel(grid->m_hWnd, POINT{where.left, where.top}, 120);
    uitest::PumpPending();
    EXPECT_EQ(tree.GetSelectedItem(), start);
    // The record was not cleared in between, so 2 means one load for each of the two notches.
    EXPECT_EQ(m_loaded.size(), 2u);
}

} // namespace
} // namespace frametest

namespace frametest {
namespace {

TEST_F(MainFrame, ThePresetPanelCoversNoVisibleNavigationButton) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CImageToolBar& navigation = m_frame->NavigationBar();
    // The panel's place is taken once, after the switch has laid out the navigation row.
    const RECT panel = uitest::RectInParent(m_frame->PresetPanel().List().m_hWnd);
    for (UINT id :
         {kFirstImage, kPreviousImage, kNextImage, kLastImage, kManualCine, kAutoCine, kTextOverlay, kCopy}) {
        RECT button{};
        navigation.GetItemRect(navigation.CommandToIndex(id), &button);
        // The right edge of a RECT lies just outside it, so equal values mean that the button
        // touches the panel without being covered.
        EXPECT_LE(button.right, panel.left) << "button " << id;
    }
}

} // namespace
} // namespace frametest

namespace frametest {
namespace {

// Without a selection the copy takes the grid's whole client area, otherwise only the inside of
// the selection. The size of the bitmap tells which of them was copied.
TEST_F(MainFrame, CopyPutsTheGridOrItsSelectionOnTheClipboard) {
    m_frame->ToggleViewerLayout();
    uitest::PumpPending();
    CWnd* grid = m_frame->ViewerGridPane();
    CRect client;
    grid->GetClientRect(&client);
    POINT origin{0, 0};
    grid->ClientToScreen(&origin);
    // The second selection runs from (110, 60) back to (10, 10), which is 100 by 50 once its
    // corners are put in order; one dot less on each side gives 98 by 48. The third is 2 by 2, so
    // nothing remains inside its frame and no bitmap is made.
    const struct {
        int hasSelection;
        RECT selection; // in the grid's client coordinates
        SIZE want;      // {0, 0}: the clipboard keeps what it had
    } cases[] = {
        {0, {}, {client.Width(), client.Height()}},
        {1, {110, 60, 10, 10}, {98, 48}}, // corners swapped; the selection's frame is left out
        {1, {10, 10, 12, 12}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection " << c.hasSelection << " " << c.selection.right);
        // The clipboard is emptied before each case, so a bitmap found afterwards can only come
        // from this click.
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::CloseClipboard();
        m_grid.calls.clear();
        m_grid.hasSelection = c.hasSelection;
        // The grid reports its selection in screen coordinates, so the client coordinates of the
        // case are moved by the grid's origin.
        m_grid.selection = {c.selection.left + origin.x, c.selection.top + origin.y,
                            c.selection.right + origin.x, c.selection.bottom + origin.y};
        Click(m_frame->NavigationBar(), kCopy);
        // The selection is asked for before it is cancelled, as its rectangle would be lost
        // afterwards. The calls are the same in all three cases, also when there is nothing to
        // copy.
        EXPECT_EQ(m_grid.Joined(),
                  "GetSelectionRect() CancelSelectedOnAll(1) DrawFocusFrame(1) DrawFocusFrame(0)");
        ASSERT_TRUE(::OpenClipboard(nullptr));
        // The bitmap belongs to the clipboard: it is measured while the clipboard is open and is
        // not deleted here.
        auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        // Cleared to zero, so a missing bitmap reads as 0 by 0, the size wanted in the last case.
        BITMAP info{};
        if (bitmap)
            ::GetObject(bitmap, sizeof info, &info);
        ::CloseClipboard();
        EXPECT_EQ(info.bmWidth, c.want.cx);
        EXPECT_EQ(info.bmHeight, c.want.cy);
    }
}

} // namespace
} // namespace frametest
