/*
 * Keeps a status bar's panes in m_panes and mirrors them into the system status control. The
 * setters change the list first, and UpdatePanes then works out all the part edges and sends edges
 * and texts together. Getters for text, id and style answer from the list, while GetItemRect asks
 * the control. The window should exist before SetIndicatorsFrom runs, because text is measured
 * there and not again later.
 */
#include "platform/mfc/CStatusBar.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/ui/resources.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Pane widths are stored without this padding; UpdatePanes and its total of fixed widths both add
// it.
constexpr int kPanePadding = 6; // room for a pane's frame and margins around its text
constexpr int kGap = 2;

} // namespace

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // The two styles stop the common control from aligning and sizing itself, leaving its place to
    // the layout of its owner.
    return CreateBar(STATUSCLASSNAMEA, dwStyle, pParentWnd, nID, CCS_NOPARENTALIGN | CCS_NORESIZE);
}

BOOL CStatusBar::SetIndicatorsFrom(HINSTANCE module, const UINT* lpIDArray, int nIDCount) {
    if (nIDCount < 0 || nIDCount > SB_MAXPARTS || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    // Replaces the whole list, so texts and styles set earlier are lost.
    m_panes.assign(static_cast<std::size_t>(nIDCount), Pane{});
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = m_panes[static_cast<std::size_t>(i)];
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR) {
            pane.style = SBPS_NOBORDERS;
            continue;
        }
        char text[256] = {};
        const int n = LoadStringA(module, pane.id, text, sizeof text);
        // Loading goes on after a missing string, so the remaining panes are still set up and only
        // the result tells of the failure.
        if (n <= 0)
            ok = FALSE; // a missing string leaves the pane empty, as the class library reports it
        pane.text.assign(text, static_cast<std::size_t>(std::max(n, 0)));
        pane.width = TextWidth(pane.text);
    }
    // The first separator pane stretches over what the others leave.
    for (Pane& pane : m_panes)
        if (pane.id == ID_SEPARATOR) {
            pane.style |= SBPS_STRETCH;
            break;
        }
    UpdatePanes();
    return ok;
}

int CStatusBar::TextWidth(const std::string& text) const {
    // Without a window the width is 0, and a pane set up at that time keeps it until SetPaneInfo
    // gives another.
    if (!m_hWnd || text.empty())
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back before the device context is released, so the context is not returned
    // with a changed selection.
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

void CStatusBar::UpdatePanes() {
    if (!m_hWnd || m_panes.empty())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With a client width of 400 and two panes of width 30 beside a stretching one, each takes 30
    // + 6 + 2 = 38, so 76 are fixed and 400 - 76 - 2 = 322 are left to stretch.
    int fixed = 0;
    for (const Pane& pane : m_panes)
        if (!(pane.style & SBPS_STRETCH))
            fixed += pane.width + kPanePadding + kGap;
    std::vector<int> rights(m_panes.size());
    int right = 0;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& pane = m_panes[i];
        const int width = (pane.style & SBPS_STRETCH) ? std::max(0, static_cast<int>(client.right) - fixed - kGap)
                                                       : pane.width + kPanePadding;
        right += width;
        // The control wants right edges, not widths, and -1 runs the last part to the end of the
        // bar. With the stretching pane first, the edges in that example are 322, 360 and -1.
        rights[i] = i + 1 == m_panes.size() ? -1 : right;
        right += kGap;
    }
    SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        // The part index shares its argument with the drawing flags, so only the two style bits
        // the control understands are let through; stretching and disabling are handled here.
        const UINT kind = m_panes[i].style & (SBPS_NOBORDERS | SBPS_POPOUT);
        // A disabled pane shows no text.
        const std::string shown = (m_panes[i].style & SBPS_DISABLED) ? std::string() : m_panes[i].text;
        SendMessage(SB_SETTEXTA, i | kind, reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

// The first match wins, so with several separators the index is that of the first; -1 means none.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_panes.size() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (!lpRect)
        return;
    // The control knows only the layout last sent to it. On failure the rectangle is emptied
    // rather than left unset.
    if (!m_hWnd || !::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)))
        *lpRect = RECT{0, 0, 0, 0};
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_panes.size())
        return FALSE;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    // At most 1024 characters are taken, and null clears the text. The width does not follow the
    // text, so a longer one can be cut off.
    pane.text = lpszNewText ? std::string(lpszNewText, strnlen(lpszNewText, 1024)) : std::string();
    // Without bUpdate the text is only stored; it appears at the next UpdatePanes, for instance on
    // a resize.
    if (bUpdate)
        UpdatePanes();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_panes.size())
        return CString();
    return CString(m_panes[static_cast<std::size_t>(nIndex)].text.c_str());
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_panes.size())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    // The width of the content alone: 50 makes a part 56 wide. It is ignored while the pane
    // stretches.
    pane.width = std::max(0, cxWidth);
    UpdatePanes();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_panes.size()) {
        nID = 0, nStyle = 0, cxWidth = 0;
        return;
    }
    const Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    nID = pane.id, nStyle = pane.style, cxWidth = pane.width;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_panes.size() ? m_panes[static_cast<std::size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_panes.size())
        return;
    // The style is replaced, not merged, so a caller that wants to keep stretching must include
    // SBPS_STRETCH.
    m_panes[static_cast<std::size_t>(nIndex)].style = nStyle;
    UpdatePanes();
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // A line of the bar's font, with the panes' frames and the bar's top border.
    int height = 20;
    if (m_hWnd) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm))
            height = tm.tmHeight + 8;
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    (void)bHorz;
    // A font 13 high gives a bar 21 high; without a window the height is 20. The direction makes
    // no difference.
    return CSize(bStretch ? 32767 : 0, height);
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    // The stretching pane depends on the client width, so the edges are worked out again after
    // each change of size.
    UpdatePanes();
}
