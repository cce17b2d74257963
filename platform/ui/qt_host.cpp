// The Qt side of windows: one widget per window made on the GUI thread, presenting the window's retained
// surface and turning Qt's input events into queued messages. Only this file includes Qt Widgets.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/com/detail/ole_drop.h"
#include "platform/gdi/detail/qt_runtime.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/detail/ui_defaults.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace winui::backend {

namespace {

// Clipboard formats other than text travel between this platform's windows under this type and the number.
constexpr const char* kPrivateFormatPrefix = "application/x-galdric-clipformat-";

// Only asks, never creates: with no application yet, or one that is not a QApplication, the answer
// is false. EnsureGui therefore sets up Qt before it asks.
bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

// Combines the buttons and modifiers held at the time of the event into MK_ flags. A left press
// with Ctrl held gives MK_LBUTTON | MK_CONTROL, that is 1 + 8 = 9.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// The -1 for any other button, such as a side button, makes Mouse drop the event instead of
// reporting it as one of the three known ones.
int ButtonIndex(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return -1;
    }
}

// The virtual key of a Qt key; 0 for a key Windows has no code for.
int VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the same capitals
    // Main-row digits have the same codes in Qt and Windows. Keypad digits have a range of their
    // own: keypad 7 becomes VK_NUMPAD0 + 7, which is 0x67.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    // Works because both sides number the function keys without gaps: F5 is four past F1, so 0x70
    // + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    // Qt reports the symbol, not the key that made it, so a '*' from outside the keypad is mapped
    // to the 8 key, which carries it on a US layout.
    case Qt::Key_Asterisk:
        return (modifiers & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
    case Qt::Key_Plus:
        return (modifiers & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return (modifiers & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period:
        return (modifiers & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return (modifiers & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Semicolon:
        return VK_OEM_1;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    // Zero is not an error. Key then falls back on the typed text, and KeysElsewhere leaves the
    // key state alone.
    default:
        return 0;
    }
}

// An id with no case here gets the arrow, so ApplyCursor can pass on any system id without
// checking it first.
Qt::CursorShape ShapeOf(int systemId) {
    switch (systemId) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

class HostWidget;

// The GUI thread's widgets by window.
std::unordered_map<HWND, HostWidget*>& Widgets() {
    // Allocated once and never freed, so no destructor empties the map at exit while late calls
    // may still look something up. It has no lock, which is why it must stay on the GUI thread.
    static auto* widgets = new std::unordered_map<HWND, HostWidget*>;
    return *widgets;
}

// Null means the window has no widget, or has lost it in DestroyWidget. The functions below take
// that as nothing to do, so a late call for a destroyed window is harmless.
HostWidget* WidgetFor(HWND hwnd) {
    auto it = Widgets().find(hwnd);
    return it == Widgets().end() ? nullptr : it->second;
}

// Qt's events come in through the overrides and leave as calls to input, scroll or oledrop, tagged
// with m_hwnd. The widget outlives its window until Qt deletes it, so the input handlers check
// m_hwnd before they forward anything.
class HostWidget final : public QWidget {
public:
    HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd) {
        // The pixels come from the surface, so Qt is told not to erase the area before paintEvent;
        // the erased background would show as flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Without tracking, Qt reports moves only while a button is held, and the window would get
        // no plain mouse moves.
        setMouseTracking(true);
        // Clicks and Tab must not move Qt's focus on their own. SetKeyboardFocus moves it
        // explicitly, which this policy does not prevent.
        setFocusPolicy(Qt::NoFocus);
    }

    HWND Hwnd() const { return m_hwnd; }
    // Called by DestroyWidget. Events that still arrive before the deferred deletion then find a
    // null handle and are dropped.
    void Orphan() { m_hwnd = nullptr; }

    // Returns the bar for SB_VERT or, for any other value, the horizontal one. With make false the
    // result can be null, so callers that only want to look must check it.
    QScrollBar* Bar(int bar, bool make) {
        QPointer<QScrollBar>& slot = bar == SB_VERT ? m_vbar : m_hbar;
        if (!slot && make) {
            slot = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, this);
            // With tracking off, dragging the thumb changes sliderPosition but not value until
            // release. That is why the handlers below read sliderPosition.
            slot->setTracking(false);
            slot->setFocusPolicy(Qt::NoFocus);
            QScrollBar* sb = slot;
            // The bar is the context object of both connections, so they end with it. The captured
            // widget is the bar's parent and so exists as long as the bar does.
            QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) { OnBarAction(bar, action); });
            QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, bar] { OnBarReleased(bar); });
        }
        return slot;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        auto w = FindWindowObject(m_hwnd);
        if (!w || !w->surface)
            return;
        QPainter painter(this);
        // The QImage below wraps the surface's pixels without copying them, so the lock must be
        // held until drawImage is done, or another thread could change them halfway through.
        std::lock_guard<std::mutex> guard(w->surface->Mutex());
        const wingdi::Surface& s = *w->surface;
        const QImage image(s.Bits(), s.Width(), s.Height(), static_cast<qsizetype>(s.Format().stride),
                           QImage::Format_RGB32);
        // The widget can be larger than its surface for a moment. Clipping to the image keeps the
        // source in range: with a surface 280 wide, an exposed area 300 wide draws only 280
        // columns.
        const QRect area = event->rect() & image.rect();
        painter.drawImage(area.topLeft(), image, area);
    }

    void mousePressEvent(QMouseEvent* e) override { Mouse(e, input::MouseAction::Press); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, input::MouseAction::Release); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, input::MouseAction::DoubleClick); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, input::MouseAction::Move); }

    void wheelEvent(QWheelEvent* e) override {
        if (!m_hwnd)
            return;
        // A wheel that reports no vertical turn is read from the horizontal axis. Qt counts 120
        // for a usual notch, the same as WHEEL_DELTA, so the number is passed on unscaled.
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        input::WheelInput(m_hwnd, ClientPoint(e->position()), delta, MouseKeys(e->buttons(), e->modifiers()));
        e->accept();
    }

    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
    // Tab is a key like any other: dialogs move the focus themselves.
    bool focusNextPrevChild(bool) override { return false; }

    void enterEvent(QEnterEvent*) override {
        if (m_hwnd)
            input::MouseOver(m_hwnd);
    }
    void leaveEvent(QEvent*) override {
        if (m_hwnd)
            input::MouseLeft(m_hwnd);
    }

    void moveEvent(QMoveEvent* e) override {
        // Spontaneous events come from the window system. Those caused by our own setGeometry are
        // not, and reporting them back as the user's moves would make the window manager answer
        // its own changes.
        if (m_hwnd && isWindow() && e->spontaneous())
            TopLevelMovedByUser(m_hwnd, Rect());
    }
    void resizeEvent(QResizeEvent* e) override {
        if (m_hwnd && isWindow() && e->spontaneous())
            TopLevelMovedByUser(m_hwnd, Rect());
    }
    void closeEvent(QCloseEvent* e) override {
        // The window decides, as on Windows: the close box is its system menu's Close (the default sends
        // WM_CLOSE, whose default destroys it), and does nothing while that is greyed.
        e->ignore();
        // Posted, not sent, so the window is not destroyed while Qt is still inside this widget's
        // close event.
        if (m_hwnd && CloseAllowed(m_hwnd))
            PostMessageA(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // A drag over a window with an OLE drop target goes to the target, which says what a drop would do.
    bool DeliverOleDrag(com::oledrop::Step step, QDropEvent* e) {
        // False means no OLE target took the event, and the callers go on with their plain
        // handling. True means it was dealt with, even if the target refused the data.
        if (!m_hwnd)
            return false;
        com::oledrop::Payload payload;
        const QMimeData* mime = e->mimeData();
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                payload.files.push_back(winpath::FromNative(url.toLocalFile().toStdString()));
        // Text arrives as UTF-8 and is handed over in code page 1252, like the other strings that
        // pass between Qt and the windows here.
        if (mime->hasText())
            payload.text = Utf8ToCp1252(mime->text().toStdString());
        for (const QString& type : mime->formats())
            if (type.startsWith(QLatin1String(kPrivateFormatPrefix))) {
                bool number = false;
                // The rest of the type name must be a whole decimal number that fits CLIPFORMAT's
                // 16 bits. A suffix of 49161 is taken as that format; 70000, 0 or letters are
                // skipped.
                const uint format = type.mid(int(std::strlen(kPrivateFormatPrefix))).toUInt(&number);
                if (number && format > 0 && format <= 0xFFFF) {
                    const QByteArray bytes = mime->data(type);
                    payload.blocks.emplace_back(static_cast<CLIPFORMAT>(format),
                                                std::string(bytes.constData(), std::size_t(bytes.size())));
                }
            }
        // The widget's points are the window's client points; the screen is the window manager's.
        const QPoint local = e->position().toPoint();
        POINT screen{local.x(), local.y()};
        ClientToScreen(m_hwnd, &screen);
        DWORD keys = 0;
        if (e->buttons() & Qt::LeftButton)
            keys |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton)
            keys |= MK_RBUTTON;
        if (e->modifiers() & Qt::ShiftModifier)
            keys |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier)
            keys |= MK_CONTROL;
        // Starts as a refusal, so a target that leaves it untouched rejects the drop. If it sets
        // several bits, copy wins over move and move over link: copy | move is shown to Qt as a
        // copy.
        DWORD effect = DROPEFFECT_NONE;
        if (!com::oledrop::Deliver(m_hwnd, step, payload, screen, keys, &effect))
            return false;
        if (effect & DROPEFFECT_COPY)
            e->setDropAction(Qt::CopyAction);
        else if (effect & DROPEFFECT_MOVE)
            e->setDropAction(Qt::MoveAction);
        else if (effect & DROPEFFECT_LINK)
            e->setDropAction(Qt::LinkAction);
        if (effect != DROPEFFECT_NONE)
            e->accept();
        else
            e->ignore();
        return true;
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (DeliverOleDrag(com::oledrop::Step::Enter, e))
            return;
        // Qt sends the later move and drop events only to a widget that accepted the enter. Files
        // and text are accepted here because dropEvent can turn either into a file list.
        if (e->mimeData()->hasUrls() || e->mimeData()->hasText())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!DeliverOleDrag(com::oledrop::Step::Over, e))
            QWidget::dragMoveEvent(e);
    }
    void dragLeaveEvent(QDragLeaveEvent* e) override {
        DWORD effect = DROPEFFECT_NONE;
        // Leaving carries no data, position or keys, so the target gets empty ones. The effect is
        // required by the call but has no use here.
        if (!m_hwnd || !com::oledrop::Deliver(m_hwnd, com::oledrop::Step::Leave, {}, {}, 0, &effect))
            QWidget::dragLeaveEvent(e);
    }
    void dropEvent(QDropEvent* e) override {
        // A drop that the OLE target saw and refused also ends here, so the same files are not
        // delivered a second time through DropFiles.
        if (!m_hwnd || DeliverOleDrag(com::oledrop::Step::Drop, e))
            return;
        std::vector<std::string> files;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                files.push_back(winpath::FromNative(url.toLocalFile().toStdString()));
        if (files.empty() && e->mimeData()->hasText()) {
            // Text dropped on a window that takes files: each line naming a file counts.
            for (const QString& line : e->mimeData()->text().split('\n', Qt::SkipEmptyParts)) {
                const QUrl url(line.trimmed());
                if (url.isLocalFile())
                    files.push_back(winpath::FromNative(url.toLocalFile().toStdString()));
            }
        }
        if (files.empty())
            return;
        input::DropFiles(m_hwnd, ClientPoint(e->position()), std::move(files));
        e->acceptProposedAction();
    }

private:
    // A point of the widget in the window's client coordinates (the widget holds the border too).
    POINT ClientPoint(const QPointF& p) const {
        // Fractions are cut off, then the client area's offset within the window is taken away.
        // With that offset at (2, 2), the point (10.6, 7.2) becomes (10, 7) and then (8, 5). A
        // point on the left or top border comes out negative.
        POINT pt{static_cast<LONG>(p.x()), static_cast<LONG>(p.y())};
        if (auto w = FindWindowObject(m_hwnd)) {
            std::lock_guard<std::mutex> guard(WindowLock());
            const RECT client = w->ClientInWindow();
            pt.x -= client.left;
            pt.y -= client.top;
        }
        return pt;
    }

    RECT Rect() const {
        const QRect g = geometry();
        // The right and bottom of a RECT lie one past the last pixel, while QRect::right() is the
        // last pixel itself. Hence the sum: x 10 with width 100 gives right 110, not 109.
        return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    }

    void Mouse(QMouseEvent* e, input::MouseAction action) {
        if (!m_hwnd)
            return;
        // A move has no button of its own, so ButtonIndex would answer -1 and the event would be
        // lost. Zero stands in for it, and the held buttons still travel in the key flags.
        const int button = action == input::MouseAction::Move ? 0 : ButtonIndex(e->button());
        if (button < 0)
            return;
        input::MouseInput(m_hwnd, action, button, ClientPoint(e->position()), MouseKeys(e->buttons(), e->modifiers()));
        e->accept();
    }

    void Key(QKeyEvent* e, bool down) {
        if (!m_hwnd)
            return;
        int vk = VirtualKey(e->key(), e->modifiers());
        if (vk == 0) {
            // A key Windows has no code for may still type a character ('é' on many layouts).
            if (e->text().isEmpty())
                return;
            vk = VK_PACKET;
        }
        const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
        // Only a press carries characters; a release passes an empty string. For 'é' Qt's UTF-8
        // bytes C3 A9 become the single byte E9.
        const std::string chars = down ? Utf8ToCp1252(e->text().toStdString()) : std::string();
        input::KeyInput(m_hwnd, down, vk, e->isAutoRepeat(), alt, chars);
        e->accept();
    }

    // Qt emits actionTriggered after it has moved sliderPosition but before it changes value, so
    // the step can still be taken back here. The window is told which action it was and decides on
    // the new position itself.
    void OnBarAction(int bar, int action) {
        QScrollBar* sb = Bar(bar, false);
        if (!sb || !m_hwnd)
            return;
        int code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        // Actions that have no scroll code, such as SliderNoAction, are not passed on.
        default:
            return;
        }
        const HWND hwnd = m_hwnd;
        // Read before the step is undone, so the window still receives the position Qt proposed.
        const int track = sb->sliderPosition();
        // The position is the window's to set, as on Windows: Qt's own step is undone.
        ScrollState state;
        // From position 10, a click on the arrow makes Qt propose 11, and the bar goes back to 10
        // before the window hears of it. A thumb being dragged is left where the user holds it.
        if (code != SB_THUMBTRACK && scroll::StateOf(hwnd, bar, state))
            sb->setSliderPosition(state.pos);
        // The window's handler may destroy the window, and with it this widget. The guarded
        // pointer shows that after each call, and the local hwnd is used because members may be
        // gone by then.
        QPointer<HostWidget> self(this);
        scroll::UserAction(hwnd, bar, code, track);
        // A click or page step is complete at once, so its end follows directly. During a drag the
        // end waits for OnBarReleased.
        if (code != SB_THUMBTRACK && self)
            scroll::UserAction(hwnd, bar, SB_ENDSCROLL, track);
        // Shows what the window settled on, which may be any position or the old one. The bar is
        // looked up again because the handler may have removed it.
        if (self && code != SB_THUMBTRACK && scroll::StateOf(hwnd, bar, state))
            if (QScrollBar* again = Bar(bar, false))
                again->setSliderPosition(state.pos);
    }

    // Ends a drag: the window gets the final thumb position, then SB_ENDSCROLL. If it did not
    // store that position, the thumb jumps back to the one it did store.
    void OnBarReleased(int bar) {
        QScrollBar* sb = Bar(bar, false);
        if (!sb || !m_hwnd)
            return;
        const HWND hwnd = m_hwnd;
        const int track = sb->sliderPosition();
        QPointer<HostWidget> self(this);
        scroll::UserAction(hwnd, bar, SB_THUMBPOSITION, track);
        if (self)
            scroll::UserAction(hwnd, bar, SB_ENDSCROLL, track);
        ScrollState state;
        if (self && scroll::StateOf(hwnd, bar, state))
            if (QScrollBar* again = Bar(bar, false))
                again->setSliderPosition(state.pos);
    }

    HWND m_hwnd;
    // The bars are made on first use and belong to this widget as their Qt parent. These pointers
    // only watch them and turn null if a bar is deleted.
    QPointer<QScrollBar> m_vbar;
    QPointer<QScrollBar> m_hbar;
};

void PresentPending();

// Lives on the GUI thread: wakes Qt's loop for the window manager and runs work handed over by other
// threads.
class Pump final : public QObject {
public:
    // Custom event types counted up from QEvent::User. WakeGui posts the first and RequestPresent
    // the second, and event() must handle both, since QObject does nothing with them.
    static constexpr QEvent::Type kWake = static_cast<QEvent::Type>(QEvent::User + 0x5A1);
    static constexpr QEvent::Type kPresent = static_cast<QEvent::Type>(QEvent::User + 0x5A2);

    Pump() {
        m_timer.setSingleShot(true);
        // Qt's default coarse timer may be off by about five percent, which would delay or hasten
        // long waits noticeably.
        m_timer.setTimerType(Qt::PreciseTimer);
        // A deadline ends in the same call as a wake-up from another thread, so both kinds of work
        // are served in one way.
        QObject::connect(&m_timer, &QTimer::timeout, this, [] { DispatchForForeignLoop(); });
    }

    bool event(QEvent* e) override {
        if (e->type() == kWake) {
            DispatchForForeignLoop();
            return true;
        }
        if (e->type() == kPresent) {
            PresentPending();
            return true;
        }
        return QObject::event(e);
    }

    QTimer m_timer;
};

// Keys pressed or let go in Qt's own windows (a common dialog, a message box) never become messages, yet
// the key state must follow them: Ctrl let go in the print dialog that Ctrl+P opened stayed held for good.
class KeysElsewhere final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        // The application's filter also sees the key on its way through the native window object,
        // which is no QWidget. That pass is ignored, and only delivery to a widget is noted.
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        // The top-level window is tested rather than the widget itself, so a child or scroll bar
        // inside one of our windows is left out as well. Repeats are skipped because the key is
        // already down.
        if (!widget || key->isAutoRepeat() || dynamic_cast<HostWidget*>(widget->window()))
            return false; // our windows' keys are noted when their messages are retrieved
        if (const int vk = VirtualKey(key->key(), key->modifiers()))
            input::KeyElsewhere(vk, e->type() == QEvent::KeyPress);
        // Always false: the filter only listens, and Qt's own window must still get the key.
        return false;
    }
};

// Runs on each EnsureGui but installs one filter. The filter is a child of the application, so if
// that is destroyed the pointer turns null and the next call installs another.
void WatchKeysElsewhere() {
    static QPointer<QObject> watch;
    if (!watch) {
        watch = new KeysElsewhere(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

// For the GUI thread: the static pointer has no protection against concurrent use. Other threads
// go through PumpFromAnyThread, and the object must be made here so that its timer belongs to the
// GUI thread.
Pump* ThePump() {
    static Pump* pump = nullptr;
    if (!pump && OnGuiThread()) {
        pump = new Pump; // never destroyed, like the application
        pump->moveToThread(QCoreApplication::instance()->thread());
    }
    return pump;
}

// The pump as other threads see it, null until EnsureGui or IsGuiThread has run on the GUI thread.
// The release store pairs with the acquire load, so a thread that sees the pointer also sees a
// fully built Pump.
std::atomic<Pump*> s_pump{nullptr};

Pump* PumpFromAnyThread() {
    return s_pump.load(std::memory_order_acquire);
}

} // namespace

// The order matters: the application must exist before the thread test can succeed, and the pump
// and key filter need both. False means there is no GUI, or the caller is on another thread.
bool EnsureGui() {
    if (!wingdi::EnsureQtGui())
        return false;
    if (!OnGuiThread())
        return false;
    if (!s_pump.load())
        s_pump.store(ThePump(), std::memory_order_release);
    WatchKeysElsewhere();
    return true;
}

// More than a question: a yes also publishes the pump, so other threads can reach this one. Unlike
// EnsureGui it does not set up Qt.
bool IsGuiThread() {
    if (!OnGuiThread())
        return false;
    if (!s_pump.load())
        s_pump.store(ThePump(), std::memory_order_release);
    return true;
}

bool CreateWidget(HWND hwnd, HWND parent, const RECT& rect, DWORD style, DWORD exStyle, const std::string& title) {
    if (!EnsureGui())
        return false;
    QWidget* parentWidget = parent ? WidgetFor(parent) : nullptr;
    // A widget created with a null parent would be a top-level window in Qt, so a child whose
    // parent has no widget is refused instead.
    if (parent && !parentWidget)
        return false;
    Qt::WindowFlags flags = Qt::Widget;
    if (!parent) {
        // The window type is assigned first and the hints are added afterwards; the other way
        // round, the assignment for a tool window would wipe them out. Children keep plain
        // Qt::Widget and ignore these styles.
        flags = Qt::Window;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        if ((style & WS_POPUP) && !(style & WS_CAPTION))
            flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    auto* widget = new HostWidget(hwnd, parentWidget, flags);
    // A child stays hidden until it is shown itself: Qt would otherwise show it with its parent, whatever
    // its WS_VISIBLE says (a dialog's hidden button appeared when the dialog was shown).
    if (parentWidget)
        widget->hide();
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (!title.empty())
        widget->setWindowTitle(QString::fromStdString(Cp1252ToUtf8(title)));
    if (style & WS_DISABLED)
        widget->setEnabled(false);
    // From here on the other functions can find the widget. Before this line, a call for the
    // window, including one caused by the setup above, does nothing.
    Widgets()[hwnd] = widget;
    return true;
}

void DestroyWidget(HWND hwnd) {
    HostWidget* widget = WidgetFor(hwnd);
    if (!widget)
        return;
    // Removed from the map and cut off from its handle before it is hidden, because hiding can set
    // off events such as a leave. Those then reach neither the window nor the widget through a
    // lookup.
    Widgets().erase(hwnd);
    widget->Orphan();
    widget->hide();
    // Never deleted inside one of its own events: Qt deletes it when the loop next runs.
    widget->deleteLater();
}

void SetParentWidget(HWND hwnd, HWND parent, const RECT& rect) {
    HostWidget* widget = WidgetFor(hwnd);
    if (!widget)
        return;
    // Read first because Qt's setParent hides the widget; the old state is put back at the end.
    // The geometry is set again in between, as a child's position is counted from its new parent.
    const bool visible = widget->isVisible();
    widget->setParent(parent ? WidgetFor(parent) : nullptr, parent ? Qt::Widget : Qt::Window);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->setVisible(visible);
}

void SetGeometry(HWND hwnd, const RECT& rect) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Maximized and minimized matter only for a visible top-level window, and maximized wins if both
// are set. A child is simply shown or hidden.
void SetVisible(HWND hwnd, bool visible, bool maximized, bool minimized) {
    HostWidget* widget = WidgetFor(hwnd);
    if (!widget)
        return;
    if (!visible) {
        widget->hide();
        return;
    }
    if (widget->isWindow()) {
        if (maximized)
            widget->showMaximized();
        else if (minimized)
            widget->showMinimized();
        else
            widget->show();
    } else {
        widget->show();
    }
}

void SetEnabled(HWND hwnd, bool enabled) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->setEnabled(enabled);
}

void SetTitle(HWND hwnd, const std::string& title) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->setWindowTitle(QString::fromStdString(Cp1252ToUtf8(title)));
}

void RaiseWidget(HWND hwnd, bool top) {
    if (HostWidget* widget = WidgetFor(hwnd)) {
        // Works among siblings: raise puts the widget above all of them, lower beneath them.
        if (top)
            widget->raise();
        else
            widget->lower();
    }
}

void SyncScrollBars(HWND hwnd) {
    HostWidget* widget = WidgetFor(hwnd);
    auto w = FindWindowObject(hwnd);
    if (!widget || !w)
        return;
    ScrollState v, h;
    RECT rect;
    int border;
    {
        // The state is copied and the lock released before any widget is touched. Changing a
        // widget can run event handlers that take this same lock, as ClientPoint does, and it is
        // not recursive.
        std::lock_guard<std::mutex> guard(WindowLock());
        v = w->vscroll;
        h = w->hscroll;
        rect = w->rect;
        border = w->ClientInWindow().left;
    }
    // The bars lie inside the border.
    const int width = rect.right - rect.left - border;
    // These are the inner right and bottom edges, not sizes: a window of 200 by 100 with a border
    // of 2 gives 198 and 98.
    const int height = rect.bottom - rect.top - border;
    for (int bar : {SB_VERT, SB_HORZ}) {
        const ScrollState& s = bar == SB_VERT ? v : h;
        // A bar is created the first time it has to be shown. One that was never shown stays null
        // and is skipped, while one that exists is updated even when it is now hidden.
        QScrollBar* sb = widget->Bar(bar, s.shown);
        if (!sb)
            continue;
        // Keeps the setters below from emitting signals, so a position set by the window is not
        // sent back to it as a user's action.
        const QSignalBlocker blocker(sb);
        // Windows counts the page inside the range, Qt does not. With min 0, max 99 and page 10
        // the last position is 99 - 9 = 90; with page 0 it is 99. A page larger than the range
        // gives min. The 64-bit sums keep page 0 from wrapping and extreme limits from
        // overflowing.
        const int top = static_cast<int>(std::max<std::int64_t>(
            s.min, std::int64_t{s.max} - std::max<std::int64_t>(std::int64_t{s.page} - 1, 0)));
        sb->setRange(s.min, top);
        // At least 1, so that a click beside the thumb still moves when the window gave no page
        // size.
        sb->setPageStep(static_cast<int>(std::max<UINT>(1, s.page)));
        sb->setValue(s.pos);
        sb->setSliderPosition(s.pos);
        // When both bars are shown, each stops kScrollBarSize short of the corner so that they do
        // not overlap there.
        if (bar == SB_VERT)
            sb->setGeometry(width - kScrollBarSize, border, kScrollBarSize,
                            height - border - (h.shown ? kScrollBarSize : 0));
        else
            sb->setGeometry(border, height - kScrollBarSize, width - border - (v.shown ? kScrollBarSize : 0),
                            kScrollBarSize);
        sb->setVisible(s.shown);
    }
}

void SetKeyboardFocus(HWND hwnd) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->setFocus(Qt::OtherFocusReason);
}

void ActivateWidget(HWND hwnd) {
    if (HostWidget* widget = WidgetFor(hwnd); widget && widget->isWindow())
        widget->activateWindow();
}

// Qt lets only a visible widget grab the mouse, so a hidden one is left alone.
void GrabMouse(HWND hwnd, bool grab) {
    HostWidget* widget = WidgetFor(hwnd);
    // The off-screen platform has no pointer to grab; our own capture routes the messages anyway.
    if (!widget || !widget->isVisible() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (grab)
        widget->grabMouse();
    else if (QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
}

// A null cursor hides the pointer over this window, as it does on Windows. A handle without a
// picture leaves the present cursor in place.
void ApplyCursor(HWND hwnd, HCURSOR cursor) {
    HostWidget* widget = WidgetFor(hwnd);
    if (!widget)
        return;
    if (!cursor) {
        widget->setCursor(Qt::BlankCursor);
        return;
    }
    CursorPicture picture;
    if (!GetCursorPicture(cursor, picture))
        return;
    if (!picture.argb.empty()) {
        // Each pixel takes four bytes, so a row of a 32-pixel cursor is 128 bytes. The image only
        // wraps the local picture's memory; the copy below gives the cursor's pixels storage of
        // their own.
        const QImage image(reinterpret_cast<const uchar*>(picture.argb.data()), picture.width, picture.height,
                           picture.width * 4, QImage::Format_ARGB32);
        widget->setCursor(QCursor(QPixmap::fromImage(image.copy()), picture.hotSpot.x, picture.hotSpot.y));
        return;
    }
    widget->setCursor(ShapeOf(static_cast<int>(picture.systemId)));
}

// Does not return until the drag is over: exec runs a Qt event loop meanwhile, so other windows go
// on receiving events. The result is the effect that took place, or DROPEFFECT_NONE if the drag
// was cancelled.
DWORD DragBlocks(const std::vector<std::pair<WORD, std::string>>& blocks, DWORD allowed) {
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : blocks) {
        // Building the string from c_str() cuts it at the first null, so the terminator does not
        // become part of the text. Other formats keep every byte, nulls included, under the type
        // name that DeliverOleDrag reads back.
        if (format == CF_TEXT)
            mime->setText(QString::fromStdString(Cp1252ToUtf8(std::string(bytes.c_str()))));
        else
            mime->setData(QString::fromLatin1(kPrivateFormatPrefix) + QString::number(format),
                          QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (allowed & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    // The drag belongs to the widget under the pointer, the one whose press started it.
    QObject* source = QApplication::widgetAt(QCursor::pos());
    QDrag drag(source ? source : qApp);
    // The drag takes ownership of the mime data, so it must not be deleted here.
    drag.setMimeData(mime);
    switch (drag.exec(actions, (actions & Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction)) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

void SetAcceptDrops(HWND hwnd, bool accept) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->setAcceptDrops(accept);
}

// Only marks the area as dirty. Qt gathers such requests and calls paintEvent later, which reads
// whatever the surface holds by then. A null rect means the whole widget.
void Present(HWND hwnd, const RECT* rect) {
    HostWidget* widget = WidgetFor(hwnd);
    if (!widget)
        return;
    if (rect)
        widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        widget->update();
}

namespace {

// Windows a worker asked to put on screen, taken by the GUI thread all at once. They pass through our own
// lock, not inside the queued event: Qt's queue locks are invisible to a race detector, ours are not, and
// a display thread's many requests for one window become one.
std::mutex s_presentLock;
// Holds a window at most once. While it is not empty, an event that will collect it has been
// posted or is about to be.
std::vector<HWND> s_presentPending;

void PresentPending() {
    std::vector<HWND> pending;
    {
        std::lock_guard lock(s_presentLock);
        // Taking the whole list in one swap keeps the lock short. A request that comes in during
        // the loop below starts a new list and posts its own event, so none is lost.
        pending.swap(s_presentPending);
    }
    // A window destroyed since it asked has no widget any more, and Present passes over it.
    for (HWND hwnd : pending)
        Present(hwnd, nullptr);
}

} // namespace

void RequestPresent(HWND hwnd) {
    // Before the GUI thread has published its pump there is nobody to take the request, so it is
    // dropped.
    Pump* pump = PumpFromAnyThread();
    if (!pump)
        return;
    {
        std::lock_guard lock(s_presentLock);
        if (std::find(s_presentPending.begin(), s_presentPending.end(), hwnd) != s_presentPending.end())
            return; // already asked for, not yet taken
        // Stored before the event is posted, so the event cannot run and miss it. For requests A,
        // B, A: A is stored and posts, B is only stored, and the second A is found already there.
        // One event presents two windows.
        s_presentPending.push_back(hwnd);
        if (s_presentPending.size() > 1)
            return; // the event that takes the first takes this one too
    }
    QCoreApplication::postEvent(pump, new QEvent(Pump::kPresent));
}

// Unlike Present, this runs paintEvent before it returns. That takes the surface's mutex, so a
// caller already holding it would deadlock.
void PresentNow(HWND hwnd) {
    if (HostWidget* widget = WidgetFor(hwnd))
        widget->repaint();
}

// May be called from any thread, since postEvent allows it and also ends a wait in ProcessEvents.
// Before the pump exists it does nothing.
void WakeGui() {
    if (Pump* pump = PumpFromAnyThread())
        QCoreApplication::postEvent(pump, new QEvent(Pump::kWake));
}

void ArmTimer(std::chrono::steady_clock::time_point due) {
    // A QTimer may be started only from its own thread, hence the GUI thread's pump and not the
    // published one.
    Pump* pump = ThePump();
    if (!pump)
        return;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    // The cast drops fractions, so one is added to keep the timer from firing before the time is
    // due: 4.7 ms becomes 4, then 5. A time already 20 ms past gives -19, which is raised to 0.
    // The upper limit is the largest int.
    const int ms = static_cast<int>(std::clamp<long long>(wait.count() + 1, 0, 0x7FFFFFFF));
    // A running timer can only be moved earlier. With 10 ms left, a request for 50 ms is ignored
    // and not remembered, so the later time has to be asked for again once the timer has fired.
    if (pump->m_timer.isActive() && pump->m_timer.remainingTime() <= ms)
        return;
    pump->m_timer.start(ms);
}

void ProcessEvents(bool wait) {
    // With wait set, the call sleeps if nothing is pending until an event arrives, for example one
    // posted by WakeGui. Otherwise it handles what is there and returns.
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    // processEvents alone never runs the deletions that widgets destroyed outside Qt's events asked for
    // (only a running Qt loop would), so each destroyed window kept its widget and backing store. With no Qt
    // event on the stack, nothing can still be using them.
    if (wingdi::OutsideQtEvents())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace winui::backend

// Null on any other thread, because the widget map has no lock. The pointer is only lent: once
// DestroyWidget has run, Qt deletes the widget, so it should not be kept.
QWidget* PlatformWidgetOf(HWND hwnd) {
    if (!winui::backend::IsGuiThread())
        return nullptr;
    return winui::backend::WidgetFor(hwnd);
}
