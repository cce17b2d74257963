/*
 * Each create refuses a brush object already in use, then passes the handle GDI returns to Attach;
 * the two colour constructors run the same creates and turn their FALSE into an exception.
 */
#include "platform/mfc/CBrush.h"

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CException.h"

CBrush::CBrush(COLORREF color) {
    if (!CreateSolidBrush(color))
        throw CResourceException();
}

CBrush::CBrush(int hatch, COLORREF color) {
    if (!CreateHatchBrush(hatch, color))
        throw CResourceException();
}

CBrush::~CBrush() = default;

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateHatchBrush(hatch, color));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    // Only the pointer is tested: a CBitmap holding no bitmap passes its null handle on to GDI.
    if (m_hObject || !bitmap)
        return FALSE;
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateBrushIndirect(logBrush));
}

int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
    // Null gives 0 here; on Windows, GetObjectA would answer a null buffer with the size needed.
    if (!logBrush)
        return 0;
    return ::GetObjectA(m_hObject, sizeof(LOGBRUSH), logBrush);
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    if (::GetObjectType(hBrush) != OBJ_BRUSH)
        return nullptr;
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
}
