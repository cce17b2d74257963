#pragma once
// The class library's static control: text, bitmap (SS_BITMAP) or frame.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CStatic : public CWnd {
public:
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF) {
        return CWnd::Create(WC_STATICA, lpszText, dwStyle, rect, pParentWnd, nID);
    }
    // The previous bitmap; the caller keeps owning both.
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
};
