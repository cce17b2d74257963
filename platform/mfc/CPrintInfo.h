#pragma once
// What a print command tells a view's printing steps: the pages, the page being printed and the part of the
// page to draw in (device units of the printer DC).
#include "platform/mfc/CRect.h"
#include "platform/win32/wintypes.h"

struct CPrintInfo {
    UINT m_nCurPage = 1;
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
    BOOL m_bContinuePrinting = TRUE;
    CRect m_rectDraw;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
};
