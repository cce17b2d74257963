#pragma once
// Opening a document with the application the desktop associates with it, or starting a program. The path
// is handed to the desktop as one file name, or started as the program itself, never through a command
// line, so nothing in it can change what runs.
#include <string>

#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// verb null or "open" with a file (Windows-form path, relative to the current folder): a value above 32
// when it was taken, else why not. A program (a name ending in ".exe", as Windows knows its programs) is
// started as CreateProcess starts it, detached, with `directory` (null: the current folder) as its working
// folder: SE_ERR_FNF, SE_ERR_PNF (a folder of the path or the directory missing), SE_ERR_ACCESSDENIED,
// SE_ERR_OOM, ERROR_BAD_FORMAT (not a program of this system), SE_ERR_SHARE (open for writing),
// SE_ERR_DLLNOTFOUND (its loader or interpreter missing), 0 for anything else, parameters included (a
// program gets none). Any other file is a document handed to the desktop: SE_ERR_FNF for a missing file,
// SE_ERR_NOASSOC when the desktop cannot open it; parameters and directory are not used by its opener.
// Any other verb: SE_ERR_NOASSOC.
PLATFORM_API HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                     INT show);

inline HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                              INT show) {
    return ShellExecuteA(owner, verb, file, parameters, directory, show);
}

namespace platform {

// Hands a document (native path) to the desktop; true when it was taken. Tests install their own to see
// what would be opened; nullptr restores the desktop's.
using DocumentOpener = bool (*)(const std::string& nativePath);
PLATFORM_API DocumentOpener SetDocumentOpener(DocumentOpener opener);

} // namespace platform
