#pragma once
// Message boxes. A box is handed to a presenter. Unless a test installs its own, a box is shown as a Qt
// dialog when a person can see it (a widget application on a real display); otherwise the default
// presenter writes "caption: text" on the standard error and answers as a person pressing Enter would,
// with the box's default button.
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

struct HWND__;
typedef HWND__* HWND;

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_USERICON 0x00000080u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button, counted from the first.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
// Modality and the rest.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#define MB_MODEMASK 0x00003000u
#define MB_MISCMASK 0x0000C000u

// The button a box was closed with.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

#define ERROR_INVALID_MSGBOX_STYLE 1158L

namespace platform {

// Shows one box and returns the id of the button that closed it (0 when it could not be shown). It gets
// the text and caption as MessageBoxA passes them on: never null, Windows-1252.
using MessageBoxPresenter = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Installs the presenter of every later box, for the whole process, and returns the one it replaces;
// nullptr puts the default back.
PLATFORM_API MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);
// The default presenter, for a presenter that passes some boxes on.
PLATFORM_API int DefaultMessageBoxPresenter(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The box as a modal Qt dialog: the type's buttons, icon and default button; Escape and the close button
// answer IDCANCEL only where the box has Cancel (IDOK for a single OK box) and do nothing otherwise. From
// another thread the box is shown on the GUI thread and the caller waits. Without a Qt widget application it
// passes the box to the default presenter.
PLATFORM_API int QtMessageBoxPresenter(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The id of the default button of a box of this type: the button MB_DEFBUTTONn names, the first one when
// the box has no n-th button; 0 for a type whose buttons Windows does not define.
PLATFORM_API int DefaultMessageBoxButton(UINT type);

} // namespace platform

// Hands the box to the presenter and returns its answer. A null text shows empty, a null caption "Error".
// A button set Windows does not define gives 0 with ERROR_INVALID_MSGBOX_STYLE, nothing shown. The owner is
// passed on unchecked.
PLATFORM_API int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);

// Sounds the system's alert (MB_OK, an MB_ICON value, or 0xFFFFFFFF for the simple beep) without waiting for
// it; TRUE.
PLATFORM_API BOOL MessageBeep(UINT type);
