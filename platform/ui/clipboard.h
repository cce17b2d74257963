#pragma once
// The clipboard, shared with the desktop through Qt: text (CF_TEXT, Windows-1252) and pictures (CF_BITMAP).
// One thread at a time has it open; data set in the process is handed to the desktop when it is closed.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15

// FALSE with ERROR_ACCESS_DENIED while another thread has it open.
PLATFORM_API BOOL OpenClipboard(HWND owner);
// Hands what was set to the desktop. FALSE with ERROR_CLIPBOARD_NOT_OPEN when this thread has not opened it.
PLATFORM_API BOOL CloseClipboard();
// Frees what the clipboard holds. FALSE with ERROR_CLIPBOARD_NOT_OPEN.
PLATFORM_API BOOL EmptyClipboard();
// Puts the data in the format: CF_BITMAP an HBITMAP, CF_TEXT an HGLOBAL holding a terminated text. The
// clipboard owns it from then on (the caller neither deletes nor frees it). nullptr with
// ERROR_CLIPBOARD_NOT_OPEN, or ERROR_INVALID_PARAMETER for another format or no data.
PLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);
// The data of the format, owned by the clipboard and valid until it is emptied; nullptr when it holds none
// (or ERROR_CLIPBOARD_NOT_OPEN).
PLATFORM_API HANDLE GetClipboardData(UINT format);
PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
