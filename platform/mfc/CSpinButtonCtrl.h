/*
 * Wraps the system up-down control, which itself keeps range, position and buddy; apart from
 * Create, each method is one message to it. The 16-bit and 32-bit forms differ in how large a
 * number they can carry.
 */
#pragma once
// The class library's up-down (spin) control.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(UPDOWN_CLASSA, "", dwStyle, rect, pParentWnd, nID);
    }
    // Both limits travel as signed 16-bit halves, the upper in the low word and the lower in the
    // high word: -100 to 100 fits, 40000 needs SetRange32.
    void SetRange(short nLower, short nUpper) {
        ::SendMessageA(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
    }
    void SetRange32(int nLower, int nUpper) { ::SendMessageA(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
    void GetRange32(int& nLower, int& nUpper) const {
        ::SendMessageA(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower), reinterpret_cast<LPARAM>(&nUpper));
    }
    int SetPos(int nPos) {
        // The previous position comes back in the low 16 bits; the cast to short restores its
        // sign, so 0xFFFB becomes -5.
        return static_cast<int>(static_cast<short>(::SendMessageA(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0))));
    }
    int GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, UDM_GETPOS, 0, 0)); }
    int SetPos32(int nPos) { return static_cast<int>(::SendMessageA(m_hWnd, UDM_SETPOS32, 0, nPos)); }
    int GetPos32(LPBOOL lpbError = nullptr) const {
        return static_cast<int>(::SendMessageA(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)));
    }
    CWnd* SetBuddy(CWnd* pWndBuddy) {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageA(
            m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr), 0)));
    }
    CWnd* GetBuddy() const {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0)));
    }
};
