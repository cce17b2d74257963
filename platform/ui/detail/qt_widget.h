#pragma once
// The Qt widget behind a window, for the platform's test support (input injection and grabbing go through
// Qt's own event path). nullptr off the GUI thread or for a window without a widget.
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

class QWidget;

PLATFORM_API QWidget* PlatformWidgetOf(HWND hwnd);
// The Qt key of a virtual key (Qt::Key_unknown for one without), as the controls replay keys into widgets.
PLATFORM_API int PlatformQtKeyOf(int virtualKey);
// The Qt mouse buttons held in a message's MK_ flags (a Qt::MouseButtons value), as the controls replay mouse
// messages into widgets.
PLATFORM_API int PlatformQtButtonsOf(unsigned keys);
