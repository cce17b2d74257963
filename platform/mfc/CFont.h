#pragma once
// The class library's font: a CGdiObject holding an HFONT.
#include "platform/gdi/fonts.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/platform_api.h"

class PLATFORM_API CFont : public CGdiObject {
public:
    CFont() = default;
    ~CFont() override;

    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    // FALSE when the font cannot be made, or when the object already holds one (delete it first).
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // The same from the record's fields, in their order.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    // Copies the font's record; the number of bytes copied, 0 when the object holds no font.
    int GetLogFont(LOGFONT* pLogFont) const;
    // A temporary owner (CGdiObject::FromHandle); nullptr for a handle that is not a live font.
    static CFont* FromHandle(HFONT hFont);
};
