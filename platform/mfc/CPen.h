#pragma once
// The class library's pen: a CGdiObject holding an HPEN.
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/platform_api.h"

class PLATFORM_API CPen : public CGdiObject {
public:
    CPen() = default;
    // Throws CResourceException when the pen cannot be made.
    CPen(int style, int width, COLORREF color);
    ~CPen() override;

    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // FALSE when the pen cannot be made or the object already holds one.
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* logPen);
    int GetLogPen(LOGPEN* logPen) const;
    // A temporary owner (CGdiObject::FromHandle); nullptr for a handle that is not a live pen.
    static CPen* FromHandle(HPEN hPen);
};
