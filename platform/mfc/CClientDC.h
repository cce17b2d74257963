#pragma once
// The DC of a window's client area (GetDC), released when destroyed; usable from any thread. A null window
// gives the screen's DC, for measuring.
#include "platform/mfc/CDC.h"
#include "platform/ui/window_paint.h"

class CWnd;

class PLATFORM_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};
