#pragma once
// Loading a module's resources by id through its handle (see platform/ui/resource_module.h for the handles
// and docs/resources.md for the format). A resource that is not there gives the call's failure value, the
// last error and a log line on the standard error, never a crash.
#include <cstddef>

#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

// Accelerator keys.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x0000u
#define LR_MONOCHROME 0x0001u
#define LR_LOADFROMFILE 0x0010u
#define LR_LOADTRANSPARENT 0x0020u
#define LR_DEFAULTSIZE 0x0040u
#define LR_LOADMAP3DCOLORS 0x1000u
#define LR_CREATEDIBSECTION 0x2000u
#define LR_SHARED 0x8000u

// The system's cursors and icons, for LoadCursor and LoadIcon with no module.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZE MAKEINTRESOURCEA(32640)
#define IDC_ICON MAKEINTRESOURCEA(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// Copies the string of the id (at most max - 1 characters and a terminator) and returns the number copied;
// 0 with ERROR_RESOURCE_NAME_NOT_FOUND when the module has no such string, ERROR_INVALID_PARAMETER for no
// buffer, ERROR_RESOURCE_DATA_NOT_FOUND for a module that is not registered.
PLATFORM_API int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int max);
// A new menu built from the module's menu template; the caller destroys it.
PLATFORM_API HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
// The module's accelerator table, shared: the same handle for every load of one table.
PLATFORM_API HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
// A device bitmap (32 bits per pixel) of the module's bitmap picture; the caller deletes it.
PLATFORM_API HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);
// A cursor or icon of the module, or with no module one of the system's (IDC_, IDI_). Shared: the same
// handle for every load, never destroyed by DestroyCursor or DestroyIcon.
PLATFORM_API HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
PLATFORM_API HICON LoadIconA(HINSTANCE module, LPCSTR name);
// A bitmap, cursor or icon of the module; with LR_LOADFROMFILE a BMP file (IMAGE_BITMAP only), name being
// its path. A bitmap comes as a DIB section with LR_CREATEDIBSECTION (of the picture's own depth), else as
// a 32-bit device bitmap. A resource picture is scaled to (cx, cy) when they are not 0; LR_LOADTRANSPARENT
// gives every pixel of its first pixel's colour the window colour (the 3-D face with LR_LOADMAP3DCOLORS too),
// LR_LOADMAP3DCOLORS maps the greys 128, 192 and 223 to the 3-D shadow, face and light. nullptr with
// ERROR_FILE_NOT_FOUND for a missing file, ERROR_INVALID_DATA or ERROR_BAD_FORMAT for a file that is not a
// BMP we read, ERROR_NOT_ENOUGH_MEMORY for one too large.
PLATFORM_API HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// A shared cursor or icon: TRUE, nothing happens; else the handle is freed. FALSE with
// ERROR_INVALID_CURSOR_HANDLE for a bad one.
PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
PLATFORM_API BOOL DestroyIcon(HICON icon);

// An accelerator table of the caller's keys; count > 0.
PLATFORM_API HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
// Copies at most count entries (all of them when entries is null: the count is returned).
PLATFORM_API int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
PLATFORM_API BOOL DestroyAcceleratorTable(HACCEL table);

inline int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int max) {
    return LoadStringA(module, id, buffer, max);
}
inline HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
    return LoadMenuA(module, name);
}
inline HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) {
    return LoadAcceleratorsA(module, name);
}
inline HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
    return LoadBitmapA(module, name);
}
inline HCURSOR LoadCursor(HINSTANCE module, LPCSTR name) {
    return LoadCursorA(module, name);
}
inline HICON LoadIcon(HINSTANCE module, LPCSTR name) {
    return LoadIconA(module, name);
}
inline HANDLE LoadImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return LoadImageA(module, name, type, cx, cy, flags);
}

namespace platform {

// The command of the accelerator table that a key message matches, 0 for none. message is WM_KEYDOWN or
// WM_SYSKEYDOWN (matched against FVIRTKEY entries by VK_ code) or WM_CHAR or WM_SYSCHAR (matched against
// character entries); the modifiers are those held when the key was pressed. The message loop's
// TranslateAccelerator sends WM_COMMAND for what this finds.
PLATFORM_API WORD MatchAccelerator(HACCEL table, UINT message, WPARAM key, bool shift, bool control, bool alt);

// The half of LoadImage(LR_LOADFROMFILE) that reads the bytes: a BMP file's bytes, every field checked
// against them, as a bitmap (flags: LR_CREATEDIBSECTION). nullptr with ERROR_INVALID_DATA (a field out of
// range), ERROR_BAD_FORMAT (a kind we do not read: compressed, or not a BMP) or ERROR_NOT_ENOUGH_MEMORY.
PLATFORM_API HBITMAP CreateBitmapFromBmpFile(const void* bytes, std::size_t size, UINT flags);

} // namespace platform
