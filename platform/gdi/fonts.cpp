/*
 * Turns font descriptions into GDI handles and puts off the costly glyph work until a font is
 * first used. CreateFontA packs its arguments into a record for CreateFontIndirectA, which copies
 * it into a shared FontObject and passes that to InsertObject for a handle. The stored record then
 * serves both Describe, which copies it out, and Realized, which builds the drawable font from it
 * on demand.
 */
#include "platform/gdi/fonts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gdi/detail/font_engine.h"
#include "platform/gdi/detail/font_object.h"
#include "platform/win32/errors.h"

namespace wingdi {

FontObject::FontObject(const LOGFONTA& logFont) : GdiObject(OBJ_FONT), m_logFont(logFont) {
    // Readers of the face name (the drawing layer, strlen) must never run past the record.
    CHAR* face = m_logFont.lfFaceName;
    // The cap of 31 leaves room for a zero: a 32-character name without one loses its last
    // character, while "Arial" gives 5 and bytes 5 to 31 are cleared.
    const std::size_t length = strnlen(face, LF_FACESIZE - 1);
    std::fill(face + length, face + LF_FACESIZE, '\0');
}

int FontObject::Describe(int size, void* buffer) const {
    constexpr int kSize = static_cast<int>(sizeof(LOGFONTA));
    if (!buffer)
        return kSize;
    // A short buffer gets a cut record: size 28 copies just the fields before the face name.
    const int count = std::min(size, kSize);
    std::memcpy(buffer, &m_logFont, static_cast<std::size_t>(count));
    return count;
}

std::shared_ptr<const RealizedFont> FontObject::Realized() const {
    // Held through RealizeFont, so simultaneous first callers realize once; a null result is
    // retried on the next call.
    std::lock_guard<std::mutex> guard(m_realizeLock);
    if (!m_realized)
        m_realized = RealizeFont(m_logFont);
    return m_realized;
}

} // namespace wingdi

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
    if (!logFont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<wingdi::FontObject> font;
    try {
        font = std::make_shared<wingdi::FontObject>(*logFont);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HFONT>(wingdi::InsertObject(std::move(font)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The casts keep the low 8 bits, so an italic of 256 becomes 0.
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copying at most 31 characters leaves the zeroed last byte as terminator; a null name stays
    // empty.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
