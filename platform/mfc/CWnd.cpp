/*
 * Ties window handles to CWnd objects and carries messages from the system to their handlers.
 * AfxWndProc finds the object, records the message in t_current and calls WindowProc; OnWndMsg
 * searches the message map, and what stays unhandled goes to DefWindowProc, which calls the
 * replaced procedure or the system's. Notifications and colour requests can be reflected to the
 * child control they come from. CreateEx, Attach and SubclassWindow make the tie; Detach,
 * WM_NCDESTROY or the destructor ends it. Windows without an object get per-thread temporary
 * wrappers that last until DeleteTempMap. Much of the rest forwards to the Win32 call of the same
 * name.
 */
#include "platform/mfc/CWnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/detail/notify_lockout.h"
#include "platform/ui/detail/framework_link.h"
#include "platform/win32/errors.h"
#include "platform/win32/threads.h"

namespace {

// The message being handled on this thread, for Default().
struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Valid only while AfxWndProc is handling a message on this thread; outside that it holds zeros,
// and Default() would pass on message 0.
thread_local CurrentMessage t_current;

// Temporary wrappers of windows that have no object of their own, per thread.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temporaries;

// Relies on the seven colour messages having consecutive numbers, from message box to static.
bool IsCtlColor(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

} // namespace

namespace afx {

CWnd* WndOf(WPARAM handle) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}
CWnd* WndOfL(LPARAM handle) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}
CDC* DcOf(WPARAM handle) {
    return CDC::FromHandle(reinterpret_cast<HDC>(handle));
}
// The macros sign-extend each 16-bit half, so points left of or above the origin stay negative: a
// low word of 0xFFFF gives x = -1.
CPoint PointOf(LPARAM lParam) {
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}
CMenu* MenuOf(WPARAM handle) {
    return CMenu::FromHandle(reinterpret_cast<HMENU>(handle));
}

} // namespace afx

// ---- the procedure ----

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = static_cast<CWnd*>(winui::framework::ObjectOf(hWnd));
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // CreateWindowEx sends messages before it returns the handle. Without this, handlers such as
    // OnCreate would run with a null m_hWnd.
    if (!pWnd->m_hWnd)
        pWnd->m_hWnd = hWnd; // the first message of a window being created
    // A handler may send another message on this thread and re-enter this procedure. Restoring the
    // outer message lets a later Default() in the outer handler still pass on the right one.
    const CurrentMessage saved = t_current;
    t_current = CurrentMessage{message, wParam, lParam};
    const LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    t_current = saved;
    // The handler may have detached or deleted the object, so pWnd is compared with the registered
    // pointer before it is touched.
    if (message == WM_NCDESTROY && winui::framework::ObjectOf(hWnd) == pWnd) {
        // The window is gone: the object lets go of it, then may delete itself.
        winui::framework::SetObject(hWnd, nullptr);
        pWnd->m_hWnd = nullptr;
        pWnd->m_pfnSuper = nullptr;
        // Has to come last: an override may delete the object, and nothing after this line uses
        // pWnd.
        pWnd->PostNcDestroy();
    }
    return result;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Stores the handle without registering the object, so FromHandlePermanent does not find it and
// the destructor leaves the window alone.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

// By now the derived parts are gone, so messages sent while the window is destroyed here reach
// CWnd's own virtual functions. A class that needs its overrides to run must destroy the window
// earlier.
CWnd::~CWnd() {
    if (m_pCtrlSite)
        DestroyControlSite();
    // Only the object registered for the window may destroy it; a temporary wrapper fails this
    // test.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        const HWND hwnd = m_hWnd;
        // Windows lets only the owning thread destroy a window. From another thread the object
        // just unregisters itself, and AfxWndProc then gives the window default handling.
        if (::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId())
            ::DestroyWindow(hwnd);
        else
            winui::framework::SetObject(hwnd, nullptr);
        m_hWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(winui::framework::ObjectOf(hWnd)) : nullptr;
}

// Returns the registered object or a wrapper made on first use. Repeated calls on one thread give
// the same wrapper until DeleteTempMap, so callers must neither delete it nor keep it.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd))
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd))
        return permanent;
    // Indexing inserts an empty entry for a new handle, which is filled just below.
    auto& temp = t_temporaries[hWnd];
    if (!temp)
        temp = std::make_unique<CWnd>(hWnd);
    return temp.get();
}

void CWnd::DeleteTempMap() {
    // A temporary wrapper never owns its window.
    for (auto& entry : t_temporaries)
        entry.second->m_hWnd = nullptr;
    t_temporaries.clear();
}

// Keeps the pairing one to one by refusing a null handle, an object that already has a window and
// a window that already has an object. The window procedure is not changed; SubclassWindow does
// that.
BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    if (!winui::framework::SetObject(hWnd, this))
        return FALSE;
    m_hWnd = hWnd;
    return TRUE;
}

// The window lives on and its handle goes back to the caller. The registration is removed only if
// it belongs to this object.
HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    if (hwnd && FromHandlePermanent(hwnd) == this)
        winui::framework::SetObject(hwnd, nullptr);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    // Attach comes first so that AfxWndProc finds the object from the first message after the
    // swap. The call returns the previous procedure; zero is taken as failure and the attachment
    // is undone.
    const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC,
                                                                    reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!old) {
        Detach();
        return FALSE;
    }
    // If AfxWndProc were stored as its own predecessor, DefWindowProc would call back into the
    // object without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent)
        return FALSE;
    const HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return item ? SubclassWindow(item) : FALSE;
}

// The old procedure is put back before Detach clears m_hWnd. With none stored, the window keeps
// its procedure and only loses its object.
HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper && m_hWnd)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// The name is built from the arguments, so equal arguments share one class, registered once. Style
// 8, for example, gives a name starting "Afx:8:". The returned pointer stays valid because the
// static map keeps each string in its own allocation.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<std::string>> names;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Held through registration, so two threads asking for the same class cannot both register it.
    std::lock_guard<std::mutex> guard(lock);
    auto& name = names[buffer];
    if (!name) {
        name = std::make_unique<std::string>(buffer);
        WNDCLASSA wc{};
        wc.style = nClassStyle;
        // Only the class's starting procedure; CreateEx hands over AfxWndProc for the single
        // window through SetPending.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name->c_str();
        ::RegisterClassA(&wc);
    }
    return name->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Overrides can edit cs before the window is made, and a class they set is kept. A class's
    // background brush may be a system colour index plus one, hence the 1 added to 5.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(5 + 1)));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // An object stands for one window at a time, so a second creation is refused before anything
    // is touched.
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    // PostNcDestroy runs although no window existed, so an object that deletes itself there is
    // freed on this path too. The caller must not use such an object after FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Messages arrive before CreateWindowEx returns, so the object, its procedure and the place
    // for the old procedure are handed over beforehand. ClearPending ends the offer as soon as the
    // call is back.
    winui::framework::SetPending(this, &AfxWndProc, &m_pfnSuper);
    const HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                       cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    winui::framework::ClearPending();
    // A window whose creation failed may have deleted its object on the way out (an auto-deleting frame's
    // PostNcDestroy): nothing of it is touched then.
    if (!hwnd)
        return FALSE;
    // A class registered with AfxWndProc itself has no other procedure to fall back on; null makes
    // DefWindowProc use the system's.
    if (m_pfnSuper == &AfxWndProc)
        m_pfnSuper = nullptr;
    // Runs after the creation messages here, so an override cannot prepare anything for OnCreate.
    // It is skipped if the object is no longer tied to the new window.
    if (m_hWnd == hwnd)
        PreSubclassWindow();
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

// Converts edges to a size: left 10 and right 110 give x 10 and width 100. A child's ID travels in
// the menu argument, as Win32 expects.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
    // A window made this way is a child, as the class library's Create makes it.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow() {
    // An object with a control site takes that down instead of calling the system, and reports
    // success.
    if (m_pCtrlSite) {
        DestroyControlSite();
        return TRUE;
    }
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// For a subclassed control the default is its earlier behaviour, reached through the stored
// procedure. CallWindowProc is needed because that value may be a special handle rather than a
// plain function address.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived. Changing a handler's arguments therefore does not alter
// default processing.
LRESULT CWnd::Default() {
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// FALSE tells WindowProc to run default processing. Commands and notifications leave early because
// they are routed by control ID and code, not looked up by message number.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        if (!nmhdr || !OnNotify(wParam, lParam, &result))
            return FALSE;
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    UINT lookup = message;
    UINT nCtlColor = 0;
    // Map entries use the single number WM_CTLCOLOR, so all seven messages are looked up under it.
    // The kind of control travels as an offset: WM_CTLCOLOREDIT gives 1 and WM_CTLCOLORSTATIC
    // gives 6.
    if (IsCtlColor(message)) {
        lookup = WM_CTLCOLOR;
        nCtlColor = message - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), lookup);
    // The parent's own handler has priority. Only without one is the item's control asked to draw
    // itself, and if it declines, default processing follows.
    if (!entry && message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (dis && ReflectLastMsg(dis->hwndItem, message, wParam, lParam, &result)) {
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    }
    if (!entry && IsCtlColor(message)) {
        // No colour handler of its own: the control that asks may answer for itself.
        if (ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &result)) {
            if (pResult)
                *pResult = result;
            return TRUE;
        }
        return FALSE;
    }
    if (!entry)
        return FALSE;
    AFX_CALL call{message, wParam, lParam, nCtlColor, nullptr, 0};
    // The entry's function receives the packed arguments and leaves the answer in call.result. If
    // it returns false the message counts as unhandled, and that answer is ignored.
    if (!entry->pfn(this, *entry, call))
        return FALSE;
    if (pResult)
        *pResult = call.result;
    return TRUE;
}

// When a map entry leads here, OnWndMsg has not reflected the message, so the control gets its
// chance now.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    LRESULT result = 0;
    if (lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem, WM_DRAWITEM, t_current.wParam,
                                           reinterpret_cast<LPARAM>(lpDrawItemStruct), &result))
        return;
    Default();
}

// Returned by reference so the code that sets the slot and the handlers that test it share one
// value per thread. A null value blocks no live window.
HWND& afx::NotifyLockout() {
    thread_local HWND lockout = nullptr;
    return lockout;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the ID and the high word the notification code; lParam is the control, null
    // for menus and accelerators. A wParam of 0x03000065 means control 101 with code 0x300.
    const UINT nID = LOWORD(wParam);
    const HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu or accelerator command runs only when its update handler leaves it enabled.
        struct ProbeCmdUI : CCmdUI {
            // Starts as TRUE, so a command without an update handler still runs.
            BOOL enabled = TRUE;
            void Enable(BOOL bOn) override {
                enabled = bOn;
                m_bEnableChanged = TRUE;
            }
            // The probe only asks whether the command is enabled; there is no menu item behind it
            // to change.
            void SetCheck(int) override {}
            void SetText(LPCSTR) override {}
        } probe;
        probe.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &probe, nullptr);
        // TRUE marks the disabled command as handled, so it goes no further.
        if (!probe.enabled)
            return TRUE;
        // An accelerator arrives with 1 in the high word and a menu with 0. Using CN_COMMAND for
        // both lets one map entry serve either.
        nCode = CN_COMMAND;
    } else {
        if (afx::NotifyLockout() == m_hWnd)
            return TRUE; // written by this window's own UpdateData
        LRESULT result = 0;
        // The control's own reflected handler comes first; if it takes the notification, the
        // parent's map is not searched.
        if (ReflectLastMsg(hWndCtrl, WM_COMMAND, wParam, lParam, &result))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr)
        return FALSE;
    if (afx::NotifyLockout() == m_hWnd)
        return TRUE; // written by this window's own UpdateData
    // As with commands, the sending control is asked before the parent's routing, and its answer
    // is written straight to pResult.
    if (ReflectLastMsg(nmhdr->hwndFrom, WM_NOTIFY, nmhdr->idFrom, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    // WM_NOTIFY in the high word keeps these codes apart from WM_COMMAND codes. The low word keeps
    // 16 bits of the code, so -2 becomes 0xFFFE and the whole value 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), MAKELONG(nmhdr->code, WM_NOTIFY), &notify, nullptr);
}

// Only a registered object can answer. A temporary wrapper is a plain CWnd without handlers, so
// none is made for the lookup.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    return child ? child->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

// A control class can override this to answer before its map is searched. WM_DRAWITEM needs that,
// because ReflectChildNotify declines it.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // The offset keeps a control's handlers for its own notifications apart from those for
    // messages sent by its children.
    UINT reflected = WM_REFLECT_BASE + message;
    UINT code = 0;
    AFX_NOTIFY notify{pResult, nullptr};
    void* extra = nullptr;
    UINT nCtlColor = 0;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        notify.pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (!notify.pNMHDR)
            return FALSE;
        code = notify.pNMHDR->code;
        extra = &notify;
    } else if (IsCtlColor(message)) {
        // As in OnWndMsg, the seven colour messages share one map number and the kind goes along
        // as an offset.
        reflected = WM_REFLECT_BASE + WM_CTLCOLOR;
        nCtlColor = message - WM_CTLCOLORMSGBOX;
    } else {
        return FALSE;
    }
    // Maps are searched from the most derived class towards the base, so a derived entry wins. The
    // limit of 64 levels ends the walk even if the chain does not.
    const AFX_MSGMAP* map = GetMessageMap();
    for (int depth = 0; map && depth < 64; ++depth) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            // Colour entries have no notification code to match, so the code is compared only for
            // commands and notifications.
            if (e->nMessage != reflected || (message != WM_CTLCOLOR && !IsCtlColor(message) && e->nCode != code))
                continue;
            AFX_CALL call{message, wParam, lParam, nCtlColor, extra, 0};
            // The return value is ignored: a matching command or notification entry always counts
            // as handled. Only a colour request can still be declined, through its result.
            e->pfn(this, *e, call);
            if (IsCtlColor(message)) {
                if (!call.result)
                    return FALSE; // a null brush lets the parent's default answer
                if (pResult)
                    *pResult = call.result;
            }
            return TRUE;
        }
        map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Pumps one message without an application object. Its message is local, so m_msgCur, and with it
// the idle decision and exit code of CWinApp::Run, stays untouched.
BOOL AfxPumpMessage() {
    MSG msg;
    // WM_QUIT has left the queue by now, so an outer loop will not see it unless it is posted
    // again.
    if (::GetMessageA(&msg, nullptr, 0, 0) <= 0)
        return FALSE;
    // The window the message is for, then its parents, may take it first (accelerators, dialog keys).
    HWND hwnd = msg.hwnd;
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(&msg))
                return TRUE;
        hwnd = ::GetParent(hwnd);
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    return TRUE;
}

// ---- window calls ----

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                     bRepaint);
}
// A null pWndInsertAfter means the top of the z-order to Win32, unless SWP_NOZORDER is among the
// flags.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::GetWindowRect(LPRECT lpRect) const {
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    ::ClientToScreen(m_hWnd, lpPoint);
}
// A RECT is laid out as two points, so a count of 2 converts both corners in one call.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    ::ScreenToClient(m_hWnd, lpPoint);
}
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) {
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}
void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SetWindowTextA(m_hWnd, lpszString);
}
// The copy limit counts the terminator, hence length + 1. Windows may report more than it copies,
// so ReleaseBuffer sets the final length from the terminator.
void CWnd::GetWindowText(CString& rString) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(length), length + 1);
    rString.ReleaseBuffer();
}
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
// The parent may have no object of its own, and then this is a temporary wrapper to use at once.
// The same holds for the other calls here that return through FromHandle.
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}
CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int nID) {
    return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID));
}
DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
}
// Bits are removed before others are added, so a bit in both arguments ends up set: style 5 with
// remove 1 and add 2 becomes 6. FALSE means that nothing changed.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = GetStyle();
    const DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    // The fixed flags keep size, position and z-order, so the zeros passed are ignored and only
    // the caller's flags take effect.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | nFlags);
    return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    const DWORD style = GetExStyle();
    const DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | nFlags);
    return TRUE;
}
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
// The DC is borrowed and has to go back through ReleaseDC on the same window.
CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC) {
    return pDC ? ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()) : 0;
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    if (!lpScrollInfo)
        return FALSE;
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // Win32 returns the scroll position, where 0 is valid, so success is judged by the window's
    // existence instead.
    return ::IsWindow(m_hWnd);
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    if (!lpScrollInfo)
        return FALSE;
    // Both fields are overwritten, so the caller need not prepare the structure.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}
int CWnd::GetScrollPos(int nBar) const {
    return ::GetScrollPos(m_hWnd, nBar);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}
void CWnd::DragAcceptFiles(BOOL bAccept) {
    ::DragAcceptFiles(m_hWnd, bAccept);
}
// The window uses the font without owning it, so the font must outlive that use. A null pFont
// selects the system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

// ---- default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) {
    // Like the handlers below, this passes on the recorded message and so ignores its own
    // parameters. The answer is returned because -1 from WM_CREATE stops the creation.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
// The answer must be returned, since TRUE tells Windows that the cursor has been set and stops
// further processing.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnDropFiles(HDROP) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM) {
    Default();
}
void CWnd::OnCancelMode() {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
    // The control may answer for itself; otherwise the default colours.
    LRESULT result = 0;
    // The recorded message is used rather than WM_CTLCOLOR, because reflection works out the kind
    // of control from the original number.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, t_current.message, t_current.wParam, t_current.lParam, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}
BOOL CWnd::OnQueryNewPalette() {
    return static_cast<BOOL>(Default());
}
void CWnd::OnPaletteChanged(CWnd*) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
