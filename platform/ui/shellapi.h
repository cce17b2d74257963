#pragma once
// Opening a document with the application the desktop associates with it. The path is handed to the
// desktop as one file name, never through a command line, so nothing in it can change what runs.
#include <string>

#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// verb null or "open" with a file (Windows-form path, relative to the current folder): a value above 32
// when the desktop took the document; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC when the desktop
// cannot open it or for any other verb. Parameters and directory are not used by the desktop's opener.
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
