/*
 * Declares the tree view wrapper, whose navigation getters are thin inline forms of GetNextItem
 * with a fixed relation code. Items are known by handles that the control gives out on insertion
 * and that stay valid until the item is deleted. A walk starts at GetRootItem, goes down with
 * GetChildItem and across with GetNextSiblingItem, and a null handle ends each direction.
 */
#pragma once
// The class library's tree view: a CWnd of the "SysTreeView32" class whose members send the tree view's
// messages. Image lists stay their owners' (the tree view never destroys one).
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/treeview.h"

// Holds no copy of the tree, so each getter asks the control afresh and an object may be pointed
// at an existing tree view window, as CTreeView does.
class PLATFORM_API CTreeCtrl : public CWnd {
public:
    CTreeCtrl() = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                         UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    // When deleting during a walk, fetch the next sibling first, since the deleted handle can no
    // longer be asked for it.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);
    BOOL EnsureVisible(HTREEITEM hItem);
    BOOL SortChildren(HTREEITEM hItem);

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    // Gives the first top-level item only; the others are its next siblings. The start item is
    // null because this relation is measured from the tree, not from an item.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // Visible here means not hidden under a collapsed parent; the item may be scrolled out of
    // view.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    // Looks for a real child, so an item that merely shows an expand button through its
    // child-count field, with its children not yet inserted, gives FALSE.
    BOOL ItemHasChildren(HTREEITEM hItem) const { return GetChildItem(hItem) != nullptr; }
    UINT GetCount() const;

    // The caller sets the mask and hItem beforehand, and for text also a buffer and its size.
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(POINT pt, UINT* pFlags = nullptr) const;
    // The previous list of the kind (TVSIL_NORMAL).
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType);
    HIMAGELIST GetImageList(UINT nImageListType) const;

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
};
