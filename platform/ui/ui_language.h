#pragma once
// The language of the texts the platform itself shows: the buttons of message boxes and Qt's own dialogs
// (file and folder choosers). The program sets it to its interface's language, so a French question never
// comes with English buttons; a program that speaks several languages sets it before each box.
#include <string>
#include <vector>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

namespace platform {

// "fr", "es" or "en"; anything else is English. Qt's dialogs take Qt's own translation of the language
// (qtbase_fr, qtbase_es) when the system carries it.
PLATFORM_API void SetUiLanguage(const std::string& language);
PLATFORM_API std::string GetUiLanguage();

// The captions (UTF-8, with their access-key '&') of the buttons of a box of this MB_ type, in order, in the
// current language.
PLATFORM_API std::vector<std::string> MessageBoxButtonCaptions(UINT type);

} // namespace platform
