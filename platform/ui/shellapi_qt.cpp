/*
 * Opens a document or starts a program and folds either outcome into one number shaped as an
 * HINSTANCE: 42 when it was taken, 32 or less when it was not. ShellExecuteA picks the path by the
 * file's name: an .exe name goes to StartProgram as given, while anything else is resolved to a
 * native path, looked up, and passed to the opener in gOpener. That pointer is atomic and never
 * null, so it can be swapped while another thread opens a document.
 */
#include "platform/ui/shellapi.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include "platform/win32/processes.h"

namespace {

bool OpenWithDesktop(const std::string& nativePath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(nativePath)));
}

std::atomic<platform::DocumentOpener> gOpener{&OpenWithDesktop};

HINSTANCE Result(INT_PTR code) {
    return reinterpret_cast<HINSTANCE>(code);
}

bool IsProgram(const char* file) {
    const std::size_t length = std::strlen(file);
    // The length test comes first, so that the pointer never lands before the start of a short
    // name.
    return length >= 4 && strcasecmp(file + length - 4, ".exe") == 0;
}

// The shell's code for a failed start.
INT_PTR StartFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
        return SE_ERR_OOM;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    case ERROR_SHARING_VIOLATION:
        return SE_ERR_SHARE;
    case ERROR_MOD_NOT_FOUND:
        return SE_ERR_DLLNOTFOUND;
    default:
        return 0;
    }
}

HINSTANCE StartProgram(LPCSTR file, LPCSTR parameters, LPCSTR directory) {
    // An empty string counts as no parameters. Others are refused before a process exists, because
    // the null command line below could not carry them.
    if (parameters && *parameters)
        return Result(0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(file, nullptr, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, directory,
                        &startup, &started))
        return Result(StartFailure(GetLastError()));
    // The program runs on its own; its end is collected without us.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return Result(42);
}

} // namespace

namespace platform {

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    // The opener replaced is returned, so a caller can put it back later.
    return gOpener.exchange(opener ? opener : &OpenWithDesktop);
}

} // namespace platform

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (verb && std::strcmp(verb, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return Result(SE_ERR_FNF);
    if (IsProgram(file))
        return StartProgram(file, parameters, directory);
    const std::string native = winpath::Resolve(file);
    struct stat st{};
    if (::stat(native.c_str(), &st) != 0)
        return Result(SE_ERR_FNF);
    return Result(gOpener.load()(native) ? 42 : SE_ERR_NOASSOC);
}
