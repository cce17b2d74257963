// The "Button" class: push buttons, check boxes, radio buttons and group boxes on Qt's buttons, and
// owner-drawn buttons that paint their own surface through the parent's WM_DRAWITEM.
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gdi/dc.h"
#include "platform/gdi/fonts.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_paint.h"

namespace winui::controls {

namespace {

// The Windows behaviour of a click: an automatic box toggles, an automatic radio button is checked (never
// unchecked), and the others leave their state to the program.
template <class Base> class WinButton final : public Base {
public:
    WinButton(QWidget* parent, bool automatic, bool radio) : Base(parent), m_auto(automatic), m_radio(radio) {}

protected:
    void nextCheckState() override {
        if (!m_auto)
            return;
        if (m_radio)
            this->setChecked(true);
        else
            Base::nextCheckState();
    }

private:
    const bool m_auto;
    const bool m_radio;
};

// A push button; the default one, which Enter presses, has Windows' black line round it. It remembers the
// bitmap BM_SETIMAGE gave it (the program owns the bitmap).
class PushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    HBITMAP m_bitmap = nullptr;
    // The pushed look set by BM_SETSTATE: a window's highlight state, kept until changed again or until a
    // click of the mouse ends it, never dropped with the focus as a press of Qt's own is.
    bool m_highlight = false;

    void SetHighlight(bool on) {
        m_highlight = on;
        setDown(on);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QPushButton::focusOutEvent(event);
        if (m_highlight && !isDown())
            setDown(true);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The click ends the highlight; its handler may set it again.
        m_highlight = false;
        QPushButton::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!isDefault())
            return;
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

DWORD TypeOf(DWORD style) {
    return style & BS_TYPEMASK;
}

// The text with its '&' mark shown underlined, and no Qt shortcut of its own: Alt+letter is the dialog
// manager's, which finds the control as Windows does.
void SetButtonText(QAbstractButton* button, const char* text) {
    button->setText(ToQt(text ? text : ""));
    button->setShortcut(QKeySequence());
}

// A BS_BITMAP push button shows its picture and never its text, which stays the window's.
bool PictureOnly(const QAbstractButton* button, DWORD style) {
    return (style & BS_BITMAP) && qobject_cast<const QPushButton*>(button);
}

bool IsOwnerDraw(HWND hwnd) {
    return TypeOf(StyleOf(hwnd)) == BS_OWNERDRAW;
}

// Owner-drawn buttons keep their state in the window's extra word.
constexpr LONG_PTR kPushed = 1;
constexpr LONG_PTR kTracking = 2; // the mouse pressed it and is held

LONG_PTR StateOf(HWND hwnd) {
    return GetWindowLongPtrA(hwnd, 0);
}

// Unchecks the other automatic radio buttons of the group (the siblings between two WS_GROUP windows).
void UncheckGroup(HWND hwnd) {
    HWND first = hwnd;
    for (int n = 0; n < 1024 && !(StyleOf(first) & WS_GROUP); ++n) {
        const HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (StyleOf(h) & WS_GROUP))
            break;
        char name[16];
        if (h != hwnd && GetClassNameA(h, name, sizeof name) && std::string_view(name) == WC_BUTTONA &&
            TypeOf(StyleOf(h)) == BS_AUTORADIOBUTTON)
            SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

QWidget* MakeButton(HWND hwnd, QWidget* host, DWORD style, const char* text) {
    const DWORD type = TypeOf(style);
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_OWNERDRAW:
    case BS_USERBUTTON:
        return nullptr;
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(ToQt(text), host);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAutoFillBackground(true);
        // A group box frames its siblings: under them, and never in the way of their mouse.
        host->setAttribute(Qt::WA_TransparentForMouseEvents);
        host->lower();
        box->setProperty(kCtlColorProperty, WM_CTLCOLORSTATIC);
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new WinButton<QCheckBox>(host, type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE, false);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new WinButton<QRadioButton>(host, type == BS_AUTORADIOBUTTON, true);
        radio->setAutoExclusive(false); // groups follow WS_GROUP, not Qt's parents
        button = radio;
        break;
    }
    default: {
        auto* push = new PushButton(host);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    SetButtonText(button, PictureOnly(button, style) ? "" : text);
    button->setAutoFillBackground(true);
    if (!qobject_cast<QPushButton*>(button))
        button->setProperty(kCtlColorProperty, WM_CTLCOLORSTATIC);
    QObject::connect(button, &QAbstractButton::clicked, button, [hwnd, type] {
        if (type == BS_AUTORADIOBUTTON)
            UncheckGroup(hwnd);
        NotifyCommand(hwnd, BN_CLICKED);
    });
    return button;
}

// Asks the parent to draw the button into its surface.
void DrawOwnerDrawn(HWND hwnd, HDC hdc, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    const LONG_PTR state = StateOf(hwnd);
    if (state & kPushed)
        dis.itemState |= ODS_SELECTED;
    if (GetFocus() == hwnd)
        dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    GetClientRect(hwnd, &dis.rcItem);
    // The parent draws with the button's own font, as Windows selects it into the item's DC: a text measured
    // and drawn in the DC's default font would be bolder and wider than the button's.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font ? SelectObject(hdc, font) : nullptr;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    if (previous)
        SelectObject(hdc, previous);
}

void PaintOwnerDrawn(HWND hwnd) {
    PAINTSTRUCT ps;
    if (const HDC hdc = BeginPaint(hwnd, &ps)) {
        DrawOwnerDrawn(hwnd, hdc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
    }
}

// A change of state is drawn at once, before anything is told of it, as Windows' button does.
void RedrawNow(HWND hwnd, UINT action) {
    if (const HDC hdc = GetDC(hwnd)) {
        DrawOwnerDrawn(hwnd, hdc, action);
        ReleaseDC(hwnd, hdc);
    }
}

void SetStateOf(HWND hwnd, LONG_PTR state) {
    if (state != StateOf(hwnd)) {
        const bool pushChanged = (state ^ StateOf(hwnd)) & kPushed;
        SetWindowLongPtrA(hwnd, 0, state);
        if (pushChanged)
            RedrawNow(hwnd, ODA_SELECT);
    }
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The owner-drawn button's own handling of input, as Windows' button does it. True when handled.
bool OwnerDrawnInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDBLCLK:
        NotifyCommand(hwnd, BN_DOUBLECLICKED);
        if (!IsWindow(hwnd))
            return true;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetStateOf(hwnd, kPushed | kTracking);
        return true;
    case WM_MOUSEMOVE:
        if (StateOf(hwnd) & kTracking)
            SetStateOf(hwnd, kTracking | (Inside(hwnd, lParam) ? kPushed : 0));
        return true;
    case WM_LBUTTONUP: {
        const LONG_PTR state = StateOf(hwnd);
        if (!(state & kTracking))
            return true;
        const bool click = (state & kPushed) && Inside(hwnd, lParam);
        SetStateOf(hwnd, 0);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (click)
            NotifyCommand(hwnd, BN_CLICKED);
        return true;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            SetStateOf(hwnd, 0);
        return true;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !(StateOf(hwnd) & kTracking))
            SetStateOf(hwnd, kPushed);
        return wParam == VK_SPACE;
    case WM_KEYUP:
        if (wParam == VK_SPACE && StateOf(hwnd) == kPushed) {
            SetStateOf(hwnd, 0);
            NotifyCommand(hwnd, BN_CLICKED);
        }
        return wParam == VK_SPACE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (msg == WM_KILLFOCUS && (StateOf(hwnd) & kPushed) && !(StateOf(hwnd) & kTracking))
            SetStateOf(hwnd, 0);
        RedrawNow(hwnd, ODA_FOCUS);
        return false;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return false;
    case WM_PAINT:
        PaintOwnerDrawn(hwnd);
        return true;
    case WM_ERASEBKGND:
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_STYLECHANGED && wParam == static_cast<WPARAM>(GWL_STYLE) && lParam &&
        TypeOf(reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew) == BS_OWNERDRAW && WidgetOf(hwnd)) {
        // Made owner-drawn after creation (as dialogs do with the buttons they colour).
        DetachWidget(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    auto* button = WidgetAs<QAbstractButton>(hwnd);
    switch (msg) {
    case BM_GETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(button))
            return box->checkState() == Qt::Checked         ? BST_CHECKED
                   : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                             : BST_UNCHECKED;
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            const QSignalBlocker quiet(box);
            box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                               : wParam == BST_INDETERMINATE && box->isTristate() ? Qt::PartiallyChecked
                                                                                   : Qt::Unchecked);
        } else if (button && button->isCheckable()) {
            const QSignalBlocker quiet(button);
            button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case BM_GETSTATE: {
        LRESULT state = ButtonProc(hwnd, BM_GETCHECK, 0, 0);
        if (button ? button->isDown() : (StateOf(hwnd) & kPushed) != 0)
            state |= BST_PUSHED;
        if (GetFocus() == hwnd)
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE:
        if (auto* push = dynamic_cast<PushButton*>(button))
            push->SetHighlight(wParam != 0);
        else if (button)
            button->setDown(wParam != 0);
        else if (IsOwnerDraw(hwnd))
            SetStateOf(hwnd, wParam ? (StateOf(hwnd) | kPushed) : (StateOf(hwnd) & ~kPushed));
        return 0;
    case BM_CLICK: {
        // As a click of the mouse in the button's corner.
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (IsWindow(hwnd))
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    }
    case BM_SETSTYLE: {
        const DWORD style = (StyleOf(hwnd) & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setDefault(TypeOf(style) == BS_DEFPUSHBUTTON);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_SETIMAGE: {
        auto* push = dynamic_cast<PushButton*>(button);
        if (wParam != IMAGE_BITMAP || !push)
            return 0;
        const HBITMAP old = push->m_bitmap;
        push->m_bitmap = reinterpret_cast<HBITMAP>(lParam);
        const QPixmap picture = QPixmap::fromImage(ImageOfBitmap(push->m_bitmap));
        push->setIcon(QIcon(picture));
        push->setIconSize(picture.size());
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: {
        auto* push = dynamic_cast<PushButton*>(button);
        return wParam == IMAGE_BITMAP && push ? reinterpret_cast<LRESULT>(push->m_bitmap) : 0;
    }
    case WM_SETTEXT:
        if (button)
            SetButtonText(button,
                          PictureOnly(button, StyleOf(hwnd)) ? "" : reinterpret_cast<const char*>(lParam));
        else if (auto* box = WidgetAs<QGroupBox>(hwnd))
            box->setTitle(ToQt(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        else
            InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (StyleOf(hwnd) & BS_NOTIFY)
            NotifyCommand(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        break;
    default:
        break;
    }
    if (!button && IsOwnerDraw(hwnd) && OwnerDrawnInput(hwnd, msg, wParam, lParam))
        return 0;
    return DefControlProc(hwnd, msg, wParam, lParam);
}

const ControlClassRegistrar kButton{{WC_BUTTONA, ButtonProc, MakeButton, CS_DBLCLKS, WM_CTLCOLORBTN}};

} // namespace

} // namespace winui::controls
