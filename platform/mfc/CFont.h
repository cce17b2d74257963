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
    // Copies the font's record; the number of bytes copied, 0 when the object holds no font.
    int GetLogFont(LOGFONT* pLogFont) const;
};
