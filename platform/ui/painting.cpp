// Window DCs on the retained surface, update regions, WM_PAINT and WM_ERASEBKGND.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/detail/region_object.h"
#include "platform/ui/detail/ui_defaults.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/errors.h"
#include "platform/win32/threads.h"

namespace winui {

namespace {

// The DCs handed out by GetDC, GetWindowDC and BeginPaint, with their window (nullptr: the screen).
std::mutex& DcLock() {
    // Never deleted, so it can still be used while other static objects are being destroyed at
    // exit.
    static auto* lock = new std::mutex;
    return *lock;
}
// Touch the map only with DcLock held.
std::map<HDC, HWND>& WindowDcs() {
    static auto* dcs = new std::map<HDC, HWND>;
    return *dcs;
}

// Makes a DC on the window's surface and records it. The origin is the window's corner for a
// whole-window DC, otherwise the client area's corner, and clip is in the same coordinates as the
// drawing. The locks are taken one after another, never nested, and the caller must not hold
// WindowLock. Whoever ends the DC calls ForgetDc before DeleteDC, or the map keeps a dead handle.
HDC MakeWindowDc(const std::shared_ptr<WindowObject>& w, bool wholeWindow, const wingdi::Region* clip) {
    RECT bounds;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        bounds = wholeWindow ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}
                             : w->ClientInWindow();
    }
    HDC hdc = wingdi::CreateSurfaceDC(w->surface, POINT{bounds.left, bounds.top}, &bounds);
    if (!hdc)
        return nullptr;
    if (clip) {
        if (auto dc = wingdi::ResolveDc(hdc)) {
            std::lock_guard<std::mutex> guard(dc->Mutex());
            // The DC gets its own copy of the region, as the callers pass locals.
            dc->State().clip = std::make_shared<const wingdi::Region>(*clip);
        }
    }
    std::lock_guard<std::mutex> guard(DcLock());
    WindowDcs()[hdc] = w->hwnd;
    return hdc;
}

// True only the first time for a DC recorded here, which is how a second release or a foreign DC
// is refused. A true result with a null hwnd means the screen; on false, hwnd is left as it was.
bool ForgetDc(HDC hdc, HWND& hwnd) {
    std::lock_guard<std::mutex> guard(DcLock());
    auto it = WindowDcs().find(hdc);
    if (it == WindowDcs().end())
        return false;
    hwnd = it->second;
    WindowDcs().erase(it);
    return true;
}

struct PaintHookEntry {
    int id;
    platform::PaintHook hook;
    void* context;
};
// Mirrors the number of entries in PaintHooks, so that painting without hooks needs no lock.
std::atomic<int> s_paintHookCount{0};
std::mutex& PaintHookLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<PaintHookEntry>& PaintHooks() {
    static auto* hooks = new std::vector<PaintHookEntry>;
    return *hooks;
}

void NotifyPaintHooks(HWND hwnd) {
    if (s_paintHookCount.load(std::memory_order_acquire) == 0)
        return;
    std::vector<PaintHookEntry> hooks;
    {
        std::lock_guard<std::mutex> guard(PaintHookLock());
        // The hooks run from a copy with the lock released, so a hook may add or remove hooks
        // without deadlock. A hook removed meanwhile by another thread can still be called from
        // this copy, so its context has to outlive that.
        hooks = PaintHooks();
    }
    for (const PaintHookEntry& h : hooks)
        h.hook(h.context, hwnd);
}

// rect: client coordinates.
void PresentWindow(const WindowObject& w, const RECT* rect) {
    if (!w.hasWidget)
        return;
    // Only the GUI thread presents at once, and only there does the rectangle count; other threads
    // just ask for a present of the window. WindowLock is taken inside, so callers must have let
    // go of it.
    if (backend::IsGuiThread()) {
        RECT area{};
        if (rect) {
            std::lock_guard<std::mutex> guard(WindowLock());
            const RECT client = w.ClientInWindow();
            area = RECT{rect->left + client.left, rect->top + client.top, rect->right + client.left,
                        rect->bottom + client.top};
        }
        backend::Present(w.hwnd, rect ? &area : nullptr);
    } else
        backend::RequestPresent(w.hwnd);
}

// The region of a rectangle or HRGN in client coordinates, cut to the client area (whole area for neither).
bool AreaOf(const WindowObject& w, LPCRECT rect, HRGN region, wingdi::Region& out) {
    // The caller holds WindowLock. A region takes precedence over a rectangle, and the
    // intersection keeps whatever lies outside the client area from ever entering the update
    // region. False means that the HRGN did not resolve.
    wingdi::Region area = wingdi::Region::FromRect(0, 0, w.ClientWidth(), w.ClientHeight());
    if (region) {
        auto r = wingdi::ResolveRegion(region);
        if (!r)
            return false;
        out = wingdi::Region::Combine(area, r->Get(), wingdi::Region::Op::And);
        return true;
    }
    if (rect) {
        out = wingdi::Region::Combine(area, wingdi::Region::FromRect(*rect), wingdi::Region::Op::And);
        return true;
    }
    out = area;
    return true;
}

// The one place where the invalidate and validate calls edit the update region: invalidating adds
// the area, validating subtracts it. FALSE comes back for a bad window or region, with nothing
// changed.
BOOL ChangeUpdate(HWND hWnd, LPCRECT rect, HRGN region, bool invalidate, bool erase, bool noErase,
                  const char* caller) {
    auto w = ResolveWindow(hWnd, caller);
    if (!w)
        return FALSE;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        wingdi::Region area;
        if (!AreaOf(*w, rect, region, area))
            return FALSE;
        if (invalidate) {
            if (!area.Empty()) {
                w->update = wingdi::Region::Combine(w->update, area, wingdi::Region::Op::Or);
                changed = true;
            }
            // The flag is only ever raised here: invalidating without erase does not cancel an
            // erase asked for earlier.
            if (erase)
                w->erase = true;
        } else {
            w->update = wingdi::Region::Combine(w->update, area, wingdi::Region::Op::Diff);
            // Validating part of the region keeps the erase request for the rest. With 100 rows
            // pending, validating the top 50 leaves the flag; validating the other 50 empties the
            // region and clears it.
            if (noErase || w->update.Empty())
                w->erase = false;
        }
    }
    // Done after WindowLock is released. An area that was cut to nothing queues no paint.
    if (changed)
        NotePaint(*w->queue, hWnd);
    return TRUE;
}

void FillEdge(HDC hdc, int left, int top, int right, int bottom, int colour) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    const RECT r{left, top, right, bottom};
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// A sunken edge one pixel wide round (left, top, right, bottom): dark above and left, light below and right.
void SunkenEdge(HDC hdc, const RECT& r, int dark, int light) {
    // The dark lines stop one pixel short, so the top right and bottom left corners are light. For
    // (0, 0, 10, 10) dark covers 0 to 8 along the top and left, and light fills all of row 9 and
    // column 9.
    FillEdge(hdc, r.left, r.top, r.right - 1, r.top + 1, dark);
    FillEdge(hdc, r.left, r.top, r.left + 1, r.bottom - 1, dark);
    FillEdge(hdc, r.left, r.bottom - 1, r.right, r.bottom, light);
    FillEdge(hdc, r.right - 1, r.top, r.right, r.bottom, light);
}

// The border round the client area (WM_NCPAINT's work), drawn before the client area is painted.
void DrawBorder(const std::shared_ptr<WindowObject>& w) {
    DWORD style, exStyle;
    RECT r;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        style = w->style;
        exStyle = w->exStyle;
        r = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        // A client area that starts at the window's left edge leaves no border to draw.
        if (w->ClientInWindow().left == 0)
            return;
    }
    HDC hdc = MakeWindowDc(w, true, nullptr);
    if (!hdc)
        return;
    // The static edge takes one pixel and the client edge two. Any width beyond that is the
    // outermost line: a BorderWidth of 4 with both edges gives 4 > 3, and the line is drawn. Each
    // ring then shrinks r by a pixel for the next one inside.
    const int edges = ((exStyle & WS_EX_STATICEDGE) ? 1 : 0) + ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
    if (BorderWidth(style, exStyle) > edges) { // the WS_BORDER line
        SunkenEdge(hdc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        InflateRect(&r, -1, -1);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        SunkenEdge(hdc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        InflateRect(&r, -1, -1);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        SunkenEdge(hdc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        InflateRect(&r, -1, -1);
        SunkenEdge(hdc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    HWND owner = nullptr;
    // Ended by hand and not through ReleaseDC, which would present the window and run the paint
    // hooks before the client area is painted.
    ForgetDc(hdc, owner);
    DeleteDC(hdc);
}

} // namespace

namespace painting {

// Fills the client area with the class background. Returns 0, for nothing erased, when the window,
// the DC or the class brush is missing. The DC's clip limits the fill to the part being painted.
LRESULT DefaultErase(HWND hwnd, HDC hdc) {
    auto w = FindWindowObject(hwnd);
    if (!w || !hdc)
        return 0;
    HBRUSH brush = w->cls ? w->cls->info.hbrBackground : nullptr;
    if (!brush)
        return 0;
    RECT client;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        client = RECT{0, 0, w->ClientWidth(), w->ClientHeight()};
    }
    const auto value = reinterpret_cast<UINT_PTR>(brush);
    // Small values are not real handles. A class brush of 6 means index 5, which SystemColorBrush
    // answers with white; zero has already been turned away above.
    if (value <= 31) {
        // A system colour index plus one.
        HBRUSH sys = SystemColorBrush(static_cast<int>(value) - 1);
        FillRect(hdc, &client, sys);
        return 1;
    }
    FillRect(hdc, &client, brush);
    return 1;
}

// The background colour matches the returned brush, so the boxes behind the text blend into the
// control: 255 with white, 192 with light grey. The brush is a stock object, and the receiver does
// not own it.
LRESULT DefaultCtlColor(UINT msg, HDC hdc) {
    SetTextColor(hdc, RGB(0, 0, 0));
    const bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetBkColor(hdc, white ? RGB(255, 255, 255) : RGB(192, 192, 192));
    return reinterpret_cast<LRESULT>(GetStockObject(white ? WHITE_BRUSH : LTGRAY_BRUSH));
}

// Each index other than 5 gets the face brush. Both are shared stock objects, so callers must not
// delete them.
HBRUSH SystemColorBrush(int index) {
    // The window and button-face colours of the classic scheme; the system-value layer can answer better.
    static HBRUSH window = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    static HBRUSH face = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    return index == 5 ? window : face; // COLOR_WINDOW
}

} // namespace painting

} // namespace winui

using namespace winui;

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        // The screen: a DC that measures (LOGPIXELSY, fonts) and draws nowhere visible.
        HDC hdc = CreateCompatibleDC(nullptr);
        if (hdc) {
            std::lock_guard<std::mutex> guard(DcLock());
            // Recorded with no window, so ReleaseDC accepts the DC but presents nothing and calls
            // no hook.
            WindowDcs()[hdc] = nullptr;
        }
        return hdc;
    }
    auto w = ResolveWindow(hWnd, "GetDC");
    return w ? MakeWindowDc(w, false, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hWnd) {
    if (!hWnd)
        return GetDC(nullptr);
    auto w = ResolveWindow(hWnd, "GetWindowDC");
    return w ? MakeWindowDc(w, true, nullptr) : nullptr;
}

// Ends a DC from GetDC or GetWindowDC. Where it was drawn on is not known, so the whole window is
// presented, and the hooks run after that. Returns 0 for a DC that is not on record.
int ReleaseDC(HWND hWnd, HDC hdc) {
    HWND owner = nullptr;
    if (!hdc || !ForgetDc(hdc, owner))
        return 0;
    DeleteDC(hdc);
    if (owner) {
        // The window may have been destroyed since the DC was made; then there is nothing to
        // present.
        if (auto w = FindWindowObject(owner))
            PresentWindow(*w, nullptr);
        NotifyPaintHooks(owner);
    }
    (void)hWnd; // Windows ignores a wrong window here too: the DC names its own
    return 1;
}

// Takes over the pending update region, draws the border, then hands out a client DC clipped to
// what can be seen and sends WM_ERASEBKGND if an erase was pending. EndPaint has to follow, to
// drop the DC and present the result.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint) {
    auto w = ResolveWindow(hWnd, "BeginPaint");
    if (!w || !paint) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    wingdi::Region region;
    wingdi::Region drawn; // the region less what visible children cover: no one would see it
    bool erase = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        region = w->update;
        erase = w->erase;
        // Splits the region into the part under visible children and the rest, which is drawn. The
        // covered part is remembered as unpainted, and whatever is drawn now leaves that record.
        // In one dimension, region 0-20 with children over 5-15 draws 0-5 and 15-20; an old record
        // of 0-10 becomes 5-15.
        const wingdi::Region covered = wingdi::Region::Combine(region, ChildrenCover(*w), wingdi::Region::Op::And);
        drawn = wingdi::Region::Combine(region, covered, wingdi::Region::Op::Diff);
        w->unpaintedUnderChildren = wingdi::Region::Combine(
            wingdi::Region::Combine(w->unpaintedUnderChildren, drawn, wingdi::Region::Op::Diff), covered,
            wingdi::Region::Op::Or);
        // Cleared under the same lock as it was read, and before any drawing, so an invalidation
        // that arrives during the paint starts a new update instead of being lost.
        w->update = wingdi::Region();
        w->erase = false;
        w->internalPaint = false;
    }
    // Comes after the block because DrawBorder takes WindowLock itself.
    DrawBorder(w);
    HDC hdc = MakeWindowDc(w, false, &drawn);
    if (!hdc)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    // The box of the whole region, parts under children included, so it can be larger than what
    // the DC's clip lets through.
    paint->rcPaint = region.Box();
    paint->fErase = TRUE;
    if (erase)
        paint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

// Ends the DC of BeginPaint and presents only rcPaint. The window comes from the DC's record, with
// hWnd used only when the record names none. A DC not on record, such as one already ended, gives
// FALSE.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint) {
    if (!paint)
        return FALSE;
    HWND owner = nullptr;
    if (!ForgetDc(paint->hdc, owner))
        return FALSE;
    DeleteDC(paint->hdc);
    if (auto w = FindWindowObject(owner ? owner : hWnd))
        PresentWindow(*w, &paint->rcPaint);
    NotifyPaintHooks(owner ? owner : hWnd);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, LPCRECT rect, BOOL erase) {
    if (!hWnd) {
        // With no window, each window is invalidated whole and rect is ignored.
        for (const auto& w : AllWindows())
            ChangeUpdate(w->hwnd, nullptr, nullptr, true, erase != FALSE, false, "InvalidateRect");
        return TRUE;
    }
    return ChangeUpdate(hWnd, rect, nullptr, true, erase != FALSE, false, "InvalidateRect");
}

BOOL InvalidateRgn(HWND hWnd, HRGN region, BOOL erase) {
    return ChangeUpdate(hWnd, nullptr, region, true, erase != FALSE, false, "InvalidateRgn");
}

// A null rect stands for the whole client area, so it empties the update region and drops a
// pending erase.
BOOL ValidateRect(HWND hWnd, LPCRECT rect) {
    return ChangeUpdate(hWnd, rect, nullptr, false, false, false, "ValidateRect");
}

BOOL ValidateRgn(HWND hWnd, HRGN region) {
    return ChangeUpdate(hWnd, nullptr, region, false, false, false, "ValidateRgn");
}

namespace {

// Erases ahead of the paint. The update region stays, so WM_PAINT is still due, but BeginPaint
// will not erase again unless a new request comes. The message goes out with no lock held, since
// DefaultErase takes WindowLock.
void EraseNow(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    if (!w)
        return;
    wingdi::Region region;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (!w->erase)
            return;
        // Lowered before the message is sent, so a handler that gets back here does not erase
        // again.
        w->erase = false;
        region = w->update;
    }
    HDC hdc = MakeWindowDc(w, false, &region);
    if (!hdc)
        return;
    SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    ReleaseDC(hWnd, hdc);
}

} // namespace

// Only looks: the update region stays pending. The box and the result are read before EraseNow, so
// what the erase handler invalidates or validates does not show in them. rect may be null.
BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL erase) {
    auto w = ResolveWindow(hWnd, "GetUpdateRect");
    if (!w)
        return FALSE;
    RECT box;
    bool any;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        box = w->update.Box();
        any = !w->update.Empty();
    }
    if (erase && any)
        EraseNow(hWnd);
    if (rect)
        *rect = box;
    return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hWnd, HRGN region, BOOL erase) {
    auto w = ResolveWindow(hWnd, "GetUpdateRgn");
    if (!w)
        return RGN_ERROR;
    // Resolved before the erase, so a bad region handle sends no message.
    auto target = wingdi::ResolveRegion(region);
    if (!target)
        return RGN_ERROR;
    wingdi::Region copy;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        copy = w->update;
    }
    if (erase && !copy.Empty())
        EraseNow(hWnd);
    // Read before the move, which leaves copy unspecified.
    const int kind = copy.Complexity();
    target->Set(std::move(copy));
    return kind;
}

// Sends WM_PAINT straight to the window instead of waiting for the queue, and returns once it is
// handled. TRUE means only that the window exists; nothing is sent to one that is hidden, being
// destroyed or without a pending update.
BOOL UpdateWindow(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "UpdateWindow");
    if (!w)
        return FALSE;
    bool pending;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        pending = w->UpdatePending() && !w->destroying;
    }
    if (pending && IsWindowVisible(hWnd))
        SendMessageA(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {

// Applies the flags in a fixed order: change the region, set the internal paint mark, erase,
// paint, then the children, so a parent is painted before what lies on it. Invalidate wins over
// validate when both are given.
void Redraw(HWND hWnd, LPCRECT rect, HRGN region, UINT flags, int depth) {
    if (flags & RDW_INVALIDATE)
        ChangeUpdate(hWnd, rect, region, true, (flags & RDW_ERASE) != 0, false, "RedrawWindow");
    else if (flags & RDW_VALIDATE)
        ChangeUpdate(hWnd, rect, region, false, false, (flags & RDW_NOERASE) != 0, "RedrawWindow");
    // The window is looked up again at each step, as the messages sent on the way can destroy it.
    // If both internal paint flags are set, the clearing one wins.
    if (auto w = FindWindowObject(hWnd)) {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
        if (flags & RDW_NOINTERNALPAINT)
            w->internalPaint = false;
    }
    if (flags & RDW_INTERNALPAINT)
        if (auto w = FindWindowObject(hWnd))
            NotePaint(*w->queue, hWnd);
    if (flags & RDW_ERASENOW)
        EraseNow(hWnd);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hWnd);
    // The depth limit bounds the recursion.
    if ((flags & RDW_ALLCHILDREN) && depth < 256) {
        std::vector<HWND> children;
        std::vector<RECT> rects;
        if (auto w = FindWindowObject(hWnd)) {
            std::lock_guard<std::mutex> guard(WindowLock());
            // Copied, because the redraws below send messages that can add or remove children, and
            // they need WindowLock free.
            children = w->children;
            for (HWND c : children) {
                auto cw = FindWindowObject(c);
                // A child that is gone still adds an empty entry, to keep rects in step with
                // children.
                rects.push_back(cw ? cw->rect : RECT{});
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (rect) {
                // The rectangle in the child's client coordinates.
                RECT r{rect->left - rects[i].left, rect->top - rects[i].top, rect->right - rects[i].left,
                       rect->bottom - rects[i].top};
                Redraw(children[i], &r, nullptr, flags, depth + 1);
            } else {
                // A region is not passed down: the children are then redrawn over their whole
                // client area.
                Redraw(children[i], nullptr, nullptr, flags, depth + 1);
            }
        }
    }
}

} // namespace

BOOL RedrawWindow(HWND hWnd, LPCRECT rect, HRGN region, UINT flags) {
    if (!ResolveWindow(hWnd, "RedrawWindow"))
        return FALSE;
    // Checked before Redraw starts, so a bad region changes nothing in the window or its children.
    if (region && !wingdi::ResolveRegion(region))
        return FALSE;
    Redraw(hWnd, region ? nullptr : rect, region, flags, 0);
    return TRUE;
}

namespace platform {

// Returns the id for RemovePaintHook, or 0 for a null hook or lack of memory. The lock also guards
// nextId, which moves on only after success. The count is raised after the entry is in the list.
int AddPaintHook(PaintHook hook, void* context) {
    static int nextId = 1;
    if (!hook)
        return 0;
    std::lock_guard<std::mutex> guard(winui::PaintHookLock());
    try {
        winui::PaintHooks().push_back(winui::PaintHookEntry{nextId, hook, context});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    winui::s_paintHookCount.fetch_add(1, std::memory_order_release);
    return nextId++;
}

void RemovePaintHook(int id) {
    std::lock_guard<std::mutex> guard(winui::PaintHookLock());
    auto& hooks = winui::PaintHooks();
    const auto before = hooks.size();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const winui::PaintHookEntry& h) { return h.id == id; }),
                hooks.end());
    // Ids are unique, so at most one entry goes. An unknown id, 0 included, leaves the count
    // alone.
    if (hooks.size() != before)
        winui::s_paintHookCount.fetch_sub(1, std::memory_order_release);
}

} // namespace platform
