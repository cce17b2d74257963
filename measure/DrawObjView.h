#pragma once
// View-pixel helpers shared by the annotation objects' drawing, editing and labels.
#include <cstdint>
#include <vector>

#include "measure/CDoublePoint.h"
#include "measure/GeometryMath.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CDC;

// The view point of a defining point: truncate(zoom * x) + offset.
inline POINT ViewOf(const CDoublePoint& p, float zoom, CPoint offset) {
    return POINT{TruncInt(std::trunc(zoom * p.x) + offset.x), TruncInt(std::trunc(zoom * p.y) + offset.y)};
}
// The view point of an integer array point: truncate(x * zoom + offset).
inline POINT ViewOf(POINT p, float zoom, CPoint offset) {
    return POINT{TruncInt(static_cast<double>(p.x) * zoom + offset.x),
                 TruncInt(static_cast<double>(p.y) * zoom + offset.y)};
}

// The bounds labels are kept within: the selected bitmap, else the device's drawing area (the window's
// client area, or a printer's printable area).
CRect LabelBounds(CDC* dc);

// The top of a label of w x h at (x, y) moved up or down past the boxes it would cover with its one-pixel
// shadow (the view's texts), within the bounds; y as it was where no way ends clear.
int64_t ClearOfBoxes(int64_t x, int64_t y, int64_t w, int64_t h, const std::vector<RECT>& boxes,
                     const CRect& bounds);

// "%.1f" with a dot whatever the locale, as every measurement text; 0.0 for a value that is not finite.
CString OneDecimal(double value);
