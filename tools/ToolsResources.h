#pragma once
// The dialog templates of the print and export tools (loupe, local zoom window, header and patient
// dialogs), registered once per module at first use.
#include "platform/ui/ui_types.h"

HINSTANCE ToolsDialogModule();
