#pragma once
// The DC of a whole window, scroll bars included (GetWindowDC), released when destroyed.
#include "platform/mfc/CDC.h"
#include "platform/ui/window_paint.h"

class CWnd;

class PLATFORM_API CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
