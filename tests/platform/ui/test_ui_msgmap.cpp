// Message maps of the class library: window messages to handlers, commands and their routing, update
// handlers, notifications, reflection to the child control, and the object's life around its window.
#include <string>
#include <vector>

#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CWnd.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Handlers of every class below append here, so one vector shows the order of calls across windows
// and command targets. SetUp empties it before each test.
std::vector<std::string> g_log;
// The map row names this variable and not a number, because the number is known only once SetUp
// has registered the message name.
UINT g_registered = 0;

class CLogWnd : public CWnd {
public:
    bool deleted = false;

protected:
    // Both the structure and its name may be null, and either case logs an empty name. The base's
    // result is passed on, since -1 from here would make the creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        g_log.push_back(std::string("create ") + (cs && cs->lpszName ? cs->lpszName : ""));
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy) {
        g_log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnDestroy() {
        g_log.push_back("destroy");
        CWnd::OnDestroy();
    }
    afx_msg LRESULT OnUser(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { return static_cast<LRESULT>(w) * 10; }
    afx_msg void OnOpen() { g_log.push_back("open"); }
    afx_msg void OnRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
    // Command 300 has a handler as well, but it is disabled here, so OnLocked must not run when
    // the command is sent.
    afx_msg void OnUpdateLocked(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnLocked() { g_log.push_back("locked ran"); }
    // The text is fixed, while the map sends the clicks of both 7 and 8 here. "parent button 7" in
    // the log can therefore come from control 8.
    afx_msg void OnButton() { g_log.push_back("parent button 7"); }
    // What is stored in result becomes the return value of the WM_NOTIFY send.
    afx_msg void OnListNotify(NMHDR* n, LRESULT* result) {
        g_log.push_back("parent notify " + std::to_string(n->code));
        *result = 5;
    }
    // The last call in the window's life. It logs whether the handle is still attached and does
    // not delete the object, so tests can look at it afterwards and must free it themselves when
    // it is on the heap.
    void PostNcDestroy() override {
        g_log.push_back(m_hWnd ? "post-nc-destroy attached" : "post-nc-destroy");
        deleted = true;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_USER + 5, OnUser)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
ON_COMMAND(100, OnOpen)
ON_COMMAND_RANGE(200, 210, OnRange)
ON_UPDATE_COMMAND_UI(300, OnUpdateLocked)
ON_COMMAND(300, OnLocked)
ON_BN_CLICKED(7, OnButton)
ON_BN_CLICKED(8, OnButton)
ON_NOTIFY(42, 8, OnListNotify)
END_MESSAGE_MAP()

// A derived class that handles one more message and leaves the rest to its base's table.
class CDerivedWnd : public CLogWnd {
protected:
    // Not a virtual override: the row in this class's own table is found before the base's, so the
    // base's OnSize does not run as well.
    afx_msg void OnSize(UINT, int cx, int) { g_log.push_back("derived size " + std::to_string(cx)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CLogWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

// A control that answers its own clicks and colour, as owner-drawn buttons and labels do.
class CSelfButton : public CWnd {
public:
    // A stock brush belongs to the system and needs no deleting.
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));

protected:
    afx_msg void OnClicked() { g_log.push_back("child reflected click"); }
    // Returning a brush that is not null settles the request in the control; with a null one the
    // parent would be asked.
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) {
        g_log.push_back("child colour " + std::to_string(nCtlColor));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfButton, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class UiMessageMaps : public UiTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the log is cleared after it so that each test
        // starts with no entries.
        UiTest::SetUp();
        g_log.clear();
        g_registered = RegisterWindowMessageA("H S ANNOTATE DICOMPRINT");
    }
};

TEST_F(UiMessageMaps, WindowMessagesReachTheirHandlersAndTheObjectOutlivesItsWindow) {
    auto* wnd = new CLogWnd;
    ASSERT_TRUE(wnd->CreateEx(0, kTestClass, "map", WS_OVERLAPPED, 0, 0, 120, 80, nullptr, nullptr));
    // Saved now because m_hWnd is null after the destruction, and the handle is still needed to
    // show that the permanent map has dropped it.
    const HWND hwnd = wnd->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), wnd);
    // The 0 is SIZE_RESTORED, and the size message comes during CreateEx, after the create
    // message.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create map", "size 0 120x80"}));
    EXPECT_EQ(wnd->SendMessage(WM_USER + 5, 2, 3), 5);
    EXPECT_EQ(wnd->SendMessage(g_registered, 4), 40);
    // Unhandled messages go to the class's procedure.
    EXPECT_EQ(wnd->SendMessage(WM_GETTEXTLENGTH), 3);
    g_log.clear();
    EXPECT_TRUE(wnd->DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "post-nc-destroy"}));
    EXPECT_TRUE(wnd->deleted);
    EXPECT_EQ(wnd->m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // PostNcDestroy left the object alive, so the test owns it and frees it here.
    delete wnd;
}

TEST_F(UiMessageMaps, ADerivedTableComesFirstAndItsBaseAnswersTheRest) {
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, kTestClass, "d", WS_OVERLAPPED, 0, 0, 50, 20, nullptr, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"create d", "derived size 50"}));
    // The derived table has no row for this message; the base's row answers with 1 + 1 = 2.
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 1, 1), 2);
}

TEST_F(UiMessageMaps, CommandsRunTheirRowsAndDisabledOnesDoNot) {
    CLogWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, kTestClass, "c", WS_OVERLAPPED, 0, 0, 50, 20, nullptr, nullptr));
    g_log.clear();
    struct Row {
        UINT id;
        const char* expected; // nullptr: nothing runs
    };
    // 200 and 210 are the ends of the range and both belong to it, while 211 is just past it. 300
    // has a handler but is disabled by its update row, and 999 has no row at all.
    const Row rows[] = {
        {100, "open"}, {200, "range 200"}, {210, "range 210"}, {211, nullptr}, {300, nullptr}, {999, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        g_log.clear();
        // The zero lParam marks a command that comes from no control, so no child is offered it
        // first.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(row.id, 0), 0);
        if (row.expected)
            EXPECT_EQ(g_log, std::vector<std::string>{row.expected});
        else
            EXPECT_TRUE(g_log.empty()) << g_log.front();
    }
}

// A frame-like window that routes commands to a view first and to an application object last, as frames do.
class CRoutingTarget : public CCmdTarget {
public:
    explicit CRoutingTarget(std::string name) : m_name(std::move(name)) {}
    std::string m_name;

protected:
    afx_msg void OnShared() { g_log.push_back(m_name + " shared"); }
    // No row of this class names this handler. Only CAppTarget maps it, to 501, so a plain view
    // passes that command on.
    afx_msg void OnOwn() { g_log.push_back(m_name + " own"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRoutingTarget, CCmdTarget)
ON_COMMAND(500, OnShared)
END_MESSAGE_MAP()

class CAppTarget : public CRoutingTarget {
public:
    CAppTarget() : CRoutingTarget("app") {}

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAppTarget, CRoutingTarget)
ON_COMMAND(501, OnOwn)
END_MESSAGE_MAP()

class CFrameLike : public CWnd {
public:
    CCmdTarget* view = nullptr;
    CCmdTarget* app = nullptr;
    // The first target that answers ends the search, so a command known to both view and
    // application runs in the view alone. Updates go the same way with another code, and FALSE
    // means that nobody along the chain had a row.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) override {
        if (view && view->OnCmdMsg(nID, nCode, pExtra, info))
            return TRUE;
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, info))
            return TRUE;
        return app && app->OnCmdMsg(nID, nCode, pExtra, info);
    }
};

TEST_F(UiMessageMaps, CommandsAreRoutedAlongTheChainTheFrameGives) {
    // The frame keeps plain pointers to both targets, so they are declared before it and outlive
    // it.
    CRoutingTarget view("view");
    CAppTarget app;
    CFrameLike frame;
    frame.view = &view;
    frame.app = &app;
    ASSERT_TRUE(frame.CreateEx(0, kTestClass, "f", WS_OVERLAPPED, 0, 0, 50, 20, nullptr, nullptr));
    frame.SendMessage(WM_COMMAND, 500, 0); // the view answers first
    frame.SendMessage(WM_COMMAND, 501, 0); // only the application has it
    EXPECT_EQ(g_log, (std::vector<std::string>{"view shared", "app own"}));
    // An update without a handler anywhere disables a control bound to a command nobody runs.
    const HWND control = MakeChild(frame.m_hWnd, 1, 0, 0, 10, 10);
    CCmdUI ui;
    ui.m_nID = 777;
    // FromHandle makes a temporary wrapper for a window without an object of its own.
    // DeleteTempMap at the end of the test releases it.
    ui.m_pOther = CWnd::FromHandle(control);
    EXPECT_TRUE(ui.DoUpdate(&frame, TRUE));
    EXPECT_FALSE(IsWindowEnabled(control));
    ui.m_nID = 501; // someone runs it: left alone
    EnableWindow(control, TRUE);
    EXPECT_FALSE(ui.DoUpdate(&frame, TRUE));
    EXPECT_TRUE(IsWindowEnabled(control));
    CWnd::DeleteTempMap();
}

TEST_F(UiMessageMaps, AControlAnswersItsOwnReflectedNotificationsBeforeItsParent) {
    CLogWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, kTestClass, "p", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    CSelfButton self;
    // The id is 7, which the parent maps too. If reflection did not come first, the parent's
    // handler would log the click instead.
    ASSERT_TRUE(self.Create(kTestClass, "b", WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 7));
    // This child has no CWnd with a map behind it, so its click and its notification fall to the
    // parent's rows.
    const HWND plain = MakeChild(parent.m_hWnd, 8, 30, 0, 20, 20);
    g_log.clear();
    // Clicks as controls send them: WM_COMMAND (id, BN_CLICKED) with the control's handle.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(self.m_hWnd));
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED), reinterpret_cast<LPARAM>(plain));
    // The fields are the sender's window, its id and the code; 8 and 42 match the parent's
    // ON_NOTIFY row.
    NMHDR nm{plain, 8, 42};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&nm)), 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child reflected click", "parent button 7", "parent notify 42"}));
    g_log.clear();
    // The colour a control asks its parent for comes from the control's own reflection row.
    HDC dc = GetDC(self.m_hWnd);
    const LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                             reinterpret_cast<LPARAM>(self.m_hWnd));
    ReleaseDC(self.m_hWnd, dc);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), self.brush);
    // 6 is CTLCOLOR_STATIC, the distance of WM_CTLCOLORSTATIC from WM_CTLCOLORMSGBOX, the first of
    // the colour messages: 0x138 - 0x132.
    EXPECT_EQ(g_log, (std::vector<std::string>{"child colour 6"}));
    CWnd::DeleteTempMap();
}

TEST_F(UiMessageMaps, SubclassingAnExistingWindowRoutesItsMessagesThroughTheMap) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10, WS_OVERLAPPED, "sub"));
    {
        CLogWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(hwnd));
        EXPECT_EQ(SendMessageA(hwnd, WM_USER + 5, 1, 2), 3);
        EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0), 3); // through the old procedure
        // Detaching before the scope ends matters: a CWnd that still holds its window destroys it
        // in its destructor, and the window is checked below.
        EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
    }
    EXPECT_TRUE(IsWindow(hwnd)); // the object let go of it
    // The map is out of the path again, so the same message that gave 1 + 2 = 3 above now gets the
    // default answer.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 5, 1, 2), 0);
}

} // namespace
} // namespace uitest
