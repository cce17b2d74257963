/*
 * Draws the top-level items of a menu as a strip of text and opens their popups by mouse or
 * keyboard. Painting, hit testing and opening call Layout for fresh rectangles, whose index is the
 * item's position in the menu, so no geometry is stored between calls. Clicks, mnemonics and the
 * selection keys end in OpenItem. The keyboard mode lasts while m_nHot is 0 or more; below that
 * the key handlers leave the bar alone.
 */
#include "platform/mfc/CFrameMenuBar.h"

#include <cctype>
#include <cstring>

#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"

namespace {

constexpr int kItemPadding = 8; // each side of an item's text
constexpr int kBarPadding = 3;  // above and below the text

// The text of a top-level item, without its shortcut part.
CString ItemText(HMENU menu, int index) {
    // Zeroed so that a failed call yields an empty string. The '&' marks stay in the text, since
    // DrawText and ItemOfMnemonic both read them.
    char text[256] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(index), text, static_cast<int>(sizeof text), MF_BYPOSITION);
    return CString(text);
}

} // namespace

IMPLEMENT_DYNAMIC(CFrameMenuBar, CControlBar)

BEGIN_MESSAGE_MAP(CFrameMenuBar, CControlBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
ON_MESSAGE(WM_SYSKEYUP, OnSysKeyUp)
ON_MESSAGE(WM_SYSCHAR, OnSysChar)
END_MESSAGE_MAP()

BOOL CFrameMenuBar::Create(CWnd* pFrame, HMENU hMenu) {
    m_hMenu = hMenu;
    return CreateBar(nullptr, WS_VISIBLE | CBRS_TOP, pFrame, AFX_IDW_MENUBAR);
}

void CFrameMenuBar::SetMenu(HMENU hMenu) {
    m_hMenu = hMenu;
    if (m_hWnd)
        Invalidate(TRUE);
}

CSize CFrameMenuBar::CalcFixedLayout(BOOL bStretch, BOOL) {
    // Kept when there is no device context or text size to be had; the bar is then 16 + 2 * 3 = 22
    // high.
    int height = 16;
    if (HDC dc = ::GetDC(m_hWnd)) {
        const HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        if (::GetTextExtentPoint32A(dc, "Ag", 2, &size))
            height = size.cy;
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    return CSize(bStretch ? 32767 : 0, height + 2 * kBarPadding);
}

// Places the items side by side from the left edge: with text widths of 20 and 30, they span 0 to
// 36 and 36 to 82. The result is empty without a menu, items or a device context. Items beyond the
// right edge of the client area are neither clipped nor wrapped.
std::vector<CRect> CFrameMenuBar::Layout() {
    std::vector<CRect> rects;
    const int count = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    if (count <= 0)
        return rects;
    CRect client;
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return rects;
    const HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const CString text = ItemText(m_hMenu, i);
        RECT measure{0, 0, 0, 0};
        ::DrawTextA(dc, text, -1, &measure, DT_SINGLELINE | DT_CALCRECT);
        const int width = (measure.right - measure.left) + 2 * kItemPadding;
        rects.emplace_back(x, client.top, x + width, client.bottom);
        x += width;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return rects;
}

CRect CFrameMenuBar::GetItemRect(int nIndex) {
    const std::vector<CRect> rects = Layout();
    return nIndex >= 0 && nIndex < static_cast<int>(rects.size()) ? rects[static_cast<std::size_t>(nIndex)] : CRect();
}

BOOL CFrameMenuBar::OnEraseBkgnd(CDC*) {
    return TRUE; // OnPaint fills it all
}

void CFrameMenuBar::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_MENU));
    const std::vector<CRect> rects = Layout();
    const HGDIOBJ old = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        CRect r = rects[i];
        // The highlight wins over greying: a greyed item reached with the arrow keys is drawn as
        // selected, though OpenItem will not open it.
        if (static_cast<int>(i) == m_nTracking || static_cast<int>(i) == m_nHot) {
            dc.FillSolidRect(&r, ::GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextColor(::GetSysColor((state & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        }
        dc.DrawText(ItemText(m_hMenu, static_cast<int>(i)), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    dc.SelectObject(old);
}

void CFrameMenuBar::OnLButtonDown(UINT, CPoint point) {
    const std::vector<CRect> rects = Layout();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].PtInRect(point)) {
            OpenItem(static_cast<int>(i));
            return;
        }
}

void CFrameMenuBar::OpenItem(int nIndex) {
    const std::vector<CRect> rects = Layout();
    const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(nIndex), MF_BYPOSITION);
    // The rectangles can be empty while the menu has items, when there was no device context, so
    // the index is checked against them and not only against the menu.
    if (nIndex < 0 || nIndex >= static_cast<int>(rects.size()) || state == static_cast<UINT>(-1) ||
        (state & (MF_GRAYED | MF_DISABLED)))
        return;
    const auto i = static_cast<std::size_t>(nIndex);
    const HWND frame = ::GetParent(m_hWnd);
    HMENU popup = ::GetSubMenu(m_hMenu, nIndex);
    // The command is posted, not sent, so it runs after this handler has returned and the focus
    // has gone back.
    if (!popup) {
        // A command on the bar itself.
        LeaveKeyboard();
        ::PostMessageA(frame, WM_COMMAND, MAKEWPARAM(::GetMenuItemID(m_hMenu, nIndex), 0), 0);
        return;
    }
    POINT below{rects[i].left, rects[i].bottom};
    ClientToScreen(&below);
    // TrackPopupMenu does not return until the popup closes, so the highlight must be set and
    // painted at once, not left to a later WM_PAINT.
    m_nTracking = nIndex;
    RedrawWindow(&rects[i], nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, below.x, below.y, 0, frame, nullptr);
    m_nTracking = -1;
    if (!::IsWindow(frame) || !m_hWnd)
        return;
    LeaveKeyboard();
    Invalidate(TRUE);
}

int CFrameMenuBar::ItemOfMnemonic(char key) {
    const int count = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    const int wanted = std::toupper(static_cast<unsigned char>(key));
    for (int i = 0; i < count; ++i) {
        const CString text = ItemText(m_hMenu, i);
        // In "A&&B&C" the pair is skipped and 'C' is the mark. Only the first single '&' counts,
        // and one at the very end marks nothing.
        const char* amp = std::strchr(text, '&');
        while (amp && amp[1] == '&') // "&&" is an ampersand shown
            amp = std::strchr(amp + 2, '&');
        const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        if (amp && amp[1] && std::toupper(static_cast<unsigned char>(amp[1])) == wanted &&
            !(state & (MF_GRAYED | MF_DISABLED)))
            return i;
    }
    return -1;
}

BOOL CFrameMenuBar::TrackKeyboard(char key) {
    const int count = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    if (count <= 0 || !IsWindowVisible())
        return FALSE;
    if (key) {
        const int item = ItemOfMnemonic(key);
        if (item < 0)
            return FALSE;
        OpenItem(item);
        return TRUE;
    }
    if (m_nHot < 0) {
        // Read before SetFocus below moves the focus. If the bar has it already, null is kept and
        // LeaveKeyboard falls back to the frame.
        const HWND focus = ::GetFocus();
        m_hwndOldFocus = focus != m_hWnd ? focus : nullptr;
        Select(0);
        SetFocus();
    }
    return TRUE;
}

void CFrameMenuBar::Select(int nIndex) {
    m_nHot = nIndex;
    Invalidate(TRUE);
}

void CFrameMenuBar::LeaveKeyboard() {
    if (m_nHot < 0)
        return;
    // The selection and the saved window are cleared before SetFocus, which calls OnKillFocus at
    // once; that handler then finds nothing left to undo.
    Select(-1);
    const HWND back = m_hwndOldFocus;
    m_hwndOldFocus = nullptr;
    // The focus is moved only if the bar still has it, so a window that has taken it meanwhile
    // keeps it.
    if (::GetFocus() == m_hWnd)
        ::SetFocus(back && ::IsWindow(back) ? back : ::GetParent(m_hWnd));
}

void CFrameMenuBar::OnKeyDown(UINT nChar, UINT, UINT) {
    const int count = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    if (m_nHot < 0 || count <= 0)
        return;
    switch (nChar) {
    case VK_LEFT:
        // Adding count keeps the left operand from going negative: from item 0 of 3, (0 + 3 - 1) %
        // 3 = 2, the last item.
        Select((m_nHot + count - 1) % count);
        break;
    case VK_RIGHT:
        Select((m_nHot + 1) % count);
        break;
    case VK_RETURN:
    case VK_DOWN:
    case VK_UP:
        OpenItem(m_nHot);
        break;
    case VK_ESCAPE:
        LeaveKeyboard();
        break;
    default:
        break;
    }
}

void CFrameMenuBar::OnChar(UINT nChar, UINT, UINT) {
    if (m_nHot < 0)
        return;
    const int item = ItemOfMnemonic(static_cast<char>(nChar));
    if (item >= 0)
        OpenItem(item);
}

void CFrameMenuBar::OnKillFocus(CWnd*) {
    // The focus went elsewhere: the selection goes, and the focus stays where it went.
    m_hwndOldFocus = nullptr;
    if (m_nHot >= 0)
        Select(-1);
}

// While the bar is selected the frame hears none of the system keys: Alt or F10 again leaves, Alt+letter
// opens. Otherwise they go their usual way.
LRESULT CFrameMenuBar::OnSysKeyDown(WPARAM wParam, LPARAM lParam) {
    return m_nHot < 0 ? CControlBar::DefWindowProc(WM_SYSKEYDOWN, wParam, lParam) : 0;
}

LRESULT CFrameMenuBar::OnSysKeyUp(WPARAM wParam, LPARAM lParam) {
    if (m_nHot < 0)
        return CControlBar::DefWindowProc(WM_SYSKEYUP, wParam, lParam);
    // The release is swallowed, since DefWindowProc would turn it into SC_KEYMENU and the frame
    // would select the bar again.
    if (wParam == VK_MENU || wParam == VK_F10)
        LeaveKeyboard();
    return 0;
}

LRESULT CFrameMenuBar::OnSysChar(WPARAM wParam, LPARAM lParam) {
    if (m_nHot < 0)
        return CControlBar::DefWindowProc(WM_SYSCHAR, wParam, lParam);
    OnChar(static_cast<UINT>(wParam), 1, 0);
    return 0;
}
