// The scroll bars of WS_VSCROLL and WS_HSCROLL windows.
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/detail/ui_defaults.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/win32/errors.h"

namespace winui {

namespace {

// Null for a bar other than SB_VERT and SB_HORZ. The result points into the window object, so use
// it only under WindowLock.
ScrollState* BarOf(WindowObject& w, int bar) {
    return bar == SB_VERT ? &w.vscroll : bar == SB_HORZ ? &w.hscroll : nullptr;
}

// The highest position that still shows a full page, as max is inclusive: 0..99 with page 10 gives
// 99 - 9 = 90, with page 0 or 1 it gives 99. A page larger than the range gives min. The sums are
// 64-bit because page is unsigned and the difference can leave the range of int.
int MaxPos(const ScrollState& s) {
    const std::int64_t top = std::int64_t{s.max} - std::max<std::int64_t>(std::int64_t{s.page} - 1, 0);
    return static_cast<int>(std::max<std::int64_t>(s.min, top));
}

// Applies a change; sends WM_SIZE when the bar appeared or went and so changed the client area.
int Change(HWND hwnd, int bar, const SCROLLINFO& info, const char* caller) {
    auto w = ResolveWindow(hwnd, caller);
    if (!w)
        return 0;
    if (bar != SB_VERT && bar != SB_HORZ) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool visibilityChanged = false;
    int pos = 0;
    int cw = 0, ch = 0;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        ScrollState& s = *BarOf(*w, bar);
        if (info.fMask & SIF_RANGE) {
            s.min = info.nMin;
            // A maximum below the minimum collapses the range to the single value nMin, which
            // keeps min <= max for the clamp below.
            s.max = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE) {
            // Both ends count, so 0..99 allows a page of up to 100.
            const std::int64_t range = std::int64_t{s.max} - s.min + 1;
            s.page = static_cast<UINT>(std::min<std::int64_t>(info.nPage, range));
        }
        if (info.fMask & SIF_POS)
            s.pos = info.nPos;
        // Done even without SIF_POS, since a new range or page can strand the old position: at 90,
        // a change to 0..49 with page 10 pulls it back to 40.
        s.pos = std::clamp(s.pos, s.min, MaxPos(s));
        if (!s.present) {
            // Setting a range on a window without the style gives it the bar, as on Windows.
            s.present = (info.fMask & SIF_RANGE) != 0 && s.max > s.min;
        }
        // A page that covers the whole range leaves nothing to scroll: for 0..99, page 100 hides
        // the bar and page 99 keeps it.
        const bool needed = s.max > s.min && (s.page == 0 || s.page <= static_cast<UINT>(s.max - s.min));
        const bool shown = s.present && (needed || (info.fMask & SIF_DISABLENOSCROLL));
        if (shown != s.shown) {
            // Measured before s.shown changes, as the client size depends on which bars are shown.
            const int oldWidth = w->ClientWidth();
            const int oldHeight = w->ClientHeight();
            s.shown = shown;
            visibilityChanged = true;
            cw = w->ClientWidth();
            ch = w->ClientHeight();
            // A bar that went uncovers a strip of client area that has to be painted, so the whole
            // client area joins the update region. A bar that appeared uncovers nothing.
            if (cw > oldWidth || ch > oldHeight) {
                w->update = wingdi::Region::Combine(w->update, wingdi::Region::FromRect(0, 0, cw, ch),
                                                    wingdi::Region::Op::Or);
                w->erase = true;
            }
        }
        pos = s.pos;
    }
    if (w->hasWidget && backend::IsGuiThread())
        backend::SyncScrollBars(hwnd);
    if (visibilityChanged) {
        // Sent after WindowLock is released: the window's handler may well set its scroll bars
        // again, and the mutex is not recursive, so sending under it would deadlock.
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
        NotePaint(*w->queue, hwnd);
    }
    return pos;
}

} // namespace

namespace scroll {

// Copies the state out, so the caller can read it without the lock. Unlike GetScrollInfo it also
// answers for a bar that is not present.
bool StateOf(HWND hwnd, int bar, ScrollState& state) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    ScrollState* s = BarOf(*w, bar);
    if (!s)
        return false;
    state = *s;
    return true;
}

void UserAction(HWND hwnd, int bar, int code, int trackPos) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // Stored before the message goes out, so the handler can read the full 32-bit value
        // through SIF_TRACKPOS. The position itself does not move here; that is left to the
        // handler.
        if (ScrollState* s = BarOf(*w, bar))
            s->trackPos = trackPos;
    }
    const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The message has only 16 bits for the position: a track position of 70000 arrives as 4464.
    const WORD position = (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? static_cast<WORD>(trackPos) : 0;
    SendFromBackend(hwnd, msg, MAKEWPARAM(code, position), 0);
}

} // namespace scroll

} // namespace winui

using namespace winui;

int SetScrollInfo(HWND hWnd, int bar, LPCSCROLLINFO info, BOOL) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL) // a scroll bar control keeps its own state
        return static_cast<int>(SendMessageA(hWnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(info)));
    return Change(hWnd, bar, *info, "SetScrollInfo");
}

BOOL GetScrollInfo(HWND hWnd, int bar, LPSCROLLINFO info) {
    // With a null info the call is not forwarded but falls through to the checks below, which
    // refuse it.
    if (bar == SB_CTL && info)
        return static_cast<BOOL>(SendMessageA(hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    auto w = ResolveWindow(hWnd, "GetScrollInfo");
    if (!w)
        return FALSE;
    if (!info || (bar != SB_VERT && bar != SB_HORZ)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(WindowLock());
    const ScrollState& s = bar == SB_VERT ? w->vscroll : w->hscroll;
    // A present bar that is hidden because everything fits still answers; only a window without
    // the bar fails.
    if (!s.present) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.page;
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.trackPos;
    return TRUE;
}

// The result is the position before the change. 0 is also the failure value, so only the last
// error can tell the two apart.
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO before{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, bar, &before))
        return 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hWnd, bar, &info, redraw);
    return before.nPos;
}

int GetScrollPos(HWND hWnd, int bar) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int bar, int minPos, int maxPos, BOOL redraw) {
    // Subtracted in 64 bits, as the distance itself can overflow int: -2000000000 to 2000000000 is
    // 4000000000 and is refused. Change relies on max - min fitting an int.
    if (static_cast<std::int64_t>(maxPos) - minPos > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hWnd, bar, &info, redraw);
    // SetScrollInfo returns a position, which may be 0 on success, so the result comes from the
    // window's existence instead.
    return IsWindow(hWnd);
}

BOOL GetScrollRange(HWND hWnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, bar, &info))
        return FALSE;
    if (minPos)
        *minPos = info.nMin;
    if (maxPos)
        *maxPos = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show) {
    auto w = ResolveWindow(hWnd, "ShowScrollBar");
    if (!w)
        return FALSE;
    int cw, ch;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // SB_BOTH picks both bars; a bar not asked for is null and skipped.
        for (ScrollState* s : {bar == SB_VERT || bar == SB_BOTH ? &w->vscroll : nullptr,
                               bar == SB_HORZ || bar == SB_BOTH ? &w->hscroll : nullptr}) {
            if (!s)
                continue;
            // Hiding leaves present set, so a later SetScrollInfo can bring the bar back when the
            // range needs it.
            if (show)
                s->present = true;
            if (s->shown != (show != FALSE)) {
                s->shown = show != FALSE;
                changed = true;
            }
        }
        // Taken after both bars are settled, so a change of two bars sends one WM_SIZE with the
        // final size.
        cw = w->ClientWidth();
        ch = w->ClientHeight();
    }
    if (w->hasWidget && backend::IsGuiThread())
        backend::SyncScrollBars(hWnd);
    if (changed)
        Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    return TRUE;
}
