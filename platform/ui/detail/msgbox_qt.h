#pragma once
// The message box shown as a Qt dialog.
#include "platform/win32/msgbox.h"

namespace winui {

// True when a box can be shown to a person: a widget application on a real display (not the off-screen or
// minimal platforms, where nobody could answer it).
bool CanShowMessageBox();
// The desktop's alert sound, queued to the GUI thread; false without a Qt application.
bool Beep(UINT type);

} // namespace winui
