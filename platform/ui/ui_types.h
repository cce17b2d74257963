#pragma once
// Handle types and resource names of the user-interface calls. Every handle here resolves through a checked
// table, so a stale or forged value is refused rather than dereferenced.
#include "platform/win32/wintypes.h"

struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HMENU__;
typedef HMENU__* HMENU;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HACCEL__;
typedef HACCEL__* HACCEL;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;

// A resource is named by a number below 0x10000 passed in the pointer, or by a string.
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define MAKEINTRESOURCE(id) MAKEINTRESOURCEA(id)
#define IS_INTRESOURCE(name) ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_INVALID_ICON_HANDLE 1414L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_INVALID_MONITOR_HANDLE 1461L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_DATA 13L
#define ERROR_BAD_FORMAT 11L
#define ERROR_READ_FAULT 30L
