/*
 * Makes fonts through the GDI calls and keeps the handle in the CGdiObject base: both creators
 * pass their new HFONT to Attach, whose result is theirs, and GetLogFont reads the record back
 * from that same handle.
 */
#include "platform/mfc/CFont.h"

CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    // Tested before the GDI call, so a refused request makes no font that nobody would own.
    if (m_hObject)
        return FALSE;
    return Attach(::CreateFontIndirectA(lpLogFont));
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
    if (!pLogFont)
        return 0;
    return ::GetObjectA(m_hObject, sizeof(LOGFONT), pLogFont);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

CFont* CFont::FromHandle(HFONT hFont) {
    if (::GetObjectType(hFont) != OBJ_FONT)
        return nullptr;
    return static_cast<CFont*>(CGdiObject::FromHandle(hFont));
}
