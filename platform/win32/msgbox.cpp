#include "platform/win32/msgbox.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/ui/detail/msgbox_qt.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"

namespace {

std::atomic<platform::MessageBoxPresenter> s_presenter{nullptr};

struct ButtonSet {
    int count;
    int ids[3];
};

// The buttons of each MB_TYPEMASK value, left to right; the Help button of MB_HELP closes no box.
constexpr ButtonSet kButtons[] = {
    {1, {IDOK, 0, 0}},
    {2, {IDOK, IDCANCEL, 0}},
    {3, {IDABORT, IDRETRY, IDIGNORE}},
    {3, {IDYES, IDNO, IDCANCEL}},
    {2, {IDYES, IDNO, 0}},
    {2, {IDRETRY, IDCANCEL, 0}},
    {3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
};

bool IsKnownButtonSet(UINT type) {
    return (type & MB_TYPEMASK) < sizeof kButtons / sizeof kButtons[0];
}

} // namespace

namespace platform {

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    return s_presenter.exchange(presenter);
}

int DefaultMessageBoxButton(UINT type) {
    if (!IsKnownButtonSet(type))
        return 0;
    const ButtonSet& set = kButtons[type & MB_TYPEMASK];
    const UINT index = (type & MB_DEFMASK) >> 8;
    return index < static_cast<UINT>(set.count) ? set.ids[index] : set.ids[0];
}

int DefaultMessageBoxPresenter(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT type) {
    try {
        // One write, so that boxes of two threads never mix their lines.
        const std::string line =
            Cp1252ToUtf8(caption ? caption : "") + ": " + Cp1252ToUtf8(text ? text : "") + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    } catch (const std::exception&) {
        // the answer does not depend on the text being seen
    }
    return DefaultMessageBoxButton(type);
}

} // namespace platform

int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type) {
    if (!IsKnownButtonSet(type)) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    platform::MessageBoxPresenter presenter = s_presenter.load();
    if (!presenter)
        presenter = winui::CanShowMessageBox() ? platform::QtMessageBoxPresenter : platform::DefaultMessageBoxPresenter;
    return presenter(hWnd, text ? text : "", caption ? caption : "Error", type);
}

BOOL MessageBeep(UINT type) {
    // Windows answers TRUE even where no sound can be made.
    winui::Beep(type);
    return TRUE;
}
