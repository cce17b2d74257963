/*
 * Wraps the tree view's messages, with item properties read and written through one pattern: a
 * zeroed TVITEM gets the item's handle and a mask naming the wanted fields, then goes through
 * GetItem or SetItem. Fields outside the mask are ignored, which lets each accessor touch one
 * property and leave the others alone. The InsertItem overloads likewise narrow down to the one
 * that sends a filled TVINSERTSTRUCT. Getters that return a value directly give an empty or zero
 * result on failure, so the failure itself is not reported.
 */
#include "platform/mfc/CTreeCtrl.h"

#include <cstring>

LRESULT CTreeCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    // The zeros are placeholders: with only TVIF_TEXT in the mask the control does not read the
    // image, state or data fields.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                      hParent, hInsertAfter);
}

// nMask decides which of the arguments count. With TVIF_TEXT | TVIF_PARAM, for example, the text
// and lParam are stored and the image and state values have no effect. The parent and the
// insertion point lie outside the item and are used whatever the mask says.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    // The structure serves reading and writing and so wants a writable pointer; on insertion the
    // control only reads the text.
    insert.item.pszText = const_cast<LPSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

// The item's whole subtree goes with it, so handles kept for its descendants become invalid too.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    return static_cast<BOOL>(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
}

BOOL CTreeCtrl::DeleteAllItems() {
    // TVI_ROOT stands for the invisible parent of the top-level items, so deleting it empties the
    // tree.
    return DeleteItem(TVI_ROOT);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    return static_cast<BOOL>(Send(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    // TVGN_CARET moves the selection itself, not just the scroll position or the drop highlight; a
    // null item leaves nothing selected.
    return static_cast<BOOL>(Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    return static_cast<BOOL>(Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
    // Sorts the direct children of hItem by their text; deeper levels keep their order.
    return static_cast<BOOL>(Send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem)));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}

UINT CTreeCtrl::GetCount() const {
    return static_cast<UINT>(Send(TVM_GETCOUNT, 0, 0));
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const {
    return static_cast<BOOL>(Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem) {
    return static_cast<BOOL>(Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

// Reads the label into a growing buffer, because the control cuts a long text to the size offered
// without telling its full length. A failed read gives an empty string.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    CString text;
    // The sizes tried are 256, 1024, 4096, 16384 and 65536; a label that still fills the last one
    // is returned cut off.
    for (int size = 256; size <= (1 << 16); size *= 4) {
        TVITEM item{};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = text.GetBuffer(size);
        item.cchTextMax = size;
        if (!GetItem(&item)) {
            // GetBuffer must be paired with a release before the string is used again, and length
            // 0 discards whatever the buffer held.
            text.ReleaseBuffer(0);
            break;
        }
        const int length = static_cast<int>(strnlen(item.pszText, static_cast<std::size_t>(size)));
        text.ReleaseBuffer(length);
        // A full buffer may mean a cut text. A 300-character label gives 255 in the first round,
        // and 255 < 255 fails, so it is read again with 1024, where 300 < 1023 ends the loop. A
        // label of exactly 255 costs one extra round.
        if (length < size - 1)
            break;
    }
    return text;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem) {
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // A result of 0 means either that the read failed or that 0 was stored; the two cannot be told
    // apart here.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// Both outputs are written only after a successful read, so on FALSE the caller's values are
// unchanged.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

// Writes both indexes at once; to change one, fetch the other with GetItemImage first.
BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    TVITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    TVITEM item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.stateMask = nStateMask;
    return GetItem(&item) ? item.state : 0;
}

// Only bits in nStateMask change. State TVIS_BOLD with mask TVIS_BOLD | TVIS_CUT sets bold and
// clears cut; state 0 with mask TVIS_BOLD clears bold.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    TVITEM item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    item.stateMask = nStateMask;
    return SetItem(&item);
}

// On FALSE, as for an item hidden under a collapsed parent, lpRect may still hold the bytes of the
// handle, so use it only after TRUE.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    if (!lpRect)
        return FALSE;
    std::memcpy(lpRect, &hItem, sizeof hItem); // the item travels in the rectangle, as the message wants
    return static_cast<BOOL>(Send(TVM_GETITEMRECT, static_cast<WPARAM>(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
}

// The point is in the control's client coordinates. A null result means no item there, and the
// flags are still filled in to tell where the point fell.
HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* pFlags) const {
    TVHITTESTINFO info{};
    info.pt = pt;
    const auto item = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

HIMAGELIST CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    return reinterpret_cast<HIMAGELIST>(Send(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                             reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr)));
}

HIMAGELIST CTreeCtrl::GetImageList(UINT nImageListType) const {
    return reinterpret_cast<HIMAGELIST>(Send(TVM_GETIMAGELIST, nImageListType, 0));
}
