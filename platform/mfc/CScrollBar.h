/*
 * Sends scroll bar messages to the window this object holds. Position, range and page size live in
 * the control, so reads ask the window each time, and the window must exist before them.
 */
#pragma once
// The class library's scroll bar control: the "ScrollBar" class's messages as members.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CScrollBar : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(WC_SCROLLBARA, "", dwStyle, rect, pParentWnd, nID);
    }
    int GetScrollPos() const { return static_cast<int>(::SendMessageA(m_hWnd, SBM_GETPOS, 0, 0)); }
    // Gives the position from before the change.
    int SetScrollPos(int nPos, BOOL = TRUE) {
        return static_cast<int>(::SendMessageA(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), 0));
    }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
        ::SendMessageA(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
    }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL = TRUE) {
        ::SendMessageA(m_hWnd, SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
    }
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
        ::SendMessageA(m_hWnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(bRedraw), reinterpret_cast<LPARAM>(lpScrollInfo));
        // The message's own result is the scroll position, not a success flag, so it is not passed
        // on.
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
        if (!lpScrollInfo)
            return FALSE;
        // The caller's fMask is overwritten by nMask, and only the fields it selects are filled
        // in. cbSize is left as the caller set it, so it must be set beforehand.
        lpScrollInfo->fMask = nMask;
        return static_cast<BOOL>(::SendMessageA(m_hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
    }
};
