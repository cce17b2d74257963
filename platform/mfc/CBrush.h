#pragma once
// The class library's brush: a CGdiObject holding an HBRUSH.
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/platform_api.h"

class CBitmap;

class PLATFORM_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Throw CResourceException when the brush cannot be made.
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    ~CBrush() override;

    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    // FALSE when the brush cannot be made or the object already holds one.
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    // Tiles a copy of the bitmap from the DC's brush origin.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    int GetLogBrush(LOGBRUSH* logBrush) const;
    // A temporary owner (CGdiObject::FromHandle); nullptr for a handle that is not a live brush.
    static CBrush* FromHandle(HBRUSH hBrush);
};
