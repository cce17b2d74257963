#pragma once
// The message box's button texts in the viewer's three languages, for the viewer's string table: Yes, No and
// "Don't ask me again" have one id per language; the other buttons keep their built-in texts.
#include "platform/ui/resource_table.h"

inline constexpr platform::res::String kMessageBoxStrings[] = {
    {9007, "&Oui"},
    {9008, "&Non"},
    {9010, "Ne plus me demander"},
    {9016, "No volver a preguntar"},
    {9017, "Don't ask me again"},
    {9018, "&No"},
    {9019, "&No"},
    {9020, "&Yes"},
    {9021, "&S\xED"},
};
