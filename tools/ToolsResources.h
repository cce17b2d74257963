#pragma once
// The dialog templates and pictures of the print and export tools (loupe, local zoom window, header and
// patient dialogs), registered once per module at first use.
#include "platform/ui/ui_types.h"

HINSTANCE ToolsDialogModule();

// The tile of the header and video dialogs' pattern brush, a bitmap of ToolsDialogModule().
inline constexpr UINT kDialogPatternPicture = 253;
