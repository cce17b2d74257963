#include "platform/mfc/CFrameMenuBar.h"

#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"

namespace {

constexpr int kItemPadding = 8; // each side of an item's text
constexpr int kBarPadding = 3;  // above and below the text

// The text of a top-level item, without its shortcut part.
CString ItemText(HMENU menu, int index) {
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
        if (static_cast<int>(i) == m_nTracking) {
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
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].PtInRect(point))
            continue;
        const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)))
            return;
        const HWND frame = ::GetParent(m_hWnd);
        HMENU popup = ::GetSubMenu(m_hMenu, static_cast<int>(i));
        if (!popup) {
            // A command on the bar itself.
            ::PostMessageA(frame, WM_COMMAND, MAKEWPARAM(::GetMenuItemID(m_hMenu, static_cast<int>(i)), 0), 0);
            return;
        }
        POINT below{rects[i].left, rects[i].bottom};
        ClientToScreen(&below);
        m_nTracking = static_cast<int>(i);
        RedrawWindow(&rects[i], nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, below.x, below.y, 0, frame, nullptr);
        m_nTracking = -1;
        if (m_hWnd)
            Invalidate(TRUE);
        return;
    }
}
