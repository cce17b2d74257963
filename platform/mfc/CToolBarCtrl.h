/*
 * Declares the toolbar wrapper and defines inline the calls that switch or query one button by
 * command id. Switching goes through SendBool and querying through Ask, while the other messages
 * use Send; these three private helpers are the way to the window. They use m_hWnd directly, so a
 * window has to be created or attached before a call can have an effect.
 */
#pragma once
// The class library's toolbar control: a CWnd of the "ToolbarWindow32" class whose members send the
// toolbar's messages. Image lists stay their owners'.
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/toolbar.h"

// Adds no data members to CWnd, so an object can also stand over a window made elsewhere, as the
// one inside CToolBar does for the bar's own window.
class PLATFORM_API CToolBarCtrl : public CWnd {
public:
    CToolBarCtrl() = default;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return SendBool(TB_ENABLEBUTTON, nID, bEnable); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return SendBool(TB_CHECKBUTTON, nID, bCheck); }
    BOOL PressButton(int nID, BOOL bPress = TRUE) { return SendBool(TB_PRESSBUTTON, nID, bPress); }
    BOOL HideButton(int nID, BOOL bHide = TRUE) { return SendBool(TB_HIDEBUTTON, nID, bHide); }
    BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE) { return SendBool(TB_INDETERMINATE, nID, bIndeterminate); }
    // The comparison with zero matters because the control answers -1 for a command it does not
    // have: -1 > 0 is FALSE, where a plain cast to BOOL would read as true.
    BOOL IsButtonEnabled(int nID) const { return Ask(TB_ISBUTTONENABLED, nID) > 0; }
    BOOL IsButtonChecked(int nID) const { return Ask(TB_ISBUTTONCHECKED, nID) > 0; }
    BOOL IsButtonPressed(int nID) const { return Ask(TB_ISBUTTONPRESSED, nID) > 0; }
    BOOL IsButtonHidden(int nID) const { return Ask(TB_ISBUTTONHIDDEN, nID) > 0; }
    BOOL SetState(int nID, UINT nState);
    // Passes the raw answer on, so check for -1 before testing bits; in -1 every TBSTATE_ bit
    // looks set.
    int GetState(int nID) const { return static_cast<int>(Ask(TB_GETSTATE, nID)); }

    BOOL AddButtons(int nNumButtons, LPCTBBUTTON lpButtons);
    BOOL InsertButton(int nIndex, LPCTBBUTTON lpButton);
    BOOL DeleteButton(int nIndex);
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const;
    int GetButtonCount() const;
    UINT CommandToIndex(UINT nID) const;
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL GetRect(int nID, LPRECT lpRect) const;
    // A bitmap resource of the calling module's resource handle.
    int AddBitmap(int nNumButtons, UINT nBitmapID) {
        // The bitmap is looked up by id in the module whose resource handle is current at the time
        // of the call, so that handle must already be the right one.
        TBADDBITMAP add{AfxGetResourceHandle(), nBitmapID};
        return static_cast<int>(Send(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&add)));
    }
    int AddBitmap(int nNumButtons, CBitmap* pBitmap);
    BOOL SetBitmapSize(SIZE size);
    BOOL SetButtonSize(SIZE size);
    SIZE GetButtonSize() const;
    BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi);
    int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const;
    // The previous list.
    HIMAGELIST SetImageList(CImageList* pImageList);
    HIMAGELIST SetHotImageList(CImageList* pImageList);
    HIMAGELIST SetDisabledImageList(CImageList* pImageList);
    HIMAGELIST GetImageList() const;
    HIMAGELIST GetHotImageList() const;
    HIMAGELIST GetDisabledImageList() const;
    int GetHotItem() const;
    int SetHotItem(int nHot);
    DWORD SetExtendedStyle(DWORD dwExStyle);
    DWORD GetExtendedStyle() const;
    void SetStyle(DWORD dwStyle);
    DWORD GetStyle() const;
    void AutoSize();

private:
    BOOL SendBool(UINT message, int nID, BOOL flag) {
        // Only the low 16 bits of the flag travel, so pass TRUE or FALSE and not a masked style
        // value such as 0x10000, whose low word is 0.
        return static_cast<BOOL>(::SendMessageA(m_hWnd, message, static_cast<WPARAM>(nID), MAKELPARAM(flag, 0)));
    }
    LRESULT Ask(UINT message, int nID) const { return ::SendMessageA(m_hWnd, message, static_cast<WPARAM>(nID), 0); }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const { return ::SendMessageA(m_hWnd, message, wParam, lParam); }
};
