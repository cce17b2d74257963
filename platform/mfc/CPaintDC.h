#pragma once
// The DC of a WM_PAINT handler: BeginPaint when made, EndPaint when destroyed. Drawing is clipped to the
// update region; m_ps.rcPaint is its bounding box.
#include "platform/mfc/CDC.h"
#include "platform/ui/window_paint.h"

class CWnd;

class PLATFORM_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};
