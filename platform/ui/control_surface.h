#pragma once
// Controls that their class-library object paints itself (a label, a picture button): the control keeps
// its class's behaviour, but what shows is the window's own surface, drawn by its WM_PAINT.
#include "platform/platform_api.h"
#include "platform/ui/winuser.h"

namespace platform {

// The control's widget stops showing (it still holds the control's state and takes its input through the
// control's procedure); the window's surface shows instead and is invalidated. FALSE for a bad window; TRUE
// for a window without a widget, which shows its surface already.
PLATFORM_API BOOL ShowControlSurface(HWND hwnd);

} // namespace platform
