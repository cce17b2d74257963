// Controls backed by Qt widgets: the widget made for a control window, the input it gets turned into the
// window's messages and replayed from them, its colours asked of the parent, and the notifications.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/font_engine.h"
#include "platform/gdi/detail/pen_brush_objects.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/dlg_codes.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/codepage.h"

namespace winui::controls {

namespace {

// Marks the window's own widget of a control, with the HWND.
constexpr const char* kHostProperty = "galdricControl";

// Events we replay into a control's widget pass the filter that turns a person's input into messages. The
// mark names the control: a handler of the replayed event may run a modal loop, and input reaching another
// control meanwhile (a message box's button) is a person's, to be turned into messages as ever.
thread_local std::vector<const QWidget*> t_replaying;

struct ReplayScope {
    explicit ReplayScope(const QWidget* host) { t_replaying.push_back(host); }
    ~ReplayScope() { t_replaying.pop_back(); }
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;
};

struct Attached {
    QPointer<QWidget> host;
    QPointer<QWidget> widget;
    QPointer<QWidget> grab; // the widget a pressed button went to, until released
    const ControlClass* cls = nullptr;
    bool coloured = false;  // the palette carries a parent's colours
    COLORREF text = 0;
    COLORREF back = 0;
    HBRUSH pattern = nullptr; // the parent's pattern brush shown
    bool transparent = false;
    bool autoFill = false;  // as the class made the widget
};

// GUI thread only.
std::unordered_map<HWND, Attached>& AttachedControls() {
    static auto* attached = new std::unordered_map<HWND, Attached>;
    return *attached;
}

Attached* Find(HWND hwnd) {
    auto it = AttachedControls().find(hwnd);
    if (it == AttachedControls().end() || !it->second.widget)
        return nullptr;
    return &it->second;
}

HWND ParentOf(HWND hwnd, UINT_PTR& id) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    id = w->id;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

Qt::KeyboardModifiers ModifiersNow() {
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) & 0x8000)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons ButtonsOf(WPARAM keys) {
    return Qt::MouseButtons::fromInt(PlatformQtButtonsOf(static_cast<unsigned>(keys)));
}

Qt::KeyboardModifiers ModifiersOf(WPARAM keys) {
    Qt::KeyboardModifiers m;
    if (keys & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        m |= Qt::ControlModifier;
    return m;
}

// The widget under a client point: the deepest child that is not a window of its own.
QWidget* TargetAt(QWidget* widget, const QPoint& client) {
    QWidget* child = widget->childAt(client);
    if (!child || child->isWindow())
        return widget;
    return child;
}

QWidget* KeyTarget(QWidget* widget) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus)))
        return focus;
    QWidget* proxy = widget;
    for (int depth = 0; proxy->focusProxy() && depth < 8; ++depth)
        proxy = proxy->focusProxy();
    return proxy;
}

// Clicks passed on or replayed come from a device of their own: Qt finds a person's double click from the
// last press of the same device, and another press sent on that device made the second press of each double
// click a first one.
const QPointingDevice* ReplayDevice() {
    static const auto* device =
        new QPointingDevice("replayed input", 0x47a1, QInputDevice::DeviceType::Mouse,
                            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    return device;
}

void ReplayMouse(Attached& a, UINT msg, WPARAM wParam, LPARAM lParam) {
    const QPoint client(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        button = Qt::LeftButton;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        button = Qt::RightButton;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        button = Qt::MiddleButton;
        break;
    default:
        break;
    }
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        type = QEvent::MouseButtonDblClick;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        type = QEvent::MouseButtonRelease;
        break;
    default:
        break;
    }
    QWidget* target = a.grab ? a.grab.data() : TargetAt(a.widget, client);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        a.grab = target;
    const QPointF local = target->mapFrom(a.widget.data(), QPointF(client));
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button, ButtonsOf(wParam), ModifiersOf(wParam), ReplayDevice());
    ReplayScope scope(a.host);
    QApplication::sendEvent(target, &event);
}

void ReplayWheel(Attached& a, WPARAM wParam, LPARAM lParam) {
    QPoint global(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const QPoint client = a.widget->mapFromGlobal(global);
    QWidget* target = TargetAt(a.widget, client);
    const QPointF local = target->mapFrom(a.widget.data(), QPointF(client));
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta),
                      ButtonsOf(GET_KEYSTATE_WPARAM(wParam)), ModifiersOf(GET_KEYSTATE_WPARAM(wParam)),
                      Qt::NoScrollPhase, false);
    ReplayScope scope(a.host);
    QApplication::sendEvent(target, &event);
}

void ReplayKey(Attached& a, UINT msg, WPARAM wParam) {
    QWidget* target = KeyTarget(a.widget);
    if (msg == WM_CHAR) {
        const auto ch = static_cast<unsigned char>(wParam & 0xFF);
        int key = Qt::Key_unknown;
        QString text;
        if (ch == '\b')
            key = Qt::Key_Backspace;
        else if (ch == '\r')
            key = Qt::Key_Return;
        else if (ch < 0x20 || ch == 0x7F)
            return; // control characters: their keys did their work
        else
            text = ToQt(std::string_view(reinterpret_cast<const char*>(&ch), 1));
        QKeyEvent event(QEvent::KeyPress, key, ModifiersNow() & ~Qt::ControlModifier, text);
        ReplayScope scope(a.host);
        QApplication::sendEvent(target, &event);
        return;
    }
    const int vk = static_cast<int>(wParam);
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    // Backspace and Return type a character: the widget gets them from WM_CHAR. Tab moves the focus
    // through the dialog's messages, never through Qt's own chain.
    if ((down && (vk == VK_BACK || vk == VK_RETURN)) || vk == VK_TAB)
        return;
    const int key = PlatformQtKeyOf(vk);
    if (key == Qt::Key_unknown && !(down && (ModifiersNow() & Qt::ControlModifier)))
        return;
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key == Qt::Key_unknown ? vk : key,
                    ModifiersNow());
    ReplayScope scope(a.host);
    QApplication::sendEvent(target, &event);
}

// The tile of a pattern brush as Qt paints it; a monochrome pattern in the DC's text colour (0 bits) and
// background colour (1 bits). Null for a brush that is no pattern.
QImage PatternTile(HBRUSH brush, COLORREF text, COLORREF back) {
    const std::shared_ptr<wingdi::BrushObject> object = wingdi::ResolveBrush(brush);
    if (!object || object->Pattern().pixels.empty())
        return {};
    const wingdi::BrushPattern& pattern = object->Pattern();
    QImage tile(pattern.width, pattern.height, QImage::Format_RGB32);
    if (tile.isNull())
        return {};
    const auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    std::size_t i = 0;
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x, ++i) {
            const std::uint32_t p = pattern.pixels[i];
            tile.setPixel(x, y, pattern.monochrome ? rgb(p ? back : text) : (0xFF000000u | p));
        }
    return tile;
}

// Asks the parent for the control's colours and shows them.
void ApplyColours(HWND hwnd, Attached& a) {
    UINT_PTR id = 0;
    const HWND parent = ParentOf(hwnd, id);
    const QVariant own = a.widget->property(kCtlColorProperty);
    const UINT ask = own.isValid() ? own.toUInt() : a.cls->ctlColor;
    if (!parent || !ask)
        return;
    const HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, ask, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    const COLORREF text = GetTextColor(hdc);
    const COLORREF textBack = GetBkColor(hdc);
    const bool transparentText = GetBkMode(hdc) == TRANSPARENT;
    ReleaseDC(hwnd, hdc);
    if (!a.widget)
        return;
    LOGBRUSH lb{};
    const bool solid = brush && GetObjectA(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID;
    const bool hollow = brush && lb.lbStyle == BS_NULL;
    // The answer DefWindowProc gives leaves the widget in its own colours.
    HDC probe = GetDC(hwnd);
    const auto standard = reinterpret_cast<HBRUSH>(DefWindowProcA(parent, ask,
                                                                 reinterpret_cast<WPARAM>(probe), 0));
    const COLORREF standardText = GetTextColor(probe);
    ReleaseDC(hwnd, probe);
    const bool coloured = brush && (brush != standard || text != standardText);
    // A pattern is told by its brush (a parent keeps one); other brushes by their colour.
    const HBRUSH pattern = brush && lb.lbStyle == BS_PATTERN ? brush : nullptr;
    if (coloured == a.coloured &&
        (!coloured || (a.text == text && a.back == lb.lbColor && a.pattern == pattern &&
                       a.transparent == (hollow || transparentText))))
        return;
    a.coloured = coloured;
    a.text = text;
    a.back = lb.lbColor;
    a.pattern = pattern;
    a.transparent = hollow || transparentText;
    if (!coloured) {
        a.widget->setPalette(QPalette());
        a.widget->setAutoFillBackground(a.autoFill);
        return;
    }
    QPalette palette = a.widget->palette();
    const QColor ink(GetRValue(text), GetGValue(text), GetBValue(text));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Active, role, ink), palette.setColor(QPalette::Inactive, role, ink);
    const QImage tile = pattern ? PatternTile(pattern, text, textBack) : QImage();
    if (solid) {
        const QColor fill(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor));
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, fill);
    } else if (!tile.isNull()) {
        // A pattern brush fills as GDI fills it: the tile repeated from the control's top-left corner. Parts
        // a style paints in one colour (a scroll bar's groove) take the tile's first pixel.
        const QBrush pattern(QColor::fromRgb(tile.pixel(0, 0)), QPixmap::fromImage(tile));
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setBrush(role, pattern);
    }
    a.widget->setPalette(palette);
    a.widget->setAutoFillBackground((solid && !hollow) || !tile.isNull());
}

// Shows the widget in the window's font (WM_SETFONT), sized in pixels as GDI sizes it.
void ApplyFont(QWidget* widget, HGDIOBJ font) {
    LOGFONTA lf{};
    if (!font || GetObjectA(font, sizeof lf, &lf) != sizeof lf) {
        widget->setFont(QFont());
        return;
    }
    std::shared_ptr<const wingdi::RealizedFont> realized = wingdi::RealizeFont(lf);
    if (!realized)
        return;
    QFont qfont(QString::fromStdString(realized->Family()));
    qfont.setPixelSize(std::max(1, realized->Metrics().em));
    qfont.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    qfont.setItalic(lf.lfItalic != 0);
    qfont.setUnderline(lf.lfUnderline != 0);
    widget->setFont(qfont);
}

// Turns what a person does to the widget into the control window's messages (through the window's own
// widget, as if the input had reached it), and keeps the widget fitted and coloured.
class InputFilter final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            if (HWND hwnd = HostHwnd(widget, true)) {
                if (Attached* a = Find(hwnd))
                    a->widget->setGeometry(0, 0, widget->width(), widget->height());
            }
            return false;
        case QEvent::Paint:
            if (HWND hwnd = HostHwnd(widget, false))
                if (Attached* a = Find(hwnd))
                    if (a->widget == widget)
                        ApplyColours(hwnd, *a);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        if (Replaying(widget)) {
            // A replayed event the widget ignored climbs to the window's own widget: it was a message already.
            return widget->property(kHostProperty).isValid();
        }
        const HWND hwnd = HostHwnd(widget, false);
        Attached* a = hwnd ? Find(hwnd) : nullptr;
        if (!a || !a->host || widget == a->host)
            return false;
        QWidget* host = a->host;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
            QApplication::sendEvent(host, &copy);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF p = HostPoint(host, widget, wheel->position());
            QWheelEvent copy(p, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                             wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(host, &copy);
            return true;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF p = HostPoint(host, widget, mouse->position());
        QMouseEvent copy(mouse->type(), p, p, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                         mouse->modifiers(), ReplayDevice());
        QApplication::sendEvent(host, &copy);
        return true;
    }

private:
    // A point of a widget inside the control, in the control's window: the host holds the widget, so the
    // widget maps to it (the host never maps from a widget below it).
    static QPointF HostPoint(const QWidget* host, const QWidget* widget, const QPointF& point) {
        return host->isAncestorOf(widget) ? widget->mapTo(host, point)
                                          : host->mapFromGlobal(widget->mapToGlobal(point));
    }

    // Whether the widget belongs to a control whose event is being replayed.
    static bool Replaying(const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (w->property(kHostProperty).isValid())
                return std::find(t_replaying.begin(), t_replaying.end(), w) != t_replaying.end();
            if (w->isWindow())
                break;
        }
        return false;
    }

    // The control window a widget belongs to: the host itself, or the host above a widget of a control.
    static HWND HostHwnd(QWidget* widget, bool hostOnly) {
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            const QVariant v = w->property(kHostProperty);
            if (v.isValid())
                return reinterpret_cast<HWND>(v.value<quintptr>());
            if (hostOnly || w->isWindow())
                break;
        }
        return nullptr;
    }
};

InputFilter* Filter() {
    static auto* filter = new InputFilter; // lives as long as the application's widgets
    return filter;
}

void Watch(QWidget* widget) {
    widget->installEventFilter(Filter());
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (!child->isWindow())
            child->installEventFilter(Filter());
}

} // namespace

ControlClassRegistrar::ControlClassRegistrar(const ControlClass& cls) : m_cls(cls) {
    RegisterControlClass(m_cls);
}

bool AttachWidget(HWND hwnd, const ControlClass& cls, DWORD style, const char* text) {
    QWidget* host = PlatformWidgetOf(hwnd);
    if (!host || !cls.make)
        return false;
    QWidget* widget = cls.make(hwnd, host, style, text ? text : "");
    if (!widget)
        return false;
    host->setProperty(kHostProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
    widget->setGeometry(0, 0, host->width(), host->height());
    if (widget->focusPolicy() != Qt::NoFocus) {
        host->setFocusProxy(widget);
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    Attached a;
    a.host = host;
    a.widget = widget;
    a.cls = &cls;
    a.autoFill = widget->autoFillBackground();
    AttachedControls()[hwnd] = a;
    host->installEventFilter(Filter());
    Watch(widget);
    QObject::connect(host, &QObject::destroyed, [hwnd] { AttachedControls().erase(hwnd); });
    widget->show();
    return true;
}

void DetachWidget(HWND hwnd) {
    if (!PlatformWidgetOf(hwnd))
        return;
    auto it = AttachedControls().find(hwnd);
    if (it == AttachedControls().end())
        return;
    const Attached a = it->second;
    AttachedControls().erase(it);
    if (a.host)
        a.host->setFocusProxy(nullptr);
    if (a.widget) {
        a.widget->hide();
        a.widget->deleteLater(); // it may be inside one of its own events
    }
}

QWidget* WidgetOf(HWND hwnd) {
    if (!PlatformWidgetOf(hwnd)) // off the GUI thread, or no widget
        return nullptr;
    Attached* a = Find(hwnd);
    return a ? a->widget.data() : nullptr;
}

LRESULT DefControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Attached* a = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)
                      ? (PlatformWidgetOf(hwnd) ? Find(hwnd) : nullptr)
                      : nullptr;
    switch (msg) {
    case WM_GETDLGCODE: // what the control wants of the keyboard inside a dialog
        return static_cast<LRESULT>(BuiltInDlgCode(hwnd));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (a && a->widget->focusPolicy() != Qt::NoFocus && GetFocus() != hwnd)
            SetFocus(hwnd);
        a = PlatformWidgetOf(hwnd) ? Find(hwnd) : nullptr; // the focus handlers may have destroyed it
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        if (a) {
            ReplayMouse(*a, msg, wParam, lParam);
            if (Attached* again = PlatformWidgetOf(hwnd) ? Find(hwnd) : nullptr)
                if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                    again->grab = nullptr;
            return 0;
        }
        break;
    case WM_SETFONT: {
        const LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        if (QWidget* widget = WidgetOf(hwnd))
            ApplyFont(widget, reinterpret_cast<HGDIOBJ>(wParam));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_MOUSEWHEEL:
        if (a) {
            ReplayWheel(*a, wParam, lParam);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (a) {
            ReplayKey(*a, msg, wParam);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The system keys go on to the default procedure too (Alt+F4 closes the control's window).
        if (a)
            ReplayKey(*a, msg, wParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void NotifyCommand(HWND control, UINT code) {
    UINT_PTR id = 0;
    const HWND parent = ParentOf(control, id);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                     reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header) {
    UINT_PTR id = 0;
    const HWND parent = ParentOf(control, id);
    header.hwndFrom = control;
    header.idFrom = id;
    return parent ? SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header)) : 0;
}

void NotifyScroll(HWND control, bool vertical, UINT code, int pos) {
    UINT_PTR id = 0;
    const HWND parent = ParentOf(control, id);
    if (parent)
        SendMessageA(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(control));
}

QString ToQt(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

LRESULT CopyOut(const std::string& text, char* out, std::size_t count) {
    if (!out || count == 0)
        return 0;
    const std::size_t n = std::min(text.size(), count - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

int FindItem(int count, const std::function<QString(int)>& textOf, int start, const QString& what, bool exact) {
    if (count <= 0)
        return -1;
    if (start < -1 || start >= count)
        start = -1;
    for (int n = 1; n <= count; ++n) {
        const int i = (start + n) % count;
        const QString text = textOf(i);
        if (exact ? text.compare(what, Qt::CaseInsensitive) == 0 : text.startsWith(what, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QImage ImageOfBitmap(HBITMAP bitmap) {
    auto object = wingdi::ResolveBitmap(bitmap);
    if (!object || !object->GetSurface())
        return QImage();
    const wingdi::Surface& s = *object->GetSurface();
    std::lock_guard<std::mutex> guard(s.Mutex());
    return QImage(s.Bits(), s.Width(), s.Height(), static_cast<qsizetype>(s.Format().stride), QImage::Format_RGB32)
        .copy();
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

} // namespace winui::controls

int PlatformQtButtonsOf(unsigned keys) {
    Qt::MouseButtons b;
    if (keys & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        b |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b.toInt();
}

int PlatformQtKeyOf(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_SHIFT:
        return Qt::Key_Shift;
    case VK_CONTROL:
        return Qt::Key_Control;
    case VK_MENU:
        return Qt::Key_Alt;
    case VK_OEM_MINUS:
        return Qt::Key_Minus;
    case VK_OEM_PERIOD:
        return Qt::Key_Period;
    case VK_OEM_COMMA:
        return Qt::Key_Comma;
    case VK_OEM_PLUS:
        return Qt::Key_Plus;
    default:
        return Qt::Key_unknown;
    }
}
