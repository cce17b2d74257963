#pragma once
// The class library's message box: a box of the program, captioned with the program's name, shown through
// MessageBoxA (platform/win32/msgbox.h).
#include "platform/platform_api.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/wintypes.h"

// The program's name: its file name without the extension ("VIEWER" for VIEWER.EXE), Windows-1252.
PLATFORM_API LPCSTR AfxGetAppName();

// A box with no owner window and the program's name as caption. A type without an icon gets one as the
// class library gives it: the exclamation mark for MB_OK and MB_OKCANCEL, the question mark for MB_YESNO and
// MB_YESNOCANCEL, none for the others. helpId names the help topic of the box; there is no help system, so
// it changes nothing. The id of the button that closed the box, 0 when it could not be shown.
PLATFORM_API int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
