/*
 * Shows progress and takes a cancel on the thread that does the work. Create builds the frame and
 * its three children, lays them out and then places the window; SetRange, SetPos and StepIt drive
 * the bar and caption and are ignored without a window. Input reaches the window while messages
 * are dispatched, which PumpMessages does between steps. OnCancel raises m_bCancelled, which ends
 * that loop, and DestroyWindow saves the position and enables the main window again.
 */
#include "CProgressWnd.h"

#include <cstdint>
#include <string>

#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/registry.h"

namespace {

constexpr int kTextWidth = 390;
constexpr const char* kSection = "Settings";

// The application profile: HKEY_CURRENT_USER\Software\<registry key>\<application>\<section>. Without an
// application that names its registry key there is no profile: reads give the default, writes are dropped.
std::string ProfileKey(const char* section) {
    const CWinApp* app = AfxGetApp();
    if (!app || !app->m_pszRegistryKey || !app->m_pszAppName)
        return {};
    return std::string("Software\\") + app->m_pszRegistryKey + "\\" + app->m_pszAppName + "\\" + section;
}

int GetProfileInt(const char* section, const char* entry, int nDefault) {
    const std::string key = ProfileKey(section);
    HKEY hKey = nullptr;
    if (key.empty() || ::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return nDefault;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG status =
        ::RegQueryValueExA(hKey, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    ::RegCloseKey(hKey);
    // A value of another type, or one longer than four bytes, counts as missing.
    return status == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int>(value) : nDefault;
}

void WriteProfileInt(const char* section, const char* entry, int nValue) {
    const std::string key = ProfileKey(section);
    HKEY hKey = nullptr;
    if (key.empty() || ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey,
                                         nullptr) != ERROR_SUCCESS)
        return;
    // The cast keeps negative numbers: -5 is stored as 4294967291 and GetProfileInt casts it back
    // to -5.
    const DWORD value = static_cast<DWORD>(nValue);
    ::RegSetValueExA(hKey, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(hKey);
}

HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main && ::IsWindow(main->GetSafeHwnd()) ? main->GetSafeHwnd() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
ON_WM_ERASEBKGND()
ON_BN_CLICKED(CProgressWnd::kCancelId, OnCancel)
END_MESSAGE_MAP()

CProgressWnd::CProgressWnd() = default;

// Also ends the modal state, so the main window is enabled again when the object simply goes out
// of scope.
CProgressWnd::~CProgressWnd() {
    DestroyWindow();
}

// Rounds towards zero and does not clamp: 3 in 0 to 8 gives 300 / 8 = 37, and 12 in 0 to 10 gives
// 120.
int CProgressWnd::Percent(int nPos, int nMin, int nMax) {
    if (nMax <= nMin)
        return 0;
    // 64 bits: a range of millions times 100 would overflow 32.
    return static_cast<int>((std::int64_t{nPos} - nMin) * 100 / (std::int64_t{nMax} - nMin));
}

BOOL CProgressWnd::Create(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth) {
    const LPCSTR cls = AfxRegisterWndClass(CS_OWNDC | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_APPSTARTING),
                                           ::GetSysColorBrush(COLOR_BTNFACE));
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // Frees the font of an earlier Create on the same object.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);

    // For a pop-up this handle becomes the owner, which CentreOnOwner later asks for.
    const HWND parent = pParent ? pParent->GetSafeHwnd() : MainWindow();
    // The title given is the caption until the percentage first changes; then the caption is m_strTitle with
    // the percentage.
    if (!CWnd::CreateEx(WS_EX_DLGMODALFRAME, cls, pszTitle ? pszTitle : "", WS_POPUP | WS_CAPTION, 0, 0,
                        kTextWidth, 130, parent, nullptr))
        return FALSE;
    // The real places depend on font measurements; ResizeWindow sets them.
    const CRect provisional(0, 0, 10, 10);
    if (!m_Text.Create("", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, provisional, this, kTextId) ||
        !m_wndProgress.Create(WS_CHILD | WS_VISIBLE | (bSmooth ? PBS_SMOOTH : 0), provisional, this, kProgressId) ||
        !m_CancelButton.Create(m_strCancelLabel, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, provisional,
                               this, kCancelId)) {
        // The base version on purpose: the override would save the position of a half-built
        // window.
        CWnd::DestroyWindow();
        return FALSE;
    }
    m_CancelButton.SetFont(&m_font, TRUE);
    m_Text.SetFont(&m_font, TRUE);
    // Must come before the placing, since centring uses the final size.
    ResizeWindow();
    if (m_bPersistentPosition)
        RestorePosition();
    else
        CentreOnOwner();
    if (!IsWindowVisible()) {
        ShowWindow(SW_SHOWNA); // sets the visible style itself: setting it first would leave the window hidden
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    return TRUE;
}

BOOL CProgressWnd::BeginModal(LPCSTR pszTitle, BOOL bSmooth) {
    // An existing window is kept, and the title and bar style given here are then ignored.
    if (!::IsWindow(m_hWnd) && !Create(nullptr, pszTitle, bSmooth))
        return FALSE;
    if (const HWND main = MainWindow())
        ::EnableWindow(main, FALSE);
    EnableWindow(TRUE);
    // Tells DestroyWindow that it has a main window to enable again.
    m_bModal = 1;
    return TRUE;
}

// Sizes the window from its contents: a text area of m_nNumTextLines lines, below it the bar with
// the button at its right.
void CProgressWnd::ResizeWindow() {
    CClientDC dc(this);
    CFont* oldFont = dc.SelectObject(&m_font);
    std::string lines = "M";
    for (int i = 1; i < m_nNumTextLines; ++i)
        lines += "\nM";
    CRect text(10, 10, kTextWidth - 20, 120);
    // Only the height measured here is kept; the width is then fixed at kTextWidth, so the text
    // runs from 10 to 400.
    dc.DrawText(lines.c_str(), static_cast<int>(lines.size()), &text, DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP);
    text.right = text.left + kTextWidth;

    const CSize label = dc.GetTextExtent(m_strCancelLabel + "  ");
    dc.SelectObject(oldFont);
    const int edgeX = ::GetSystemMetrics(SM_CXEDGE);
    const int edgeY = ::GetSystemMetrics(SM_CYEDGE);
    const int buttonCx = label.cx + 4 * edgeX;
    const int buttonCy = label.cy + 3 * edgeY;
    const CRect button(text.right - buttonCx, text.bottom + 10, text.right, text.bottom + 10 + buttonCy);
    const CRect bar(text.left, button.top + edgeY, button.left - 10, button.bottom - edgeY);

    CRect window;
    CRect client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // SetWindowPos takes the outer size, so the frame and caption are added to the client size.
    // With text 52 high and a button 19 high the client needs 52 + 19 + 30 = 101: three gaps of
    // 10, above, between and below.
    const int frameCx = window.Width() - client.Width();
    const int frameCy = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, kTextWidth + 20 + frameCx, text.Height() + buttonCy + 30 + frameCy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndProgress.MoveWindow(&bar);
    m_CancelButton.MoveWindow(&button);
    m_Text.MoveWindow(&text);
}

void CProgressWnd::CentreOnOwner() {
    // The screen stands in when there is no owner.
    CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (const HWND owner = ::GetWindow(m_hWnd, GW_OWNER))
        ::GetWindowRect(owner, &area);
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, area.left + (area.Width() - window.Width()) / 2,
                 area.top + (area.Height() - window.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProgressWnd::RestorePosition() {
    const int x = GetProfileInt(kSection, "X", -1);
    const int y = GetProfileInt(kSection, "Y", -1);
    // The default of -1 fails this test, so a missing value centres the window. Only the top left
    // corner is checked, against the primary screen.
    if (x < 0 || x >= ::GetSystemMetrics(SM_CXSCREEN) || y < 0 || y >= ::GetSystemMetrics(SM_CYSCREEN))
        CentreOnOwner();
    else
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProgressWnd::SavePosition() {
    CRect window;
    GetWindowRect(&window);
    WriteProfileInt(kSection, "X", window.left);
    WriteProfileInt(kSection, "Y", window.top);
}

BOOL CProgressWnd::DestroyWindow() {
    const bool exists = ::IsWindow(m_hWnd);
    // Has to precede the destruction, as the position is read from the live window.
    if (exists && m_bPersistentPosition)
        SavePosition();
    // Not tied to the window's existence: one already destroyed by other means must still release
    // the main window. This comes before the destruction so that Windows can activate the main
    // window next.
    if (m_bModal) {
        m_bModal = 0;
        if (const HWND main = MainWindow())
            ::EnableWindow(main, TRUE);
    }
    return exists ? CWnd::DestroyWindow() : FALSE;
}

void CProgressWnd::SetRange(int nLower, int nUpper, int nStep) {
    if (!::IsWindow(m_hWnd))
        return;
    m_wndProgress.SetRange32(nLower, nUpper);
    m_wndProgress.SetStep(nStep);
    m_nMinValue = nLower;
    m_nMaxValue = nUpper;
    m_nStep = nStep;
}

int CProgressWnd::SetPos(int nPos) {
    if (!::IsWindow(m_hWnd))
        return m_nPos;
    // A window hidden in the meantime is shown again, without taking the activation.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNA);
    m_nPos = nPos;
    const int percent = Percent(nPos, m_nMinValue, m_nMaxValue);
    // Rewrites the caption only when the whole percentage changes: in a range of 0 to 1000,
    // positions 10 to 19 are all 1%.
    if (percent != m_nPrevPercent) {
        m_nPrevPercent = percent;
        CString caption;
        caption.Format("%s [%d%%]", m_strTitle.GetString(), percent);
        SetWindowText(caption);
    }
    return m_wndProgress.SetPos(nPos);
}

int CProgressWnd::StepIt() {
    if (!::IsWindow(m_hWnd))
        return m_nPos;
    // Goes through SetPos, not the bar's own stepping, so that m_nPos and the caption follow.
    return SetPos(m_nPos + m_nStep);
}

void CProgressWnd::SetText(LPCSTR fmt) {
    if (::IsWindow(m_hWnd))
        m_Text.SetWindowText(fmt ? fmt : "");
}

void CProgressWnd::PumpMessages(BOOL bCancelOnEscape) {
    if (!::IsWindow(m_hWnd))
        return;
    if (m_bModal && ::GetFocus() != m_hWnd)
        SetFocus();
    CWinApp* app = AfxGetApp();
    MSG msg;
    // Only peeks: the message stays queued for PumpMessage or GetMessage below to retrieve and
    // dispatch.
    while (!m_bCancelled && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // TranslateMessage makes the WM_CHAR from the key press, so Escape is seen here one or
        // more turns after its WM_KEYDOWN.
        if (bCancelOnEscape && msg.message == WM_CHAR && msg.wParam == VK_ESCAPE)
            OnCancel();
        // Judged by screen position, whichever window the release is meant for, and before the
        // button itself has handled it.
        if (m_bModal && msg.message == WM_LBUTTONUP && ::IsWindow(m_CancelButton.m_hWnd)) {
            CRect cancel;
            m_CancelButton.GetWindowRect(&cancel);
            if (cancel.PtInRect(msg.pt))
                OnCancel();
        }
        // A cancelled window may be gone with the messages queued for it: retrieving one would wait.
        if (m_bCancelled)
            break;
        BOOL more = TRUE;
        if (app) {
            more = app->PumpMessage();
        } else if (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        } else {
            more = FALSE;
        }
        // WM_QUIT has been taken off the queue; posting it again lets the application's outer loop
        // end too.
        if (!more) {
            ::PostQuitMessage(0);
            break;
        }
    }
}

void CProgressWnd::OnCancel() {
    // Set first, as the calls below can destroy the window and PumpMessages relies on the flag to
    // stop.
    m_bCancelled = 1;
    if (::IsWindow(m_hWnd) && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        ModifyStyle(WS_VISIBLE, 0);
    }
    if (m_bModal && ::IsWindow(m_hWnd))
        SendMessage(WM_CLOSE);
    if (const HWND main = MainWindow())
        ::SetForegroundWindow(main);
}

BOOL CProgressWnd::OnEraseBkgnd(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    ::FillRect(pDC->GetSafeHdc(), &clip, ::GetSysColorBrush(COLOR_BTNFACE));
    // Nonzero tells Windows that the background is done.
    return TRUE;
}
