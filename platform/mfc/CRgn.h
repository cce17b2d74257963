#pragma once
// The class library's region: a CGdiObject holding an HRGN.
#include "platform/gdi/regions.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/platform_api.h"

class PLATFORM_API CRgn : public CGdiObject {
public:
    CRgn() = default;
    ~CRgn() override;

    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    // The Create calls give FALSE when the region cannot be made or the object already holds one.
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // This region becomes a op b (b unused for RGN_COPY); the result's kind, or RGN_ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT rect) const;
    int GetRgnBox(LPRECT rect) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point);
    BOOL EqualRgn(const CRgn* other) const;
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    // A temporary owner (CGdiObject::FromHandle); nullptr for a handle that is not a live region.
    static CRgn* FromHandle(HRGN hRgn);
};
