#pragma once
// The class library's bitmap: a CGdiObject holding an HBITMAP.
#include "platform/gdi/bitmaps.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/platform_api.h"

class CDC;

class PLATFORM_API CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    ~CBitmap() override;

    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // FALSE when the bitmap cannot be made or the object already holds one.
    BOOL CreateCompatibleBitmap(CDC* pDC, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
    int GetBitmap(BITMAP* bitmap) const;
    // A temporary owner (CGdiObject::FromHandle); nullptr for a handle that is not a live bitmap.
    static CBitmap* FromHandle(HBITMAP hBitmap);
};
