// Accelerator keys turned into commands, for the class library's frames and the viewer's message loop.
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win32/errors.h"

int TranslateAcceleratorA(HWND hWnd, HACCEL table, LPMSG msg) {
    if (!msg || !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT message = msg->message;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_CHAR && message != WM_SYSCHAR)
        return 0;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A system key message was made with alt held (its context bit), whatever the key state says now.
    const bool sysKey = message == WM_SYSKEYDOWN || message == WM_SYSCHAR;
    const bool alt = (sysKey && (msg->lParam & (LPARAM{1} << 29)) != 0) || GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const WORD command = platform::MatchAccelerator(table, message, msg->wParam, shift, control, alt);
    if (command == 0)
        return 0;
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}
