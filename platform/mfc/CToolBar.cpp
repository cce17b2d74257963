/*
 * Runs a toolbar window as a control bar: creates it, fills it from a toolbar resource, reports
 * its size for layout and updates its buttons from command handlers. m_ctrl borrows the bar's own
 * window handle from CreateEx on. Loading needs that window, then sets sizes, buttons and bitmap
 * in this order. A button's style travels as one UINT, with the control's style in the low word
 * and its state, enabled bit inverted, in the high word; CToolCmdUI edits that value while
 * OnUpdateCmdUI walks the buttons.
 */
#include "platform/mfc/CToolBar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/ui/resources.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace {

constexpr int kBarMargin = 2; // above and below a row of buttons, beside a column

// The update object of one button: enabling and checking change the button's style bits.
class CToolCmdUI final : public CCmdUI {
public:
    explicit CToolCmdUI(CToolBar& bar) : m_bar(bar) {}

    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        UINT style = m_bar.GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
        if (!bOn)
            style = (style | TBBS_DISABLED) & ~TBBS_PRESSED; // a disabled button cannot stay pressed
        m_bar.SetButtonStyle(static_cast<int>(m_nIndex), style);
    }
    // Both mark bits are cleared first, so checked and indeterminate exclude each other; values
    // other than 1 and 2 leave the button unchecked. TBBS_CHECKBOX is added in each case, so even
    // SetCheck(0) makes it a check button.
    void SetCheck(int nCheck) override {
        UINT style = m_bar.GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        m_bar.SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR) override {} // buttons have no text

private:
    CToolBar& m_bar;
};

} // namespace

CToolBar::CToolBar() {
    // Stands in for the button size in CalcFixedLayout while there is no window.
    m_sizeDefault = CSize(23, 22);
}

CToolBar::~CToolBar() {
    m_ctrl.m_hWnd = nullptr; // the bar's own window goes with the bar, never through the control object
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, RECT{0, 0, 0, 0}, nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, RECT, UINT nID) {
    // These flags keep the control from placing and sizing itself along the parent's edge, which
    // would work against the control bar's layout.
    DWORD ctrlStyle = dwCtrlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (dwStyle & CBRS_TOOLTIPS)
        ctrlStyle |= TBSTYLE_TOOLTIPS;
    if (dwStyle & CBRS_ORIENT_VERT)
        ctrlStyle |= CCS_VERT;
    if (!CreateBar(TOOLBARCLASSNAMEA, dwStyle, pParentWnd, nID, ctrlStyle))
        return FALSE;
    m_ctrl.m_hWnd = m_hWnd;
    // The control has to know the size of TBBUTTON before the first button is added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return TRUE;
}

BOOL CToolBar::LoadToolBarFrom(HINSTANCE module, UINT nIDResource) {
    const platform::res::ToolBar* resource = platform::FindToolBar(module, nIDResource);
    if (!resource || !m_hWnd)
        return FALSE;
    m_hInstResource = module;
    // The 7 extra pixels each way leave room around the image: 16 by 15 gives a button of 23 by
    // 22, the constructor's default.
    SetSizes(SIZE{resource->width + 7, resource->height + 7}, SIZE{resource->width, resource->height});
    std::vector<UINT> ids(resource->commands.begin(), resource->commands.end());
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    // Comes after SetButtons because it counts the buttons present to tell how many images the
    // bitmap holds.
    return LoadBitmapFrom(module, nIDResource);
}

BOOL CToolBar::LoadBitmapFrom(HINSTANCE module, UINT nIDResource) {
    if (!m_hWnd)
        return FALSE;
    int buttons = 0;
    for (int i = 0; i < m_ctrl.GetButtonCount(); ++i)
        buttons += GetItemID(i) != ID_SEPARATOR;
    TBADDBITMAP add{module, nIDResource};
    // The answer is the index of the first new image, so 0 is a success and -1 the failure.
    return SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(buttons), reinterpret_cast<LPARAM>(&add)) >= 0;
}

// Replaces all buttons. A null lpIDArray makes nIDCount separators of width 0. If an add fails,
// the old buttons are already gone and the new ones added so far remain.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    if (!m_hWnd || nIDCount < 0)
        return FALSE;
    while (m_ctrl.GetButtonCount() > 0)
        m_ctrl.DeleteButton(0);
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON button{};
        button.fsState = TBSTATE_ENABLED;
        const UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (lpIDArray && id != ID_SEPARATOR) {
            button.idCommand = static_cast<int>(id);
            // Only command buttons use up an image: command, separator, command take images 0 and
            // 1.
            button.iBitmap = image++;
        } else {
            button.fsStyle = TBSTYLE_SEP;
            // For a separator iBitmap is its width in pixels, not an image index.
            button.iBitmap = lpIDArray ? 8 : 0;
        }
        if (!m_ctrl.AddButtons(1, &button))
            return FALSE;
    }
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_ctrl.SetBitmapSize(sizeImage);
    m_ctrl.SetButtonSize(sizeButton);
    m_sizeDefault = CSize(sizeButton.cx, sizeButton.cy);
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    return static_cast<int>(m_ctrl.CommandToIndex(nIDFind));
}

UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON button{};
    // A separator and an index without a button give the same answer.
    if (!m_ctrl.GetButton(nIndex, &button) || (button.fsStyle & TBSTYLE_SEP))
        return ID_SEPARATOR;
    return static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (lpRect && !m_ctrl.GetItemRect(nIndex, lpRect))
        *lpRect = RECT{0, 0, 0, 0};
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    TBBUTTON button{};
    if (!m_ctrl.GetButton(nIndex, &button))
        return 0;
    // The XOR makes a plain enabled button read as 0 and sets the bit when the button is disabled:
    // state 0x04 (enabled) gives 0x00, and 0x05 (enabled and checked) gives 0x01.
    return MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    // Command and image are left out of the mask and so keep their values.
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    // The same XOR undoes the one in GetButtonStyle, so a value read there can be written back
    // unchanged.
    info.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    m_ctrl.SetButtonInfo(nIndex, &info);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    TBBUTTON button{};
    if (!m_ctrl.GetButton(nIndex, &button)) {
        nID = 0, nStyle = 0, iImage = 0;
        return;
    }
    nID = static_cast<UINT>(button.idCommand);
    nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    info.idCommand = static_cast<int>(nID);
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    info.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    info.iImage = iImage;
    m_ctrl.SetButtonInfo(nIndex, &info);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // The far edge of the last button that shows.
    LONG extent = 0;
    for (int i = 0; i < m_ctrl.GetButtonCount(); ++i) {
        RECT r{};
        if (m_ctrl.GetItemRect(i, &r))
            extent = std::max(extent, bHorz ? r.right : r.bottom);
    }
    // With 23 by 22 buttons a horizontal bar is 22 + 4 = 26 high and a vertical one 23 + 4 = 27
    // wide. A stretched bar reports 32767 as its length instead of the buttons' extent.
    const SIZE button = m_hWnd ? m_ctrl.GetButtonSize() : SIZE{m_sizeDefault.cx, m_sizeDefault.cy};
    if (bHorz)
        return CSize(bStretch ? 32767 : extent, button.cy + 2 * kBarMargin);
    return CSize(button.cx + 2 * kBarMargin, bStretch ? 32767 : extent + kBarMargin);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state(*this);
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_ctrl.GetButtonCount());
    // m_nIndex is the loop counter and also tells Enable and SetCheck which button to change, so
    // one state object serves them all.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON button{};
        if (!m_ctrl.GetButton(static_cast<int>(state.m_nIndex), &button) || (button.fsStyle & TBSTYLE_SEP) ||
            (button.fsState & TBSTATE_HIDDEN))
            continue;
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

BOOL CToolBar::OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
    if (!tip || nID == 0 || !m_hInstResource)
        return FALSE;
    // The string of the command holds the status-bar prompt, then '\n' and the tooltip.
    char text[256] = {};
    if (LoadStringA(m_hInstResource, nID, text, sizeof text) <= 0)
        return FALSE;
    const char* newline = std::strchr(text, '\n');
    const char* shown = newline ? newline + 1 : ""; // no tooltip part: no tooltip
    // At most the buffer size less one is copied, which keeps room for the NUL; a longer tooltip
    // is cut.
    const std::size_t n = std::min(std::strlen(shown), sizeof tip->szText - 1);
    std::memcpy(tip->szText, shown, n);
    tip->szText[n] = '\0';
    // Points at the notification's own buffer, because text is gone once this handler returns.
    tip->lpszText = tip->szText;
    if (pResult)
        *pResult = 0;
    return TRUE;
}
