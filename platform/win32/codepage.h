#pragma once
// Narrow strings of the system hold Windows-1252 text. These are the only conversions to and from
// Unicode (UTF-8), used at the boundary with file names and the user interface.
#include <string>
#include <string_view>

#include "platform/platform_api.h"

PLATFORM_API std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes are taken as Latin-1.
PLATFORM_API std::string Utf8ToCp1252(std::string_view text);
// Case folding of one Windows-1252 character, as Windows compares file and key names.
PLATFORM_API char Cp1252ToUpper(char c);
PLATFORM_API bool Cp1252EqualNoCase(std::string_view a, std::string_view b);
// Wide strings (one code point per wchar_t, as BSTRs and GDI+ file names hold them) and UTF-8. Invalid code
// points and malformed bytes become '?'.
PLATFORM_API std::string WideToUtf8(const wchar_t* text, std::size_t length);
PLATFORM_API std::wstring Utf8ToWide(std::string_view utf8);
