// The "ToolbarWindow32" class: a row (or, with CCS_VERT, a column) of buttons drawn by the class's own
// WM_PAINT on the window's surface, so a class that paints its bar itself replaces that entirely. Clicks
// press, check and command; hovering asks for a tooltip through TTN_NEEDTEXT and shows it with Qt.
#include <QPoint>
#include <QString>
#include <QToolTip>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/control_state.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window_paint.h"

namespace winui::controls {

namespace {

// Used for a separator whose iBitmap gives no positive width of its own.
constexpr int kSeparatorWidth = 8;
constexpr int kTopMargin = 2;
constexpr std::size_t kMaxButtons = 4096;

// The item fields are indexes into the buttons, with -1 for none. They go stale when buttons are
// removed, which is why TB_DELETEBUTTON resets them.
struct Toolbar {
    std::vector<TBBUTTON> buttons;
    SIZE bitmap{16, 15};
    SIZE button{23, 22};
    // These three lists belong to whoever set them and are not destroyed here, though images may
    // point to the bar's own list.
    HIMAGELIST images = nullptr;
    HIMAGELIST hot = nullptr;
    HIMAGELIST disabled = nullptr;
    HIMAGELIST own = nullptr; // made by TB_ADDBITMAP, destroyed with the bar
    DWORD exStyle = 0;
    int hotItem = -1;
    int pressed = -1; // the button the left button went down on, while it is held
    int tipItem = -1;
    std::string tipText;

    // The bar is held by shared pointers, so this runs when the last holder lets go, which may be
    // a message still being answered after the window's state was dropped.
    ~Toolbar() {
        if (own)
            ImageList_Destroy(own);
    }
};

ControlStates<Toolbar> s_bars;

std::shared_ptr<Toolbar> BarOf(HWND hwnd) {
    return s_bars.Find(hwnd);
}

bool Vertical(HWND hwnd) {
    return (StyleOf(hwnd) & CCS_VERT) != 0;
}

// Where each button lies, in client coordinates (hidden ones empty).
std::vector<RECT> Layout(HWND hwnd, const Toolbar& bar) {
    // The result has one entry for each button, so the same index serves both lists. A hidden
    // button keeps its zero rectangle and takes no room in the row.
    std::vector<RECT> rects(bar.buttons.size(), RECT{0, 0, 0, 0});
    const bool vertical = Vertical(hwnd);
    int at = vertical ? kTopMargin : 0;
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        const TBBUTTON& b = bar.buttons[i];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        // For a separator, iBitmap is its size along the bar, not a picture. With buttons 23 wide,
        // a button, a plain separator and another button span 0 to 23, 23 to 31 and 31 to 54.
        const int extent = (b.fsStyle & TBSTYLE_SEP) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth)
                                                     : (vertical ? bar.button.cy : bar.button.cx);
        rects[i] = vertical ? RECT{0, at, bar.button.cx, at + extent}
                            : RECT{at, kTopMargin, at + extent, kTopMargin + bar.button.cy};
        at += extent;
    }
    return rects;
}

// Right and bottom edges are exclusive, so neighbours never both match: with 23-wide buttons, x =
// 23 belongs to the second. Hidden buttons have empty rectangles and cannot be hit.
int HitButton(HWND hwnd, const Toolbar& bar, POINT pt) {
    const std::vector<RECT> rects = Layout(hwnd, bar);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (!(bar.buttons[i].fsStyle & TBSTYLE_SEP) && pt.x >= r.left && pt.x < r.right && pt.y >= r.top &&
            pt.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// The first button with the id wins. Separators are passed over, so one that shares an id with a
// button does not hide it.
int IndexOf(const Toolbar& bar, WPARAM id) {
    for (std::size_t i = 0; i < bar.buttons.size(); ++i)
        if (bar.buttons[i].idCommand == static_cast<int>(id) && !(bar.buttons[i].fsStyle & TBSTYLE_SEP))
            return static_cast<int>(i);
    return -1;
}

// LineTo leaves out its end point, which callers must allow for when they join lines or want the
// last pixel drawn.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A raised or sunken frame inside the rectangle.
void Frame(HDC dc, const RECT& r, bool sunken) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
    // Each side begins at the corner pixel which the side before it left out.
    Line(dc, r.left, r.bottom - 1, r.left, r.top, topLeft);
    Line(dc, r.left, r.top, r.right - 1, r.top, topLeft);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
    // The end lies one pixel past the left edge, so that the bottom left corner itself is drawn.
    Line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, bottomRight);
}

void Paint(HWND hwnd, const Toolbar& bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    const bool flat = (StyleOf(hwnd) & TBSTYLE_FLAT) != 0;
    const bool vertical = Vertical(hwnd);
    // The layout is worked out once for the whole painting, not for each button.
    const std::vector<RECT> rects = Layout(hwnd, bar);
    for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
        const TBBUTTON& b = bar.buttons[i];
        const RECT& r = rects[i];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        if (b.fsStyle & TBSTYLE_SEP) {
            if (vertical) {
                const int y = (r.top + r.bottom) / 2;
                Line(dc, r.left + 2, y, r.right - 2, y, GetSysColor(COLOR_BTNSHADOW));
                Line(dc, r.left + 2, y + 1, r.right - 2, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            } else {
                // A separator is a dark line with a light one beside it, placed about its middle:
                // for 23 to 31 they fall at x = 26 and 27.
                const int x = (r.left + r.right) / 2 - 1;
                Line(dc, x, r.top + 2, x, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
                Line(dc, x + 1, r.top + 2, x + 1, r.bottom - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
            continue;
        }
        const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
        // A checked button looks sunken just like a pressed one; the lighter face below tells a
        // resting checked button from one being pressed.
        const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
        // The enabled test is needed here too, because TB_SETHOTITEM accepts a disabled button.
        const bool hot = enabled && static_cast<int>(i) == bar.hotItem;
        if (b.fsState & TBSTATE_CHECKED && !(b.fsState & TBSTATE_PRESSED)) {
            HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_3DLIGHT));
            const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &inner, light);
            DeleteObject(light);
        }
        // On a flat bar a button at rest has no frame; it gains one when hot, pressed or checked.
        if (!flat || down || hot)
            Frame(dc, r, down);
        // A disabled or hot button falls back to the normal pictures when its special list is not
        // set.
        HIMAGELIST list = !enabled && bar.disabled ? bar.disabled : hot && bar.hot ? bar.hot : bar.images;
        int cx = 0, cy = 0;
        if (list && ImageList_GetIconSize(list, &cx, &cy)) {
            // The picture is centred and moves one pixel right and down while the button is down.
            // A 16 by 15 picture in a 23 by 22 button at (0, 2) is drawn at (3, 5), or at (4, 6)
            // when down.
            const int x = r.left + (r.right - r.left - cx) / 2 + (down ? 1 : 0);
            const int y = r.top + (r.bottom - r.top - cy) / 2 + (down ? 1 : 0);
            ImageList_Draw(list, b.iBitmap, dc, x, y, ILD_TRANSPARENT);
        }
    }
    EndPaint(hwnd, &ps);
}

// Asks for the button's tooltip (the bar's own window first, so a class library bar may answer) and shows
// it at the cursor.
void ShowTip(HWND hwnd, Toolbar& bar, int index, POINT client) {
    // The item is recorded before the question is asked, so more mouse moves over the same button
    // do not ask again, even if no text comes back.
    bar.tipItem = index;
    bar.tipText.clear();
    if (index < 0) {
        QToolTip::hideText();
        return;
    }
    const int id = bar.buttons[static_cast<std::size_t>(index)].idCommand;
    TOOLTIPTEXTA tip{};
    tip.hdr.hwndFrom = hwnd;
    tip.hdr.idFrom = static_cast<UINT_PTR>(id);
    tip.hdr.code = TTN_NEEDTEXTA;
    // The answer may fill szText, point lpszText at another string, or put a string resource's
    // number in it with hinst naming the module. The three branches below tell these apart.
    tip.lpszText = tip.szText;
    SendMessageA(hwnd, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&tip));
    std::string text;
    if (tip.lpszText == tip.szText) {
        // The length is bounded because szText may be filled to its last byte with no terminator.
        text.assign(tip.szText, strnlen(tip.szText, sizeof tip.szText));
    } else if (tip.lpszText && IS_INTRESOURCE(tip.lpszText)) {
        char buffer[256] = {};
        const int n = LoadStringA(tip.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(tip.lpszText)), buffer,
                                  sizeof buffer);
        // A resource that cannot be loaded gives a length of zero, and so an empty text that hides
        // the tooltip.
        text.assign(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
    } else if (tip.lpszText) {
        text.assign(tip.lpszText, strnlen(tip.lpszText, 1024));
    }
    auto again = BarOf(hwnd); // the answer may have destroyed the bar
    if (!again)
        return;
    again->tipText = text;
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    // The text is placed 20 pixels lower so that the cursor does not cover it.
    QToolTip::showText(QPoint(screen.x, screen.y + 20), ToQt(text));
}

// Nothing is repainted when the state is unchanged, which matters during a drag, where each mouse
// move sets the state again. The index must be valid.
void SetState(HWND hwnd, Toolbar& bar, int index, BYTE state) {
    if (bar.buttons[static_cast<std::size_t>(index)].fsState == state)
        return;
    bar.buttons[static_cast<std::size_t>(index)].fsState = state;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A click released on the button it went down on: a check button toggles (one of a group stays checked),
// then the parent gets the command.
void Click(HWND hwnd, Toolbar& bar, int index) {
    TBBUTTON& b = bar.buttons[static_cast<std::size_t>(index)];
    if (b.fsStyle & TBSTYLE_CHECK) {
        // A group is an unbroken run of check-group buttons, and the walk each way stops at the
        // first button of another style. With group buttons at 0 to 2, a separator at 3 and group
        // buttons at 4 and 5, a click on 1 releases 0 and 2 but leaves 4 and 5 alone.
        if ((b.fsStyle & TBSTYLE_GROUP) == TBSTYLE_GROUP) {
            // The neighbours of the same group are released.
            for (int i = index - 1; i >= 0 && (bar.buttons[static_cast<std::size_t>(i)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; --i)
                bar.buttons[static_cast<std::size_t>(i)].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
            for (std::size_t i = static_cast<std::size_t>(index) + 1;
                 i < bar.buttons.size() && (bar.buttons[i].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; ++i)
                bar.buttons[i].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
            // Set rather than toggled, so clicking the checked button of a group again leaves it
            // checked.
            b.fsState |= TBSTATE_CHECKED;
        } else {
            b.fsState ^= TBSTATE_CHECKED;
        }
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // The id is copied out before the parent is called, since its handler may add or delete
    // buttons and leave the reference dangling. Nothing of the bar is read after the send.
    const int id = b.idCommand;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

int AddBitmap(HWND hwnd, Toolbar& bar, const TBADDBITMAP* add) {
    if (!add)
        return -1;
    // Without a module, nID is itself a bitmap handle, not a resource number.
    HBITMAP bitmap = add->hInst ? LoadBitmapA(add->hInst, MAKEINTRESOURCEA(add->nID))
                                : reinterpret_cast<HBITMAP>(add->nID);
    if (!bitmap)
        return -1;
    // The list is made at the first bitmap with the picture size set by then, so TB_SETBITMAPSIZE
    // has to come earlier to affect it. An image list already set by the caller stays in use.
    if (!bar.own) {
        bar.own = ImageList_Create(bar.bitmap.cx, bar.bitmap.cy, ILC_COLOR24 | ILC_MASK, 8, 8);
        if (!bar.images)
            bar.images = bar.own;
    }
    // The classic light grey of toolbar pictures stands for the button face.
    const int first = ImageList_AddMasked(bar.own, bitmap, RGB(192, 192, 192));
    // The list keeps its own copy of the pixels, so a bitmap loaded here is deleted, while one
    // passed in as a handle stays with the caller.
    if (add->hInst)
        DeleteObject(bitmap);
    InvalidateRect(hwnd, nullptr, TRUE);
    return first;
}

LRESULT Answer(HWND hwnd, Toolbar& bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Looked up for every message, but it has meaning just where wParam is a command id. Messages
    // that carry a position use wParam directly.
    const int byId = IndexOf(bar, wParam);
    // The old list is handed back undestroyed, so the caller decides what becomes of it.
    auto swapList = [&](HIMAGELIST& slot) {
        const HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    };
    auto setBit = [&](BYTE bit, bool on) -> LRESULT {
        if (byId < 0)
            return FALSE;
        const BYTE state = bar.buttons[static_cast<std::size_t>(byId)].fsState;
        SetState(hwnd, bar, byId, static_cast<BYTE>(on ? state | bit : state & ~bit));
        return TRUE;
    };
    // An unknown id gives -1, which callers can tell from a clear bit (0) and a set one (1).
    auto hasBit = [&](BYTE bit) -> LRESULT {
        return byId < 0 ? -1 : (bar.buttons[static_cast<std::size_t>(byId)].fsState & bit) != 0;
    };
    switch (msg) {
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE:
        return 0;
    case TB_SETBITMAPSIZE:
        bar.bitmap = SIZE{LOWORD(lParam), HIWORD(lParam)};
        // The button leaves 7 pixels round the picture each way, so 16 by 15 gives 23 by 22, the
        // same as the defaults in Toolbar.
        bar.button = SIZE{bar.bitmap.cx + 7, bar.bitmap.cy + 7};
        return TRUE;
    case TB_SETBUTTONSIZE:
        bar.button = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TB_GETBUTTONSIZE:
        return MAKELONG(bar.button.cx, bar.button.cy);
    case TB_ADDBITMAP:
        return AddBitmap(hwnd, bar, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDBUTTONSA:
    case TB_INSERTBUTTONA: {
        const auto* in = reinterpret_cast<const TBBUTTON*>(lParam);
        // When adding, wParam is the number of buttons in the array; when inserting, it is the
        // position of a single one.
        const std::size_t count = msg == TB_ADDBUTTONSA ? wParam : 1;
        if (!in || bar.buttons.size() + count > kMaxButtons)
            return FALSE;
        std::size_t at = bar.buttons.size();
        // A negative position or one past the end leaves the button to be appended.
        if (msg == TB_INSERTBUTTONA && static_cast<int>(wParam) >= 0 && wParam < bar.buttons.size())
            at = wParam;
        bar.buttons.insert(bar.buttons.begin() + static_cast<std::ptrdiff_t>(at), in, in + count);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (wParam >= bar.buttons.size())
            return FALSE;
        bar.buttons.erase(bar.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Later buttons move down by one, so remembered indexes could now name the wrong button or
        // none.
        bar.hotItem = bar.pressed = bar.tipItem = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(bar.buttons.size());
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (!out || wParam >= bar.buttons.size())
            return FALSE;
        *out = bar.buttons[wParam];
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return byId;
    case TB_GETITEMRECT:
    case TB_GETRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        // TB_GETRECT names the button by command id, TB_GETITEMRECT by position. A hidden button
        // succeeds with an empty rectangle.
        const int index = msg == TB_GETRECT ? byId : static_cast<int>(wParam);
        if (!out || index < 0 || static_cast<std::size_t>(index) >= bar.buttons.size())
            return FALSE;
        *out = Layout(hwnd, bar)[static_cast<std::size_t>(index)];
        return TRUE;
    }
    case TB_ENABLEBUTTON:
        return setBit(TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return setBit(TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return setBit(TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return setBit(TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
        return setBit(TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return hasBit(TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return hasBit(TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return hasBit(TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return hasBit(TBSTATE_HIDDEN);
    case TB_SETSTATE:
        if (byId < 0)
            return FALSE;
        SetState(hwnd, bar, byId, static_cast<BYTE>(LOWORD(lParam)));
        return TRUE;
    case TB_GETSTATE:
        return byId < 0 ? -1 : bar.buttons[static_cast<std::size_t>(byId)].fsState;
    case TB_SETBUTTONINFOA:
    case TB_GETBUTTONINFOA: {
        auto* info = reinterpret_cast<TBBUTTONINFOA*>(lParam);
        if (!info)
            return msg == TB_SETBUTTONINFOA ? FALSE : -1;
        // The caller chooses with TBIF_BYINDEX whether wParam is a position or a command id. A
        // failed get answers -1 and not 0, because 0 is a valid index.
        const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : byId;
        if (index < 0 || static_cast<std::size_t>(index) >= bar.buttons.size())
            return msg == TB_SETBUTTONINFOA ? FALSE : -1;
        TBBUTTON& b = bar.buttons[static_cast<std::size_t>(index)];
        if (msg == TB_GETBUTTONINFOA) {
            // Fields outside the mask are left as the caller had them.
            if (info->dwMask & TBIF_COMMAND)
                info->idCommand = b.idCommand;
            if (info->dwMask & TBIF_IMAGE)
                info->iImage = b.iBitmap;
            if (info->dwMask & TBIF_STATE)
                info->fsState = b.fsState;
            if (info->dwMask & TBIF_STYLE)
                info->fsStyle = b.fsStyle;
            if (info->dwMask & TBIF_LPARAM)
                info->lParam = b.dwData;
            if (info->dwMask & TBIF_SIZE) {
                const RECT r = Layout(hwnd, bar)[static_cast<std::size_t>(index)];
                // The size is measured along the bar: the height in a column, the width in a row.
                info->cx = static_cast<WORD>(Vertical(hwnd) ? r.bottom - r.top : r.right - r.left);
            }
            return index;
        }
        if (info->dwMask & TBIF_COMMAND)
            b.idCommand = info->idCommand;
        if (info->dwMask & TBIF_IMAGE)
            b.iBitmap = info->iImage;
        if (info->dwMask & TBIF_STATE)
            b.fsState = info->fsState;
        if (info->dwMask & TBIF_STYLE)
            b.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM)
            b.dwData = info->lParam;
        // Just a separator has a size of its own, kept in iBitmap. This step comes after the style
        // and image, so it judges the new style and overrides an image given in the same call.
        if ((info->dwMask & TBIF_SIZE) && (b.fsStyle & TBSTYLE_SEP))
            b.iBitmap = info->cx;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TB_SETIMAGELIST:
        return swapList(bar.images);
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(bar.images);
    case TB_SETHOTIMAGELIST:
        return swapList(bar.hot);
    case TB_GETHOTIMAGELIST:
        return reinterpret_cast<LRESULT>(bar.hot);
    case TB_SETDISABLEDIMAGELIST:
        return swapList(bar.disabled);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(bar.disabled);
    case TB_GETHOTITEM:
        return bar.hotItem;
    case TB_SETHOTITEM: {
        const int old = bar.hotItem;
        // Any position outside the buttons clears the hot item; the previous one is returned.
        bar.hotItem = static_cast<int>(wParam) >= 0 && wParam < bar.buttons.size() ? static_cast<int>(wParam) : -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TB_SETSTYLE:
        SetWindowLongPtrA(hwnd, GWL_STYLE, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TB_GETSTYLE:
        // The low 16 bits hold the styles special to the class; the general window styles lie
        // above them.
        return static_cast<LRESULT>(StyleOf(hwnd) & 0xFFFF);
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = bar.exStyle;
        bar.exStyle = static_cast<DWORD>(lParam);
        return static_cast<LRESULT>(old);
    }
    case TB_GETEXTENDEDSTYLE:
        return static_cast<LRESULT>(bar.exStyle);
    case TB_GETTOOLTIPS:
        return 0; // tooltips are shown by the bar itself, not by a window of their own
    default:
        // A value apart is needed because 0 and -1 are real answers here; ToolbarProc passes the
        // message to the default procedure when it sees it.
        return -2; // not a toolbar message
    }
}

LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        s_bars.Make(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message, because the parent may destroy the window while it answers a
    // command or a tooltip request.
    std::shared_ptr<Toolbar> bar = BarOf(hwnd);
    if (!bar)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The coordinates are signed, since during capture the cursor may be left of or above the bar.
    // They mean something for mouse messages alone.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_NCDESTROY: {
        s_bars.Drop(hwnd);
        if (bar->tipItem >= 0)
            QToolTip::hideText();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
        Paint(hwnd, *bar);
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // WM_PAINT fills everything
    case WM_MOUSEMOVE: {
        const int index = HitButton(hwnd, *bar, pt);
        if (bar->pressed >= 0) {
            // While held, the button shows pressed only with the cursor over it.
            const BYTE state = bar->buttons[static_cast<std::size_t>(bar->pressed)].fsState;
            SetState(hwnd, *bar, bar->pressed,
                     static_cast<BYTE>(index == bar->pressed ? state | TBSTATE_PRESSED : state & ~TBSTATE_PRESSED));
        }
        const int hot = index >= 0 && (bar->buttons[static_cast<std::size_t>(index)].fsState & TBSTATE_ENABLED) ? index : -1;
        // Hot tracking is for flat bars; others frame each button anyway.
        if (hot != bar->hotItem && (StyleOf(hwnd) & TBSTYLE_FLAT)) {
            bar->hotItem = hot;
            InvalidateRect(hwnd, nullptr, TRUE);
            // A hot button is lit only while the mouse is over the bar.
            if (hot >= 0) {
                // A leave request is spent once it is delivered, so it is made again whenever a
                // new button becomes hot.
                TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&leave);
            }
        }
        // Moving off the buttons gives -1, which differs from the last item and so hides the
        // tooltip.
        if (index != bar->tipItem && (StyleOf(hwnd) & TBSTYLE_TOOLTIPS))
            ShowTip(hwnd, *bar, index, pt);
        return 0;
    }
    case WM_MOUSELEAVE:
        if (bar->hotItem >= 0) {
            bar->hotItem = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; treating it as a
    // press makes each of them count.
    case WM_LBUTTONDBLCLK: {
        const int index = HitButton(hwnd, *bar, pt);
        if (index < 0 || !(bar->buttons[static_cast<std::size_t>(index)].fsState & TBSTATE_ENABLED))
            return 0;
        bar->pressed = index;
        SetState(hwnd, *bar, index,
                 static_cast<BYTE>(bar->buttons[static_cast<std::size_t>(index)].fsState | TBSTATE_PRESSED));
        // Capture brings the button release here even when the cursor has left the window.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        const int index = bar->pressed;
        if (index < 0)
            return 0;
        // Cleared before the capture is released, because that sends WM_CAPTURECHANGED at once,
        // and its handler would take a button still marked as pressed for a cancelled click.
        bar->pressed = -1;
        if (static_cast<std::size_t>(index) < bar->buttons.size())
            bar->buttons[static_cast<std::size_t>(index)].fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // A release anywhere else sends no command and just redraws the button as up.
        if (HitButton(hwnd, *bar, pt) == index)
            Click(hwnd, *bar, index);
        else
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press: the button comes up and no
        // command is sent.
        if (bar->pressed >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) {
            if (static_cast<std::size_t>(bar->pressed) < bar->buttons.size())
                bar->buttons[static_cast<std::size_t>(bar->pressed)].fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
            bar->pressed = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_NOTIFY: {
        // A tooltip request the bar's own class did not answer goes on to the parent, as it would from a
        // tooltip window; the command stays in idFrom.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The request from ShowTip passes through here. Since the parent fills in the same
        // structure, its answer is there when the send returns.
        if (header && (header->code == TTN_NEEDTEXTA || header->code == TTN_NEEDTEXTW))
            if (HWND parent = GetParent(hwnd))
                return SendMessageA(parent, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    default: {
        const LRESULT result = Answer(hwnd, *bar, msg, wParam, lParam);
        return result == -2 ? DefWindowProcA(hwnd, msg, wParam, lParam) : result;
    }
    }
}

// The null stands where a class shown by a Qt widget names the function that makes it; this one
// draws on the window's own surface.
const ControlClassRegistrar kToolbar{{TOOLBARCLASSNAMEA, ToolbarProc, nullptr, CS_DBLCLKS, 0}};

} // namespace

} // namespace winui::controls
