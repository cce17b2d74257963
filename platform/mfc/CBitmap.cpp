/*
 * Makes and reads bitmaps through the global GDI calls; each create passes its new handle to
 * Attach, whose result the caller gets.
 */
#include "platform/mfc/CBitmap.h"

#include "platform/mfc/CDC.h"

CBitmap::~CBitmap() = default;

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height) {
    if (m_hObject || !pDC)
        return FALSE;
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    // Tested before the GDI call, so a refused second create leaves no new bitmap without an
    // owner.
    if (m_hObject)
        return FALSE;
    return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    if (!bitmap)
        return 0;
    return ::GetObjectA(m_hObject, sizeof(BITMAP), bitmap);
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    // The static_cast below checks nothing at run time, so the handle's type is tested first.
    if (::GetObjectType(hBitmap) != OBJ_BITMAP)
        return nullptr;
    return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
}
