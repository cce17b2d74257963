#pragma once
// The class library's control bar: a child window of a frame docked along one of its sides (the CBRS_ALIGN_
// style). The frame's RecalcLayout asks each visible bar for its size (CalcFixedLayout), gives it a strip of
// its client area in the order the bars were created, and hands what is left to the view. Toolbars and
// status bars derive from it; they are kept up to date at idle time through OnUpdateCmdUI.
#include "platform/mfc/CSize.h"
#include "platform/mfc/CWnd.h"

class CFrameWnd;

// Bar styles: kept by the bar (GetBarStyle), not in the window's style.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// The class library's private message asking a frame to lay out its bars and view again (posted, so a bar
// shown or hidden is laid out once it has its new state).
#define WM_RECALCPARENT 0x0368

class PLATFORM_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    CControlBar();
    ~CControlBar() override;

    // The strip the bar wants: for a horizontal bar (bHorz) its height, for a vertical one its width; with
    // bStretch the other side spans the frame (32767). The base gives the default size.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Updates the bar's items from the frame's update handlers (idle time); the base has none.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle & CBRS_ALL; }
    // Where the bar may dock: remembered only (bars are never dragged off their frame).
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    BOOL IsVisible() const;
    // The size CalcFixedLayout gives by default (height of a horizontal bar, width of a vertical one).
    void SetDefaultSize(CSize size) { m_sizeDefault = size; }

    // Deleted when its window goes (bars made with new by the frame); FALSE for members.
    BOOL m_bAutoDelete = FALSE;

protected:
    // Creates the bar's window: the CBRS_ bits of dwStyle become the bar style, the rest (with WS_CHILD)
    // the window style, dwCtrlStyle added to it.
    BOOL CreateBar(LPCSTR lpszClassName, DWORD dwStyle, CWnd* pParentWnd, UINT nID, DWORD dwCtrlStyle = 0);

    void PostNcDestroy() override;
    // A notification of a control placed on the bar (an edit, a list, a button) that the bar does not
    // handle itself goes on to the bar's parent, whose handlers act for the bar's controls.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CSize m_sizeDefault{0, 0};

    DECLARE_MESSAGE_MAP()
};
