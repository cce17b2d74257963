#include "platform/gdi/fonts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gdi/font_object.h"
#include "platform/win32/errors.h"

namespace wingdi {

FontObject::FontObject(const LOGFONTA& logFont) : GdiObject(OBJ_FONT), m_logFont(logFont) {
    // Readers of the face name (the drawing layer, strlen) must never run past the record.
    CHAR* face = m_logFont.lfFaceName;
    const std::size_t length = strnlen(face, LF_FACESIZE - 1);
    std::fill(face + length, face + LF_FACESIZE, '\0');
}

int FontObject::Describe(int size, void* buffer) const {
    constexpr int kSize = static_cast<int>(sizeof(LOGFONTA));
    if (!buffer)
        return kSize;
    const int count = std::min(size, kSize);
    std::memcpy(buffer, &m_logFont, static_cast<std::size_t>(count));
    return count;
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
    return static_cast<HFONT>(wingdi::GdiHandles().Insert(std::move(font)));
}
