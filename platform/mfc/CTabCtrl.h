/*
 * Drives a tab control window through messages: apart from Create, the members send theirs to
 * m_hWnd and hand back the control's answer, cast to their return type. The class adds no state,
 * so tabs and selection live in the control, and the window must exist before the other members
 * are of use.
 */
#pragma once
// The class library's tab control.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(WC_TABCONTROLA, "", dwStyle, rect, pParentWnd, nID);
    }
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) {
        return static_cast<LONG>(
            ::SendMessageA(m_hWnd, TCM_INSERTITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    // The mask names only the text, so the other fields, zeroed here, are not taken over. The cast
    // is needed because TCITEM also serves for reading, with pszText as a writable buffer.
    LONG InsertItem(int nItem, LPCSTR lpszItem) {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(lpszItem);
        return InsertItem(nItem, &item);
    }
    // The caller sets the mask first, and for text also pszText and cchTextMax.
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const {
        return static_cast<BOOL>(
            ::SendMessageA(m_hWnd, TCM_GETITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) {
        return static_cast<BOOL>(
            ::SendMessageA(m_hWnd, TCM_SETITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(::SendMessageA(m_hWnd, TCM_DELETEITEM, static_cast<WPARAM>(nItem), 0)); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(::SendMessageA(m_hWnd, TCM_DELETEALLITEMS, 0, 0)); }
    int GetItemCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    int SetCurSel(int nItem) { return static_cast<int>(::SendMessageA(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(nItem), 0)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const {
        return static_cast<BOOL>(
            ::SendMessageA(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    // TRUE turns a display area into the window rectangle around it, FALSE the reverse; lpRect is
    // changed in place.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) {
        ::SendMessageA(m_hWnd, TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lpRect));
    }
};
