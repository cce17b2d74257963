#pragma once
// The Qt GUI runtime the drawing layer needs for fonts.
#include "platform/platform_api.h"

namespace wingdi {

// True when a Qt GUI application object exists, starting one when none does and the caller is the
// process's main thread (Qt allows no other). With neither QT_QPA_PLATFORM nor a display in the environment
// it starts on the off-screen platform. The numeric locale is set to "C" after Qt starts, whatever the
// user's locale. The window layer normally starts Qt first, at program start.
PLATFORM_API bool EnsureQtGui();

// True when the application is the one EnsureQtGui started and the calling thread is inside none of Qt's
// event deliveries: no Qt frame that could still use a widget is on the stack.
bool OutsideQtEvents();

} // namespace wingdi
