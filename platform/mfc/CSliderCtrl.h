/*
 * Wraps the system trackbar: Create makes the window from the common control's class, and the
 * remaining methods are messages passed through Send. Position, range and step sizes live in the
 * control and nothing is cached here, so a window must exist before they are used.
 */
#pragma once
// The class library's trackbar (slider) control.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(TRACKBAR_CLASSA, "", dwStyle, rect, pParentWnd, nID);
    }
    int GetPos() const { return Send(TBM_GETPOS, 0, 0); }
    void SetPos(int nPos) { Send(TBM_SETPOS, TRUE, nPos); }
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
        // The minimum goes in with redraw off, so that a change of both ends repaints at most
        // once, with the maximum.
        Send(TBM_SETRANGEMIN, FALSE, nMin);
        Send(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
    }
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin); }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { Send(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax); }
    int GetRangeMin() const { return Send(TBM_GETRANGEMIN, 0, 0); }
    int GetRangeMax() const { return Send(TBM_GETRANGEMAX, 0, 0); }
    void GetRange(int& nMin, int& nMax) const {
        nMin = GetRangeMin();
        nMax = GetRangeMax();
    }
    void SetTicFreq(int nFreq) { Send(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq), 0); }
    // The control answers with the page size it had before, which a caller can keep to restore it
    // later.
    int SetPageSize(int nSize) { return Send(TBM_SETPAGESIZE, 0, nSize); }
    int GetPageSize() const { return Send(TBM_GETPAGESIZE, 0, 0); }
    int SetLineSize(int nSize) { return Send(TBM_SETLINESIZE, 0, nSize); }
    int GetLineSize() const { return Send(TBM_GETLINESIZE, 0, 0); }

private:
    int Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return static_cast<int>(::SendMessageA(m_hWnd, msg, wParam, lParam));
    }
};
