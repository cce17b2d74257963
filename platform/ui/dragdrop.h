#pragma once
// Files and text dropped on a window. A window with WS_EX_ACCEPTFILES (or DragAcceptFiles) gets
// WM_DROPFILES with an HDROP in wParam when files are dropped on it; the receiver reads the names with
// DragQueryFile and frees the drop with DragFinish. Names are Windows-form paths, Windows-1252.
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

struct HDROP__;
typedef HDROP__* HDROP;

// Clipboard and drop formats.
#ifndef CF_TEXT
#define CF_TEXT 1
#endif
#ifndef CF_HDROP
#define CF_HDROP 15
#endif

PLATFORM_API void DragAcceptFiles(HWND hWnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length of the index-th name, copied into buffer
// (truncated to size - 1 characters) when one is given; 0 for a bad drop or index.
PLATFORM_API UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point, in the client coordinates of the window it was dropped on.
PLATFORM_API BOOL DragQueryPoint(HDROP drop, LPPOINT point);
PLATFORM_API void DragFinish(HDROP drop);

#define DragQueryFile DragQueryFileA
