#pragma once
// The class library's header control: the header of a list view in report mode (CListCtrl::GetHeaderCtrl).
#include "platform/mfc/CWnd.h"
#include "platform/ui/header.h"

class PLATFORM_API CHeaderCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(::SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, HDM_GETITEMA, static_cast<WPARAM>(nPos),
                                                reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL SetItem(int nPos, HDITEM* pHeaderItem) {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, HDM_SETITEMA, static_cast<WPARAM>(nPos),
                                                reinterpret_cast<LPARAM>(pHeaderItem)));
    }
};
