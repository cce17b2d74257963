#include "platform/ui/shellapi.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/paths.h"

namespace {

bool OpenWithDesktop(const std::string& nativePath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(nativePath)));
}

std::atomic<platform::DocumentOpener> gOpener{&OpenWithDesktop};

HINSTANCE Result(INT_PTR code) {
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

namespace platform {

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    return gOpener.exchange(opener ? opener : &OpenWithDesktop);
}

} // namespace platform

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
    if (verb && std::strcmp(verb, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return Result(SE_ERR_FNF);
    const std::string native = winpath::Resolve(file);
    struct stat st{};
    if (::stat(native.c_str(), &st) != 0)
        return Result(SE_ERR_FNF);
    return Result(gOpener.load()(native) ? 42 : SE_ERR_NOASSOC);
}
