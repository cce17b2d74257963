// Message boxes as Qt dialogs with the buttons, icon and default button of the MB_ type.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/detail/qt_runtime.h"
#include "platform/ui/detail/msgbox_qt.h"
#include "platform/ui/detail/qt_gui_thread.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/detail/ui_language_qt.h"
#include "platform/ui/ui_language.h"

namespace {

// A box that, like Windows', can be closed by Escape or its close button only when it has a Cancel button
// or is a single OK box.
class Box : public QMessageBox {
public:
    explicit Box(bool canEscape) : m_canEscape(canEscape) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && !m_canEscape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!m_canEscape) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_canEscape;
};

QMessageBox::ButtonRole RoleOf(int id) {
    switch (id) {
    case IDCANCEL:
    case IDABORT:
        return QMessageBox::RejectRole;
    case IDYES:
        return QMessageBox::YesRole;
    case IDNO:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// GUI thread.
int ShowBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::vector<int> ids = winui::MessageBoxButtonIds(type);
    // The buttons speak the program's language, as the box's text does.
    const std::vector<std::string> captions = platform::MessageBoxButtonCaptions(type);
    bool canEscape = ids.size() == 1;
    for (int id : ids)
        canEscape = canEscape || id == IDCANCEL;
    Box box(canEscape);
    // The owner's window holds the box: it stays above it and is centred on it. A bad owner is no owner.
    if (QWidget* parent = owner ? PlatformWidgetOf(owner) : nullptr) {
        box.setParent(parent->window(), box.windowFlags() | Qt::Dialog);
    }
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(winui::ToQString(caption));
    box.setText(winui::ToQString(text));
    box.setIcon(IconOf(type));
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    const int defaultId = platform::DefaultMessageBoxButton(type);
    for (std::size_t i = 0; i < ids.size() && i < captions.size(); ++i) {
        const int id = ids[i];
        QPushButton* button = box.addButton(QString::fromStdString(captions[i]), RoleOf(id));
        button->setProperty("winId", id);
        buttons.emplace_back(button, id);
        if (id == defaultId)
            box.setDefaultButton(button);
        if (canEscape && (id == IDCANCEL || ids.size() == 1))
            box.setEscapeButton(button);
    }
    box.exec();
    for (const auto& [button, id] : buttons)
        if (box.clickedButton() == button)
            return id;
    return canEscape ? (ids.size() == 1 ? ids.front() : IDCANCEL) : defaultId;
}

} // namespace

namespace winui {

bool CanShowMessageBox() {
    if (!wingdi::EnsureQtGui() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool Beep(UINT /*type*/) {
    // The desktop has one alert sound, whatever the type asks.
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return false;
    QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    return true;
}

} // namespace winui

namespace platform {

int QtMessageBoxPresenter(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!wingdi::EnsureQtGui() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DefaultMessageBoxPresenter(nullptr, text, caption, type);
    if (winui::OnWidgetThread())
        return ShowBox(owner, text, caption, type);
    // Widgets live on the GUI thread: the box is shown there and this thread waits for the answer.
    int answer = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { answer = ShowBox(owner, text, caption, type); },
        Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace platform
