#pragma once
// A pen preview: a static that draws a line (shape 14), rectangle (15), ellipse (16) or filled trapezoid
// (17) with the chosen pen, 20 pixels in from its sides, over its fill colour. Shape 0 (the start) shows the
// fill alone.
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CPen.h"
#include "platform/mfc/CStatic.h"

class CPrimitiveDrawing : public CStatic {
public:
    enum : BYTE { kNone = 0, kLine = 14, kRectangle = 15, kEllipse = 16, kTrapezoid = 17 };

    CPrimitiveDrawing();
    ~CPrimitiveDrawing() override;

    // Each recreates the pen and, when asked, redraws at once.
    void SetPenStyle(int nStyle, BOOL bRedraw = TRUE);
    void SetPenWidth(int nWidth, BOOL bRedraw = TRUE);
    void SetPenColour(COLORREF crColour, BOOL bRedraw = TRUE);
    // 14 to 17 only; anything else leaves the shape as it is. Redraws at once.
    void SetShape(BYTE nShape);
    void SetFillColour(COLORREF crColour);

    int GetPenStyle() const { return static_cast<int>(m_logPen.lopnStyle); }
    int GetPenWidth() const { return static_cast<int>(m_logPen.lopnWidth.x); }
    BYTE GetShape() const { return m_nShape; }

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    void ReconstructPen(BOOL bRedraw);
    void RedrawNow();

    CPen m_pen;
    LOGPEN m_logPen;
    BYTE m_nShape = kNone;
    CBrush m_brFill;
};
