/*
 * Turns toolbar calls into window messages: each method packs its arguments into the two message
 * parameters, sends them to the attached window through the header's Send helper and converts the
 * answer back. Nothing is cached, so the control itself holds the buttons, sizes and image lists.
 * Parameters called nIndex are positions on the bar, while nID is a button's command id, and
 * CommandToIndex leads from the second to the first. In a window made by Create the button
 * structure size is set before a caller can add buttons.
 */
#include "platform/mfc/CToolBarCtrl.h"

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The control learns from this size which TBBUTTON layout the caller was built with, so it has
    // to arrive before the first button or bitmap is added.
    Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return TRUE;
}

// Replaces the button's whole state rather than adding to it: TBSTATE_CHECKED alone (1) leaves the
// button checked but disabled, while TBSTATE_CHECKED | TBSTATE_ENABLED (1 | 4 = 5) keeps it
// usable.
BOOL CToolBarCtrl::SetState(int nID, UINT nState) {
    return static_cast<BOOL>(Send(TB_SETSTATE, static_cast<WPARAM>(nID), MAKELPARAM(nState, 0)));
}

BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPCTBBUTTON lpButtons) {
    // The count test comes first because a negative number cast to WPARAM would become a huge
    // count; zero also gives FALSE, with no message sent.
    return nNumButtons > 0 && static_cast<BOOL>(Send(TB_ADDBUTTONSA, static_cast<WPARAM>(nNumButtons),
                                                      reinterpret_cast<LPARAM>(lpButtons)));
}

BOOL CToolBarCtrl::InsertButton(int nIndex, LPCTBBUTTON lpButton) {
    return static_cast<BOOL>(Send(TB_INSERTBUTTONA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
}

BOOL CToolBarCtrl::DeleteButton(int nIndex) {
    return static_cast<BOOL>(Send(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex), 0));
}

BOOL CToolBarCtrl::GetButton(int nIndex, LPTBBUTTON lpButton) const {
    return static_cast<BOOL>(Send(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
}

int CToolBarCtrl::GetButtonCount() const {
    return static_cast<int>(Send(TB_BUTTONCOUNT, 0, 0));
}

UINT CToolBarCtrl::CommandToIndex(UINT nID) const {
    // The result is unsigned, so an answer of -1 for an unknown command reaches the caller as
    // 0xFFFFFFFF; compare with that, not with < 0.
    return static_cast<UINT>(Send(TB_COMMANDTOINDEX, nID, 0));
}

BOOL CToolBarCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<BOOL>(Send(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CToolBarCtrl::GetRect(int nID, LPRECT lpRect) const {
    return static_cast<BOOL>(Send(TB_GETRECT, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(lpRect)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
    // A null instance tells the control that the second field is a bitmap handle, not a resource
    // id as in the header's overload.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(pBitmap ? static_cast<HBITMAP>(*pBitmap) : nullptr)};
    return static_cast<int>(Send(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&add)));
}

BOOL CToolBarCtrl::SetBitmapSize(SIZE size) {
    // Width goes in the low word and height in the high word, so 16 by 15 is sent as 0x000F0010.
    // Set it before adding bitmaps, since the control cuts the strip by this size.
    return static_cast<BOOL>(Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

BOOL CToolBarCtrl::SetButtonSize(SIZE size) {
    return static_cast<BOOL>(Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

SIZE CToolBarCtrl::GetButtonSize() const {
    const auto packed = static_cast<DWORD>(Send(TB_GETBUTTONSIZE, 0, 0));
    // Unpacks the same layout: 0x00160017 becomes 23 wide and 22 high.
    return SIZE{LOWORD(packed), HIWORD(packed)};
}

BOOL CToolBarCtrl::SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) {
    return static_cast<BOOL>(Send(TB_SETBUTTONINFOA, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
}

int CToolBarCtrl::GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
    return static_cast<int>(Send(TB_GETBUTTONINFOA, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
}

// A null pImageList sends a null handle, which takes the list off the toolbar. The handle returned
// is the only trace of the earlier list that this call gives its owner.
HIMAGELIST CToolBarCtrl::SetImageList(CImageList* pImageList) {
    return reinterpret_cast<HIMAGELIST>(
        Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
}

HIMAGELIST CToolBarCtrl::SetHotImageList(CImageList* pImageList) {
    return reinterpret_cast<HIMAGELIST>(
        Send(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
}

HIMAGELIST CToolBarCtrl::SetDisabledImageList(CImageList* pImageList) {
    return reinterpret_cast<HIMAGELIST>(
        Send(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
}

HIMAGELIST CToolBarCtrl::GetImageList() const {
    return reinterpret_cast<HIMAGELIST>(Send(TB_GETIMAGELIST, 0, 0));
}

HIMAGELIST CToolBarCtrl::GetHotImageList() const {
    return reinterpret_cast<HIMAGELIST>(Send(TB_GETHOTIMAGELIST, 0, 0));
}

HIMAGELIST CToolBarCtrl::GetDisabledImageList() const {
    return reinterpret_cast<HIMAGELIST>(Send(TB_GETDISABLEDIMAGELIST, 0, 0));
}

int CToolBarCtrl::GetHotItem() const {
    return static_cast<int>(Send(TB_GETHOTITEM, 0, 0));
}

int CToolBarCtrl::SetHotItem(int nHot) {
    return static_cast<int>(Send(TB_SETHOTITEM, static_cast<WPARAM>(nHot), 0));
}

DWORD CToolBarCtrl::SetExtendedStyle(DWORD dwExStyle) {
    return static_cast<DWORD>(Send(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(dwExStyle)));
}

DWORD CToolBarCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(Send(TB_GETEXTENDEDSTYLE, 0, 0));
}

// Sets the full style, so to change one bit start from GetStyle and add or remove it there.
void CToolBarCtrl::SetStyle(DWORD dwStyle) {
    Send(TB_SETSTYLE, 0, static_cast<LPARAM>(dwStyle));
}

DWORD CToolBarCtrl::GetStyle() const {
    return static_cast<DWORD>(Send(TB_GETSTYLE, 0, 0));
}

void CToolBarCtrl::AutoSize() {
    Send(TB_AUTOSIZE, 0, 0);
}
