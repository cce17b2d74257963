#pragma once
// A view whose window is a control of a given class: the control draws itself (the view's OnDraw is never
// called) and the view keeps the document, frame and command routing of every view. Notifications the
// control sends its parent come back to the view as reflected messages (ON_NOTIFY_REFLECT).
#include <string>

#include "platform/mfc/CView.h"

class PLATFORM_API CCtrlView : public CView {
    DECLARE_DYNAMIC(CCtrlView)

public:
    CCtrlView(LPCSTR lpszClass, DWORD dwStyle);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;

protected:
    afx_msg void OnPaint();

    std::string m_strClass;
    DWORD m_dwDefaultStyle;

    DECLARE_MESSAGE_MAP()
};
