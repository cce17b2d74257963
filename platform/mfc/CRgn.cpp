/*
 * Wraps GDI regions held through the CGdiObject base. The create calls fill an object that holds
 * nothing; the others pass the held HRGN to GDI, which changes or tests that region in place.
 */
#include "platform/mfc/CRgn.h"

CRgn::~CRgn() = default;

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    // The held handle is tested first, so no new region is made when the object could not take it.
    // The other create calls do the same.
    return !m_hObject && Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return !m_hObject && Attach(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return !m_hObject && Attach(::CreateEllipticRgn(left, top, right, bottom));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) {
    return !m_hObject && Attach(::CreateEllipticRgnIndirect(rect));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return !m_hObject && Attach(::CreatePolygonRgn(points, count, fillMode));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (!a)
        return RGN_ERROR;
    // GDI writes the result into an existing region and does not make one, so this object must
    // already hold a region, also for CopyRgn. The target may be one of the sources.
    return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(*b) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* source) {
    return CombineRgn(source, nullptr, RGN_COPY);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::PtInRegion(POINT point) const {
    return ::PtInRegion(*this, point.x, point.y);
}

BOOL CRgn::RectInRegion(LPCRECT rect) const {
    return ::RectInRegion(*this, rect);
}

int CRgn::GetRgnBox(LPRECT rect) const {
    return ::GetRgnBox(*this, rect);
}

int CRgn::OffsetRgn(int x, int y) {
    return ::OffsetRgn(*this, x, y);
}

int CRgn::OffsetRgn(POINT point) {
    return ::OffsetRgn(*this, point.x, point.y);
}

BOOL CRgn::EqualRgn(const CRgn* other) const {
    // A null other gives FALSE without being dereferenced.
    return other && ::EqualRgn(*this, *other);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    ::SetRectRgn(*this, left, top, right, bottom);
}

void CRgn::SetRectRgn(LPCRECT rect) {
    if (rect)
        ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom);
}

CRgn* CRgn::FromHandle(HRGN hRgn) {
    // The cast below is unchecked, so handles of other kinds are turned away first.
    if (::GetObjectType(hRgn) != OBJ_REGION)
        return nullptr;
    return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn));
}
