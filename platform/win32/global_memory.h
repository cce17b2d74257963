#pragma once
// Global memory blocks: what the clipboard and drag and drop hand over (CF_TEXT, CF_HDROP). A block never
// moves; GlobalLock gives its address and counts the locks.
#include <cstddef>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define ERROR_NOT_LOCKED 158L

// A block of size bytes (zero-filled with GMEM_ZEROINIT); nullptr with ERROR_NOT_ENOUGH_MEMORY.
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
// nullptr on success; the handle back with ERROR_INVALID_HANDLE for a bad one.
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL memory);
// The block's address, its lock count raised; nullptr with ERROR_INVALID_HANDLE.
PLATFORM_API LPVOID GlobalLock(HGLOBAL memory);
// TRUE while locks remain; FALSE with ERROR_SUCCESS when the last one goes, ERROR_NOT_LOCKED when there was
// none, ERROR_INVALID_HANDLE for a bad handle.
PLATFORM_API BOOL GlobalUnlock(HGLOBAL memory);
// The block's size; 0 with ERROR_INVALID_HANDLE.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL memory);
