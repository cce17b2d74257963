/*
 * Paints one shape from a stored pen description, the GDI pen built from it and a fill brush. The
 * pen setters change one field of the description and go through ReconstructPen; the shape and
 * fill setters change their own member. Redraws go through RedrawNow, which does nothing without a
 * window, so setters called earlier simply take effect at the first paint.
 */
#include "CPrimitiveDrawing.h"

#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/control_surface.h"
#include "platform/ui/sysinfo.h"

BEGIN_MESSAGE_MAP(CPrimitiveDrawing, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// How far the shapes stay from the sides.
constexpr int kInset = 20;
} // namespace

CPrimitiveDrawing::CPrimitiveDrawing() : m_logPen{PS_SOLID, {1, 0}, RGB(0, 0, 0)} {
    m_pen.CreatePenIndirect(&m_logPen);
    m_brFill.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
}

CPrimitiveDrawing::~CPrimitiveDrawing() = default;

void CPrimitiveDrawing::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    platform::ShowControlSurface(m_hWnd);
}

void CPrimitiveDrawing::RedrawNow() {
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPrimitiveDrawing::ReconstructPen(BOOL bRedraw) {
    // A GDI pen cannot be altered once made, so a change of any field means a new one.
    m_pen.DeleteObject();
    m_pen.CreatePenIndirect(&m_logPen);
    if (bRedraw)
        RedrawNow();
}

void CPrimitiveDrawing::SetPenStyle(int nStyle, BOOL bRedraw) {
    m_logPen.lopnStyle = static_cast<UINT>(nStyle);
    ReconstructPen(bRedraw);
}

void CPrimitiveDrawing::SetPenWidth(int nWidth, BOOL bRedraw) {
    m_logPen.lopnWidth.x = nWidth;
    ReconstructPen(bRedraw);
}

void CPrimitiveDrawing::SetPenColour(COLORREF crColour, BOOL bRedraw) {
    m_logPen.lopnColor = crColour;
    ReconstructPen(bRedraw);
}

void CPrimitiveDrawing::SetShape(BYTE nShape) {
    // kNone is refused too, so a shape once set cannot be cleared here.
    if (nShape < kLine || nShape > kTrapezoid)
        return;
    m_nShape = nShape;
    RedrawNow();
}

void CPrimitiveDrawing::SetFillColour(COLORREF crColour) {
    m_brFill.DeleteObject();
    m_brFill.CreateSolidBrush(crColour);
    RedrawNow();
}

void CPrimitiveDrawing::OnPaint() {
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    // The trapezoid itself takes the fill colour, so its ground is the button face to set it off.
    if (m_nShape == kTrapezoid)
        ::FillRect(dc.GetSafeHdc(), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    else
        dc.FillRect(&r, &m_brFill);

    CPen* oldPen = dc.SelectObject(&m_pen);
    // Rectangle and ellipse are therefore white inside, whatever the fill colour.
    CGdiObject* oldBrush = dc.SelectStockObject(WHITE_BRUSH);
    switch (m_nShape) {
    case kLine: {
        const int y = (r.top + r.bottom) / 2;
        dc.MoveTo(r.left + kInset, y);
        dc.LineTo(r.right - kInset, y);
        break;
    }
    case kRectangle:
        dc.Rectangle(r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset);
        break;
    case kEllipse:
        dc.Ellipse(r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset);
        break;
    case kTrapezoid: {
        // The top is inset, the bottom is not: a 100 by 40 client gives (20,0), (0,40), (100,40),
        // (80,0).
        const POINT corners[] = {
            {r.left + kInset, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right - kInset, r.top}};
        // No outline here: the chosen pen does not show on the trapezoid.
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(&m_brFill);
        const int oldMode = dc.SetPolyFillMode(WINDING);
        dc.Polygon(corners, 4);
        dc.SetPolyFillMode(oldMode);
        break;
    }
    default:
        break;
    }
    // GDI does not delete an object still selected into a device context, and the setters delete
    // the pen and brush.
    dc.SelectObject(oldPen);
    if (oldBrush)
        dc.SelectObject(oldBrush);
}
