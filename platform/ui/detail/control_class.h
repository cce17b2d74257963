#pragma once
// Built-in window classes backed by a Qt widget (buttons, edits, lists, the common controls), for the
// platform's own use. A control class is a window class whose procedure answers the class's messages and a
// factory making the Qt widget that fills the control's client area (windows made on the GUI thread only).
//
// Input goes the Windows way: what the user does to the widget is turned into messages queued to the control
// window (WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR...), so that a subclass procedure or a class-library wrapper
// sees them first and may drop them; whatever reaches the class procedure is handed to DefControlProc, which
// replays it into the widget. The widget's signals become notifications to the parent through NotifyCommand,
// NotifyParent and NotifyScroll; a class blocks its widget's signals while it answers a message, since a
// change made by a message is not notified on Windows either. The control asks its parent for its colours
// (the class's WM_CTLCOLOR* message) each time the widget paints, and shows the returned brush and text
// colour. A widget-less control (an owner-drawn button) paints its retained surface like any window.
//
// A new class, in one file of platform/ui:
//   QWidget* MakeFoo(HWND hwnd, QWidget* host, DWORD style, const char* text) { return new QFoo(host); }
//   LRESULT CALLBACK FooProc(HWND h, UINT m, WPARAM w, LPARAM l) {
//       if (m == FOOM_SETTHING) { ... WidgetAs<QFoo>(h) ... return 0; }
//       return controls::DefControlProc(h, m, w, l);
//   }
//   const controls::ControlClassRegistrar kFoo{{"SysFoo32", FooProc, MakeFoo, 0, 0}};
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"

class QImage;
class QString;
class QWidget;

namespace winui::controls {

// Makes the control's widget as a child of host (which the window manager keeps filling the client
// area); text is the window name given to CreateWindowEx. nullptr: the control has no widget.
using WidgetFactory = QWidget* (*)(HWND hwnd, QWidget* host, DWORD style, const char* text);

struct ControlClass {
    const char* name;   // compared ignoring case, as every class name
    WNDPROC proc;       // the class procedure
    WidgetFactory make; // nullptr: never a widget
    UINT classStyle;    // CS_ bits
    UINT ctlColor;      // the WM_CTLCOLOR* message asked of the parent before painting, 0 for none
};

// Registers the class for the whole process at load time (a static object in the class's file).
class ControlClassRegistrar {
public:
    explicit ControlClassRegistrar(const ControlClass& cls);

private:
    const ControlClass m_cls; // the window class points here
};

// A widget property naming the WM_CTLCOLOR* message of one control when its class asks another (a check
// box asks WM_CTLCOLORSTATIC where a push button asks WM_CTLCOLORBTN).
inline constexpr const char* kCtlColorProperty = "galdricCtlColor";

// Called by CreateWindowEx on the GUI thread: makes the widget of a control class's window. False when
// there is none.
bool AttachWidget(HWND hwnd, const ControlClass& cls, DWORD style, const char* text);

// Drops the control's widget (a button turned owner-drawn paints its own surface from then on).
void DetachWidget(HWND hwnd);

// The control's widget (GUI thread), or nullptr.
QWidget* WidgetOf(HWND hwnd);
template <class W> W* WidgetAs(HWND hwnd) {
    return dynamic_cast<W*>(WidgetOf(hwnd));
}

// The default of every control procedure: input replayed into the widget (a button press also takes the
// focus, as a control does when clicked), the rest to DefWindowProc.
LRESULT DefControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_COMMAND (id, code) sent to the control's parent. Nothing for a control without a parent.
void NotifyCommand(HWND control, UINT code);
// WM_NOTIFY sent to the parent with hwndFrom and idFrom filled in; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR& header);
// WM_HSCROLL or WM_VSCROLL sent to the parent: MAKEWPARAM(code, pos), the control in lParam.
void NotifyScroll(HWND control, bool vertical, UINT code, int pos);

// Text between the system's Windows-1252 strings and Qt.
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);
// Copies text into a caller's buffer of count characters (terminator included), as WM_GETTEXT does; the
// number copied without the terminator.
LRESULT CopyOut(const std::string& text, char* out, std::size_t count);

// The first item after start (-1: from the top), wrapping round, whose text equals what (exact) or begins
// with it, ignoring case as the list controls do; -1 when none.
int FindItem(int count, const std::function<QString(int)>& textOf, int start, const QString& what, bool exact);

// A copy of a bitmap's pixels; a null image for a bad handle.
QImage ImageOfBitmap(HBITMAP bitmap);

// The control's style bits (GWL_STYLE).
DWORD StyleOf(HWND hwnd);

} // namespace winui::controls
