/*
 * Converts the annotation font between a CFont, a LOGFONTA record and one line of text in the
 * registry. Loading reads the text, parses it into a record and makes a GDI font from that; saving
 * takes the same path backwards. Parser and formatter share no field list, so their field orders
 * must be kept equal by hand. Failures, running out of memory in the registry steps included, come
 * back as false or 0.
 */
#include "dicomlib/AnnotFont.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dicomlib/CKXRegKey.h"
#include "platform/win32/cp1252_literal.h"

namespace {

constexpr char kFontValueName[] = "Font struct";
constexpr int kNumberFields = 13;
// 31 of the 32 characters, which leaves room for the terminating zero.
constexpr std::size_t kFaceNameChars = sizeof(LOGFONTA{}.lfFaceName) - 1;

// The number at the start of a piece; parsing stops at the '|' that ends it.
int32_t PieceToInt(const char* piece) {
    int32_t value = 0;
    return ParseRegistryInt(piece, value) ? value : 0;
}

} // namespace

std::string AnnotFontKeyPath() {
    return std::string(kProductRegKey) + "\\" + "Générale"_cp1252 + "\\Annot";
}

// The record is cleared first, so fields the text doesn't reach stay 0: "-16|0|0|0|700|1" sets
// height, weight and italic and leaves the face name empty.
void ParseAnnotFont(const char* text, LOGFONTA& font) {
    font = LOGFONTA{};
    if (!text)
        return;
    LONG* const longs[] = {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation,
                           &font.lfWeight};
    BYTE* const bytes[] = {&font.lfItalic,  &font.lfUnderline,     &font.lfStrikeOut,
                           &font.lfCharSet, &font.lfOutPrecision,  &font.lfClipPrecision,
                           &font.lfQuality, &font.lfPitchAndFamily};
    // Stops the build if a field is added to one array without adjusting the count.
    static_assert(std::size(longs) + std::size(bytes) == kNumberFields);
    const char* p = text;
    // Fields 0 to 12 are numbers and field 13 is the face name, hence the <=. Anything after a
    // further bar is ignored.
    for (int field = 0; field <= kNumberFields && p; ++field) {
        const char* bar = std::strchr(p, '|');
        const std::size_t length = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
        if (field < kNumberFields) {
            const int32_t value = PieceToInt(p);
            if (field < static_cast<int>(std::size(longs)))
                *longs[field] = value;
            else
                *bytes[field - std::size(longs)] = static_cast<BYTE>(value & 0xFF);
        } else {
            std::memcpy(font.lfFaceName, p, length < kFaceNameChars ? length : kFaceNameChars);
        }
        p = bar ? bar + 1 : nullptr;
    }
}

std::string FormatAnnotFont(const LOGFONTA& font) {
    char text[256];
    // At most 55 characters for the five longs, 24 for the eight bytes, 13 bars and 31 for the
    // name make 123, well within the array.
    std::snprintf(text, sizeof text, "%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%.*s", font.lfHeight,
                  font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic,
                  font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                  font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily,
                  static_cast<int>(strnlen(font.lfFaceName, kFaceNameChars)), font.lfFaceName);
    return text;
}

bool ReadAnnotFontValue(LOGFONTA& font) {
    try {
        CMyRegKey key;
        std::unique_ptr<char[]> text =
            key.ReadValue(HKEY_LOCAL_MACHINE, AnnotFontKeyPath().c_str(), kFontValueName);
        if (!text)
            return false;
        ParseAnnotFont(text.get(), font);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int WriteAnnotFontValue(const LOGFONTA* font) {
    if (!font)
        return 0;
    try {
        CMyRegKey key;
        return key.SetStringValue(HKEY_LOCAL_MACHINE, AnnotFontKeyPath().c_str(), kFontValueName,
                                  FormatAnnotFont(*font).c_str());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool LoadAnnotFont(CFont* font) {
    if (!font)
        return false;
    LOGFONTA logFont{};
    if (!ReadAnnotFontValue(logFont))
        return false;
    // Made before the old font is deleted, so a failure leaves the caller's font in place.
    HFONT made = CreateFontIndirectA(&logFont);
    if (!made)
        return false;
    // The caller's default font gives way to the stored one.
    font->DeleteObject();
    font->Attach(made);
    return true;
}

int SaveAnnotFont(const CFont* font) {
    if (!font)
        return 0;
    LOGFONTA logFont{};
    // GetObjectA returns the number of bytes it stored, which is 0 for a null handle.
    if (GetObjectA(font->GetSafeHandle(), sizeof logFont, &logFont) != static_cast<int>(sizeof logFont))
        return 0;
    return WriteAnnotFontValue(&logFont);
}
