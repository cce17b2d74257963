#pragma once
// The class library's list view: a CWnd of the "SysListView32" class whose members send the list view's
// messages. Image lists stay their owners' (the list view never destroys one).
#include "platform/mfc/CHeaderCtrl.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/listview.h"

class PLATFORM_API CListCtrl : public CWnd {
public:
    CListCtrl() = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    int GetColumnWidth(int nCol) const;
    // cx may be LVSCW_AUTOSIZE (the widest item) or LVSCW_AUTOSIZE_USEHEADER (the header's text too).
    BOOL SetColumnWidth(int nCol, int cx);
    // The text's width in the list's font, without the margins of a cell.
    int GetStringWidth(LPCSTR lpsz) const;

    int InsertItem(const LVITEM* pItem);
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                   LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
    // The comparison gets the two items' data and dwData; negative when the first goes first.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL Scroll(SIZE size);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int HitTest(POINT pt, UINT* pFlags = nullptr) const;
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;
    // The previous list of the kind (LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE).
    HIMAGELIST SetImageList(CImageList* pImageList, int nImageListType);
    HIMAGELIST GetImageList(int nImageListType) const;
    // The list's header (whose items are the columns); valid while the list lives.
    CHeaderCtrl* GetHeaderCtrl();

private:
    CHeaderCtrl m_headerCtrl; // borrows the header's window
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
};
