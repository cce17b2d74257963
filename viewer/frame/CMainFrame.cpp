/*
 * Builds the viewer's main window as two layouts stacked in one splitter, a list layout for
 * choosing an exam and a viewer layout with tree, image pane and lists, and shows one at a time.
 * Creation makes the panes first, then the tool rows, the lists and the preset panel. Toolbar and
 * menu commands are checked against the playing and cine states, then passed to the image view
 * through an interface that may be null. Calls that touch the preset panel, density display or
 * tool buttons hop to the window's own thread, so the image view can make them from elsewhere.
 * Globals hold the current layout, list mode and cine command, and several steps depend on these
 * being set before the helpers that read them run.
 */
#include "CMainFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/winuser.h"
#include "platform/win32/threads.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/frame/FrameBarResources.h"
#include "viewer/frame/ImageViewPane.h"
#include "viewer/shell/CConeffMultMod.h"
#include "viewer/shell/CConfigannlevel.h"
#include "viewer/shell/CDisplaySetting.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/RegletteDlg.h"
#include "viewer/shell/SettingsDialogResources.h"
#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewCommands.h"

using namespace frame_ids;

// OnCreateClient sets this once the panes exist, and the destructor takes it back. It owns
// nothing.
CMainFrame* gMainFrame = nullptr;
int gScreenWidth = 0;
int gScreenHeight = 0;
// 0 is the list layout, 1 the viewer layout. ToggleViewerLayout changes it on the frame's thread,
// while IsViewerLayoutActive reads it without a hop to that thread, hence the atomic.
std::atomic<int> gViewerLayoutActive{0};
// Starts at 1 although the frame opens with the study root list: OnCreate calls ShowStudyRootList,
// which returns at once when the value is already 0 and would then leave the lists unfilled.
int gHierarchicalLists = 1;
BYTE gExamListShown = 1;
// Nonzero until the first switch to the viewer layout has hidden the lists column; after that
// gExamListShown alone decides.
int gHideExamListOnce = 1;
// Command id of the cine mode last started, or 0. It can stay set after the mode has ended, so
// whether a mode runs is asked of the view; this one tells which button to raise.
UINT gActiveCineCommand = 0;
// Borrowed from m_cineDialog and set only after the dialog's window was made, so a non-null value
// can be shown or closed directly.
ConfigDlg* gCineDialog = nullptr;

namespace {

// Carries a call from another thread to the frame's own (lParam: the std::function).
constexpr UINT WM_RUN_ON_FRAME = WM_APP + 0x31;
// The plain window of the list layout's hidden column.
class CPlainPane : public CWnd {};

// Where the preset panel's controls lie from its place: its title is this wide, left of its list, and an
// explicit position puts the list this far right of it.
constexpr int kPanelLabelWidth = 150;
constexpr int kPanelListOffset = 127;

// These names are the keys under which values are stored. Changing a spelling makes the stored
// value look missing, and the default is then added under the new name.
const char kCineSection[] = "Mode Cin\xE9" " Settings";
const char kCineSpeedKey[] = "Vitesse du defilement des Images";
const char kCineDirectionKey[] = "Sens du defilement des Images";
const char kAnnotSection[] = "Niveau d'annotation";
const char kAnnotValuesKey[] = "Valeurs";
const char kAnnotChoiceKey[] = "type d'application du choix";

// With add set the value goes in through AddValue, for a key found missing; otherwise SetString
// updates it. Without a settings store nothing happens.
void WriteInt(const char* section, const char* key, int value, bool add) {
    if (!gSettings)
        return;
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (add)
        gSettings->AddValue(section, key, text);
    else
        gSettings->SetString(section, key, text);
}

// A stored value, or the default written back when the key is missing.
int ReadInt(const char* section, const char* key, int fallback) {
    if (!gSettings)
        return fallback;
    const int value = gSettings->GetInt(section, key);
    // -1 is the mark for a missing key, so a setting read through here cannot use -1 as a real
    // value: it would be replaced by the default.
    if (value == -1) {
        WriteInt(section, key, fallback, true);
        return fallback;
    }
    return value;
}

// Indexed by command id minus kGrid1, so the ids from kGrid1 to kGrid20 must stay consecutive and
// in this order. The third id, for example, has index 2 and gives 4 cells.
constexpr int kGridCells[] = {1, 2, 4, 6, 9, 12, 16, 20};

// OnCreate gives these buttons their check style and ReleaseToolButtons raises them from this same
// list. A tool left out of it would stay down when another is picked.
const UINT kMeasureToolIds[] = {kCmdToolText,      kCmdToolArrow,    kCmdToolEllipse, kCmdToolFreehand,  kCmdToolRectangle,
                                kCmdToolDistance,  kCmdToolAngle,    kCmdToolCobbAngle, kCmdToolDistanceLines,
                                kCmdToolSelectPart};

// Language 2 is English, 3 is Spanish and every other value falls back to French. The accents are
// single-byte characters, which suits the MessageBoxA call in OnClose.
const char* SettingsNotSavedText() {
    switch (gUiLanguage) {
    case 2:
        return "The viewer's settings (KXSettings.ini) could not be saved: the changes made in this session "
               "are lost. The medium may be full or read-only.";
    case 3:
        return "No se pudo guardar la configuraci\xf3n del visor (KXSettings.ini): los cambios de esta "
               "sesi\xf3n "
               "se pierden. El soporte puede estar lleno o protegido contra escritura.";
    default:
        // The literal is split after the last accent because a hex escape takes every hex digit
        // that follows: joined to "criture", the c would become part of the character code.
        return "Les r\xe9glages de la visionneuse (KXSettings.ini) n'ont pu \xeatre enregistr\xe9s : les "
               "changements de cette session sont perdus. Le support est peut-\xeatre plein ou prot\xe9g\xe9 "
               "en "
               "\xe9" "criture.";
    }
}

// A window's surface holds none of its children's drawing: each visible child is copied over it where it
// lies (the lowest in the z-order first, its own children after it), so that the picture is what shows.
// area: the copied rectangle in the pane's client coordinates.
void CopyChildWindows(HDC target, HWND parent, HWND pane, const RECT& area, int depth = 0) {
    // Levels 0 to 8 are copied, and windows nested deeper are left out of the picture.
    if (depth > 8)
        return;
    // The handles are gathered before anything is drawn because GetWindow lists siblings from the
    // top of the z-order down, and painting has to go the other way.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // Walking backwards paints the topmost sibling last, so it covers the others as it does on
    // screen.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        if (!::IsWindowVisible(child))
            continue;
        // The window rectangle is in screen coordinates and includes borders. It matches
        // GetWindowDC, whose origin is the window's outer corner, where a client DC would lose the
        // frame.
        RECT frame{};
        ::GetWindowRect(child, &frame);
        // The corner is converted to the pane's client coordinates, then shifted by the area's
        // origin. A child at x 100 in the pane with area.left at 40 lands at x 60 in the bitmap.
        POINT origin{frame.left, frame.top};
        ::ScreenToClient(pane, &origin);
        if (HDC source = ::GetWindowDC(child)) {
            ::BitBlt(target, origin.x - area.left, origin.y - area.top, frame.right - frame.left,
                     frame.bottom - frame.top, source, 0, 0, SRCCOPY);
            ::ReleaseDC(child, source);
        }
        // Recursing after the child's own copy puts its children on top of it. A hidden child was
        // skipped above together with everything inside it.
        CopyChildWindows(target, child, pane, area, depth + 1);
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_MOUSEWHEEL()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_RUN_ON_FRAME, OnRunOnFrameThread)
ON_COMMAND_RANGE(kNextImage, kNextImage, OnNavigate)
ON_COMMAND_RANGE(kPreviousImage, kPreviousImage, OnNavigate)
ON_COMMAND_RANGE(kFirstImage, kFirstImage, OnNavigate)
ON_COMMAND_RANGE(kLastImage, kLastImage, OnNavigate)
ON_COMMAND_RANGE(kGrid1, kGrid20, OnGrid)
ON_COMMAND(kManualCine, OnManualCine)
ON_COMMAND(kAutoCine, OnAutoCine)
ON_COMMAND(kTextOverlay, OnTextOverlay)
ON_COMMAND(kCopy, OnCopy)
ON_COMMAND_RANGE(kCmdToolText, kCmdToolText, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolArrow, kCmdToolArrow, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolEllipse, kCmdToolRectangle, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolDistance, kCmdToolDistance, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolAngle, kCmdToolAngle, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolCobbAngle, kCmdToolDistanceLines, OnMeasureTool)
ON_COMMAND_RANGE(kCmdToolSelectPart, kCmdToolSelectPart, OnMeasureTool)
ON_COMMAND(kUndoAll, OnUndoAll)
ON_COMMAND_RANGE(kZoomOut, kUndoZoom, OnZoom)
ON_COMMAND_RANGE(kZoomIn, kZoomIn, OnZoom)
ON_COMMAND_RANGE(kFlipVertical, kRotateLeft, OnFlipRotate)
ON_COMMAND_RANGE(kFlipHorizontalAlt, kRotateLeftAlt, OnFlipRotate)
ON_COMMAND(kInvert, OnInvert)
ON_COMMAND(kInvertAlt, OnInvert)
ON_COMMAND(kLoupe, OnLoupe)
ON_COMMAND(kRulers, OnRulers)
ON_COMMAND_RANGE(kMeasuresBar, kZoomBar, OnToggleBar)
ON_UPDATE_COMMAND_UI_RANGE(kMeasuresBar, kZoomBar, OnUpdateToggleBar)
// Every row has the toolbar id: the View menu's toolbar item is the grid row's, offered in either layout.
ON_COMMAND_RANGE(kViewToolBar, kViewToolBar, OnToggleBar)
ON_UPDATE_COMMAND_UI(kViewToolBar, OnUpdateViewToolBar)
ON_COMMAND(kEffectsBar, OnEffectsBar)
ON_COMMAND(kConfigMeasures, OnConfigMeasures)
ON_UPDATE_COMMAND_UI(kConfigMeasures, OnUpdateLaterCommand)
ON_COMMAND(kConfigCine, OnConfigCine)
ON_COMMAND(kConfigMultiMode, OnConfigMultiMode)
ON_COMMAND(kConfigAnnotLevel, OnConfigAnnotLevel)
ON_COMMAND(kConfigDisplay, OnConfigDisplay)
ON_COMMAND(kPrintPage, OnPrintPage)
ON_UPDATE_COMMAND_UI(kPrintPage, OnUpdatePrintPage)
// The tool row commands whose work lies in the display control, always available.
ON_UPDATE_COMMAND_UI(kTextOverlay, OnUpdateControlCommand)
ON_UPDATE_COMMAND_UI_RANGE(kZoomOut, kUndoZoom, OnUpdateControlCommand)
ON_UPDATE_COMMAND_UI(kZoomIn, OnUpdateControlCommand)
// The measure tools, the loupe (32955) among them, then the reset and the part selection.
ON_UPDATE_COMMAND_UI_RANGE(kCmdToolText, kCmdToolRectangle, OnUpdateControlCommand)
ON_UPDATE_COMMAND_UI(kCmdToolDistance, OnUpdateControlCommand)
ON_UPDATE_COMMAND_UI(kCmdToolAngle, OnUpdateControlCommand)
ON_UPDATE_COMMAND_UI_RANGE(kCmdToolCobbAngle, kCmdToolSelectPart, OnUpdateControlCommand)
// Flips, turns, invert and rulers.
ON_UPDATE_COMMAND_UI_RANGE(kFlipVertical, kRulers, OnUpdateControlCommand)
ON_COMMAND(kExamList, OnExamList)
ON_COMMAND(kPatientStudyLists, OnPatientStudyLists)
ON_COMMAND(kStudyRootList, OnStudyRootList)
ON_CONTROL(CBN_SELCHANGE, CPreContrast::IDC_PRESET_LIST, ApplySelectedPreset)
ON_CONTROL(EN_CHANGE, CPreContrast::IDC_WIDTH, OnWidthChanged)
ON_CONTROL(EN_CHANGE, CPreContrast::IDC_CENTRE, OnCentreChanged)
ON_BN_CLICKED(CPreContrast::IDC_SAVE, SavePreset)
ON_BN_CLICKED(CPreContrast::IDC_REMOVE, RemovePreset)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {
    // Without a settings store ReadInt hands back the present value, so the globals keep their
    // initial settings. A speed outside the range is limited in memory only; the stored number is
    // not rewritten here.
    const int speed = ReadInt(kCineSection, kCineSpeedKey, gCineSpeed);
    // The cine dialog's range: a stored value outside it would stall or flood the player.
    gCineSpeed = speed < kCineSpeedMin ? kCineSpeedMin : speed > kCineSpeedMax ? kCineSpeedMax : speed;
    const int direction = ReadInt(kCineSection, kCineDirectionKey, gCineDirection);
    // Only a stored 1 selects direction 1; any other number becomes 0.
    gCineDirection = direction == 1 ? 1 : 0;
}

// Each global is cleared only if it still points at this frame, so one already taken over by
// another frame is left alone. The members are destroyed after this body, which is why
// m_cineDialog can still be compared.
CMainFrame::~CMainFrame() {
    if (gMainFrame == this)
        gMainFrame = nullptr;
    if (gBrowserFrame == this)
        gBrowserFrame = nullptr;
    if (gImageViewFrame == &m_forImageView)
        gImageViewFrame = nullptr;
    if (gCineDialog == m_cineDialog.get())
        gCineDialog = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

// An override set on the frame wins over the global image view. The result is null while neither
// exists, so callers fetch it for each command and test it.
IImageViewCommands* CMainFrame::ImageViewCommands() const {
    if (m_pCommandsOverride)
        return m_pCommandsOverride;
    return gImageView ? static_cast<IImageViewCommands*>(gImageView) : nullptr;
}

void CMainFrame::RunOnFrameThread(const std::function<void()>& call) {
    // On the frame's own thread, or before the window exists, the call runs directly. Otherwise
    // SendMessage blocks the caller until the frame has run it, which keeps the function object
    // and the locals it captured by reference alive; a posted message would not. The frame's
    // thread must therefore not wait for a thread that is making such a call.
    if (!m_hWnd || ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) {
        call();
        return;
    }
    ::SendMessage(m_hWnd, WM_RUN_ON_FRAME, 0, reinterpret_cast<LPARAM>(&call));
}

// Receives the address of the sender's function object, valid because the sender is still blocked.
// Results travel back through the references the function captured, so the message result is just
// 0.
LRESULT CMainFrame::OnRunOnFrameThread(WPARAM, LPARAM lParam) {
    if (const auto* call = reinterpret_cast<const std::function<void()>*>(lParam))
        (*call)();
    return 0;
}

// ---- Layouts ----

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // The base OnCreate calls this method, so it runs before any tool row exists. The pane sizes
    // below come from the screen's size and not from the window, whose final size is not known
    // yet.
    gScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    gScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const int W = gScreenWidth, H = gScreenHeight;
    const DWORD inner = WS_CHILD | WS_VISIBLE | WS_BORDER;

    // Row 0 holds the whole viewer layout and row 1 the whole list layout. ToggleViewerLayout
    // switches by showing one row and hiding the other.
    if (!m_wndOuterSplitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE))
        return FALSE;
    // Column 0 takes the tree and the image pane, column 1 the lists. A nested splitter must be
    // given the child id of the cell it fills, as the outer one finds its panes by that id.
    if (!m_wndViewerRowSplitter.CreateStatic(&m_wndOuterSplitter, 1, 2, inner,
                                             m_wndOuterSplitter.IdFromRowCol(0, 0)))
        return FALSE;
    if (!m_wndViewerLeftSplitter.CreateStatic(&m_wndViewerRowSplitter, 1, 2, inner,
                                              m_wndViewerRowSplitter.IdFromRowCol(0, 0)) ||
        !m_wndViewerLeftSplitter.CreateView(0, 0, RUNTIME_CLASS(CListTree), CSize(W / 4, H), pContext) ||
        !m_wndViewerLeftSplitter.CreateView(0, 1, ImageViewPaneClass(), CSize(50, 600), pContext))
        return FALSE;
    // Patients sit on top; the cell below holds another splitter with the studies above the
    // series.
    if (!m_wndViewerListsSplitter.CreateStatic(&m_wndViewerRowSplitter, 2, 1, inner,
                                               m_wndViewerRowSplitter.IdFromRowCol(0, 1)) ||
        !m_wndViewerListsSplitter.CreateView(0, 0, RUNTIME_CLASS(CListPatient), CSize(150, 50), pContext))
        return FALSE;
    // Only the series pane is created here. Cell (0, 0) is filled further down by two AddView
    // calls, as two study lists take turns in it.
    if (!m_wndViewerStudySerieSplitter.CreateStatic(&m_wndViewerListsSplitter, 2, 1, inner,
                                                    m_wndViewerListsSplitter.IdFromRowCol(1, 0)) ||
        !m_wndViewerStudySerieSplitter.CreateView(1, 0, RUNTIME_CLASS(CListSerie), CSize(300, 50), pContext))
        return FALSE;
    // Three of these, the list layout's splitters, have no window yet at this point, so
    // SetLiveResize has to work on an object that is not created.
    for (CDynSplitterWnd* s : {&m_wndListRowSplitter, &m_wndListListsSplitter, &m_wndListRightSplitter,
                               &m_wndOuterSplitter, &m_wndViewerRowSplitter, &m_wndViewerLeftSplitter,
                               &m_wndViewerListsSplitter, &m_wndViewerStudySerieSplitter})
        s->SetLiveResize(FALSE);
    // Both views share one cell and SwitchToView picks the one shown. The returned ids are kept
    // for later switches, and a negative id means the view could not be made.
    m_nViewerStudyViewId = m_wndViewerStudySerieSplitter.AddView(0, 0, RUNTIME_CLASS(CListStudy), pContext);
    m_nViewerStudyRootViewId =
        m_wndViewerStudySerieSplitter.AddView(0, 0, RUNTIME_CLASS(CListStudyRoot), pContext);
    if (m_nViewerStudyViewId < 0 || m_nViewerStudyRootViewId < 0)
        return FALSE;

    // On a 1920 by 1080 screen the patient row gets 432 pixels and the study row 216, the tree
    // column gets 320, and the left part gets 1440, which leaves 480 for the lists.
    m_wndViewerListsSplitter.SetRowInfo(0, 2 * H / 5);
    m_wndViewerStudySerieSplitter.SetRowInfo(0, H / 5);
    m_wndViewerLeftSplitter.SetColumnInfo(0, W / 6);
    m_wndViewerRowSplitter.SetColumnInfo(0, W - W / 4);
    m_wndViewerStudySerieSplitter.SwitchToView(m_nViewerStudyViewId);

    // There is one tree, in the viewer layout, whereas each list exists twice and is registered
    // per layout. FillLayoutLists and ShowStudyListViews pick the list by that layout index.
    gListTree = static_cast<CListTree*>(m_wndViewerLeftSplitter.GetPane(0, 0));
    RegisterList(gListPatient, static_cast<CListPatient*>(m_wndViewerListsSplitter.GetPane(0, 0)), kViewerLayout);
    RegisterList(gListStudy, static_cast<CListStudy*>(m_wndViewerStudySerieSplitter.GetView(m_nViewerStudyViewId)),
                 kViewerLayout);
    RegisterList(gListStudyRoot,
                 static_cast<CListStudyRoot*>(m_wndViewerStudySerieSplitter.GetView(m_nViewerStudyRootViewId)),
                 kViewerLayout);
    RegisterList(gListSerie, static_cast<CListSerie*>(m_wndViewerStudySerieSplitter.GetPane(1, 0)), kViewerLayout);

    if (!m_wndListRowSplitter.CreateStatic(&m_wndOuterSplitter, 1, 2, inner, m_wndOuterSplitter.IdFromRowCol(1, 0)))
        return FALSE;
    // CPlainPane has no runtime class for CreateView to build from, so it is created by hand with
    // the cell's child id passed in the menu argument, as Windows expects for a child window.
    auto* plain = new CPlainPane;
    const LPCSTR plainClass = AfxRegisterWndClass(0);
    if (!plain->CreateEx(0, plainClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 275, 50, m_wndListRowSplitter.m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(m_wndListRowSplitter.IdFromRowCol(0, 0))))) {
        // The pane belongs to m_plainPane only once its window exists, so a failed creation is
        // deleted here.
        delete plain;
        return FALSE;
    }
    m_plainPane.reset(plain);
    if (!m_wndListRightSplitter.CreateStatic(&m_wndListRowSplitter, 1, 2, inner,
                                             m_wndListRowSplitter.IdFromRowCol(0, 1)) ||
        !m_wndListRightSplitter.CreateView(0, 0, RUNTIME_CLASS(CListPatient), CSize(310, 50), pContext))
        return FALSE;
    if (!m_wndListListsSplitter.CreateStatic(&m_wndListRightSplitter, 2, 1, inner,
                                             m_wndListRightSplitter.IdFromRowCol(0, 1)) ||
        !m_wndListListsSplitter.CreateView(1, 0, RUNTIME_CLASS(CListSerie), CSize(300, 0), pContext))
        return FALSE;
    // The same pair of alternating study lists as in the viewer layout, with ids of their own
    // because they live in another splitter.
    m_nListStudyViewId = m_wndListListsSplitter.AddView(0, 0, RUNTIME_CLASS(CListStudy), pContext);
    m_nListStudyRootViewId = m_wndListListsSplitter.AddView(0, 0, RUNTIME_CLASS(CListStudyRoot), pContext);
    if (m_nListStudyViewId < 0 || m_nListStudyRootViewId < 0)
        return FALSE;
    m_wndListListsSplitter.SetRowInfo(0, 300);
    m_wndListRowSplitter.SetColumnInfo(1, 300);

    auto* listPatient = static_cast<CListPatient*>(m_wndListRightSplitter.GetPane(0, 0));
    // The list layout is the one visible at start, so its patient list becomes the active view.
    SetActiveView(listPatient);
    RegisterList(gListPatient, listPatient, kListLayout);
    RegisterList(gListStudy, static_cast<CListStudy*>(m_wndListListsSplitter.GetView(m_nListStudyViewId)),
                 kListLayout);
    RegisterList(gListStudyRoot, static_cast<CListStudyRoot*>(m_wndListListsSplitter.GetView(m_nListStudyRootViewId)),
                 kListLayout);
    RegisterList(gListSerie, static_cast<CListSerie*>(m_wndListListsSplitter.GetPane(1, 0)), kListLayout);
    m_wndListListsSplitter.SwitchToView(m_nListStudyViewId);

    // Hiding the viewer row makes the window agree with gViewerLayoutActive, which starts at 0.
    // The list row's plain pane is hidden as well, leaving the lists the full width.
    m_wndOuterSplitter.HideRow(0);
    m_wndListRowSplitter.HideColumn(0);

    // The globals are published after every pane exists, so a failure above leaves them untouched.
    // If the cine dialog below fails, the destructor withdraws them.
    gMainFrame = this;
    gBrowserFrame = this;
    gImageViewFrame = &m_forImageView;
    m_cineDialog = std::make_unique<ConfigDlg>(this);
    if (!m_cineDialog->CreateModeless(this))
        return FALSE;
    gCineDialog = m_cineDialog.get();
    return TRUE;
}

// Returning -1 from here stops the frame's creation. The steps depend on each other: the base call
// builds the panes, the navigation row must exist before the preset panel is placed on it, and the
// dates are rewritten before the lists are filled.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    gScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    gScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const HINSTANCE bars = FrameBarModule();
    const DWORD bottom = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY | CBRS_TOOLTIPS |
                         CBRS_SIZE_DYNAMIC;
    // The grid and navigation rows are required, since the preset panel sits on the navigation
    // row. The measures and zoom rows further down are optional and only recorded in
    // m_bBarsCreated.
    if (!m_wndGridBar.CreateEx(this, TBSTYLE_FLAT, bottom) || !m_wndGridBar.LoadToolBarFrom(bars, kGridBarResource) ||
        !m_wndNavigationBar.CreateEx(this, TBSTYLE_FLAT, bottom) ||
        !m_wndNavigationBar.LoadToolBarFrom(bars, kNavigationBarResource)) {
        gLogFile.LOG_fn_Write("Failed to create toolbar\n");
        return -1;
    }
    for (UINT id : {kAutoCine, kManualCine, kPresetPlace})
        SetCheckStyle(m_wndNavigationBar, id);

    // This has to come before ShowStudyRootList, which fills the lists from the same records.
    FormatDirectoryDates();
    ShowStudyRootList();
    // The layout flag is still 0, so the exam list item starts greyed.
    UpdateExamListItem();

    CRect place;
    // 9 is a position in the navigation row, not a command id, so adding or moving buttons before
    // it moves the preset panel.
    m_wndNavigationBar.GetItemRect(9, &place);
    m_preContrast.SetIniMode(1);
    // The panel sits at a fraction of the screen's width; on a narrow screen that would cover the cine,
    // overlay and copy buttons, so it starts after them instead.
    CRect copy;
    m_wndNavigationBar.GetItemRect(m_wndNavigationBar.CommandToIndex(kCopy), &copy);
    // At 1920 pixels this gives 1152 - 130 - 150 = 872. At 1024 it gives 614 - 280 = 334, which
    // would cover a copy button ending at 400.
    const int panelLeft = static_cast<int>(0.6 * gScreenWidth) - 130 - kPanelLabelWidth;
    // With the copy button ending at 400 the position is 404 + 150 - 127 = 427. The list then
    // starts 127 further on, at 554, and its title 150 before that, at 404, just clear of the
    // button.
    const CPoint after(copy.right + 4 + kPanelLabelWidth - kPanelListOffset, place.top - 5);
    if (!m_preContrast.Create(place, nullptr, &m_wndNavigationBar, panelLeft < copy.right + 4 ? &after : nullptr))
        return -1;
    int count = 0;
    CIniFileReader reader;
    std::unique_ptr<WindowPreset[]> presets = reader.ReadPresets(&count, "Fenetrage.ini", 0, 1);
    // A null array is searched as an empty range, so a failed read and a file in which no preset
    // has a name both end here.
    if (!std::any_of(presets.get(), presets.get() + (presets ? count : 0),
                     [](const WindowPreset& p) { return !p.name.empty(); })) {
        // Without presets the viewer cannot start; say why rather than vanish.
        reader.Close();
        // The file is examined again just to choose the message. A null key means it checks as
        // usable although no named preset came out of it, and the damaged message is shown then.
        const char* key = PresetsFaultKey("Fenetrage.ini");
        AfxMessageBox(gLangFile.GetText(key ? key : "MsgGaldric_PresetsDamaged"), MB_OK | MB_ICONSTOP);
        return -1;
    }
    m_preContrast.AddStoredPresets(presets.get(), count);

    const DWORD right = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_FLYBY | CBRS_TOOLTIPS |
                        CBRS_SIZE_DYNAMIC;
    // The chain stops at the first failure, so a later row may have no window at all. This is why
    // the code that shows, hides or reads rows tests m_hWnd first.
    m_bBarsCreated = m_wndMeasuresBar.CreateEx(this, TBSTYLE_FLAT, right) &&
                     m_wndMeasuresBar.LoadToolBarFrom(bars, kMeasuresBarResource) &&
                     m_wndZoomBar.CreateEx(this, TBSTYLE_FLAT, right) &&
                     m_wndZoomBar.LoadToolBarFrom(bars, kZoomBarResource);
    if (m_bBarsCreated) {
        m_wndMeasuresBar.SetWindowText("Mesures");
        m_wndZoomBar.SetWindowText("Zoom");
        // The rows' pictures are read when the rows are first shown: the list layout, the one every start
        // shows, has none of them.
        m_barImagesPending = true;
        // Hiding comes after the rectangles were read for the panel: the control gives no
        // rectangle for a hidden button, and the buttons after it move up.
        m_wndNavigationBar.GetToolBarCtrl().HideButton(static_cast<int>(kNavigationSpare));
        m_wndNavigationBar.GetToolBarCtrl().HideButton(static_cast<int>(kPresetPlace));
        // The check style makes the control flip the button on each click, and the tool handlers
        // then read the new state to learn whether the tool was switched on or off.
        for (UINT id : kMeasureToolIds)
            SetCheckStyle(m_wndMeasuresBar, id);
        SetCheckStyle(m_wndMeasuresBar, kUndoAll);
        SetCheckStyle(m_wndZoomBar, kLoupe);
        SetCheckStyle(m_wndZoomBar, kRulers);
        SetCheckStyle(m_wndNavigationBar, kManualCine);
        EnableDocking(CBRS_ALIGN_ANY);
    }
    // The list layout shows no row, even when the measures and zoom rows could not be made.
    HideViewerToolbars();
    return 0;
}

// Returns the key of the message that explains why the presets cannot be used, or null when the
// file is usable. Any state other than usable or without presets is reported as not found.
const char* CMainFrame::PresetsFaultKey(const char* path) {
    switch (CIniFileReader::CheckPresets(path)) {
    case CIniFileReader::PresetsState::kUsable:
        return nullptr;
    case CIniFileReader::PresetsState::kNoPreset:
        return "MsgGaldric_PresetsDamaged";
    default:
        return "MsgGaldric_PresetsNotFound";
    }
}

// The style is set by button position while callers know the command id. An id the row does not
// contain gives -1 and is ignored.
void CMainFrame::SetCheckStyle(CImageToolBar& bar, UINT nID) {
    const int index = bar.CommandToIndex(nID);
    if (index >= 0)
        bar.SetButtonStyle(index, TBBS_CHECKBOX);
}

void CMainFrame::SetUpBarImages() {
    // The pictures live in the rows' own module; the bar loads them from the current resource handle.
    const HINSTANCE previous = AfxGetResourceHandle();
    // The current resource handle is shared by the module's other resource loads, so it must be
    // put back at the end. An early return added in between would send later dialog and string
    // loads to the wrong module.
    AfxSetResourceHandle(FrameBarModule());
    // The count passed to SetButtonOffsets must not exceed the array: the first serves counts of 8
    // and 10, the second 13 and 10. In all four rows that count equals the last argument of
    // SetBackground.
    const int offsets4[10] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    const int offsets0[13] = {};
    m_wndGridBar.SetBackground(kBarBackground, 38, 28, 8);
    m_wndGridBar.SetImageLists(251, 251, 251, 251, 251);
    m_wndGridBar.SetButtonOffsets(offsets4, 8);
    m_wndNavigationBar.SetBackground(kBarBackground, 38, 28, 10);
    m_wndNavigationBar.SetImageLists(246, 246, 247, 248, 247);
    m_wndNavigationBar.SetButtonOffsets(offsets4, 10);
    // The measures and zoom rows have one set of pictures per language, while the grid and
    // navigation rows use the same for all.
    const BarPictureIds m = MeasuresBarPictures(gUiLanguage);
    m_wndMeasuresBar.SetBackground(kBarBackground, 55, 50, 13);
    m_wndMeasuresBar.SetImageLists(m.normal, m.disabled, m.hot, m.checked, m.pressed);
    m_wndMeasuresBar.SetButtonOffsets(offsets0, 13);
    const BarPictureIds z = ZoomBarPictures(gUiLanguage);
    m_wndZoomBar.SetBackground(kBarBackground, 55, 50, 10);
    m_wndZoomBar.SetImageLists(z.normal, z.disabled, z.hot, z.checked, z.pressed);
    m_wndZoomBar.SetButtonOffsets(offsets0, 10);
    AfxSetResourceHandle(previous);
}

// Loads the pictures at most once, on the first showing of a row. OnCreate raises the flag only
// when the measures and zoom rows were made, because the loading sets up all four rows together.
void CMainFrame::EnsureBarImages() {
    if (!m_barImagesPending)
        return;
    // Cleared before the work, so a nested call during loading does not start it again.
    m_barImagesPending = false;
    SetUpBarImages();
}

// The pictures are loaded first so that the layout below is computed for rows already set up. Each
// row is shown without delay, and one RecalcLayout at the end places them all.
void CMainFrame::ShowViewerToolbars() {
    EnsureBarImages();
    if (IImageViewCommands* view = ImageViewCommands()) {
        view->ShowMeasureValues();
        view->ShowCurrentContrast();
    }
    for (CImageToolBar* bar : {&m_wndGridBar, &m_wndNavigationBar, &m_wndMeasuresBar, &m_wndZoomBar})
        if (bar->m_hWnd)
            ShowControlBar(bar, TRUE, FALSE);
    RecalcLayout();
}

void CMainFrame::HideViewerToolbars() {
    for (CImageToolBar* bar : {&m_wndGridBar, &m_wndNavigationBar, &m_wndMeasuresBar, &m_wndZoomBar})
        if (bar->m_hWnd)
            ShowControlBar(bar, FALSE, FALSE);
    RecalcLayout();
}

// Fills only the lists of the given layout, which is why ToggleViewerLayout calls it on each
// switch. The series list comes last, after the patient and study lists or the study root list
// that replaces them. A list that is not registered is skipped.
void CMainFrame::FillLayoutLists(int layout) {
    if (gHierarchicalLists) {
        if (CListPatient* patients = gListPatient[layout])
            patients->FillList();
        if (CListStudy* studies = gListStudy[layout])
            studies->FillList();
    } else if (CListStudyRoot* studies = gListStudyRoot[layout]) {
        studies->FillList();
    }
    if (CListSerie* series = gListSerie[layout])
        series->FillList();
}

void CMainFrame::ToggleViewerLayout() {
    // The whole switch runs as one call on the frame's thread, so another thread asking for it
    // never touches the windows itself.
    RunOnFrameThread([this] {
        IImageViewCommands* view = ImageViewCommands();
        if (!gViewerLayoutActive) {
            ShowViewerToolbars();
            // The flag is set before UpdateExamListItem, which reads it to enable or grey the menu
            // item.
            gViewerLayoutActive = 1;
            UpdateExamListItem();
            // The first viewer layout starts without the lists; later ones keep the person's choice.
            if (gHideExamListOnce) {
                ShowExamList(0);
                gHideExamListOnce = 0;
            }
            // The hidden row is brought back before the other is hidden, so the splitter has a row
            // to show throughout.
            m_wndOuterSplitter.ShowRow();
            m_wndOuterSplitter.HideRow(1);
            // Paints the new layout now, before the lists are filled.
            UpdateWindow();
            FillLayoutLists(kViewerLayout);
            if (view)
                view->UpdateAnnotParamsFirst(1, 0, 0xFFFFFF, 0, 0);
        } else {
            // On the way back the flag falls first, then the rows disappear and the images are
            // released. The list layout's lists are filled last.
            gViewerLayoutActive = 0;
            UpdateExamListItem();
            HideViewerToolbars();
            m_wndOuterSplitter.ShowRow();
            m_wndOuterSplitter.HideRow(0);
            if (gListTree) {
                gListTree->ClearTree();
                gListTree->UnloadSeries();
            }
            if (view) {
                // The cine thread is stopped before the viewports it plays in are closed.
                view->StopCineThread();
                view->CloseAllViewports();
            }
            if (gCineDialog)
                gCineDialog->CloseIfOpen();
            FillLayoutLists(kListLayout);
        }
    });
}

// Closing the window while images are shown only returns to the list layout. A close from the list
// layout ends the program.
void CMainFrame::OnClose() {
    IImageViewCommands* view = ImageViewCommands();
    if (gViewerLayoutActive) {
        if (view) {
            // The grid goes back to one cell and multi-frame playing is cleaned up while the
            // viewer layout is still active; the switch then closes the viewports.
            view->SetViewportCount(1);
            view->CleanMultiFrame();
        }
        if (gListTree)
            gListTree->SetMultiFrameStarted(0);
        ToggleViewerLayout();
        return;
    }
    if (view)
        view->ClearAnnotationHistory();
    // Written now, while a failure can still be said; the store's own end writes only what changes later.
    if (gSettings && !gSettings->Save())
        ::MessageBoxA(m_hWnd, SettingsNotSavedText(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
    // The base handler destroys the window, so the message above, which uses it as owner, has to
    // come first. A failed save is reported but does not keep the viewer open.
    CFrameWnd::OnClose();
}

void CMainFrame::ToggleExamList() {
    // The lists column is the viewer layout's: in the list layout there is nothing to show or hide, and a
    // flip there would only decide, unseen, what the next viewer layout shows.
    if (!gViewerLayoutActive)
        return;
    // Only the flip is decided here; ShowExamList stores the new state and moves the column.
    ShowExamList(gExamListShown ? 0 : 1);
}

// The state is stored even when the column already matches, and later viewer layouts keep it.
// ShowColumn takes no index because it brings back the column that was hidden.
void CMainFrame::ShowExamList(BYTE shown) {
    gExamListShown = shown;
    if (!gExamListShown)
        m_wndViewerRowSplitter.HideColumn(1);
    else
        m_wndViewerRowSplitter.ShowColumn();
}

// Must be called after gViewerLayoutActive changes, as it is in OnCreate and in both halves of
// ToggleViewerLayout. Without a menu there is nothing to do.
void CMainFrame::UpdateExamListItem() {
    HMENU menu = ::GetMenu(m_hWnd);
    if (!menu)
        return;
    ::EnableMenuItem(menu, kExamList, MF_BYCOMMAND | (gViewerLayoutActive ? MF_ENABLED : MF_GRAYED));
    // The menu bar may be a child window that paints the items itself; it does not notice the
    // changed state, so it is asked to redraw.
    if (HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_MENUBAR))
        ::InvalidateRect(bar, nullptr, TRUE);
}

// Does nothing when this mode is already on. The mode is stored before ShowStudyListViews, which
// reads it to choose the views, and both layouts change together so that a later layout switch
// finds the same mode.
void CMainFrame::ShowPatientStudyLists() {
    if (gHierarchicalLists == 1)
        return;
    gHierarchicalLists = 1;
    m_wndListRightSplitter.ShowColumn();
    m_wndViewerListsSplitter.ShowRow();
    UpdateWindow();
    ShowStudyListViews();
    if (gListTree)
        gListTree->BuildPatientTree();
}

// The reverse of ShowPatientStudyLists: column 0 of the list layout and row 0 of the viewer's
// lists hold the patient lists, so both go. The tree is rebuilt with studies at its root.
void CMainFrame::ShowStudyRootList() {
    if (gHierarchicalLists == 0)
        return;
    gHierarchicalLists = 0;
    m_wndListRightSplitter.HideColumn(0);
    m_wndViewerListsSplitter.HideRow(0);
    UpdateWindow();
    ShowStudyListViews();
    if (gListTree)
        gListTree->BuildStudyTree();
}

// Switches the study cell in both layouts but fills only the lists of the layout in view. The
// other layout is filled by ToggleViewerLayout when it appears.
void CMainFrame::ShowStudyListViews() {
    const int H = gScreenHeight;
    const int layout = gViewerLayoutActive ? kViewerLayout : kListLayout;
    if (gHierarchicalLists) {
        m_wndViewerStudySerieSplitter.SwitchToView(m_nViewerStudyViewId);
        m_wndListListsSplitter.SwitchToView(m_nListStudyViewId);
        // On a screen 1080 high, 0.4 gives the patients 432 pixels and 0.7 gives the studies 756.
        // The row below takes what is left.
        m_wndViewerListsSplitter.SetRowInfo(0, static_cast<int>(0.4 * H));
        m_wndViewerStudySerieSplitter.SetRowInfo(0, static_cast<int>(0.7 * H));
        m_wndListListsSplitter.SetRowInfo(0, static_cast<int>(0.7 * H));
        if (CListPatient* patients = gListPatient[layout])
            patients->FillList();
    } else {
        m_wndViewerStudySerieSplitter.SwitchToView(m_nViewerStudyRootViewId);
        m_wndListListsSplitter.SwitchToView(m_nListStudyRootViewId);
        if (CListStudyRoot* studies = gListStudyRoot[layout])
            studies->FillList();
        m_wndListListsSplitter.SetRowInfo(0, static_cast<int>(0.7 * H));
        m_wndViewerStudySerieSplitter.SetRowInfo(0, static_cast<int>(0.2 * H));
    }
    // The new row sizes take effect only with a recalculation. A splitter without a window is
    // passed over.
    for (CDynSplitterWnd* s : {&m_wndViewerStudySerieSplitter, &m_wndListListsSplitter, &m_wndViewerListsSplitter})
        if (s->m_hWnd)
            s->RecalcLayout();
}

void CMainFrame::FormatDirectoryDates() {
    // The lists show and sort dates in their own form (DD/MM/YYYY); a date the disc wrote otherwise stays as
    // it stands.
    auto format = [](std::string& date) {
        char text[64] = {};
        // A text of up to 63 characters fits with its terminator, which the zero-filled buffer
        // supplies. Anything of 64 or more is left exactly as read.
        if (date.size() >= sizeof text)
            return;
        std::memcpy(text, date.c_str(), date.size());
        FormatDicomDate(text);
        date = text;
    };
    // The records are changed in place, so every list and the tree see the same form. With no
    // directory read the head is null and the loop does nothing.
    for (DirPatientRecord* patient = gDicomDirPatients; patient; patient = patient->next) {
        format(patient->birthDate);
        for (DirStudyRecord* study = patient->firstStudy; study; study = study->next) {
            format(study->studyDate);
            for (DirSeriesRecord* series = study->firstSeries; series; series = series->next)
                format(series->seriesDate);
        }
    }
}

// The flag is up only during the send, which returns after OnMouseWheel has run; a posted message
// would arrive with it already down. From the first call on, m_bWheelFiltered stays set, and wheel
// messages arriving by any other way are swallowed.
void CMainFrame::SendFilteredWheel(WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd)
        return;
    m_bWheelInFilter = true;
    SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    m_bWheelInFilter = false;
    m_bWheelFiltered = true;
}

BOOL CMainFrame::OnMouseWheel(UINT, short zDelta, CPoint) {
    if (!ImageViewCommands() || !gListTree)
        return FALSE;
    // The notch the program's filter handed on comes again from the default handling of the window under
    // the wheel: one notch moves one image. The two are told apart by the filter, not by the message's
    // time, delta and point, which notches taken in one go share.
    if (m_bWheelFiltered && !m_bWheelInFilter)
        return TRUE;

    CTreeCtrl& tree = gListTree->GetTreeCtrl();
    HTREEITEM caret = tree.GetSelectedItem();
    if (!caret)
        return TRUE;
    // Only the sign of the movement counts, so a delta of 240 moves one image just like 120.
    // Siblings keep the move within the current branch, and at its first or last item there is no
    // pending item and nothing moves.
    HTREEITEM pending = zDelta > 0 ? tree.GetPrevSiblingItem(caret) : tree.GetNextSiblingItem(caret);
    if (!pending)
        return TRUE;
    // When this flag is up the notch is spent on clearing it, and the next notch moves the
    // selection again.
    if (CListTree::s_suppressSelection) {
        CListTree::s_suppressSelection = 0;
        return TRUE;
    }
    // The tree loads its new selection itself, after the synchronisation pass it waits for.
    tree.SelectItem(pending);
    return TRUE;
}

// ---- Settings ----

void CMainFrame::LoadAnnotationLevel() {
    // Both texts are complete before the settings are looked at, so they are valid without a store
    // too: all '0' for every field off, all '1' for every field shown. Each buffer needs one
    // character more than kAnnotLevelChars for the terminator.
    std::memset(gAnnotLevelOff, '0', kAnnotLevelChars);
    gAnnotLevelOff[kAnnotLevelChars] = '\0';
    std::memset(gAnnotLevel, '1', kAnnotLevelChars);
    gAnnotLevel[kAnnotLevelChars] = '\0';
    if (!gSettings)
        return;
    const std::string stored = gSettings->GetString(kAnnotSection, kAnnotValuesKey);
    // The stored text is laid over the all-shown default. "10x", for example, shows field 0, hides
    // field 1, leaves field 2 shown because x is neither digit, and leaves the remaining fields
    // shown.
    if (stored.empty()) {
        gSettings->AddValue(kAnnotSection, kAnnotValuesKey, gAnnotLevel);
    } else {
        // Only '0' and '1' switch a field; anything else, or a short value, keeps the field shown.
        for (std::size_t i = 0; i < stored.size() && i < kAnnotLevelChars; ++i)
            if (stored[i] == '0' || stored[i] == '1')
                gAnnotLevel[i] = stored[i];
    }
    // As in ReadInt, -1 marks a missing key, and the present choice is then added to the store.
    const int choice = gSettings->GetInt(kAnnotSection, kAnnotChoiceKey);
    if (choice == -1)
        WriteInt(kAnnotSection, kAnnotChoiceKey, gAnnotApplyChoice, true);
    else
        gAnnotApplyChoice = choice;
}

// Group 1 is the annotation level with its choice, group 2 the multi-image mode, and other numbers
// do nothing. The values go into the settings store, which OnClose saves.
void CMainFrame::SaveSettingsGroup(int kind) {
    if (!gSettings)
        return;
    if (kind == 1) {
        gSettings->SetString(kAnnotSection, kAnnotValuesKey, gAnnotLevel);
        WriteInt(kAnnotSection, kAnnotChoiceKey, gAnnotApplyChoice, false);
    } else if (kind == 2) {
        WriteInt("MultiMode Settings", "OuiNon", gMultiMode, false);
    }
}

// ---- Forwarders ----

void CMainFrame::EnableEffect(BYTE type) {
    RunOnFrameThread([this, type] {
        IImageViewCommands* view = ImageViewCommands();
        // m_bEffect is what makes navigation, grid changes, the text overlay, measuring tools and
        // rulers refuse while a cine mode is on. Types other than these two are ignored.
        if (type == kCineModeEnded) {
            m_bEffect = 0;
            if (view)
                view->EnableEffects(kCineModeEnded);
        } else if (type == kCineModeStarted) {
            m_bEffect = 1;
            if (view)
                view->EnableEffects(kCineModeStarted);
        }
    });
}

// The flag is kept in the frame as well as passed to the panel.
void CMainFrame::ShowPresetControls(int flag) {
    RunOnFrameThread([this, flag] {
        m_bCtFlag = flag;
        m_preContrast.ShowControls(flag);
    });
}

void CMainFrame::ShowDensity(int type, double mean) {
    RunOnFrameThread([this, type, mean] { m_densityDrawer.ShowDensity(type, mean); });
}

void CMainFrame::ShowSurface(int type, double value) {
    RunOnFrameThread([this, type, value] { m_densityDrawer.ShowSurface(type, value); });
}

// The result is captured by reference, which works because RunOnFrameThread returns only after the
// call has run. The calls below that return a panel value follow the same pattern.
int CMainFrame::ShowUserContrast(int width, int centre) {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.ShowUserValues(width, centre); });
    return result;
}

int CMainFrame::SetCurrentWindowValues(int width, int centre) {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.SetCurrentValues(width, centre); });
    return result;
}

int CMainFrame::SelectContrastPreset(int index) {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.SelectPreset(index); });
    return result;
}

int CMainFrame::SetOriginContrast(int width, int centre) {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.SetOriginValues(width, centre); });
    return result;
}

int CMainFrame::GetPresetCount() {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.GetPresetCount(); });
    return result;
}

int CMainFrame::IsPresetPanelActive() {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.IsActive() ? 1 : 0; });
    return result;
}

int CMainFrame::GetSelectedPreset() {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.GetCurSel(); });
    return result;
}

void CMainFrame::UpdatePresetButtons() {
    RunOnFrameThread([this] { m_preContrast.UpdateButtons(); });
}

int CMainFrame::SetImagePresets(const double* widths, const double* centres, int count, int keep) {
    int result = 0;
    RunOnFrameThread([&] { result = m_preContrast.SetImagePresets(widths, centres, count, keep); });
    return result;
}

// The navigation group raises its own three buttons and stops. The zoom group raises loupe and
// rulers whatever keepId says, then goes on to the measuring tools; the measure group does the
// tools alone. A keepId that matches no button, such as 0, raises them all.
void CMainFrame::ReleaseToolButtons(int group, UINT keepId) {
    RunOnFrameThread([this, group, keepId] {
        if (group == kNavigationToolGroup) {
            for (UINT id : {kTextOverlay, kAutoCine, kManualCine})
                if (id != keepId && IsButtonChecked(m_wndNavigationBar, id))
                    CheckButton(m_wndNavigationBar, id, FALSE);
            return;
        }
        if (group != kZoomToolGroup && group != kMeasureToolGroup)
            return;
        if (group == kZoomToolGroup)
            for (UINT id : {kLoupe, kRulers})
                if (IsButtonChecked(m_wndZoomBar, id))
                    CheckButton(m_wndZoomBar, id, FALSE);
        for (UINT id : kMeasureToolIds)
            if (id != keepId && IsButtonChecked(m_wndMeasuresBar, id)) {
                // The order matters. The command sent next reaches SetToolButton, which finds the
                // button up and returns without choosing a tool or coming back here. Picking
                // distance while arrow is down thus raises arrow, runs its handler to no effect,
                // and leaves distance active.
                CheckButton(m_wndMeasuresBar, id, FALSE);
                // Its handler runs with the button up.
                SendMessage(WM_COMMAND, id, 0);
            }
        // The preset button is on the navigation row but gives way to a measuring tool like the
        // others, unless the caller asks to keep it.
        if (keepId != kPresetPlace && IsButtonChecked(m_wndNavigationBar, kPresetPlace))
            CheckButton(m_wndNavigationBar, kPresetPlace, FALSE);
    });
}

// The control takes the command id here, not the position that SetCheckStyle needs. A row that was
// not created counts as having no button down.
BOOL CMainFrame::IsButtonChecked(CImageToolBar& bar, UINT nID) {
    return bar.m_hWnd && bar.GetToolBarCtrl().IsButtonChecked(static_cast<int>(nID));
}

void CMainFrame::CheckButton(CImageToolBar& bar, UINT nID, BOOL bCheck) {
    if (bar.m_hWnd)
        bar.GetToolBarCtrl().CheckButton(static_cast<int>(nID), bCheck);
}

// ---- IBrowserFrame ----

int CMainFrame::IsViewerLayoutActive() {
    return gViewerLayoutActive;
}

void CMainFrame::DisableMouseMove() {
    if (IImageViewCommands* view = ImageViewCommands())
        view->DisableMouseMove();
}

int CMainFrame::GetViewportCount() {
    IImageViewCommands* view = ImageViewCommands();
    // Without a view the answer is one viewport, not zero, so that callers can count on at least
    // one.
    return view ? view->GetViewportCount() : 1;
}

int CMainFrame::GetPinnedCount() {
    IImageViewCommands* view = ImageViewCommands();
    return view ? view->GetPinnedCount() : 0;
}

int CMainFrame::IsSyncRunning() {
    IImageViewCommands* view = ImageViewCommands();
    return view ? view->IsSyncRunning() : 0;
}

void CMainFrame::LoadItemIntoViewports(HTREEITEM item) {
    // Nothing is loaded until a loader has been installed.
    if (m_itemLoader)
        m_itemLoader(item);
}

HTREEITEM CMainFrame::GetViewportItem(int viewport) {
    return ImageViewPaneItem(viewport);
}

// ---- Commands ----

bool CMainFrame::IsPlaying() {
    // False without a view, so a command guarded by this alone must still test the view pointer
    // before using it.
    IImageViewCommands* view = ImageViewCommands();
    return view && view->IsMultiFramePlaying();
}

void CMainFrame::OnNavigate(UINT nID) {
    // Stepping by hand is refused while a cine mode is on or a multi-frame image plays, since
    // these change the image themselves.
    if (m_bEffect || IsPlaying() || !gListTree)
        return;
    switch (nID) {
    case kNextImage:
        gListTree->SelectNextImage();
        break;
    case kPreviousImage:
        gListTree->SelectPreviousImage();
        break;
    case kLastImage:
        gListTree->SelectLastImage();
        break;
    // The message map sends four ids here, so what reaches the default is the first-image command.
    default:
        gListTree->SelectFirstImage();
        break;
    }
}

void CMainFrame::OnGrid(UINT nID) {
    SetViewportGrid(nID);
}

void CMainFrame::SetViewportGrid(UINT nID) {
    // The range check must come before the id is used as an index into kGridCells.
    if (nID < kGrid1 || nID > kGrid20 || m_bEffect)
        return;
    IImageViewCommands* view = ImageViewCommands();
    // Each size has its own rules: the sizes up to nine cells wait for a playing image, every size but nine
    // cells ends the cine modes, and four cells and from nine on show the wait cursor.
    const int cells = kGridCells[nID - kGrid1];
    // Grids of 12, 16 and 20 cells are accepted even while an image plays; the smaller ones are
    // refused.
    if (cells <= 9 && IsPlaying())
        return;
    // True for 4, 9, 12, 16 and 20 cells; for 1, 2 and 6 the cursor is not touched.
    const bool wait = cells == 4 || cells >= 9;
    HCURSOR previous = wait ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
    if (view && cells != 9) {
        view->EndManualCine(kCineEndRestoreGrid);
        view->EndAutoCine(kCineEndRestoreGrid);
    }
    if (gCineDialog)
        gCineDialog->CloseIfOpen();
    if (gActiveCineCommand)
        CheckButton(m_wndNavigationBar, gActiveCineCommand, FALSE);
    // The grid is laid out again only when the view reports that it took the new count. The size
    // arguments are zero because this call asks for a new arrangement, not for a new window size.
    if (view && view->SetViewportCount(cells))
        view->OnSize(kRelayoutGrid, 0, 0);
    if (wait)
        ::SetCursor(previous);
}

// One button both starts and stops the mode. While an image plays the click is undone; if manual
// cine is on it is ended and the grid restored; otherwise a running automatic cine is ended first
// and manual cine starts.
void CMainFrame::OnManualCine() {
    IImageViewCommands* view = ImageViewCommands();
    if (IsPlaying()) {
        CheckButton(m_wndNavigationBar, kManualCine, FALSE);
        return;
    }
    // Raises the button of the mode started last, so that two cine buttons are never left down
    // together; the new mode presses its own further on.
    if (gActiveCineCommand)
        CheckButton(m_wndNavigationBar, gActiveCineCommand, FALSE);
    if (!view)
        return;
    // The view's own flag says whether manual cine is on: the remembered command outlives it when the cine
    // modes end with a grid change or an unload.
    if (view->IsManualCineActive()) {
        view->EndManualCine(kCineEndRestoreGrid);
        view->SetCineModeFlag(0);
        EnableEffect(kCineModeEnded);
        gActiveCineCommand = 0;
        if (gCineDialog)
            gCineDialog->CloseIfOpen();
        return;
    }
    if (view->IsCineRunning()) {
        // The other mode ends by keeping one viewport and not by restoring the grid, because a
        // cine mode starts again straight away.
        view->EndAutoCine(kCineEndKeepOneViewport);
        view->SetCineModeFlag(0);
        EnableEffect(kCineModeEnded);
    }
    gActiveCineCommand = kManualCine;
    CheckButton(m_wndNavigationBar, kManualCine, TRUE);
    EnableEffect(kCineModeStarted);
    view->StartManualCine();
    view->SetCineModeFlag(1);
    if (gCineDialog) {
        // The direction can be set for automatic cine only, so the dialog, shared by both modes,
        // has that control switched off here and on again in OnAutoCine.
        gCineDialog->EnableDirection(FALSE);
        gCineDialog->ShowWindow(SW_SHOW);
    }
}

// The counterpart of OnManualCine: it stops automatic cine if it runs, or takes over from manual
// cine and starts. The image view can also report the end of this mode by itself, through
// EndAutoCineCommand.
void CMainFrame::OnAutoCine() {
    IImageViewCommands* view = ImageViewCommands();
    if (IsPlaying()) {
        CheckButton(m_wndNavigationBar, kAutoCine, FALSE);
        return;
    }
    if (gActiveCineCommand)
        CheckButton(m_wndNavigationBar, gActiveCineCommand, FALSE);
    if (!view)
        return;
    if (view->IsCineRunning()) {
        view->EndAutoCine(kCineEndRestoreGrid);
        view->SetCineModeFlag(0);
        EnableEffect(kCineModeEnded);
        gActiveCineCommand = 0;
        if (gCineDialog)
            gCineDialog->CloseIfOpen();
        return;
    }
    if (view->IsManualCineActive()) {
        view->EndManualCine(kCineEndKeepOneViewport);
        view->SetCineModeFlag(0);
    }
    // Switches the preset panel off for the time of automatic cine; manual cine leaves it usable.
    m_preContrast.DisableForCine();
    gActiveCineCommand = kAutoCine;
    CheckButton(m_wndNavigationBar, kAutoCine, TRUE);
    EnableEffect(kCineModeStarted);
    view->StartAutoCine();
    view->SetCineModeFlag(1);
    if (gCineDialog) {
        gCineDialog->EnableDirection(TRUE);
        gCineDialog->ShowWindow(SW_SHOW);
    }
}

void CMainFrame::OnTextOverlay() {
    IImageViewCommands* view = ImageViewCommands();
    if (m_bEffect || IsPlaying() || !view)
        return;
    if (m_wndNavigationBar.m_hWnd) {
        CToolBarCtrl& bar = m_wndNavigationBar.GetToolBarCtrl();
        // OnCreate gives this button no check style, so the control does not remember its state.
        // The frame keeps it and sets the pressed look by hand.
        m_textOverlayDown = !m_textOverlayDown;
        bar.PressButton(static_cast<int>(kTextOverlay), m_textOverlayDown ? TRUE : FALSE);
    }
    view->ToggleTextOverlay();
    view->RefreshAll();
}

void CMainFrame::OnMeasureTool(UINT nID) {
    SetToolButton(nID);
}

void CMainFrame::SetToolButton(UINT nID) {
    IImageViewCommands* view = ImageViewCommands();
    // The control has already flipped the button when the command arrives, so this is the state
    // after the click: down means the tool was just chosen.
    const bool down = IsButtonChecked(m_wndMeasuresBar, nID);
    // A click while an image plays or a cine runs changes no tool: the button goes back up.
    if (IsPlaying() || m_bEffect) {
        CheckButton(m_wndMeasuresBar, nID, FALSE);
        return;
    }
    // A button that came up selects nothing. That covers a second click on the active tool and
    // also the commands ReleaseToolButtons sends for the tools it raises.
    if (!down || !view)
        return;
    switch (nID) {
    case kCmdToolDistance:
        view->SetToolDistance();
        break;
    case kCmdToolRectangle:
        view->SetToolRectangle();
        break;
    case kCmdToolEllipse:
        view->SetToolEllipse();
        break;
    case kCmdToolFreehand:
        view->SetToolFreehand();
        break;
    case kCmdToolArrow:
        view->SetToolArrow();
        break;
    case kCmdToolText:
        view->SetToolText();
        break;
    case kCmdToolAngle:
        view->SetToolAngle();
        break;
    case kCmdToolCobbAngle:
        view->SetToolCobbAngle();
        break;
    case kCmdToolDistanceLines:
        view->SetToolDistanceLines();
        break;
    case kCmdToolSelectPart:
        view->SetToolSelectPart();
        break;
    // An id without a tool leaves the other buttons as they are.
    default:
        return;
    }
    // The new tool is set first; the others are raised after it, and their handlers return early,
    // so they cannot replace it.
    ReleaseToolButtons(kMeasureToolGroup, nID);
}

void CMainFrame::OnUndoAll() {
    if (IImageViewCommands* view = ImageViewCommands())
        view->UndoAllTransformationsOnAll();
    // This button has the check style and would stay down after a click, though it stands for a
    // single action. It is raised even without a view.
    CheckButton(m_wndMeasuresBar, kUndoAll, FALSE);
}

void CMainFrame::OnZoom(UINT nID) {
    IImageViewCommands* view = ImageViewCommands();
    if (!view)
        return;
    if (nID == kZoomIn)
        view->ZoomIn();
    else if (nID == kUndoZoom)
        view->UndoZoom();
    else
        view->ZoomOut();
}

// Each action has two command ids, and both lead to the same call. Ids inside the mapped ranges
// that match no case are ignored.
void CMainFrame::OnFlipRotate(UINT nID) {
    IImageViewCommands* view = ImageViewCommands();
    if (!view)
        return;
    switch (nID) {
    case kFlipVertical:
    case kFlipVerticalAlt:
        view->FlipVertical();
        break;
    case kFlipHorizontal:
    case kFlipHorizontalAlt:
        view->FlipHorizontal();
        break;
    case kRotateRight:
    case kRotateRightAlt:
        view->RotateRight();
        break;
    case kRotateLeft:
    case kRotateLeftAlt:
        view->RotateLeft();
        break;
    default:
        break;
    }
}

void CMainFrame::OnInvert() {
    IImageViewCommands* view = ImageViewCommands();
    if (view && !IsPlaying())
        view->InvertImage();
}

void CMainFrame::OnLoupe() {
    IImageViewCommands* view = ImageViewCommands();
    if (!view || IsPlaying())
        return;
    // The button has already flipped: down opens the loupe, up closes it in all viewports.
    if (IsButtonChecked(m_wndZoomBar, kLoupe))
        view->ShowLoupe();
    else
        view->CloseLoupeOnAll();
}

void CMainFrame::OnRulers() {
    IImageViewCommands* view = ImageViewCommands();
    const bool down = IsButtonChecked(m_wndZoomBar, kRulers);
    // The ruler button never stays down, whatever happens below.
    if (IsPlaying() || m_bEffect || !down || !view) {
        CheckButton(m_wndZoomBar, kRulers, FALSE);
        return;
    }
    // The dialog opens just below the button, so the button's rectangle is turned into screen
    // coordinates first.
    CRect button;
    m_wndZoomBar.GetItemRect(m_wndZoomBar.CommandToIndex(kRulers), &button);
    m_wndZoomBar.ClientToScreen(&button);
    RegletteDlg dialog(this);
    dialog.m_nLeft = button.left;
    dialog.m_nTop = button.bottom;
    dialog.m_bVertical = gRulerVertical;
    dialog.m_bHorizontal = gRulerHorizontal;
    if (dialog.DoModal() == IDOK) {
        gRulerVertical = dialog.m_bVertical;
        gRulerHorizontal = dialog.m_bHorizontal;
    } else {
        // Cancelling removes both rulers instead of keeping the earlier choice, and SetRulers
        // below passes this on to the view.
        gRulerVertical = 0;
        gRulerHorizontal = 0;
    }
    view->SetRulers(gRulerVertical, gRulerHorizontal);
    // The ruler button and the measuring tools come up; the loupe stays open, so its button stays down.
    CheckButton(m_wndZoomBar, kRulers, FALSE);
    // kRulers is not a measuring tool, so as the id to keep it spares none of them and all tools
    // are raised.
    ReleaseToolButtons(kMeasureToolGroup, kRulers);
}

// Any id other than the measures and zoom items means the grid row. That is how kViewToolBar
// reaches it without a case of its own.
CImageToolBar& CMainFrame::BarOfMenuItem(UINT nID) {
    return nID == kMeasuresBar ? m_wndMeasuresBar : nID == kZoomBar ? m_wndZoomBar : m_wndGridBar;
}

void CMainFrame::OnToggleBar(UINT nID) {
    CImageToolBar& bar = BarOfMenuItem(nID);
    if (!bar.m_hWnd)
        return;
    // The grid row can be switched on from the list layout, before any viewer layout has loaded
    // the pictures.
    EnsureBarImages();
    ShowControlBar(&bar, (bar.GetStyle() & WS_VISIBLE) ? FALSE : TRUE, FALSE);
    RecalcLayout();
}

void CMainFrame::OnUpdateToggleBar(CCmdUI* pCmdUI) {
    CImageToolBar& bar = BarOfMenuItem(pCmdUI->m_nID);
    // These items work in the viewer layout only, whereas the toolbar item handled by
    // OnUpdateViewToolBar is offered in both.
    pCmdUI->Enable(gViewerLayoutActive && bar.m_hWnd != nullptr);
    pCmdUI->SetCheck(bar.m_hWnd && (bar.GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_wndGridBar.m_hWnd != nullptr);
    pCmdUI->SetCheck(m_wndGridBar.m_hWnd && (m_wndGridBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
}

void CMainFrame::OnEffectsBar() {}

void CMainFrame::OnConfigMeasures() {
    // Greyed: the measures configuration is not offered yet.
}

void CMainFrame::OnUpdateLaterCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateControlCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void CMainFrame::OnConfigCine() {
    if (gViewerLayoutActive && gCineDialog)
        gCineDialog->ShowWindow(SW_SHOW);
}

void CMainFrame::OnConfigMultiMode() {
    CConeffMultMod dialog(this);
    dialog.m_nApplyToSeries = gMultiMode;
    // An unchanged choice is treated like a cancel, so nothing is saved and the view is not asked
    // to apply the setting again.
    if (dialog.DoModal() != IDOK || dialog.m_nApplyToSeries == gMultiMode)
        return;
    gMultiMode = dialog.m_nApplyToSeries;
    SaveSettingsGroup(2);
    if (IImageViewCommands* view = ImageViewCommands())
        view->ApplyMultiModeSetting();
}

void CMainFrame::OnConfigAnnotLevel() {
    CConfigannlevel dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // Nothing is copied out of the dialog here: the annotation globals are what gets saved and
    // then handed to the view.
    SaveSettingsGroup(1);
    if (IImageViewCommands* view = ImageViewCommands())
        view->ApplyAnnotateLevel(gAnnotLevel, gAnnotLevelOff, gAnnotApplyChoice);
}

void CMainFrame::OnConfigDisplay() {
    CDisplaySetting dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnPrintPage() {
    PrintCurrentPage();
}

void CMainFrame::OnCopy() {
    CopyToClipboard();
}

void CMainFrame::OnExamList() {
    ToggleExamList();
}

void CMainFrame::OnPatientStudyLists() {
    ShowPatientStudyLists();
}

void CMainFrame::OnStudyRootList() {
    ShowStudyRootList();
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    // The base call runs the update handlers first, so the greying and removals below have the
    // last word over them.
    CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (!pPopupMenu || bSysMenu)
        return;
    if (!gViewerLayoutActive)
        for (UINT id : {kPrintPage, kCopy, kConfigCine})
            pPopupMenu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    // Items are removed each time a popup opens. Deleting an id the popup does not hold changes
    // nothing, so repeated openings are harmless.
    for (UINT id : {kStatusBar, kEffectsBar})
        pPopupMenu->DeleteMenu(id, MF_BYCOMMAND);
    for (UINT id : {kConfigMeasures, kPatientStudyLists, kPrintPage})
        pPopupMenu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

void CMainFrame::CopyToClipboard() {
    IImageViewCommands* view = ImageViewCommands();
    CWnd* pane = ViewerGridPane();
    if (!view || !pane || !pane->m_hWnd || IsPlaying())
        return;
    RECT selection{};
    // The rectangle is read before the selection is cancelled on the next line.
    const int hasSelection = view->GetSelectionRect(&selection);
    view->CancelSelectedOnAll(1);
    // Paired with DrawFocusFrame(0) at the end, which is reached even when nothing is copied. A
    // return added in between would leave the two unbalanced.
    view->DrawFocusFrame(1);
    CRect area;
    if (hasSelection) {
        // A selection may be dragged in any direction, so the corners are put in order. Corners at
        // x 120 and 20 give 20 to 120, and after the frame's one pixel is taken off each side, 21
        // to 119 relative to the same origin: 98 pixels wide.
        area.SetRect(std::min(selection.left, selection.right), std::min(selection.top, selection.bottom),
                     std::max(selection.left, selection.right), std::max(selection.top, selection.bottom));
        pane->ScreenToClient(&area);
        area.DeflateRect(1, 1);
    } else {
        pane->GetClientRect(&area);
    }
    // A selection too small to hold a pixel once its frame is left out copies nothing, and the clipboard
    // keeps what it had.
    if (area.Width() > 0 && area.Height() > 0) {
        HDC source = ::GetDC(pane->m_hWnd);
        HDC memory = ::CreateCompatibleDC(source);
        // Made from the pane's DC and not from the memory DC, which starts with a monochrome
        // bitmap and would give a picture without colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(source, area.Width(), area.Height());
        if (memory && bitmap) {
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            ::BitBlt(memory, 0, 0, area.Width(), area.Height(), source, area.left, area.top, SRCCOPY);
            // The pane's own surface is copied first, then its child windows over it.
            CopyChildWindows(memory, pane->m_hWnd, pane->m_hWnd, area);
            ::SelectObject(memory, old);
            // The bitmap was taken out of the memory DC just before, as the clipboard must not
            // receive one that is still selected. If the clipboard cannot be opened, the bitmap is
            // still ours and is deleted below.
            if (::OpenClipboard(pane->m_hWnd)) {
                ::EmptyClipboard();
                // After a successful call the system owns the bitmap. Clearing the handle keeps
                // the cleanup from deleting what the clipboard now holds.
                if (::SetClipboardData(CF_BITMAP, bitmap))
                    bitmap = nullptr; // the clipboard's now
                ::CloseClipboard();
            }
        }
        if (bitmap)
            ::DeleteObject(bitmap);
        if (memory)
            ::DeleteDC(memory);
        ::ReleaseDC(pane->m_hWnd, source);
    }
    view->DrawFocusFrame(0);
}

// ---- The preset panel's controls ----

void CMainFrame::ApplyContrastToGrid(int width, int centre, int index) {
    if (IImageViewCommands* view = ImageViewCommands())
        view->ApplyContrast(width, centre, index);
}

void CMainFrame::ApplySelectedPreset() {
    m_presetCommands.ApplySelectedPreset();
}

// The edit control also sends its change notice when the program sets the text, so this and
// OnCentreChanged can run without any typing.
void CMainFrame::OnWidthChanged() {
    m_presetCommands.OnWidthChanged();
}

void CMainFrame::OnCentreChanged() {
    m_presetCommands.OnCentreChanged();
}

void CMainFrame::SavePreset() {
    m_presetCommands.SavePreset();
}

void CMainFrame::RemovePreset() {
    m_presetCommands.RemovePreset();
}

void CMainFrame::EndAutoCineCommand() {
    RunOnFrameThread([this] {
        // Acts only if automatic cine is still the remembered mode. When manual cine has been
        // started meanwhile, its button and the remembered command stay as they are.
        if (gActiveCineCommand != kAutoCine)
            return;
        CheckButton(m_wndNavigationBar, kAutoCine, FALSE);
        gActiveCineCommand = 0;
    });
}

// This adapter gives the image view a narrow way into the frame. Most calls just forward, and the
// hop to the frame's thread happens inside the CMainFrame methods they reach.
void CMainFrameForImageView::ShowDensity(int kind, double value) {
    m_frame.ShowDensity(kind, value);
}
void CMainFrameForImageView::ShowSurface(int kind, double value) {
    m_frame.ShowSurface(kind, value);
}
int CMainFrameForImageView::GetPresetCount() {
    return m_frame.GetPresetCount();
}
// The index the frame returns is dropped, as in the other void forwarders whose frame method gives
// a result.
void CMainFrameForImageView::SelectContrastPreset(int index) {
    m_frame.SelectContrastPreset(index);
}
void CMainFrameForImageView::ShowUserContrast(int width, int centre) {
    m_frame.ShowUserContrast(width, centre);
}
// This one makes no hop: the settings are read and the annotation globals written on the caller's
// thread.
void CMainFrameForImageView::LoadAnnotationLevel() {
    m_frame.LoadAnnotationLevel();
}
int CMainFrameForImageView::IsAutoCineActive() {
    return gActiveCineCommand == kAutoCine;
}
// Only switching off is passed on. The mode is marked as started by OnAutoCine alone, so a nonzero
// value changes nothing.
void CMainFrameForImageView::SetAutoCineActive(int active) {
    if (!active)
        m_frame.EndAutoCineCommand();
}
void CMainFrameForImageView::ShowPresetControls(int flag) {
    m_frame.ShowPresetControls(flag);
}
void CMainFrameForImageView::SetImagePresets(const double* widths, const double* centres, int count, int keep) {
    m_frame.SetImagePresets(widths, centres, count, keep);
}
int CMainFrameForImageView::GetSelectedPreset() {
    return m_frame.GetSelectedPreset();
}
int CMainFrameForImageView::IsPresetPanelActive() {
    return m_frame.IsPresetPanelActive();
}
void CMainFrameForImageView::SetOriginContrast(int width, int centre) {
    m_frame.SetOriginContrast(width, centre);
}
void CMainFrameForImageView::SetCurrentWindowValues(int width, int centre) {
    m_frame.SetCurrentWindowValues(width, centre);
}
void CMainFrameForImageView::UpdatePresetButtons() {
    m_frame.UpdatePresetButtons();
}
// Passing 0 as the id to keep means that no button of the group is spared.
void CMainFrameForImageView::ReleaseToolButtons(int group) {
    m_frame.ReleaseToolButtons(group, 0);
}
void CMainFrameForImageView::EnableEffect(int type) {
    m_frame.EnableEffect(static_cast<BYTE>(type));
}
