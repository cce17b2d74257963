/*
 * Gives the list of monitors with their bounds and work areas. On the GUI thread CurrentScreens
 * reads them from Qt and keeps the result under s_lock; a call from another thread gets that kept
 * list. A list set by SetScreensForTesting overrides both, and a single 1920 x 1080 screen stands
 * in until a read has found any.
 */
#include "platform/ui/detail/screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <mutex>

#include "platform/gdi/detail/qt_runtime.h"
#include "platform/ui/monitors.h"

namespace winui {

namespace {

std::mutex s_lock;
std::vector<Screen> s_lastRead;   // what the GUI thread read last
std::vector<Screen> s_forTesting; // stands in for the real screens when not empty

// RECT's right and bottom are exclusive while QRect::right() is left + width - 1, so both are
// computed from the size: left 0 and width 1920 give 1920.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The screens as Qt has them, the primary first; empty off the GUI thread.
std::vector<Screen> ReadQtScreens() {
    std::vector<Screen> screens;
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        Screen s{ToRect(screen->geometry()), ToRect(screen->availableGeometry()), screen->name().toStdString()};
        if (screen == primary)
            screens.insert(screens.begin(), s);
        else
            screens.push_back(s);
    }
    return screens;
}

} // namespace

std::vector<Screen> CurrentScreens() {
    wingdi::EnsureQtGui();
    std::vector<Screen> read = ReadQtScreens();
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_forTesting.empty())
        return s_forTesting;
    // An empty read must not wipe the kept list.
    if (!read.empty())
        s_lastRead = read;
    if (s_lastRead.empty())
        return {Screen{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, "screen"}};
    return s_lastRead;
}

} // namespace winui

namespace platform {

void SetScreensForTesting(const RECT* screens, int count) {
    // Stays empty for null screens, which brings the real ones back.
    std::vector<winui::Screen> list;
    for (int i = 0; screens && i < count; ++i)
        list.push_back(winui::Screen{screens[i], screens[i], "test" + std::to_string(i + 1)});
    std::lock_guard<std::mutex> guard(winui::s_lock);
    winui::s_forTesting = std::move(list);
}

} // namespace platform
