#pragma once
// The Qt widget application of tests that look at the boxes and menus the platform shows. The platform
// starts one itself when it needs it; tests that set timers before that start the platform's own first.
#include <QApplication>

#include "platform/gdi/detail/qt_runtime.h"

inline void EnsureTestApplication() {
    wingdi::EnsureQtGui(); // lives until the process ends
}
