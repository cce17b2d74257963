#pragma once
// What a control asks of the dialog manager, for the platform's own use.
#include "platform/ui/winuser.h"

namespace winui {

// The built-in controls' answer to WM_GETDLGCODE (their class procedure gives it), from their class and
// style; 0 for other windows.
UINT BuiltInDlgCode(HWND hwnd);
// The control's answer to WM_GETDLGCODE.
UINT DlgCodeOf(HWND hwnd);

} // namespace winui
