#pragma once
// The Qt widget application of tests that look at the boxes and menus the platform shows. The platform
// starts one itself when it needs it; tests that set timers before that start it first.
#include <QApplication>

inline void EnsureTestApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends, as the platform's would
}
