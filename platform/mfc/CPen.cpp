/*
 * Makes GDI pens and hands them to the base object through Attach. The create calls check for a
 * held handle before making a pen, so a refused call leaves no new pen behind.
 */
#include "platform/mfc/CPen.h"

#include "platform/mfc/CException.h"

CPen::CPen(int style, int width, COLORREF color) {
    if (!CreatePen(style, width, color))
        throw CResourceException();
}

CPen::~CPen() = default;

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreatePen(style, width, color));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreatePenIndirect(logPen));
}

int CPen::GetLogPen(LOGPEN* logPen) const {
    if (!logPen)
        return 0;
    return ::GetObjectA(m_hObject, sizeof(LOGPEN), logPen);
}

CPen* CPen::FromHandle(HPEN hPen) {
    // The cast below is unchecked, so the type is tested first.
    if (::GetObjectType(hPen) != OBJ_PEN)
        return nullptr;
    return static_cast<CPen*>(CGdiObject::FromHandle(hPen));
}
