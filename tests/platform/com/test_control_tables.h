/*
 * Gives the test control its identity and describes its members and events as two macro lists.
 * Each list takes a macro X and applies it to every row, so one row can yield a declaration in one
 * place and a table entry in another. A row holds the dispid, the kind, the name, the result type
 * and then the parameter types in call order. The control's class applies both lists through its
 * maps, so a changed row needs a matching change in the method it names.
 */
#pragma once
// The test control's interfaces: one table for its dispatch interface, one for its events. The control
// (test_control_module.cpp), the host's wrapper and the tests are all made from these.
#include "platform/com/dispatch_table.h"

// {5B0E8A3C-1D2F-4E6A-9B7C-0D1E2F3A4B5C}
inline constexpr CLSID CLSID_TestCtrl = {
    0x5B0E8A3C, 0x1D2F, 0x4E6A, {0x9B, 0x7C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C}};
// A class the manifest gives to the module, which the module does not serve.
inline constexpr CLSID CLSID_NotServed = {
    0x5B0E8A3C, 0x1D2F, 0x4E6A, {0x9B, 0x7C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5D}};
// The events' interface.
inline constexpr IID DIID_TestCtrlEvents = {
    0x5B0E8A3D, 0x1D2F, 0x4E6A, {0x9B, 0x7C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C}};
// A macro rather than a constant, so that it can be joined to other literals, as the registration
// test does with "\\CLSID". Lookup ignores case: that test also finds the class as
// "Galdric.TestCtrl.1".
#define TESTCTRL_PROGID "GALDRIC.TestCtrl.1"

// A Property row pairs with a getter and a setter in the control, a PropertyGet row with a getter
// alone. Row 6 reads as LONG Add(SHORT, LONG). Some callers use the numbers directly, CallsOf with
// 5 and the error tests with 2 and 6, so renumbering a row means changing them as well.
#define TESTCTRL_DISPATCH(X)                                                                                 \
    X(1, Property, Caption, VT_BSTR)                                                                         \
    X(2, Property, Zoom, VT_R8)                                                                              \
    X(3, Property, Active, VT_BOOL)                                                                          \
    X(4, Property, Level, VT_I2)                                                                             \
    X(5, PropertyGet, Calls, VT_I4)                                                                          \
    X(6, Method, Add, VT_I4, VT_I2, VT_I4)                                                                   \
    X(7, Method, Scale, VT_R8, VT_R4, VT_R8)                                                                 \
    X(8, Method, Describe, VT_BSTR, VT_BSTR, VT_BOOL)                                                        \
    X(9, Method, SetAddress, VT_EMPTY, VT_I8)                                                                \
    X(10, Method, GetAddress, VT_I8)                                                                         \
    X(11, Method, GetSize, VT_EMPTY, VT_BYREF | VT_I4, VT_BYREF | VT_I4)                                     \
    X(12, Method, Rename, VT_BOOL, VT_BYREF | VT_BSTR)                                                       \
    X(13, Method, CallsOf, VT_I4, VT_DISPATCH)                                                               \
    X(14, Method, IsSelf, VT_BOOL, VT_UNKNOWN)                                                               \
    X(15, Method, Self, VT_DISPATCH)                                                                         \
    X(16, Method, Notify, VT_EMPTY, VT_I4)                                                                   \
    X(17, Method, ThreadId, VT_I4)

// The mouse and click rows use the standard dispids, which are negative. Changed and AddressSeen
// take 1 and 2; these do not clash with Caption and Zoom, because events go out on a separate
// interface. Notify fires Changed and SetAddress fires AddressSeen, with arguments in the order of
// the row.
#define TESTCTRL_EVENTS(X)                                                                                   \
    X(DISPID_CLICK, Event, Click, VT_EMPTY)                                                                  \
    X(DISPID_DBLCLICK, Event, DblClick, VT_EMPTY)                                                            \
    X(DISPID_MOUSEDOWN, Event, MouseDown, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)                              \
    X(DISPID_MOUSEUP, Event, MouseUp, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)                                  \
    X(DISPID_MOUSEMOVE, Event, MouseMove, VT_EMPTY, VT_I2, VT_I2, VT_I4, VT_I4)                              \
    X(1, Event, Changed, VT_EMPTY, VT_I4, VT_BSTR, VT_R8)                                                    \
    X(2, Event, AddressSeen, VT_EMPTY, VT_I8)
