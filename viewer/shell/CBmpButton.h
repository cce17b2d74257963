#pragma once
// A push button drawn from two bitmap files: the normal picture, and the hover picture while the mouse is
// over it (it takes no capture, so the hover picture stays until the button sees the mouse again) or while
// it is pushed. It keeps the button's behaviour: a click still notifies the parent.
#include "platform/mfc/CButton.h"
#include "platform/mfc/CPoint.h"

class CBmpButton : public CButton {
public:
    CBmpButton();
    ~CBmpButton() override;

    // The previous picture is deleted and the BMP file loaded at its own size: 1, or 0 when it cannot be
    // loaded (the button then has no such picture). The normal picture invalidates only when loaded, the
    // hover picture always.
    int SetBitmapNormal(LPCSTR lpszPath);
    int SetBitmapHover(LPCSTR lpszPath);

    HBITMAP GetCurrentBitmap() const { return m_hbmCurrent; }

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

    HBITMAP m_hbmNormal = nullptr;
    HBITMAP m_hbmHover = nullptr;
    HBITMAP m_hbmCurrent = nullptr; // the picture last drawn
    CPoint m_ptLast;

private:
    // Replaces *slot with the file's picture; false when it cannot be loaded.
    bool Load(HBITMAP& slot, LPCSTR lpszPath);
    void Draw(CDC& dc, HBITMAP bitmap);
};
