#include "platform/mfc/CFont.h"

CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateFontIndirectA(lpLogFont));
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    if (!pLogFont)
        return 0;
    return ::GetObjectA(m_hObject, sizeof(LOGFONT), pLogFont);
}
