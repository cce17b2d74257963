#pragma once
// The annotation font, kept in HKEY_LOCAL_MACHINE "SOFTWARE\Q7M\TARVINO1.0\Générale\Annot", value
// "Font struct": the LOGFONT fields as "%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%s" (height, width,
// escapement, orientation, weight, italic, underline, strike-out, character set, output precision,
// clipping precision, quality, pitch and family, face name).
//
// LoadAnnotFont and SaveAnnotFont turn the value into a font object and back; the other functions work on
// the record alone.
#include <string>

#include "platform/gdi/fonts.h"
#include "platform/mfc/CFont.h"

// The key path of the value, in Windows-1252.
std::string AnnotFontKeyPath();

// Fills every field from the text: pieces between '|', missing or unreadable ones give 0, the byte fields
// keep the low byte of their number, the face name keeps at most 31 characters.
void ParseAnnotFont(const char* text, LOGFONTA& font);
std::string FormatAnnotFont(const LOGFONTA& font);

// false, with the font untouched, when the value is absent.
bool ReadAnnotFontValue(LOGFONTA& font);
// 0 for a null font or a failed write; the keys are created when missing.
int WriteAnnotFontValue(const LOGFONTA* font);

// Makes the font of the value and puts it in place of the object's font (which is deleted). false, with the
// object untouched, when the value is absent, the object null or the font cannot be made.
bool LoadAnnotFont(CFont* font);
// Writes the record of the object's font; 0 for a null object, an object without a font or a failed write.
int SaveAnnotFont(const CFont* font);
