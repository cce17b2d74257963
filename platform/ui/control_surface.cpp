/*
 * Hands a control's display to its own WM_PAINT: its Qt widget, if any, is hidden and made
 * transparent to the mouse, then the window is invalidated.
 */
#include "platform/ui/control_surface.h"

#include <QWidget>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/window_paint.h"

namespace platform {

BOOL ShowControlSurface(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (QWidget* widget = winui::controls::WidgetOf(hwnd)) {
        widget->hide();
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

} // namespace platform
