/*
 * Tells whether the caller is on the thread that owns the QApplication, and converts text between
 * Windows-1252 byte strings and QString, going through UTF-8 in both directions.
 */
#include "platform/ui/detail/qt_gui_thread.h"

#include <QApplication>
#include <QString>
#include <QThread>

#include "platform/gdi/detail/qt_runtime.h"
#include "platform/win32/codepage.h"

namespace winui {

bool OnWidgetThread() {
    wingdi::EnsureQtGui();
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QString ToQString(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

std::string FromQString(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

} // namespace winui
