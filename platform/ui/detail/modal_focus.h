#pragma once
// Where the keyboard typed when a modal dialog opened, given back once the dialog has gone, as the owner's
// activation gives it back on Windows: disabling the owner took the focus from it.
#include "platform/ui/input.h"
#include "platform/ui/winuser.h"

namespace winui {

class ModalFocus {
public:
    ModalFocus() : m_before(GetFocus()) {}
    ~ModalFocus() {
        if (!GetFocus() && m_before && IsWindow(m_before) && IsWindowVisible(m_before) &&
            IsWindowEnabled(m_before))
            SetFocus(m_before);
    }
    ModalFocus(const ModalFocus&) = delete;
    ModalFocus& operator=(const ModalFocus&) = delete;

private:
    const HWND m_before;
};

} // namespace winui
