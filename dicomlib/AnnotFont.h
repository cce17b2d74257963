#pragma once
// The annotation font, kept in HKEY_LOCAL_MACHINE "SOFTWARE\Q7M\TARVINO1.0\Générale\Annot", value
// "Font struct": the LOGFONT fields as "%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%s" (height, width,
// escapement, orientation, weight, italic, underline, strike-out, character set, output precision,
// clipping precision, quality, pitch and family, face name).
//
// LoadAnnotFont and SaveAnnotFont turn these fields into a font object and back; they sit on top of these
// functions once the platform draws text.
#include <string>

#include "platform/win32/wintypes.h"

// The fields of a LOGFONT, under their usual names.
struct AnnotLogFont {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

// The key path of the value, in Windows-1252.
std::string AnnotFontKeyPath();

// Fills every field from the text: pieces between '|', missing or unreadable ones give 0, the byte fields
// keep the low byte of their number, the face name keeps at most 31 characters.
void ParseAnnotFont(const char* text, AnnotLogFont& font);
std::string FormatAnnotFont(const AnnotLogFont& font);

// false, with the font untouched, when the value is absent.
bool ReadAnnotFontValue(AnnotLogFont& font);
// 0 for a null font or a failed write; the keys are created when missing.
int WriteAnnotFontValue(const AnnotLogFont* font);
