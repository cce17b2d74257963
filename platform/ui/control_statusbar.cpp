// The "msctls_statusbar32" class: parts along the bar, each with its text and drawing kind, painted by the
// class's own WM_PAINT on the window's surface.
#include <algorithm>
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
#include "platform/gdi/text.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/control_state.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"

namespace winui::controls {

namespace {

// Caller text is read up to this many bytes, so longer text is cut and an unterminated buffer is
// read no further.
constexpr std::size_t kMaxText = 1024;
constexpr int kGap = 2; // between parts

// A negative right edge means the part runs to the end of the bar. The kind holds the SBT_ drawing
// flags, which lie in the second byte.
struct Part {
    int right = -1;
    UINT kind = 0;
    std::string text;
};

// There is at least one part at all times, since SB_SETPARTS refuses a count of zero. The simple
// text is kept apart from the parts, so switching modes loses neither.
struct StatusBar {
    std::vector<Part> parts{Part{}};
    bool simple = false;
    std::string simpleText;
};

ControlStates<StatusBar> s_bars;

std::shared_ptr<StatusBar> BarOf(HWND hwnd) {
    return s_bars.Find(hwnd);
}

// A part starts kGap after the right edge of the one before it. With right edges 100, 200 and -1
// in a client 300 wide, the parts span 0 to 100, 102 to 200 and 202 to 300. The index must be
// valid.
RECT PartRect(HWND hwnd, const StatusBar& bar, std::size_t index) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int left = index == 0 ? 0 : bar.parts[index - 1].right + kGap;
    const int right = bar.parts[index].right < 0 ? client.right : bar.parts[index].right;
    // Both edges are held to the client width: at 150 wide, the second of those parts shrinks to
    // 102 to 150 and the third becomes empty.
    return RECT{std::min(left, static_cast<int>(client.right)), client.top + 2, std::min(right, static_cast<int>(client.right)),
                client.bottom};
}

void Paint(HWND hwnd, const StatusBar& bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    // The font belongs to the window or to the system, so it is selected here but not deleted.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    auto drawPart = [&](RECT r, UINT kind, const std::string& text) {
        if (!(kind & SBT_NOBORDERS)) {
            // A part looks sunken by default, with the dark edge at the top left; SBT_POPOUT swaps
            // the two colours to raise it.
            const COLORREF topLeft = GetSysColor((kind & SBT_POPOUT) ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
            const COLORREF bottomRight = GetSysColor((kind & SBT_POPOUT) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            HPEN a = CreatePen(PS_SOLID, 1, topLeft), b = CreatePen(PS_SOLID, 1, bottomRight);
            HGDIOBJ old = SelectObject(dc, a);
            // One path runs round the border: up and right in the first pen, then down and left in
            // the second, which goes on from the point where the first stopped.
            MoveToEx(dc, r.left, r.bottom - 1, nullptr);
            LineTo(dc, r.left, r.top);
            LineTo(dc, r.right - 1, r.top);
            SelectObject(dc, b);
            LineTo(dc, r.right - 1, r.bottom - 1);
            LineTo(dc, r.left, r.bottom - 1);
            // The old pen goes back first, because a pen still selected into a device context must
            // not be deleted.
            SelectObject(dc, old);
            DeleteObject(a);
            DeleteObject(b);
        }
        RECT inner{r.left + 3, r.top + 1, r.right - 2, r.bottom - 1};
        // The insets take 5 pixels of the width, so a part of 5 pixels or less shows no text.
        if (!text.empty() && inner.right > inner.left)
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (bar.simple) {
        // The simple text takes the whole width with kind 0, which gives it a sunken border
        // whatever the parts use.
        drawPart(RECT{0, client.top + 2, client.right, client.bottom}, 0, bar.simpleText);
    } else {
        for (std::size_t i = 0; i < bar.parts.size(); ++i)
            drawPart(PartRect(hwnd, bar, i), bar.parts[i].kind, bar.parts[i].text);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        s_bars.Make(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // This reference keeps the state alive until the message is answered, even after WM_NCDESTROY
    // has dropped it from the table.
    const std::shared_ptr<StatusBar> bar = BarOf(hwnd);
    if (!bar)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The text messages pack the part into the low byte and, when setting, the kind into the byte
    // above: 0x0102 is part 2 with kind 0x0100. The other messages read wParam whole.
    const std::size_t index = LOBYTE(LOWORD(wParam));
    switch (msg) {
    case WM_NCDESTROY:
        s_bars.Drop(hwnd);
        break;
    case WM_PAINT:
        Paint(hwnd, *bar);
        return 0;
    case WM_ERASEBKGND:
        // Claiming the erase is done avoids a flicker, as Paint fills the whole client area
        // itself.
        return TRUE;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    case SB_SETTEXTA: {
        const auto* text = reinterpret_cast<const char*>(lParam);
        const std::string value = text ? std::string(text, strnlen(text, kMaxText)) : std::string();
        // Part 255 is the text of the simple mode.
        if (index == 255) {
            bar->simpleText = value;
        } else {
            if (index >= bar->parts.size())
                return FALSE;
            bar->parts[index].text = value;
            bar->parts[index].kind = wParam & 0xFF00;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
        if (index >= bar->parts.size())
            return 0;
        const Part& part = bar->parts[index];
        if (msg == SB_GETTEXTA && lParam) {
            // The caller's buffer holds the whole text, as on Windows.
            std::memcpy(reinterpret_cast<char*>(lParam), part.text.c_str(), part.text.size() + 1);
        }
        // The length is in the low word and the kind in the high word; asking with a null buffer
        // gives the same answer without a copy.
        return MAKELONG(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.kind));
    }
    case SB_SETPARTS: {
        const auto* rights = reinterpret_cast<const int*>(lParam);
        if (wParam == 0 || wParam > SB_MAXPARTS || !rights)
            return FALSE;
        // The new list is built aside so that parts which remain keep their text and kind. Added
        // parts start empty, and the text of removed ones is lost.
        std::vector<Part> parts(wParam);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i].right = rights[i];
            if (i < bar->parts.size()) {
                parts[i].text = bar->parts[i].text;
                parts[i].kind = bar->parts[i].kind;
            }
        }
        bar->parts.swap(parts);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* rights = reinterpret_cast<int*>(lParam);
        // At most wParam edges are written, but the full count is returned, so a null array serves
        // to ask for the count.
        for (std::size_t i = 0; rights && i < std::min<std::size_t>(wParam, bar->parts.size()); ++i)
            rights[i] = bar->parts[i].right;
        return static_cast<LRESULT>(bar->parts.size());
    }
    case SB_GETRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || wParam >= bar->parts.size())
            return FALSE;
        *rect = PartRect(hwnd, *bar, wParam);
        return TRUE;
    }
    case SB_GETBORDERS: {
        auto* borders = reinterpret_cast<int*>(lParam);
        if (!borders)
            return FALSE;
        // The values are the horizontal border, the vertical border and the gap; the 2 matches the
        // top offset in PartRect.
        borders[0] = 0, borders[1] = 2, borders[2] = kGap;
        return TRUE;
    }
    case SB_SIMPLE:
        bar->simple = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SB_SETMINHEIGHT:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

const ControlClassRegistrar kStatusBar{{STATUSCLASSNAMEA, StatusProc, nullptr, 0, 0}};

} // namespace

} // namespace winui::controls
