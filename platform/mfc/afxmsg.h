/*
 * Builds message map tables whose entries each pair a message, a code and an id range with a small
 * function template instantiated on one member function. When an entry is chosen, that function
 * casts the target to the handler's class, unpacks the AFX_CALL into typed arguments and calls the
 * member. Its BOOL return says whether the message was handled, while the handler's own answer
 * travels apart, in c.result or through a notification's pResult. Because the member is a template
 * argument, a handler whose signature does not fit its row fails to compile. Each table also
 * points to its base class's table, forming a chain.
 */
#pragma once
// Message map tables: DECLARE_MESSAGE_MAP in a class, BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP in its source,
// with one row per handled message, command or notification. Each ON_WM_ row names the handler the class
// library gives that message (ON_WM_SIZE calls OnSize), with the class library's arguments.
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CPoint.h"
#include "platform/platform_api.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

// Only pointers to these classes are passed on here, so declarations are enough.
class CWnd;
class CDC;
class CScrollBar;
class CMenu;

#define afx_msg

// The reflected copies of messages a parent hands back to the child control that sent them.
#define WM_REFLECT_BASE 0xBC00
// The class library's single colour message for every WM_CTLCOLOR* kind (nCtlColor tells them apart).
#define WM_CTLCOLOR 0x0019
// The kinds follow the order of the Win32 messages, so a kind is the message less
// WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC gives 0x0138 - 0x0132 = 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6


namespace afx {

// Has no general definition, so a row can only name what the specialisation below matches: a
// non-const member function that is not noexcept.
template <class T> struct MemberOf;
// Class is the class that declares the member. For an inherited handler that is the base, even
// when the row names it through the derived class.
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

// The cast is unchecked: the target must really be an object of the handler's class. It also
// adjusts the pointer when CCmdTarget is not at the start of that object.
template <auto F> typename MemberOf<decltype(F)>::Class* Self(CCmdTarget* target) {
    return static_cast<typename MemberOf<decltype(F)>::Class*>(target);
}

// The window a handle names, as the class library hands it to handlers (see CWnd::FromHandle).
PLATFORM_API CWnd* WndOf(WPARAM handle);
// For messages that carry their window in lParam, such as WM_CAPTURECHANGED and WM_HSCROLL.
PLATFORM_API CWnd* WndOfL(LPARAM handle);
PLATFORM_API CDC* DcOf(WPARAM handle);
PLATFORM_API CPoint PointOf(LPARAM lParam);
PLATFORM_API CMenu* MenuOf(WPARAM handle);

// Passes both parameters on raw. The handler must return a value, since it becomes the message's
// result; a void handler does not compile here.
template <auto F> BOOL Message(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(c.wParam, c.lParam);
    return TRUE;
}
template <auto F> BOOL Command(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL&) {
    (Self<F>(t)->*F)();
    return TRUE;
}
// The handler gets the id that arrived, so that one function can tell the commands of its range
// apart.
template <auto F> BOOL CommandRange(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(c.nID);
    return TRUE;
}
// pExtra is cast without a check, so whoever dispatches CN_UPDATE_COMMAND_UI must put a CCmdUI
// there.
template <auto F> BOOL Update(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<CCmdUI*>(c.pExtra));
    return TRUE;
}
// Here pExtra must point to an AFX_NOTIFY. The handler answers the control by writing through
// pResult; c.result is not touched.
template <auto F> BOOL Notify(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
    (Self<F>(t)->*F)(n->pNMHDR, n->pResult);
    return TRUE;
}
// As Notify, with the control's id in front, because a range can cover several controls.
template <auto F> BOOL NotifyRange(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
    (Self<F>(t)->*F)(c.nID, n->pNMHDR, n->pResult);
    return TRUE;
}
// A handler that says whether it handled the notification; FALSE lets the routing go on.
template <auto F> BOOL NotifyEx(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);
    // The handler's BOOL is the routing answer only; the answer for the control still goes through
    // pResult. The id is passed even for a single-id row, so ON_NOTIFY_EX and ON_NOTIFY_EX_RANGE
    // share one handler signature.
    return (Self<F>(t)->*F)(c.nID, n->pNMHDR, n->pResult);
}
// For messages whose parameters the handler does not need; it leaves c.result alone.
template <auto F> BOOL Void(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL&) {
    (Self<F>(t)->*F)();
    return TRUE;
}
// The result decides whether the window lives: for WM_CREATE, 0 goes on and -1 makes the creation
// fail.
template <auto F> BOOL Create(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}
// wParam is the kind of sizing (SIZE_MINIMIZED and so on). lParam packs the client width low and
// the height high: 0x01E00280 arrives as 640, 480.
template <auto F> BOOL Size(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)),
                     static_cast<short>(HIWORD(c.lParam)));
    return TRUE;
}
// The casts to short keep the sign of positions left of or above the origin: a low word of 0xFF9C
// is x = -100, and without the cast it would be 65436.
template <auto F> BOOL Move(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)));
    return TRUE;
}
// wParam holds the MK_ flags of the keys and buttons that are down. Moves, presses, releases and
// double clicks all share this form.
template <auto F> BOOL Mouse(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), PointOf(c.lParam));
    return TRUE;
}
// The high word is signed: 0xFF88 is -120, one notch towards the user. Unlike the Mouse messages,
// the point is in screen coordinates.
template <auto F> BOOL Wheel(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), static_cast<short>(HIWORD(c.wParam)),
                                PointOf(c.lParam));
    return TRUE;
}
// Splits lParam into the repeat count and the flags. Releasing the A key with lParam 0xC01E0001
// gives count 1 and flags 0xC01E, whose low byte 0x1E is the scan code.
template <auto F> BOOL Key(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<UINT>(LOWORD(c.lParam)),
                     static_cast<UINT>(HIWORD(c.lParam)));
    return TRUE;
}
// The id keeps its full pointer width, so an id made from an address survives. A timer procedure
// in lParam is not passed on.
template <auto F> BOOL Timer(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
    return TRUE;
}
// The window is the other party: the one losing the focus for WM_SETFOCUS, the one gaining it for
// WM_KILLFOCUS. The handle can be null in both.
template <auto F> BOOL Focus(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(WndOf(c.wParam));
    return TRUE;
}
// The window gaining the capture comes in lParam, which is why this is not the Focus form.
template <auto F> BOOL CaptureChanged(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(WndOfL(c.lParam));
    return TRUE;
}
// A nonzero result says the background is erased; with zero, BeginPaint reports in fErase that it
// still has to be done.
template <auto F> BOOL EraseBkgnd(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(DcOf(c.wParam));
    return TRUE;
}
// The hit test goes through short because some codes are negative: 0xFFFE becomes -2 and then
// equals HTERROR as a UINT, where the bare word would be 65534.
template <auto F> BOOL SetCursor(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(WndOf(c.wParam), static_cast<UINT>(static_cast<short>(LOWORD(c.lParam))),
                                static_cast<UINT>(HIWORD(c.lParam)));
    return TRUE;
}
// The position is only 16 bits wide, so a handler with a longer range has to ask GetScrollInfo for
// it. It has meaning only for the thumb codes.
template <auto F> BOOL Scroll(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    // The bar of a window is no control: nullptr, as the class library passes it.
    (Self<F>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), static_cast<UINT>(HIWORD(c.wParam)),
                     c.lParam ? reinterpret_cast<CScrollBar*>(WndOfL(c.lParam)) : nullptr);
    return TRUE;
}
// wParam can name a child that was clicked. The point is in screen coordinates, and an lParam of
// -1 means the menu was asked for from the keyboard.
template <auto F> BOOL ContextMenu(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(WndOf(c.wParam), PointOf(c.lParam));
    return TRUE;
}
// The drop handle is handed over as it is; nothing here calls DragFinish on it.
template <auto F> BOOL DropFiles(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(reinterpret_cast<HDROP>(c.wParam));
    return TRUE;
}
// lParam is 0 when ShowWindow was called directly, otherwise an SW_ reason such as
// SW_PARENTCLOSING.
template <auto F> BOOL ShowWindow(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    return TRUE;
}
template <auto F> BOOL Enable(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<BOOL>(c.wParam));
    return TRUE;
}
// wParam goes over unsplit: the event is in its low word and, for a child created or destroyed,
// the child's id is in the high word.
template <auto F> BOOL ParentNotify(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    return TRUE;
}
// The kind comes from c.nID, not from the message, so the dispatcher must have put a CTLCOLOR_
// value there. The brush returned becomes the message's result.
template <auto F> BOOL CtlColor(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = reinterpret_cast<LRESULT>((Self<F>(t)->*F)(DcOf(c.wParam), WndOfL(c.lParam), c.nID));
    return TRUE;
}
// The target is the control itself, so no window is passed, only the DC and the kind.
template <auto F> BOOL CtlColorReflect(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = reinterpret_cast<LRESULT>((Self<F>(t)->*F)(DcOf(c.wParam), c.nID));
    return TRUE;
}
// The handler returns nothing, so the result is set here: WM_DRAWITEM expects TRUE once it is
// processed.
template <auto F> BOOL DrawItem(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}
// The handler's BOOL goes into c.result; the row counts as handled even when it is FALSE.
template <auto F> BOOL BoolVoid(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)();
    return TRUE;
}
// The window is the one that changed the palette. A handler compares it with its own before
// realizing a palette, or it would answer its own change.
template <auto F> BOOL PaletteChanged(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(WndOf(c.wParam));
    return TRUE;
}

// The low word is the submenu's position in its parent menu, and the high word is nonzero for the
// window (system) menu.
template <auto F> BOOL InitMenuPopup(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    (Self<F>(t)->*F)(MenuOf(c.wParam), static_cast<UINT>(LOWORD(c.lParam)), static_cast<BOOL>(HIWORD(c.lParam)));
    return TRUE;
}
// Passes the top-level parent, the hit test and the mouse message. The result is an MA_ code that
// decides on activation and on whether the click is kept.
template <auto F> BOOL MouseActivate(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_CALL& c) {
    c.result = (Self<F>(t)->*F)(WndOf(c.wParam), static_cast<UINT>(LOWORD(c.lParam)),
                                static_cast<UINT>(HIWORD(c.lParam)));
    return TRUE;
}

} // namespace afx

// The static function gives a derived class's table something to point to; the virtual one finds
// the map of the object's real class. The macro ends in private:, so members declared after it are
// private until another specifier.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;                                                        \
                                                                                                             \
private:

// Opens a function and an array that only END_MESSAGE_MAP closes, so nothing but rows may stand
// between. The rows sit inside a member function and so may name protected and private handlers.
// ThisClass is marked maybe_unused for a map without rows.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                       \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

// The all-zero row with a null function marks the end of the table, which carries no count. The
// base is stored as a function, not as a table, so neither table depends on the other being built
// first.
#define END_MESSAGE_MAP()                                                                                    \
    {0, 0, 0, 0, nullptr, nullptr}                                                                           \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};             \
    return &messageMap;                                                                                      \
    }

// General rows.
#define ON_MESSAGE(message, memberFxn) {message, 0, 0, 0, nullptr, &afx::Message<&ThisClass::memberFxn>},
// The number is known only at run time, so the row keeps the variable's address and 0xC000, the
// lowest number RegisterWindowMessage gives out. The variable must outlive the table.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {0xC000, 0, 0, 0, &nMessageVariable, &afx::Message<&ThisClass::memberFxn>},
// A single id is written as a range whose first and last id are equal.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), nullptr,                          \
     &afx::Command<&ThisClass::memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,                      \
     &afx::CommandRange<&ThisClass::memberFxn>},
// Differs from the ON_COMMAND row of the same id only in its code, so an id can have both.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), nullptr,                \
     &afx::Update<&ThisClass::memberFxn>},
// Uses the same function as the single row: the CCmdUI itself says which id is being updated.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,            \
     &afx::Update<&ThisClass::memberFxn>},
#define ON_CONTROL(code, id, memberFxn)                                                                      \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,             \
     &afx::Command<&ThisClass::memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Notification codes are often negative; the cast stores NM_CLICK, -2, as 0xFFFFFFFE and avoids a
// narrowing error inside the braces.
#define ON_NOTIFY(code, id, memberFxn)                                                                       \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,              \
     &afx::Notify<&ThisClass::memberFxn>},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                         \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,          \
     &afx::NotifyRange<&ThisClass::memberFxn>},
#define ON_NOTIFY_EX(code, id, memberFxn)                                                                    \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,              \
     &afx::NotifyEx<&ThisClass::memberFxn>},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                                      \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr,          \
     &afx::NotifyEx<&ThisClass::memberFxn>},
// Rows of a control for the notifications its parent reflects back to it.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                  \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, nullptr, &afx::Void<&ThisClass::memberFxn>},
// The ids are 0 because the control is handling its own notification. The message is 0xBC00 +
// 0x004E = 0xBC4E, apart from a WM_NOTIFY sent by the control's own children.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                   \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr,                                    \
     &afx::Notify<&ThisClass::memberFxn>},
// Names the handler CtlColor, without the On that the parent's ON_WM_CTLCOLOR row expects.
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, nullptr, &afx::CtlColorReflect<&ThisClass::CtlColor>},

// Window messages, each to the class library's handler of that name.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, nullptr, &afx::Create<&ThisClass::OnCreate>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, nullptr, &afx::Void<&ThisClass::OnDestroy>},
// WM_NCDESTROY is the last message a window gets, after its children are gone.
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, nullptr, &afx::Void<&ThisClass::OnNcDestroy>},
// Handling WM_CLOSE replaces the default, so the window stays unless the handler or its base call
// destroys it.
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, nullptr, &afx::Void<&ThisClass::OnClose>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, nullptr, &afx::Size<&ThisClass::OnSize>},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, nullptr, &afx::Move<&ThisClass::OnMove>},
// The handler must validate the window, as a CPaintDC does through BeginPaint, or WM_PAINT keeps
// coming.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, nullptr, &afx::Void<&ThisClass::OnPaint>},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, nullptr, &afx::EraseBkgnd<&ThisClass::OnEraseBkgnd>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, nullptr, &afx::Timer<&ThisClass::OnTimer>},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnMouseMove>},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnLButtonDown>},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnLButtonUp>},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnLButtonDblClk>},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnRButtonDown>},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnRButtonUp>},
#define ON_WM_RBUTTONDBLCLK() {WM_RBUTTONDBLCLK, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnRButtonDblClk>},
#define ON_WM_MBUTTONDOWN() {WM_MBUTTONDOWN, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnMButtonDown>},
#define ON_WM_MBUTTONUP() {WM_MBUTTONUP, 0, 0, 0, nullptr, &afx::Mouse<&ThisClass::OnMButtonUp>},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, nullptr, &afx::Wheel<&ThisClass::OnMouseWheel>},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, nullptr, &afx::Key<&ThisClass::OnKeyDown>},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, nullptr, &afx::Key<&ThisClass::OnKeyUp>},
// Alt combinations arrive here; a handler that does not pass them on to the default loses system
// keys such as Alt+F4.
#define ON_WM_SYSKEYDOWN() {WM_SYSKEYDOWN, 0, 0, 0, nullptr, &afx::Key<&ThisClass::OnSysKeyDown>},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, nullptr, &afx::Key<&ThisClass::OnChar>},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, nullptr, &afx::Focus<&ThisClass::OnSetFocus>},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, nullptr, &afx::Focus<&ThisClass::OnKillFocus>},
#define ON_WM_CAPTURECHANGED()                                                                               \
    {WM_CAPTURECHANGED, 0, 0, 0, nullptr, &afx::CaptureChanged<&ThisClass::OnCaptureChanged>},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, nullptr, &afx::SetCursor<&ThisClass::OnSetCursor>},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, nullptr, &afx::Scroll<&ThisClass::OnVScroll>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, nullptr, &afx::Scroll<&ThisClass::OnHScroll>},
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, nullptr, &afx::ContextMenu<&ThisClass::OnContextMenu>},
#define ON_WM_DROPFILES() {WM_DROPFILES, 0, 0, 0, nullptr, &afx::DropFiles<&ThisClass::OnDropFiles>},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, nullptr, &afx::ShowWindow<&ThisClass::OnShowWindow>},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, nullptr, &afx::Enable<&ThisClass::OnEnable>},
#define ON_WM_PARENTNOTIFY() {WM_PARENTNOTIFY, 0, 0, 0, nullptr, &afx::ParentNotify<&ThisClass::OnParentNotify>},
#define ON_WM_CANCELMODE() {WM_CANCELMODE, 0, 0, 0, nullptr, &afx::Void<&ThisClass::OnCancelMode>},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, nullptr, &afx::DrawItem<&ThisClass::OnDrawItem>},
// Matches the single WM_CTLCOLOR number, so a WM_CTLCOLOREDIT reaches this row only after it is
// turned into that number with its kind in nID.
#define ON_WM_CTLCOLOR() {WM_CTLCOLOR, 0, 0, 0, nullptr, &afx::CtlColor<&ThisClass::OnCtlColor>},
#define ON_WM_QUERYNEWPALETTE()                                                                              \
    {WM_QUERYNEWPALETTE, 0, 0, 0, nullptr, &afx::BoolVoid<&ThisClass::OnQueryNewPalette>},
#define ON_WM_INITMENUPOPUP()                                                                                \
    {WM_INITMENUPOPUP, 0, 0, 0, nullptr, &afx::InitMenuPopup<&ThisClass::OnInitMenuPopup>},
#define ON_WM_MOUSEACTIVATE()                                                                                \
    {WM_MOUSEACTIVATE, 0, 0, 0, nullptr, &afx::MouseActivate<&ThisClass::OnMouseActivate>},
#define ON_WM_PALETTECHANGED()                                                                               \
    {WM_PALETTECHANGED, 0, 0, 0, nullptr, &afx::PaletteChanged<&ThisClass::OnPaletteChanged>},
