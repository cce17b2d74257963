/*
 * Gives windows of the platform layer the input of a person as Qt events, records the messages
 * that pass, and reads back what was painted. The input helpers find the widget behind an HWND and
 * hand it an event, nearly always synchronously. MessageRecorder and DialogAnswerer listen through
 * platform message hooks and collect under a mutex until Take empties them. The menu helpers poll
 * with Qt timers, because an open menu can hold the caller in a loop of its own. The pixel helpers
 * build on Grab, and PNG files go to the artifact folder.
 */
#include "tests/support/ui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/window_paint.h"
#include "tests/support/BuildPath.h"

namespace uitest {

namespace {

struct Name {
    UINT message;
    const char* name;
};

constexpr Name kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {WM_DROPFILES, "WM_DROPFILES"},
};

std::string Describe(HWND hwnd, UINT message, bool sent, WPARAM wParam, LPARAM lParam) {
    std::ostringstream s;
    // std::hex applies from wParam on and adds no prefix, so a wParam of 16 reads as 10.
    s << MessageName(message) << (sent ? " sent" : " posted") << " to " << hwnd << " (" << std::hex << wParam
      << ", " << lParam << ")";
    return s.str();
}

Qt::MouseButton QtButton(Button b) {
    // Whatever is neither Left nor Right becomes the middle button.
    return b == Button::Left ? Qt::LeftButton : b == Button::Right ? Qt::RightButton : Qt::MiddleButton;
}

Qt::KeyboardModifiers QtModifiers(unsigned keys) {
    Qt::KeyboardModifiers m;
    if (keys & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (keys & kAltHeld)
        m |= Qt::AltModifier;
    return m;
}

int QtKey(int vk) {
    // Qt has no key codes of its own for the keypad's plus and minus; they share those of the main
    // keys, and KeyModifiers adds what tells them apart.
    if (vk == VK_ADD)
        return Qt::Key_Plus;
    if (vk == VK_SUBTRACT)
        return Qt::Key_Minus;
    return PlatformQtKeyOf(vk);
}

// The numeric keypad's keys carry the keypad modifier.
Qt::KeyboardModifiers KeyModifiers(int vk, unsigned keys) {
    Qt::KeyboardModifiers m = QtModifiers(keys);
    if (vk == VK_ADD || vk == VK_SUBTRACT)
        m |= Qt::KeypadModifier;
    return m;
}

// The other buttons held during a press or release (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON of keys).
Qt::MouseButtons HeldButtons(unsigned keys) {
    return Qt::MouseButtons::fromInt(PlatformQtButtonsOf(keys));
}

QWidget* WidgetOrFail(HWND hwnd) {
    QWidget* widget = PlatformWidgetOf(hwnd);
    // EXPECT_NE records the failure but does not leave the function, so callers must check for
    // nullptr themselves.
    EXPECT_NE(widget, nullptr) << "the window has no widget (made off the GUI thread?)";
    return widget;
}

std::string ArtifactDir() {
#ifdef UI_ARTIFACT_DIR
    return UI_ARTIFACT_DIR;
#else
    // A relative folder: it is resolved against the current folder at the time of saving, so a
    // test that changes the current folder also moves its pictures.
    return "ui_renders";
#endif
}

} // namespace

std::string MessageName(UINT message) {
    for (const Name& n : kNames)
        if (n.message == message)
            return n.name;
    // An unlisted message reads as at least four hex digits, 0x1F as "0x001F". The longest result,
    // eight digits with the prefix and the terminator, takes 11 of the 16 bytes.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

MessageRecorder::MessageRecorder() {
    // The hook keeps the address of this object as its context, so the recorder must stay where it
    // is until the destructor removes the hook.
    m_hook = platform::AddMessageHook(&MessageRecorder::Hook, this);
}

MessageRecorder::~MessageRecorder() {
    platform::RemoveMessageHook(m_hook);
}

void MessageRecorder::Watch(HWND hwnd) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_windows.insert(hwnd);
}

void MessageRecorder::Ignore(std::initializer_list<UINT> messages) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_ignored.insert(messages.begin(), messages.end());
}

void MessageRecorder::Hook(void* context, const platform::MessageRecord& record) {
    auto* self = static_cast<MessageRecorder*>(context);
    std::lock_guard<std::mutex> guard(self->m_lock);
    // With no window watched, messages of all windows are recorded; the first Watch narrows the
    // record to the watched ones.
    if (!self->m_windows.empty() && !self->m_windows.count(record.hwnd))
        return;
    if (self->m_ignored.count(record.message))
        return;
    self->m_records.push_back(record);
}

// Works in two stages. WM_INITDIALOG of a dialog whose caption begins with captionStart makes the
// hook post the command; the texts are read only when that command arrives, by which time the
// dialog has had the chance to fill its controls. A textItem of 0 means that no control is read.
DialogAnswerer::DialogAnswerer(std::string captionStart, WPARAM command, int textItem)
    : m_captionStart(std::move(captionStart)), m_command(command), m_textItem(textItem) {
    m_hook = platform::AddMessageHook(&DialogAnswerer::Hook, this);
}

DialogAnswerer::~DialogAnswerer() {
    platform::RemoveMessageHook(m_hook);
}

void DialogAnswerer::Hook(void* context, const platform::MessageRecord& record) {
    // Reading a window's text sends messages of its own, which come back here.
    thread_local bool inside = false;
    if (inside)
        return;
    auto* self = static_cast<DialogAnswerer*>(context);
    inside = true;
    if (record.message == WM_INITDIALOG) {
        char caption[256] = {};
        GetWindowTextA(record.hwnd, caption, sizeof caption);
        // rfind with position 0 tests the beginning only: "Save" matches "Save as" but not "Auto
        // Save". An empty captionStart matches every dialog.
        if (std::string(caption).rfind(self->m_captionStart, 0) == 0) {
            {
                std::lock_guard<std::mutex> guard(self->m_lock);
                // The window is entered before the command is posted; otherwise the command could
                // arrive while the window is not yet known as ours.
                self->m_pending.insert(record.hwnd);
            }
            PostMessageA(record.hwnd, WM_COMMAND, self->m_command, 0);
        }
    } else if (record.message == WM_COMMAND && record.wParam == self->m_command) {
        bool ours = false;
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            // erase both asks and removes, so a dialog is recorded once even if the same command
            // reaches it again. A command for a dialog not matched above is left alone.
            ours = self->m_pending.erase(record.hwnd) > 0;
        }
        if (ours) {
            Answered answered;
            char caption[256] = {};
            GetWindowTextA(record.hwnd, caption, sizeof caption);
            answered.caption = caption;
            if (self->m_textItem) {
                const HWND item = GetDlgItem(record.hwnd, self->m_textItem);
                const int length = item ? GetWindowTextLengthA(item) : 0;
                // One byte more than the length, for the terminator that GetWindowTextA writes.
                // For "abc" the buffer has 4 bytes, and the resize below cuts it back to 3. A
                // missing control has length 0 and gives an empty text.
                std::string text(static_cast<std::size_t>(length) + 1, '\0');
                if (item)
                    GetWindowTextA(item, text.data(), length + 1);
                text.resize(static_cast<std::size_t>(std::max(length, 0)));
                answered.itemText = text;
            }
            // Taken only now, so that the lock is not held during the window calls above, which
            // send messages and can take time.
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_answered.push_back(std::move(answered));
        }
    }
    inside = false;
}

std::vector<DialogAnswerer::Answered> DialogAnswerer::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    // exchange leaves an empty list behind, so each answer is handed out once.
    return std::exchange(m_answered, {});
}

std::vector<platform::MessageRecord> MessageRecorder::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<platform::MessageRecord> out;
    out.swap(m_records);
    return out;
}

::testing::AssertionResult MessageRecorder::Matches(const std::vector<Expected>& expected) {
    // The records are taken whether or not they match, so a second call compares only what arrived
    // after this one.
    const std::vector<platform::MessageRecord> got = Take();
    std::size_t g = 0;
    bool ok = true;
    std::size_t e = 0;
    for (; e < expected.size(); ++e) {
        const Expected& x = expected[e];
        // Message and window are compared first, and a null hwnd in the row accepts any window.
        // The origin and the parameters count only where the row's flags ask for them; without
        // kSent and kPosted either origin will do.
        auto same = [&](const platform::MessageRecord& r) {
            if (r.message != x.message || (x.hwnd && r.hwnd != x.hwnd))
                return false;
            if ((x.flags & kSent) && !r.sent)
                return false;
            if ((x.flags & kPosted) && r.sent)
                return false;
            if ((x.flags & kWParam) && r.wParam != x.wParam)
                return false;
            if ((x.flags & kLParam) && r.lParam != x.lParam)
                return false;
            return true;
        };
        // A row takes the message as soon as it fits, and no choice is undone later. An optional
        // row followed by a required row for the same message therefore needs two such messages: a
        // single one goes to the optional row, and the required one fails.
        if (g < got.size() && same(got[g])) {
            ++g;
            continue;
        }
        if (x.flags & kOptional)
            continue;
        ok = false;
        break;
    }
    // Messages left over after the last row are a mismatch too. In that case the report names the
    // row number just past the end and the first message too many.
    if (ok && g == got.size())
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "message sequence differs at expected row " << e << ", received message " << g << "\nexpected:\n";
    for (const Expected& x : expected)
        s << "  " << Describe(x.hwnd, x.message, (x.flags & kPosted) == 0, x.wParam, x.lParam)
          << ((x.flags & kOptional) ? " (optional)" : "") << "\n";
    s << "received:\n";
    for (const auto& r : got)
        s << "  " << Describe(r.hwnd, r.message, r.sent, r.wParam, r.lParam) << "\n";
    return ::testing::AssertionFailure() << s.str();
}

void PumpPending() {
    MSG msg;
    // The limit ends the pumping even when handling each message queues another, as a window that
    // keeps posting to itself would do.
    for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // PM_REMOVE has taken the quit message out of the queue, so it is posted again for the
            // loop that should end by it. Pumping stops here, since otherwise the next round would
            // fetch the same message again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    return PumpUntil(condition, timeoutMs, PumpPending);
}

// The condition is asked before anything is pumped, so one that already holds returns true without
// handling a message. pump should return by itself: the time limit is looked at only between its
// calls.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& pump) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        // The condition gets one last look, so that something that became true at the very end of
        // the wait, perhaps on another thread, still counts.
        if (std::chrono::steady_clock::now() > end)
            return condition();
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {

// Where a client point lies on the window's widget, which holds the window's border too.
QPointF WidgetPoint(HWND hwnd, POINT client) {
    RECT window{};
    POINT origin{0, 0};
    GetWindowRect(hwnd, &window);
    ClientToScreen(hwnd, &origin);
    // With the window's left edge at 100 and its client area starting at 104, client x 10 becomes
    // 10 + 104 - 100 = 14 on the widget.
    return QPointF(client.x + origin.x - window.left, client.y + origin.y - window.top);
}

// One mouse event as a person's mouse gives it to the widget (QTest's own helpers would make double
// clicks of their own from the timing).
void SendMouse(HWND hwnd, QEvent::Type type, POINT client, Qt::MouseButton button, Qt::MouseButtons buttons,
               unsigned keys) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    const QPointF local = WidgetPoint(hwnd, client);
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, QtModifiers(keys));
    QApplication::sendEvent(w, &event);
}

} // namespace

void MousePress(HWND hwnd, POINT client, Button button, unsigned keys) {
    // Qt counts the button itself as held during its press but not during its release. A left
    // press with MK_RBUTTON in keys reports left and right held; the matching release reports only
    // the right one.
    SendMouse(hwnd, QEvent::MouseButtonPress, client, QtButton(button), QtButton(button) | HeldButtons(keys),
              keys);
}

void MouseRelease(HWND hwnd, POINT client, Button button, unsigned keys) {
    SendMouse(hwnd, QEvent::MouseButtonRelease, client, QtButton(button),
              HeldButtons(keys) & ~QtButton(button), keys);
}

void MouseClick(HWND hwnd, POINT client, Button button, unsigned keys) {
    MousePress(hwnd, client, button, keys);
    MouseRelease(hwnd, client, button, keys);
}

void MouseDoubleClick(HWND hwnd, POINT client, Button button, unsigned keys) {
    // What Qt delivers for a person's double click: press, release, double click, release.
    MouseClick(hwnd, client, button, keys);
    SendMouse(hwnd, QEvent::MouseButtonDblClick, client, QtButton(button), QtButton(button), keys);
    MouseRelease(hwnd, client, button, keys);
}

void MouseMove(HWND hwnd, POINT client, unsigned keys) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    // QTest's move warps the real cursor; an event sent to the widget is what a person's move gives it.
    const auto buttons = Qt::MouseButtons::fromInt(PlatformQtButtonsOf(keys));
    const QPointF local = WidgetPoint(hwnd, client);
    QMouseEvent event(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, buttons,
                      QtModifiers(keys));
    QApplication::sendEvent(w, &event);
}

void MouseLeave(HWND hwnd) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

void MouseWheel(HWND hwnd, POINT client, int delta, unsigned keys) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    const QPointF local = WidgetPoint(hwnd, client);
    // The pixel delta stays empty and the delta goes into the vertical angle, where 120 is one
    // notch of a usual wheel and a positive value turns it away from the person.
    QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, QtModifiers(keys),
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

void QueueMouseWheel(HWND hwnd, POINT client, int delta, unsigned keys) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    const QPointF local = WidgetPoint(hwnd, client);
    // postEvent takes ownership and deletes the event after delivery, so it must come from the
    // heap, unlike the local events given to sendEvent. The wheel turn arrives only when the event
    // loop next runs.
    QCoreApplication::postEvent(w,
                                new QWheelEvent(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta),
                                                Qt::NoButton, QtModifiers(keys), Qt::NoScrollPhase, false));
}

void KeyPress(HWND hwnd, int virtualKey, char text, unsigned keys) {
    if (QWidget* w = WidgetOrFail(hwnd)) {
        // A text of 0 makes a key press that carries no character, as for arrows or modifiers; the
        // key code alone does not supply one.
        QKeyEvent event(QEvent::KeyPress, QtKey(virtualKey), KeyModifiers(virtualKey, keys),
                        text ? QString(QChar::fromLatin1(text)) : QString());
        QApplication::sendEvent(w, &event);
    }
}

void KeyRelease(HWND hwnd, int virtualKey, unsigned keys) {
    if (QWidget* w = WidgetOrFail(hwnd)) {
        QKeyEvent event(QEvent::KeyRelease, QtKey(virtualKey), KeyModifiers(virtualKey, keys));
        QApplication::sendEvent(w, &event);
    }
}

void KeyClick(HWND hwnd, int virtualKey, char text, unsigned keys) {
    KeyPress(hwnd, virtualKey, text, keys);
    KeyRelease(hwnd, virtualKey, keys);
}

void PressCloseBox(HWND hwnd) {
    if (QWidget* w = WidgetOrFail(hwnd)) {
        // Only the event is sent. QWidget::close would also hide the widget once the event is
        // accepted; here that is left to the window's own handling.
        QCloseEvent event;
        QApplication::sendEvent(w, &event);
    }
}

void DropFiles(HWND hwnd, POINT client, const std::vector<std::string>& nativePaths) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : nativePaths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    data.setUrls(urls);
    const QPointF at = WidgetPoint(hwnd, client);
    // The target sees the drag enter first, as in a real drag. The events only point to data,
    // which can be a local because sendEvent returns after the handlers have run.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

DragResult DragAndDrop(HWND hwnd, POINT client, const std::string& text,
                       const std::vector<std::string>& nativePaths) {
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return {false, false};
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : nativePaths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    // Paths and text can be offered together; an empty one adds no format, so the target sees just
    // the formats asked for.
    if (!urls.empty())
        data.setUrls(urls);
    if (!text.empty())
        data.setText(QString::fromStdString(text));
    // With neither paths nor text, a format of no known meaning is offered, so the target has a
    // drag that it can turn down.
    if (urls.empty() && text.empty())
        data.setData("application/x-unknown-format", "data");
    const QPointF at(client.x, client.y);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    // The drop is sent even if the enter event was refused, so the second result shows the drop
    // handler's own answer.
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

int RunInsideLoop(const std::function<int()>& loop, const std::function<void()>& act) {
    // A zero timer fires once Qt's loop runs, which is where the nested loop waits.
    QTimer::singleShot(0, act);
    return loop();
}

namespace {

void SendKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

std::vector<std::string> CaptionsOf(const QMenu& menu) {
    std::vector<std::string> captions;
    // A separator reads "-" and an entry with a submenu gets " >" after its caption. This is for
    // the lists handed to tests only: ChooseFromNextMenu compares the bare caption, so "Recent >"
    // in a list is chosen as "Recent".
    for (QAction* a : menu.actions())
        captions.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->menu() ? " >" : ""));
    return captions;
}

} // namespace

// Returns at once, before any menu is open; the caller then opens the menu, and the result fills
// in while its loop runs. Each caption belongs to one menu level: {"File", "Exit"} opens the
// submenu File and chooses Exit in it. An empty list just records the first menu and sends it
// Escape.
std::shared_ptr<MenuChoice> ChooseFromNextMenu(const std::vector<std::string>& captions, int timeoutMs) {
    auto result = std::make_shared<MenuChoice>();
    auto* timer = new QTimer(qApp);
    auto step = std::make_shared<std::size_t>(0);
    // The time is counted in ticks of 5 ms, so 1000 ms gives 200 of them. They run on while a menu
    // is open, so the limit covers the whole path and not only the wait for the menu.
    auto ticks = std::make_shared<int>(timeoutMs / 5);
    QMenu* lastSeen = nullptr;
    // mutable lets the handler update its own copy of lastSeen from one tick to the next. It
    // serves for comparison only, so that each menu is listed once although many ticks see it.
    QObject::connect(timer, &QTimer::timeout, timer, [=]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const auto finish = [timer] {
            timer->stop();
            // The timer is in the middle of its own signal here, so it is deleted later, from the
            // event loop.
            timer->deleteLater();
        };
        if (--*ticks < 0)
            return finish();
        if (!menu || !menu->isVisible())
            return;
        result->opened = true;
        if (menu != lastSeen) {
            lastSeen = menu;
            result->seen.push_back(CaptionsOf(*menu));
            const QRect g = menu->geometry();
            // RECT excludes its right and bottom edges while QRect::right() is the last column
            // inside, so the edges are computed from the size: left 10 and width 100 give 110, not
            // 109.
            result->where.push_back(RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        }
        // Also reached when the last caption opened a submenu: the submenu is recorded above
        // first, then gets Escape.
        if (*step >= captions.size()) {
            SendKey(menu, Qt::Key_Escape);
            return finish();
        }
        QAction* wanted = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && a->text().toStdString() == captions[*step])
                wanted = a;
        // Escape goes to whichever popup is on top until none is left, so submenus are closed
        // before the menu they belong to, and the program is not left waiting on an open menu.
        if (!wanted) {
            // Not there, or greyed: a person could not choose it.
            while (QApplication::activePopupWidget())
                SendKey(QApplication::activePopupWidget(), Qt::Key_Escape);
            return finish();
        }
        // One Down per entry at most, which is a full round of the menu, so the loop ends even if
        // the highlight never reaches the wanted entry.
        for (int i = 0; i < menu->actions().size() && menu->activeAction() != wanted; ++i)
            SendKey(menu, Qt::Key_Down);
        // The same step is tried again on the next tick, until the ticks run out.
        if (menu->activeAction() != wanted)
            return;
        ++*step;
        // An entry with a submenu is opened, not chosen; the next tick finds the submenu as the
        // active popup and looks there for the following caption.
        if (wanted->menu()) {
            SendKey(menu, Qt::Key_Right);
            return;
        }
        // Set before Return is sent, because the command can already run inside that call and look
        // at the result.
        result->chosen = true;
        SendKey(menu, Qt::Key_Return);
        finish();
    });
    timer->start(5);
    return result;
}

// Looks only in the popup on top, so an entry of a menu below an open submenu is not found. where
// is in screen coordinates and stays unchanged when the result is false.
bool ShownMenuItem(const std::string& caption, RECT& where) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text().toStdString() != caption)
            continue;
        const QRect r = menu->actionGeometry(a).translated(menu->mapToGlobal(QPoint(0, 0)));
        where = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return true;
    }
    return false;
}

// Returns at once and calls act at most once, with the captions and the screen rectangle of the
// first menu seen. At 20 ms a tick, a timeoutMs of 1000 allows about 50 looks; when they run out,
// act is not called at all.
void WhenMenuShown(const std::function<void(const std::vector<std::string>&, RECT)>& act, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto ticks = std::make_shared<int>(timeoutMs / 20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            // Stopped before act runs: if act runs a loop of its own, a timer still going would
            // call it a second time.
            timer->stop();
            timer->deleteLater();
            const QRect g = menu->geometry();
            act(CaptionsOf(*menu), RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
            return;
        }
        if (--*ticks < 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

namespace {

QImage Grab(HWND hwnd) {
    // Pending painting is done first, then the messages it caused are handled, so the picture
    // shows the window's present state. Every call paints and pumps anew, and handlers may run.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
    QWidget* w = WidgetOrFail(hwnd);
    if (!w)
        return QImage();
    return w->grab().toImage();
}

} // namespace

std::string GrabToPng(HWND hwnd, const std::string& name) {
    const QImage image = Grab(hwnd);
    if (image.isNull())
        return std::string();
    const std::string dir = ArtifactDir();
    QDir().mkpath(QString::fromStdString(dir));
    const std::string path = dir + "/" + name + ".png";
    // An empty string stands for a failure to save, as it does for a window without a picture.
    return image.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

std::string PixelsToPng(const std::string& name, int width, int height, const std::vector<unsigned>& rgb) {
    // A list that is too short is refused before any pixel is read; one that is too long is
    // accepted and its rest ignored.
    if (width <= 0 || height <= 0 || rgb.size() < std::size_t(width) * height)
        return std::string();
    QImage image(width, height, QImage::Format_RGB32);
    // Rows follow each other from the top: with width 4, pixel (1, 2) is rgb[2 * 4 + 1] = rgb[9].
    // Values are 0xRRGGBB, and the alpha byte is set to opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | rgb[std::size_t(y) * width + x]);
    const std::string dir = ArtifactDir();
    QDir().mkpath(QString::fromStdString(dir));
    const std::string path = dir + "/" + name + ".png";
    return image.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

RECT RectInParent(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The RECT is passed as two points, its top left and bottom right corners. Without a parent
    // the target is the screen, and the rectangle stays as it was.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

namespace {
// Turns Qt's 0xAARRGGBB into the order of a COLORREF, 0x00BBGGRR: pure red becomes 0x000000FF. A
// point outside the picture, or no picture, gives 0xFFFFFFFF, which no real pixel can equal since
// its top byte is 0.
DWORD PixelOf(const QImage& image, int x, int y) {
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0xFFFFFFFFu;
    const QRgb c = image.pixel(x, y);
    return static_cast<DWORD>(qRed(c)) | (static_cast<DWORD>(qGreen(c)) << 8) |
           (static_cast<DWORD>(qBlue(c)) << 16);
}
} // namespace

DWORD GrabClientPixel(HWND hwnd, int x, int y) {
    // The picture covers the whole window, borders included, so the client point is moved by the
    // client area's offset: with a border of 4 and a caption of 23, client (0, 0) is read at (4,
    // 27).
    RECT window{};
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return GrabPixel(hwnd, origin.x - window.left + x, origin.y - window.top + y);
}

void PlaceClientArea(HWND hwnd, POINT centreOnScreen, SIZE client) {
    RECT window{}, inside{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &inside);
    // The difference between window and client size is the frame, which is kept: a window 208 wide
    // with a client width of 200, asked for 300, becomes 308 wide. The position below centres the
    // window with its frame.
    const int w = client.cx + (window.right - window.left) - (inside.right - inside.left);
    const int h = client.cy + (window.bottom - window.top) - (inside.bottom - inside.top);
    MoveWindow(hwnd, centreOnScreen.x - w / 2, centreOnScreen.y - h / 2, w, h, TRUE);
    PumpPending();
}

DWORD GrabPixel(HWND hwnd, int x, int y) {
    return PixelOf(Grab(hwnd), x, y);
}

// Reads row by row, without the right and bottom edges of area, so a 3 by 2 area gives 6 values.
// All come from one picture, whereas each GrabPixel call takes its own.
std::vector<DWORD> GrabPixels(HWND hwnd, RECT area) {
    const QImage image = Grab(hwnd);
    std::vector<DWORD> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(PixelOf(image, x, y));
    return pixels;
}

int ViewShowings(HWND view, const std::function<void()>& during) {
    // The handle may belong to the item view itself or to a widget that contains one. Without a
    // view or a model the result is -1, which keeps it apart from 0, a view that was not filled
    // again.
    QWidget* widget = WidgetOrFail(view);
    auto* items = qobject_cast<QAbstractItemView*>(widget);
    if (!items && widget)
        items = widget->findChild<QAbstractItemView*>();
    if (!items || !items->model())
        return -1;
    int showings = 0;
    // Each reset of the model counts as one showing; rows changed without a reset do not count.
    const QMetaObject::Connection counting =
        QObject::connect(items->model(), &QAbstractItemModel::modelReset, [&showings] { ++showings; });
    if (during)
        during();
    // Resets that during only queued are still counted. The connection is cut before returning,
    // because its handler refers to a local variable.
    PumpPending();
    QObject::disconnect(counting);
    return showings;
}

} // namespace uitest

// Windows draw text: fontconfig, under Qt's fonts, keeps its configuration for the process's life, no leak of
// ours. Every test program of windows links this file, so the leak checker hears it once for all of them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
