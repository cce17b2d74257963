#include "platform/gdi/detail/qt_runtime.h"

#include <QApplication>
#include <QGuiApplication>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

namespace wingdi {

namespace {

bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

thread_local int t_eventDepth = 0;
std::atomic<QCoreApplication*> s_application{nullptr};

// Counts the events being delivered on each thread, so the window layer knows when nothing of Qt's is on the
// stack and a widget it has let go of can be deleted.
class PlatformApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        ++t_eventDepth;
        struct Leave {
            ~Leave() { --t_eventDepth; }
        } leave;
        return QApplication::notify(receiver, event);
    }
};

bool OnMainThread() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

} // namespace

bool EnsureQtGui() {
    if (HasGuiApplication())
        return true;
    static std::mutex startLock;
    std::lock_guard<std::mutex> guard(startLock);
    if (QCoreApplication::instance())
        return HasGuiApplication();
    if (!OnMainThread())
        return false;
    const bool headless =
        !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    // Qt keeps argc and argv for the application's life.
    static int argc = headless ? 3 : 1;
    static char name[] = "galdric";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, platformOption, offscreen, nullptr};
    // Never destroyed: drawing may go on in static destructors until the process ends. A widget application,
    // so that windows, menus and boxes can be shown by the same process.
    s_application = new PlatformApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

bool OutsideQtEvents() {
    return s_application.load() && QCoreApplication::instance() == s_application.load() && t_eventDepth == 0;
}

} // namespace wingdi
