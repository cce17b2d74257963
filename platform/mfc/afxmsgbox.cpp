/*
 * Shows message boxes captioned with the running executable's name, choosing an icon from the
 * button set when the caller gave none.
 */
#include "platform/mfc/afxmsgbox.h"

#include <exception>
#include <filesystem>
#include <string>

#include "platform/win32/codepage.h"

namespace {

std::string ProgramName() {
    try {
        // On Linux this link names the running binary; if it cannot be read, the name is empty.
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        return Utf8ToCp1252(exe.stem().string());
    } catch (const std::exception&) {
        return std::string();
    }
}

} // namespace

LPCSTR AfxGetAppName() {
    // Kept static so the returned pointer stays valid between calls.
    static const std::string name = ProgramName();
    return name.c_str();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT /*helpId*/) {
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    return MessageBoxA(nullptr, text, AfxGetAppName(), type);
}
