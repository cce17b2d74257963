// Frames, views, documents and the application: a document template building its frame and view, the
// layout of bars and view, command routing and the update of menu items before a popup shows, accelerator
// keys, the application's loop, window positions in Windows' order, and the static splitter.
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameMenuBar.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CListView.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CSplitterWnd.h"
#include "platform/mfc/CTreeView.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/ui/CMonitors.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/ui_fixture.h"

// Rectangles print as such in failures.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace uitest {
namespace {

constexpr UINT IDR_TESTFRAME = 128;
// The ids differ in who handles them. VIEW, DOC, FRAME and APP have one handler, in the class of
// that name. ALL has one in view, document, frame and application, so the log tells who was asked
// first. LOCKED and CHECKED run in the frame but have their update handlers in the view, and
// NOHANDLER has neither kind.
enum : UINT {
    ID_CMD_VIEW = 32800,
    ID_CMD_DOC,
    ID_CMD_FRAME,
    ID_CMD_APP,
    ID_CMD_ALL,
    ID_CMD_LOCKED,
    ID_CMD_NOHANDLER,
    ID_CMD_CHECKED,
};

using namespace platform::res;
// Split at the newlines: the first part is the frame's title, the second the name of a new
// document. Together they give the "DocName - Frame" that the template test expects.
constexpr String kStrings[] = {{IDR_TESTFRAME, "Frame\nDocName\nFrame"}};
// The popup test compares item states by position, separator included, so an item added or moved
// here needs the same change in that test's expected list. The menu bar tests also count on
// "&Commands" being the one item at the top level.
constexpr MenuItem kFrameMenu[] = {
    {0, MF_POPUP, 0, "&Commands"},
    {1, MF_STRING, ID_CMD_VIEW, "View"},
    {1, MF_STRING, ID_CMD_LOCKED, "Locked"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_CMD_NOHANDLER, "Nothing"},
    {1, MF_STRING, ID_CMD_CHECKED, "Checked"},
    {1, MF_STRING, ID_CMD_APP, "App"},
};
constexpr Menu kMenus[] = {{IDR_TESTFRAME, kFrameMenu}};
// FVIRTKEY makes 'K' a virtual key code instead of a character, and FCONTROL asks for Ctrl with
// it. Only the frame handles the command, so "frame" in the log proves that the key was
// translated.
constexpr Accel kAccelEntries[] = {{FVIRTKEY | FCONTROL, 'K', ID_CMD_FRAME}};
constexpr Accelerators kAccelerators[] = {{IDR_TESTFRAME, kAccelEntries}};
const ModuleResources kResources{"platform_ui_tests", kStrings, kMenus, kAccelerators, {}, {}, {}};
// Made at start-up, before a test opens a template. Objects of one file are initialised from top
// to bottom, so the tables it is given stand above it.
const platform::ResourceModule s_module(kResources);

// Handlers of all the test classes write here and the tests compare the whole list. Clear it right
// before the action under test, or lines from making and showing windows will be in the way.
std::vector<std::string> g_log;

// The last stop of the command route: "app all" could appear in the log only if view, document and
// frame had all passed the command on.
class CTestApp : public CWinApp {
protected:
    afx_msg void OnApp() { g_log.push_back("app"); }
    afx_msg void OnAll() { g_log.push_back("app all"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_CMD_APP, OnApp)
ON_COMMAND(ID_CMD_ALL, OnAll)
END_MESSAGE_MAP()
CTestApp theApp;

class CTestDoc : public CDocument {
    // The template knows the document just by its runtime class and makes it from that. This needs
    // DYNCREATE and a default constructor; the same holds for the view and frame classes.
    DECLARE_DYNCREATE(CTestDoc)

protected:
    afx_msg void OnDoc() { g_log.push_back("doc"); }
    afx_msg void OnAll() { g_log.push_back("doc all"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_CMD_DOC, OnDoc)
ON_COMMAND(ID_CMD_ALL, OnAll)
END_MESSAGE_MAP()

// A view painted in one colour, which logs its life.
class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)

public:
    // Public so that the rendering test can give one pane another colour and tell the two apart by
    // a single pixel.
    COLORREF colour = RGB(200, 0, 0);
    void OnDraw(CDC* pDC) override {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, colour);
    }
    void OnInitialUpdate() override {
        // Logged before the base class runs, which in turn calls OnUpdate with a hint of 0.
        g_log.push_back("view initial update");
        CView::OnInitialUpdate();
    }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
        // A hint of 0 comes with the initial update and is left out, so the log of opening a
        // document stays free of update lines. A view whose id is not that of the first pane
        // counts as "second": hint 8 sent to both views logs "update 8 first" and "update 8
        // second".
        if (lHint != 0)
            g_log.push_back("update " + std::to_string(lHint) + (GetDlgCtrlID() == AFX_IDW_PANE_FIRST ? " first" : " second"));
        CView::OnUpdate(pSender, lHint, pHint);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        g_log.push_back("view create");
        // The result of the base class is passed on, since -1 from WM_CREATE makes the creation of
        // the window fail.
        return CView::OnCreate(cs);
    }
    afx_msg void OnView() { g_log.push_back("view"); }
    afx_msg void OnAll() { g_log.push_back("view all"); }
    // The view is asked before the frame, so its answer stands although the frame has a handler
    // for the command. It greys the menu item and also stops a WM_COMMAND sent directly.
    afx_msg void OnUpdateLocked(CCmdUI* ui) { ui->Enable(FALSE); }
    // Sets the check mark and says nothing about enabling. The item stays enabled because the
    // frame has a handler for the command.
    afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_WM_CREATE()
ON_COMMAND(ID_CMD_VIEW, OnView)
ON_COMMAND(ID_CMD_ALL, OnAll)
ON_UPDATE_COMMAND_UI(ID_CMD_LOCKED, OnUpdateLocked)
ON_UPDATE_COMMAND_UI(ID_CMD_CHECKED, OnUpdateChecked)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        // Must come before the base class call: the view is made inside CFrameWnd::OnCreate, so
        // logging afterwards would put "view create" ahead of "frame create".
        g_log.push_back("frame create");
        return CFrameWnd::OnCreate(cs);
    }
    afx_msg void OnFrame() { g_log.push_back("frame"); }
    afx_msg void OnAll() { g_log.push_back("frame all"); }
    // Shows up in the log only if a disabled command reaches its handler; the routing test expects
    // an empty log for it.
    afx_msg void OnLocked() { g_log.push_back("locked ran"); }
    // Its presence keeps the Checked item enabled, which the popup test relies on when it expects
    // MF_CHECKED without MF_GRAYED.
    afx_msg void OnChecked() { g_log.push_back("checked"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_CMD_FRAME, OnFrame)
ON_COMMAND(ID_CMD_ALL, OnAll)
ON_COMMAND(ID_CMD_LOCKED, OnLocked)
ON_COMMAND(ID_CMD_CHECKED, OnChecked)
END_MESSAGE_MAP()

// A bar of a fixed thickness that paints itself in one colour.
class CTestBar : public CControlBar {
public:
    COLORREF colour = RGB(0, 160, 0);
    BOOL Create(CWnd* parent, DWORD style, int thickness, UINT id) {
        // The same measure goes in both directions, and the side the bar lies on decides which one
        // counts. A bar made with CBRS_TOP and 20 in a frame 300 wide becomes 300 x 20.
        SetDefaultSize(CSize(thickness, thickness));
        return CreateBar(nullptr, style | WS_VISIBLE, parent, id);
    }

protected:
    afx_msg void OnPaint() {
        // CPaintDC also validates the area to be painted; without it WM_PAINT would keep coming
        // back.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, colour);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestBar, CControlBar)
ON_WM_PAINT()
END_MESSAGE_MAP()

// A class that can tell its kind but not be made from it.
class CNotCreatable : public CView {
    // With DYNAMIC in place of DYNCREATE, IsKindOf works but CreateObject gives null.
    DECLARE_DYNAMIC(CNotCreatable)

public:
    // CView leaves OnDraw pure virtual, so a body is needed before the test can declare an object
    // of this class.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNAMIC(CNotCreatable, CView)

CRect InParent(HWND hwnd) {
    return uitest::RectInParent(hwnd);
}

class UiFrames : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
        // A new template for each test, so no document is left over from the one before.
        m_template = std::make_unique<CSingleDocTemplate>(IDR_TESTFRAME, RUNTIME_CLASS(CTestDoc),
                                                          RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
    }
    void TearDown() override {
        // A frame object deletes itself once its window is destroyed, so m_frame may point at
        // nothing by now. The window handle, kept apart, is checked before the object is touched;
        // the template test, for one, destroys its frame itself.
        if (m_frame && IsWindow(m_frameHwnd))
            m_frame->DestroyWindow();
        // The template test expects its frame to become the main window because there is none yet,
        // so nothing may be left here.
        theApp.m_pMainWnd = nullptr;
        // The template goes after the frame, since destroying the frame takes the document with it
        // and the template keeps track of that document.
        m_template.reset();
        UiTest::TearDown();
    }
    // The document, its frame (placed at 300 x 200) and its view, as the application's first file-new makes them.
    CDocument* Open() {
        // No path means a new, empty document. FALSE leaves the frame hidden, so tests that need
        // drawing, focus or input call ShowWindow themselves.
        CDocument* doc = m_template->OpenDocumentFile(nullptr, FALSE);
        // On failure m_view and m_frame are not set, so callers have to assert on the result
        // before they use either.
        if (!doc || doc->GetViews().empty())
            return nullptr;
        m_view = static_cast<CTestView*>(doc->GetViews().front());
        m_frame = m_view->GetParentFrame();
        m_frameHwnd = m_frame->GetSafeHwnd();
        theApp.m_pMainWnd = nullptr; // closing a test's frame must not end a loop
        // The expected rectangles in the tests rest on this size. The frame's client area is as
        // large as the window, so the bars span the full 300 pixels.
        m_frame->MoveWindow(0, 0, 300, 200);
        PumpPending(); // the layout the bars asked for
        g_log.clear();
        return doc;
    }

    // Another view of the document in the frame, of the class given.
    template <class View> View* AddView(CDocument* doc, CRuntimeClass* viewClass, UINT id) {
        // The context ties the new view to the document. With it the view joins the document's
        // list, behind the ones already there, and hears its updates.
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        context.m_pNewViewClass = viewClass;
        // The cast is not checked: View has to be the class that viewClass describes. Give an id
        // other than AFX_IDW_PANE_FIRST, which the template's own view has.
        return static_cast<View*>(m_frame->CreateView(&context, id));
    }

    // The height of the frame's menu bar, the first bar along its top.
    int MenuBarHeight() {
        CControlBar* bar = m_frame->GetControlBar(AFX_IDW_MENUBAR);
        // Without a menu bar the result is -1, which can't be taken for a real height.
        return bar ? InParent(bar->m_hWnd).Height() : -1;
    }

    // The fixture owns the template alone. Frame and view are borrowed pointers to objects that
    // end with their windows.
    std::unique_ptr<CSingleDocTemplate> m_template;
    CFrameWnd* m_frame = nullptr;
    // Still usable with IsWindow after the frame object is gone.
    HWND m_frameHwnd = nullptr;
    // Null in the splitter tests, where panes take the place of this view.
    CTestView* m_view = nullptr;
};

// Derivation is asked of the class records first, without an object, and then of objects made from
// a record or declared here.
TEST_F(UiFrames, RunTimeClassesTellTheirKindAndMakeObjects) {
    struct Row {
        CRuntimeClass* cls;
        CRuntimeClass* base;
        bool derived;
    };
    const Row rows[] = {
        {RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CFrameWnd), true},
        {RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CTestView), RUNTIME_CLASS(CCmdTarget), true},
        {RUNTIME_CLASS(CTestView), RUNTIME_CLASS(CFrameWnd), false},
        {RUNTIME_CLASS(CControlBar), RUNTIME_CLASS(CWnd), true},
        {RUNTIME_CLASS(CSplitterWnd), RUNTIME_CLASS(CView), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.cls->IsDerivedFrom(row.base) != FALSE, row.derived)
            << row.cls->m_lpszClassName << " from " << row.base->m_lpszClassName;
    // CreateObject hands over a new object to its caller, so it is held in a unique_ptr.
    std::unique_ptr<CObject> doc(RUNTIME_CLASS(CTestDoc)->CreateObject());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CDocument)));
    EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, "CTestDoc");
    EXPECT_EQ(RUNTIME_CLASS(CNotCreatable)->CreateObject(), nullptr);
    // Never gets a window; its runtime class is all that is asked of it.
    CNotCreatable probe;
    EXPECT_TRUE(probe.IsKindOf(RUNTIME_CLASS(CView)));
    CMonitors monitors;
    EXPECT_TRUE(monitors.IsKindOf(RUNTIME_CLASS(CObject)));
}

// Calls the template directly instead of Open, because Open clears the log and the main window,
// and this test checks both.
TEST_F(UiFrames, TemplateBuildsDocumentFrameAndViewInOrder) {
    CDocument* doc = m_template->OpenDocumentFile(nullptr, FALSE);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    auto* view = static_cast<CTestView*>(doc->GetViews().front());
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // Stored before the other checks, so that TearDown closes the frame if one of them fails.
    m_frame = frame;
    m_frameHwnd = frame->GetSafeHwnd();
    // The first frame of the application becomes its main window.
    EXPECT_EQ(theApp.m_pMainWnd, frame);
    EXPECT_EQ(AfxGetMainWnd(), frame);
    // Destroying the main window ends the application's loop, so the frame gives up that role
    // before it is destroyed below.
    theApp.m_pMainWnd = nullptr;

    // The frame makes its view while it is being created, and the initial update follows once both
    // exist.
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame create", "view create", "view initial update"}));
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(m_template->GetOnlyDocument(), doc);
    // The menu and the accelerators of the resource id; the title from its document string.
    EXPECT_EQ(GetMenu(frame->GetSafeHwnd()), frame->m_hMenuDefault);
    EXPECT_NE(frame->m_hMenuDefault, nullptr);
    EXPECT_NE(frame->m_hAccelTable, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "DocName - Frame");
    // The menu bar along the top, the view in the rest.
    CRect client, viewRect;
    frame->GetClientRect(&client);
    view->GetClientRect(&viewRect);
    m_frame = frame;
    const int menu = MenuBarHeight();
    EXPECT_GT(menu, 10);
    // One pixel of border on each side takes 2 off both measures. A client area of 300 x 200 with
    // a menu bar 20 high would leave 298 x 178.
    EXPECT_EQ(viewRect.Size(), CSize(client.Width() - 2, client.Height() - menu - 2)); // less its border

    // Destroying the frame destroys the view, and the document goes with its last view.
    frame->DestroyWindow();
    // The frame, view and document pointers are dead from here on, so the question goes to the
    // template.
    EXPECT_EQ(m_template->GetOnlyDocument(), nullptr);
}

TEST_F(UiFrames, BarsTakeTheirSidesAndTheViewTheRest) {
    ASSERT_TRUE(Open());
    // Locals end before TearDown runs, so the bars leave the frame while it still exists.
    CTestBar top, bottom;
    ASSERT_TRUE(top.Create(m_frame, CBRS_TOP, 20, AFX_IDW_TOOLBAR));
    ASSERT_TRUE(bottom.Create(m_frame, CBRS_BOTTOM, 10, AFX_IDW_STATUS_BAR));
    PumpPending(); // the bars ask for a layout once they are made
    const int m = MenuBarHeight(); // the menu bar was made first: it lies above
    EXPECT_EQ(InParent(m_frame->GetControlBar(AFX_IDW_MENUBAR)->m_hWnd), CRect(0, 0, 300, m));
    EXPECT_EQ(InParent(top.m_hWnd), CRect(0, m, 300, m + 20));
    EXPECT_EQ(InParent(bottom.m_hWnd), CRect(0, 190, 300, 200));
    // What is left between the strips: from below the 20 pixels of the top bar to 190, where the
    // bottom bar's 10 pixels begin.
    EXPECT_EQ(InParent(m_view->m_hWnd), CRect(0, m + 20, 300, 190));
    EXPECT_EQ(m_frame->GetControlBar(AFX_IDW_TOOLBAR), &top);

    // A bar hidden gives its strip to the view; the View menu's command shows it again.
    MessageRecorder rec;
    // Watched only after the first layout, so the list below holds nothing but what hiding the bar
    // causes.
    rec.Watch(m_view->m_hWnd);
    // The last FALSE asks for no delay: the layout is done when the call returns, so the rectangle
    // can be checked without pumping messages.
    m_frame->ShowControlBar(&top, FALSE, FALSE);
    EXPECT_EQ(InParent(m_view->m_hWnd), CRect(0, m, 300, 190));
    EXPECT_TRUE(rec.Matches({
        {m_view->m_hWnd, WM_WINDOWPOSCHANGING, kSent},
        {m_view->m_hWnd, WM_WINDOWPOSCHANGED, kSent},
        // The view's client area, inside its one-pixel border.
        {m_view->m_hWnd, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(1, m + 1)},
        {m_view->m_hWnd, WM_SIZE, kSent | kLParam, 0, MAKELPARAM(298, 190 - m - 2)},
    }));
    // The command toggles the bar that has the toolbar id; as the bar is hidden now, it is shown.
    m_frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_TRUE(top.IsVisible());
    EXPECT_EQ(InParent(m_view->m_hWnd), CRect(0, m + 20, 300, 190));

    // The frame's size is shared out again.
    m_frame->MoveWindow(0, 0, 400, 300);
    // The bar keeps its 10 pixels and moves with the lower edge, to 300 - 10 = 290.
    EXPECT_EQ(InParent(bottom.m_hWnd), CRect(0, 290, 400, 300));
    EXPECT_EQ(InParent(m_view->m_hWnd), CRect(0, m + 20, 400, 290));
}

// Commands are sent to the frame, which offers them along the route until one handler takes them.
// The log shows which one did.
TEST_F(UiFrames, CommandsGoToViewThenDocumentThenFrameThenApplication) {
    ASSERT_TRUE(Open());
    struct Row {
        UINT id;
        std::vector<std::string> log;
    };
    // ID_CMD_ALL has four handlers, but only the view's runs, since the first one found ends the
    // search. An empty list means that no handler ran.
    const Row rows[] = {
        {ID_CMD_VIEW, {"view"}},   {ID_CMD_DOC, {"doc"}},      {ID_CMD_FRAME, {"frame"}},
        {ID_CMD_APP, {"app"}},     {ID_CMD_ALL, {"view all"}}, {ID_CMD_LOCKED, {}}, // disabled by the view
        {ID_CMD_NOHANDLER, {}},
    };
    for (const Row& row : rows) {
        g_log.clear();
        m_frame->SendMessage(WM_COMMAND, MAKEWPARAM(row.id, 0), 0);
        EXPECT_EQ(g_log, row.log) << "command " << row.id;
    }
}

TEST_F(UiFrames, DocumentTellsItsOtherViewsAndTheFocusedViewTakesTheCommands) {
    CDocument* doc = Open();
    ASSERT_TRUE(doc);
    // The next pane id lets OnUpdate tell this view from the first in the log.
    auto* second = AddView<CTestView>(doc, RUNTIME_CLASS(CTestView), AFX_IDW_PANE_FIRST + 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    // Making the second view has logged its creation, which is not wanted here.
    g_log.clear();
    // The view named as sender is passed over, as it knows of its own change: hint 7 reaches the
    // second view alone. With a null sender, hint 8 goes to both in the order of the document's
    // list.
    doc->UpdateAllViews(m_view, 7);
    doc->UpdateAllViews(nullptr, 8);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update 7 second", "update 8 first", "update 8 second"}));

    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->IsModified());
    // The frame's title follows at once; the document's name is the part before the dash.
    doc->SetTitle("Other");
    CString title;
    m_frame->GetWindowText(title);
    EXPECT_STREQ(title, "Other - Frame");

    // The view given the focus becomes the active one: its commands are served first.
    m_frame->ShowWindow(SW_SHOW);
    second->SetFocus();
    EXPECT_EQ(m_frame->GetActiveView(), second);
    // The focus goes back so that the switch is seen in both directions, and so that the view
    // destroyed below is not the active one.
    m_view->SetFocus();
    EXPECT_EQ(m_frame->GetActiveView(), m_view);
    // A view going away leaves the document to the others.
    second->DestroyWindow();
    EXPECT_EQ(doc->GetViews().size(), 1u);
}

// Views that are controls: what the controls tell their parent comes back to the view reflected.
class CNamesView : public CListView {
    DECLARE_DYNCREATE(CNamesView)

protected:
    afx_msg void OnColumnClick(NMHDR* nm, LRESULT*) {
        // For LVN_COLUMNCLICK the header is the start of an NMLISTVIEW, so the cast holds;
        // iSubItem is the column's index, counted from 0.
        g_log.push_back("column " + std::to_string(reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem));
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNamesView, CListView)
BEGIN_MESSAGE_MAP(CNamesView, CListView)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

class CFoldersView : public CTreeView {
    DECLARE_DYNCREATE(CFoldersView)

protected:
    afx_msg void OnSelChanged(NMHDR*, LRESULT*) {
        // TVN_SELCHANGED is sent after the selection has moved, so the selected item is already
        // the new one.
        g_log.push_back("selected " +
                        std::string(GetTreeCtrl().GetItemText(GetTreeCtrl().GetSelectedItem())));
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFoldersView, CTreeView)
BEGIN_MESSAGE_MAP(CFoldersView, CTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

TEST_F(UiFrames, ListAndTreeViewsAreTheirControlsAndHearTheirNotificationsReflected) {
    CDocument* doc = Open();
    ASSERT_TRUE(doc);
    auto* names = AddView<CNamesView>(doc, RUNTIME_CLASS(CNamesView), AFX_IDW_PANE_FIRST + 1);
    auto* folders = AddView<CFoldersView>(doc, RUNTIME_CLASS(CFoldersView), AFX_IDW_PANE_FIRST + 2);
    ASSERT_TRUE(names && folders);
    EXPECT_TRUE(names->IsKindOf(RUNTIME_CLASS(CListView)));
    EXPECT_TRUE(folders->IsKindOf(RUNTIME_CLASS(CView)));
    EXPECT_EQ(doc->GetViews().size(), 3u);
    char cls[32];
    GetClassNameA(names->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, WC_LISTVIEWA);
    // Fixed places, one above the other, because the clicks below are given in coordinates of
    // these windows.
    names->MoveWindow(0, 0, 200, 120);
    folders->MoveWindow(0, 120, 200, 80);

    CListCtrl& list = names->GetListCtrl();
    // The view's window is the control itself, not a parent of one, so both have the same handle.
    EXPECT_EQ(list.m_hWnd, names->m_hWnd);
    // Columns and their header show in report style only, and the click on a header needs them.
    list.ModifyStyle(0, LVS_REPORT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Age", LVCFMT_RIGHT, 60);
    list.InsertItem(0, "Ann");
    EXPECT_EQ(std::string(list.GetItemText(0, 0)), "Ann");
    CTreeCtrl& tree = folders->GetTreeCtrl();
    const HTREEITEM root = tree.InsertItem("Disc");
    tree.InsertItem("Series", root);
    m_frame->ShowWindow(SW_SHOW);
    PumpPending();
    // Cleared after the windows are shown, so only what the two clicks cause is compared.
    g_log.clear();

    // The first column covers x from 0 to 99 and the second the 60 pixels after it, so 130 falls
    // into column 1.
    MouseClick(names->m_hWnd, POINT{130, 8}); // the second column's header
    RECT item{};
    // TRUE asks for the rectangle of the text alone; its centre is on the label, where a click
    // selects the item.
    ASSERT_TRUE(tree.GetItemRect(root, &item, TRUE));
    MouseClick(folders->m_hWnd, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    PumpPending();
    EXPECT_EQ(g_log, (std::vector<std::string>{"column 1", "selected Disc"}));
    GrabToPng(m_frameHwnd, "frame_list_and_tree_views");
    names->DestroyWindow();
    folders->DestroyWindow();
    EXPECT_EQ(doc->GetViews().size(), 1u);
}

// What the popup's items were when it was shown.
std::vector<UINT> g_shownStates;
// The id that RecordStates picks from the popup; 0 stands for closing it with no choice.
UINT g_choice = 0;
// Called in place of a user's choice when a popup is tracked. By then the updates are done, so the
// states read here are those a user would see.
UINT CALLBACK RecordStates(HMENU menu, UINT, int, int, HWND) {
    g_shownStates.clear();
    // Goes by position, because a separator has no command id to be found by.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        g_shownStates.push_back(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
    return g_choice;
}

TEST_F(UiFrames, PopupItemsAreUpdatedBeforeTheyShowAndTheChoiceIsRouted) {
    ASSERT_TRUE(Open());
    HMENU popup = GetSubMenu(m_frame->m_hMenuDefault, 0);
    ASSERT_NE(popup, nullptr);
    // The chooser stays set after the test ends, so the previous one is kept and put back at the
    // end.
    const auto previous = platform::SetPopupMenuChooser(&RecordStates);
    MessageRecorder rec;
    rec.Watch(m_frameHwnd);
    g_choice = ID_CMD_VIEW;
    // Greyed when the menu was shown before: an item something handles is enabled again.
    EnableMenuItem(popup, ID_CMD_VIEW, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(popup, ID_CMD_APP, MF_BYCOMMAND | MF_GRAYED);
    // Without TPM_RETURNCMD the choice isn't returned but posted as WM_COMMAND, so messages have
    // to be pumped before the log can show it.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, m_frameHwnd, nullptr));
    PumpPending();
    // The popup's initialisation is sent, while the command is posted and so arrives only after
    // tracking is over.
    EXPECT_TRUE(rec.Matches({
        {m_frameHwnd, WM_INITMENUPOPUP, kSent | kWParam | kLParam, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, 0)},
        {m_frameHwnd, WM_COMMAND, kPosted | kWParam, MAKEWPARAM(ID_CMD_VIEW, 0)},
    }));
    EXPECT_EQ(g_log, std::vector<std::string>{"view"});
    // In the order of kFrameMenu's popup, one state for every item.
    const std::vector<UINT> expected = {
        MF_ENABLED,             // View: handled by the view
        MF_GRAYED | MF_DISABLED, // Locked: its update handler disables it
        MF_SEPARATOR,
        MF_GRAYED | MF_DISABLED, // Nothing: no handler anywhere
        MF_CHECKED,             // Checked: its update handler checks it
        MF_ENABLED,             // App: handled by the application
    };
    EXPECT_EQ(g_shownStates, expected);

    // TPM_NONOTIFY shows the menu as it stands.
    HMENU plain = CreatePopupMenu();
    AppendMenuA(plain, MF_STRING, ID_CMD_NOHANDLER, "Nothing");
    g_choice = 0;
    // No WM_INITMENUPOPUP means no update pass: the item without a handler, greyed in the popup
    // above, stays enabled here.
    EXPECT_TRUE(TrackPopupMenu(plain, TPM_NONOTIFY, 10, 10, 0, m_frameHwnd, nullptr));
    EXPECT_TRUE(rec.Matches({}));
    EXPECT_EQ(g_shownStates, std::vector<UINT>{MF_ENABLED});
    DestroyMenu(plain);
    platform::SetPopupMenuChooser(previous);
}

TEST_F(UiFrames, AcceleratorKeyBecomesTheFramesCommand) {
    ASSERT_TRUE(Open());
    m_frame->ShowWindow(SW_SHOW);
    m_view->SetFocus();
    MessageRecorder rec;
    // The keys go to the focused view, so a key that was not taken as an accelerator would be
    // recorded here.
    rec.Watch(m_view->m_hWnd);
    KeyPress(m_view->m_hWnd, VK_CONTROL, 0, MK_CONTROL);
    KeyPress(m_view->m_hWnd, 'K', 0, MK_CONTROL);
    MSG msg;
    // AfxPumpMessage offers a message to PreTranslateMessage, where the frame looks it up in its
    // accelerator table, before dispatching it. It waits when the queue is empty, so each call is
    // guarded by a peek that removes nothing. The limit of 100 keeps a queue that refills itself
    // from hanging the test.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i)
        AfxPumpMessage();
    EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
    // The key itself never reached the view.
    bool keyK = false;
    for (const auto& r : rec.Take())
        keyK = keyK || (r.message == WM_KEYDOWN && r.wParam == 'K');
    EXPECT_FALSE(keyK);
    // Both keys are let go, since a Ctrl still held would turn the plain K below into the
    // accelerator again.
    KeyRelease(m_view->m_hWnd, 'K', MK_CONTROL);
    KeyRelease(m_view->m_hWnd, VK_CONTROL, 0);
    PumpPending();

    // Without control held, K is an ordinary key.
    g_log.clear();
    KeyClick(m_view->m_hWnd, 'K', 'k');
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i)
        AfxPumpMessage();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(UiFrames, ApplicationLoopRunsUntilItsMainWindowCloses) {
    ASSERT_TRUE(Open());
    // Open has cleared the main window, but here closing the frame is meant to end the loop, so it
    // is set again.
    theApp.m_pMainWnd = m_frame;
    // WM_CLOSE is posted, so the application's own loop handles it: the frame is destroyed and,
    // being the main window, ends the loop with code 0.
    const int code = RunInsideLoop([] { return theApp.Run(); }, [this] { m_frame->PostMessage(WM_CLOSE); });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(m_frameHwnd));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(m_template->GetOnlyDocument(), nullptr);
    // The frame object went with its window, so the pointer is dropped.
    m_frame = nullptr;
}

// ---- window positions ----

class UiWindowPos : public UiTest {};

TEST_F(UiWindowPos, SetWindowPosSendsChangingThenChangedThenMoveAndSize) {
    HWND parent = Keep(MakeTop(0, 0, 200, 200));
    struct Row {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        std::vector<UINT> messages;
    };
    // The rows build on one another, so their order matters. The child starts at 0,0 with 10 x 10,
    // is moved, then sized, then both at once. The last row repeats the place of the third, so
    // nothing changes and the sequence stops after WM_WINDOWPOSCHANGING.
    const Row rows[] = {
        {"move", 5, 6, 0, 0, SWP_NOSIZE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {"size", 0, 0, 30, 40, SWP_NOMOVE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {"both", 1, 2, 50, 60, 0, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {"no change", 1, 2, 50, 60, 0, {WM_WINDOWPOSCHANGING}},
    };
    HWND child = MakeChild(parent, 1, 0, 0, 10, 10);
    for (const Row& row : rows) {
        MessageRecorder rec;
        rec.Watch(child);
        // SWP_NOZORDER makes the null insert-after window be ignored, so the order of windows
        // plays no part.
        EXPECT_TRUE(SetWindowPos(child, nullptr, row.x, row.y, row.cx, row.cy, row.flags | SWP_NOZORDER));
        std::vector<Expected> expected;
        for (UINT m : row.messages)
            expected.push_back({child, m, kSent});
        EXPECT_TRUE(rec.Matches(expected)) << row.name;
    }
}

TEST_F(UiWindowPos, ChangingMayAlterThePlaceAndChangedWithoutDefaultSendsNoSize) {
    HWND parent = Keep(MakeTop(0, 0, 200, 200));
    HWND child = MakeChild(parent, 1, 0, 0, 10, 10);
    // The message carries a pointer to the very structure the new place is then read from. A
    // request for 20 x 30 thus ends as 77 x 30.
    Handlers::Get().On(child, WM_WINDOWPOSCHANGING, [](HWND, WPARAM, LPARAM l) -> LRESULT {
        reinterpret_cast<WINDOWPOS*>(l)->cx = 77; // a window that keeps its own width
        return 0;
    });
    EXPECT_TRUE(MoveWindow(child, 0, 0, 20, 30, TRUE));
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 77);
    EXPECT_EQ(r.bottom, 30);

    // WM_MOVE and WM_SIZE come from the default handling of WM_WINDOWPOSCHANGED. A handler that
    // returns without calling it leaves both out.
    Handlers::Get().On(child, WM_WINDOWPOSCHANGED, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; });
    MessageRecorder rec;
    rec.Watch(child);
    // Both place and height change (the height from 30 to 20), so with default handling both
    // messages would be due.
    EXPECT_TRUE(MoveWindow(child, 3, 3, 20, 20, TRUE));
    EXPECT_TRUE(rec.Matches({{child, WM_WINDOWPOSCHANGING, kSent}, {child, WM_WINDOWPOSCHANGED, kSent}}));
}

// ---- the static splitter ----

class UiSplitter : public UiFrames {
protected:
    // A splitter of views filling a 300 x 200 frame.
    bool MakeSplitter(int rows, int cols, SIZE paneSize = {100, 50}) {
        if (!Open())
            return false;
        m_view->DestroyWindow(); // the splitter takes the view's place
        // The view object ended with its window.
        m_view = nullptr;
        // Hidden without delay, so the splitter can have the whole 300 x 200 and the expected
        // rectangles start at 0,0.
        m_frame->ShowControlBar(m_frame->GetControlBar(AFX_IDW_MENUBAR), FALSE, FALSE);
        if (!m_split.CreateStatic(m_frame, rows, cols))
            return false;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!m_split.CreateView(r, c, RUNTIME_CLASS(CTestView), paneSize, nullptr))
                    return false;
        // The frame first gives the splitter its size, then the splitter shares that out among its
        // panes. The other way round, the panes would be laid out for the old size.
        m_frame->RecalcLayout();
        m_split.RecalcLayout();
        return true;
    }
    // A member, so the object is still there when TearDown destroys the frame and the splitter's
    // window with it.
    CSplitterWnd m_split;
};

TEST_F(UiSplitter, PanesHaveTheirGridIdsAndTheirRowAndColumnSizes) {
    ASSERT_TRUE(MakeSplitter(2, 2));
    EXPECT_EQ(InParent(m_split.m_hWnd), CRect(0, 0, 300, 200));
    struct Row {
        int row, col;
        int id;
        CRect rect; // the last row and column take what is left, 7 pixels of bar between
    };
    // Ids are 0xE900 plus 16 for each row and 1 for each column. With a first pane of 100 x 50,
    // the second column starts at 100 + 7 = 107 and the second row at 50 + 7 = 57.
    const Row rows[] = {
        {0, 0, 0xE900, CRect(0, 0, 100, 50)},
        {0, 1, 0xE901, CRect(107, 0, 300, 50)},
        {1, 0, 0xE910, CRect(0, 57, 100, 200)},
        {1, 1, 0xE911, CRect(107, 57, 300, 200)},
    };
    for (const Row& row : rows) {
        CWnd* pane = m_split.GetPane(row.row, row.col);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(m_split.IdFromRowCol(row.row, row.col), row.id);
        EXPECT_EQ(pane->GetDlgCtrlID(), row.id);
        EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(CTestView)));
        EXPECT_EQ(InParent(pane->m_hWnd), row.rect) << row.row << "," << row.col;
    }
    EXPECT_EQ(m_split.GetPane(2, 0), nullptr);
    // A pane exists once; nothing is made outside the grid.
    EXPECT_FALSE(m_split.CreateView(0, 0, RUNTIME_CLASS(CTestView), CSize(10, 10), nullptr));
    EXPECT_FALSE(m_split.CreateView(2, 0, RUNTIME_CLASS(CTestView), CSize(10, 10), nullptr));
    EXPECT_FALSE(m_split.CreateView(0, 0, RUNTIME_CLASS(CNotCreatable), CSize(10, 10), nullptr));

    // min starts at -1 so that the 0 expected below must have been written by the call.
    int cur = 0, min = -1;
    m_split.GetRowInfo(1, cur, min);
    // The last row's real height, not the 50 it was made with: 200 - 50 - 7 = 143.
    EXPECT_EQ(cur, 143);
    EXPECT_EQ(min, 0);
    // Sets the ideal width only; the panes move at the next RecalcLayout, which puts the second
    // column at 150 + 7 = 157.
    m_split.SetColumnInfo(0, 150, 0);
    m_split.RecalcLayout();
    EXPECT_EQ(InParent(m_split.GetPane(0, 1)->m_hWnd), CRect(157, 0, 300, 50));
    // A row wider than the splitter leaves nothing to the last one.
    m_split.SetRowInfo(0, 500, 0);
    m_split.RecalcLayout();
    // The 500 asked for is cut to the 200 there are.
    EXPECT_EQ(InParent(m_split.GetPane(0, 0)->m_hWnd), CRect(0, 0, 150, 200));
    EXPECT_EQ(InParent(m_split.GetPane(1, 0)->m_hWnd).Height(), 0);
}

TEST_F(UiSplitter, DraggingABarDrawsAnOutlineAndSizesOnRelease) {
    ASSERT_TRUE(MakeSplitter(1, 2, {100, 50}));
    m_frame->ShowWindow(SW_SHOW);
    PumpPending();
    const HWND split = m_split.m_hWnd;
    // The bar covers x from 100 to 106, so the press takes hold of it 3 pixels from its left edge.
    MousePress(split, POINT{103, 100});
    PumpPending();
    MouseMove(split, POINT{153, 100}, MK_LBUTTON);
    PumpPending();
    // The outline is a child window of the splitter, found by its id.
    HWND tracker = GetDlgItem(split, AFX_IDW_PANE_SAVE);
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(IsWindowVisible(tracker));
    // The grip of 3 pixels is kept: 153 - 3 = 150, and the outline is as wide as the bar.
    EXPECT_EQ(InParent(tracker), CRect(150, 0, 157, 200));
    // Nothing moves before the release.
    EXPECT_EQ(InParent(m_split.GetPane(0, 1)->m_hWnd).left, 107);
    MouseRelease(split, POINT{153, 100});
    PumpPending();
    // Hidden, not destroyed: the handle is still good for this question.
    EXPECT_FALSE(IsWindowVisible(tracker));
    EXPECT_EQ(InParent(m_split.GetPane(0, 0)->m_hWnd), CRect(0, 0, 150, 200));
    EXPECT_EQ(InParent(m_split.GetPane(0, 1)->m_hWnd), CRect(157, 0, 300, 200));
    // A capture kept after the release would go on drawing mouse messages to the splitter.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UiSplitter, RenderedFrameShowsMenuBarToolBarViewsAndSplitBar) {
    ASSERT_TRUE(MakeSplitter(1, 2, {120, 50}));
    CTestBar bar;
    ASSERT_TRUE(bar.Create(m_frame, CBRS_TOP, 24, AFX_IDW_TOOLBAR));
    // Shown again after MakeSplitter hid it, and laid out at once, so its height can be read next.
    m_frame->ShowControlBar(m_frame->GetControlBar(AFX_IDW_MENUBAR), TRUE, FALSE);
    const int m = MenuBarHeight();
    // Set while the frame is still hidden, so the first painting already uses it.
    static_cast<CTestView*>(m_split.GetPane(0, 1))->colour = RGB(0, 0, 200);
    m_frame->ShowWindow(SW_SHOW);
    const std::string png = GrabToPng(m_frameHwnd, "frame_with_splitter");
    EXPECT_FALSE(png.empty());
    struct Row {
        int x, y;
        COLORREF colour;
    };
    // Points well inside each area. The left column is 120 wide and the bar covers 120 to 126, so
    // x = 123 is its middle; y = m + 10 lies in the 24 pixels of the top bar.
    const Row rows[] = {
        {290, m / 2, GetSysColor(COLOR_MENU)},  // the menu bar, right of its one item
        {150, m + 10, RGB(0, 160, 0)},          // the bar along the top
        {60, 100, RGB(200, 0, 0)},              // the left view
        {200, 100, RGB(0, 0, 200)},             // the right view
        {123, 100, GetSysColor(COLOR_BTNFACE)}, // the split bar between them
    };
    for (const Row& row : rows)
        EXPECT_EQ(GrabPixel(m_frameHwnd, row.x, row.y), row.colour) << row.x << "," << row.y;
    // The item's text is drawn over the menu's colour.
    int ink = 0;
    // Counts the pixels that differ from the background in the first 80 columns, where the item's
    // text lies.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < m; ++y)
            ink += GrabPixel(m_frameHwnd, x, y) != GetSysColor(COLOR_MENU) ? 1 : 0;
    EXPECT_GT(ink, 40);
}

// The menu the last popup was opened from; tests set it to null first, so an old value can't pass
// for a new one.
HMENU g_chosenFrom = nullptr;
UINT CALLBACK ChooseView(HMENU menu, UINT, int, int, HWND) {
    g_chosenFrom = menu;
    return ID_CMD_VIEW;
}

TEST_F(UiFrames, ClickOnAMenuBarItemOpensItsPopupForTheFrame) {
    ASSERT_TRUE(Open());
    m_frame->ShowWindow(SW_SHOW);
    PumpPending();
    CControlBar* bar = m_frame->GetControlBar(AFX_IDW_MENUBAR);
    ASSERT_NE(bar, nullptr);
    // In the bar's own client coordinates, which is why the click below goes to the bar's window
    // and not to the frame's.
    const CRect item = static_cast<CFrameMenuBar*>(bar)->GetItemRect(0);
    ASSERT_FALSE(item.IsRectEmpty());
    // The menu has one item, and an index past the end gives an empty rectangle.
    EXPECT_TRUE(static_cast<CFrameMenuBar*>(bar)->GetItemRect(1).IsRectEmpty());
    const auto previous = platform::SetPopupMenuChooser(&ChooseView);
    g_chosenFrom = nullptr;
    MessageRecorder rec;
    rec.Watch(m_frameHwnd);
    MouseClick(bar->m_hWnd, item.CenterPoint());
    PumpPending();
    // Put back before the checks, so a failing one can't leave this test's chooser in place.
    platform::SetPopupMenuChooser(previous);
    EXPECT_EQ(g_chosenFrom, GetSubMenu(m_frame->m_hMenuDefault, 0));
    EXPECT_EQ(g_log, std::vector<std::string>{"view"});
    bool init = false;
    for (const auto& r : rec.Take())
        init = init || (r.message == WM_INITMENUPOPUP && r.wParam == reinterpret_cast<WPARAM>(g_chosenFrom));
    EXPECT_TRUE(init);
}

// Notes the popup and chooses nothing, so a log line in the keyboard test can come only from a
// command lying directly on the bar.
UINT CALLBACK RecordOnly(HMENU menu, UINT, int, int, HWND) {
    g_chosenFrom = menu;
    return 0;
}

TEST_F(UiFrames, TheKeyboardReachesTheMenuBarByAltF10AndMnemonics) {
    ASSERT_TRUE(Open());
    m_frame->ShowWindow(SW_SHOW);
    auto* bar = static_cast<CFrameMenuBar*>(m_frame->GetControlBar(AFX_IDW_MENUBAR));
    ASSERT_NE(bar, nullptr);
    // Two popups and then a plain command, so that both kinds of bar item and the wrap from first
    // to last can be tried.
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, ID_CMD_VIEW, "&View");
    AppendMenuA(edit, MF_STRING, ID_CMD_VIEW, "&View");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(menu, MF_STRING, ID_CMD_APP, "&Go");
    bar->SetMenu(menu);
    const auto previous = platform::SetPopupMenuChooser(&RecordOnly);

    enum Key { Alt, F10, Left, Right, Enter, Escape, LetterE, AltE, AltG };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        HMENU opened;
        std::vector<std::string> log;
    };
    // Selection starts at item 0. Right goes to 1, "Edit"; Left wraps from 0 to 2, "Go", which has
    // no popup and sends its command at once. A null popup with an empty log means that the bar
    // was left without a choice.
    const Case cases[] = {
        {"Alt alone, Enter: the first menu", {Alt, Enter}, file, {}},
        {"F10, Right, Down: the second", {F10, Right, Enter}, edit, {}},
        {"Alt, Left wraps to the bar's command", {Alt, Left, Enter}, nullptr, {"app"}},
        {"Alt, then the letter", {Alt, LetterE}, edit, {}},
        {"Alt+letter at once", {AltE}, edit, {}},
        {"Alt+letter of a command", {AltG}, nullptr, {"app"}},
        {"Escape leaves", {Alt, Escape}, nullptr, {}},
        {"Alt again leaves", {F10, Alt}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the view, as its end also checks that the focus came back there.
        m_view->SetFocus();
        g_chosenFrom = nullptr;
        g_log.clear();
        const HWND view = m_view->m_hWnd;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const Key k = c.keys[i];
            switch (k) {
            case Alt:
                // Pressed and released with no key between, which selects the bar without opening
                // a menu.
                KeyPress(view, VK_MENU, 0, kAltHeld);
                KeyRelease(view, VK_MENU);
                break;
            case F10:
                KeyClick(view, VK_F10);
                break;
            case Left:
                KeyClick(view, VK_LEFT);
                break;
            case Right:
                KeyClick(view, VK_RIGHT);
                break;
            case Enter:
                KeyClick(view, VK_RETURN);
                break;
            case Escape:
                KeyClick(view, VK_ESCAPE);
                break;
            case LetterE:
                KeyClick(view, 'E', 'e');
                break;
            case AltE:
            case AltG:
                // The letter is struck while Alt is still down, so the item opens at once and the
                // release that follows must not select the bar again.
                KeyPress(view, VK_MENU, 0, kAltHeld);
                KeyClick(view, k == AltE ? 'E' : 'G', k == AltE ? 'e' : 'g', kAltHeld);
                KeyRelease(view, VK_MENU);
                break;
            }
            // Pumped after every key, so the bar has reacted before the next one is sent.
            PumpPending();
            // Looked at only after a first key that selects the bar and has another to follow; the
            // last key of a case leaves it again.
            if (i == 0 && (k == Alt || k == F10) && c.keys.size() > 1) {
                EXPECT_EQ(bar->GetHotItem(), 0); // the bar is selected and has the keyboard
                EXPECT_EQ(GetFocus(), bar->m_hWnd);
            }
        }
        EXPECT_EQ(g_chosenFrom, c.opened);
        EXPECT_EQ(g_log, c.log);
        // -1 means that no item is selected.
        EXPECT_EQ(bar->GetHotItem(), -1);
        EXPECT_EQ(GetFocus(), view); // the focus is back where it was
    }
    platform::SetPopupMenuChooser(previous);
    // The frame's own menu goes back before the test's menu is destroyed, so the bar isn't left
    // with a dead handle. DestroyMenu takes the two popups along, as they are attached to the
    // menu.
    bar->SetMenu(m_frame->m_hMenuDefault);
    DestroyMenu(menu);
}

} // namespace
} // namespace uitest
