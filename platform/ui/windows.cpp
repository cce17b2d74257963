// Window classes, creation and destruction, the window tree, geometry, text and window fields.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/detail/handle_table.h"
#include "platform/gdi/detail/qt_runtime.h"
#include "platform/ui/detail/control_class.h"
#include "platform/ui/detail/framework_link.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/threads.h"

namespace winui {

namespace {

// Sixteen index bits tell 65536 values apart, and the table stops at 65535 slots. When no handle
// can be given, CreateWindowExA fails with the error that Insert reported.
constexpr winhandle::Layout kWindowLayout{
    .tagBits = 4, .tag = 9, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};
using WindowTable = winhandle::HandleTable<std::shared_ptr<WindowObject>, kWindowLayout>;

// Looked up both with and without WindowLock() held, so code run from inside a table call must not
// take that lock.
WindowTable& Table() {
    static auto* table = new WindowTable; // never destroyed: windows may go in static destructors
    return *table;
}

// Under WindowLock().
std::vector<std::shared_ptr<WindowObject>>& LiveWindows() {
    // These references own the windows from creation until SendNcDestroy() erases them.
    // UnregisterClassA scans the list to learn whether a class is still in use.
    static auto* live = new std::vector<std::shared_ptr<WindowObject>>;
    return *live;
}
// Holds handles, not objects, so a reader looks each one up and copes with a handle that is no
// longer found. Owned windows are listed here as well, since an owner is not a parent.
std::vector<HWND>& TopLevels() { // top of the z-order first
    static auto* tops = new std::vector<HWND>;
    return *tops;
}
// Keyed by ClassKey(). The shared pointers let CreateWindowExA copy a class out under the lock and
// go on using it after the lock is released, even if the class is unregistered meanwhile.
std::map<std::string, std::shared_ptr<const WindowClass>>& Classes() {
    static auto* classes = new std::map<std::string, std::shared_ptr<const WindowClass>>;
    return *classes;
}

std::string LowerKey(LPCSTR name) {
    // Two spellings that Cp1252ToUpper folds together end as one key, so "Edit" and "EDIT" both
    // give "edit". The cast to unsigned char matters because std::tolower is undefined for
    // negative values, which a signed char above 0x7F would give.
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(Cp1252ToUpper(c))));
    return key;
}

std::string ClassKey(LPCSTR name) {
    // Must come before the name is read, since an integer name is no address. The value 32770
    // gives "#32770" and so meets a class registered under that very string.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return LowerKey(name);
}

// The window's origin on the screen. Lock held.
POINT WindowOriginOnScreen(const WindowObject& w) {
    // A window's rect is relative to its parent's client area, so each step up adds the parent's
    // position and its client offset. A child at (10,20) in a top-level window at (100,100) with a
    // border of 2 comes to (112,122). The walk ends early when a parent is no longer found, and
    // the bound of 256 keeps it finite.
    POINT origin{w.rect.left, w.rect.top};
    HWND parent = w.parent;
    for (int depth = 0; parent && depth < 256; ++depth) {
        auto p = FindWindowObject(parent);
        if (!p)
            break;
        const RECT client = p->ClientInWindow();
        origin.x += p->rect.left + client.left;
        origin.y += p->rect.top + client.top;
        parent = p->parent;
    }
    return origin;
}

// The client area's origin on the screen. Lock held.
POINT ClientOriginOnScreen(const WindowObject& w) {
    // Adds the window's own border to its origin. Scroll bars take space at the right and bottom,
    // so they don't shift this point.
    POINT origin = WindowOriginOnScreen(w);
    const RECT client = w.ClientInWindow();
    origin.x += client.left;
    origin.y += client.top;
    return origin;
}

// The window's rectangle in its parent widget, which holds the parent's border too. Lock held.
RECT WidgetRect(const WindowObject& w) {
    // A widget's position counts from the parent's outer corner, but rect counts from its client
    // corner. With a parent border of 2, a child at (10,20) is placed at (12,22). A window without
    // a parent keeps its rect unchanged.
    RECT r = w.rect;
    if (auto p = w.parent ? FindWindowObject(w.parent) : nullptr) {
        const RECT client = p->ClientInWindow();
        OffsetRect(&r, client.left, client.top);
    }
    return r;
}

// Lock held.
std::vector<HWND>* SiblingList(const WindowObject& w) {
    // Gives nullptr when the recorded parent is no longer found, so callers must test the result.
    // The pointer leads into a live list and may be used only while the lock stays held.
    if (w.parent) {
        auto p = FindWindowObject(w.parent);
        return p ? &p->children : nullptr;
    }
    return &TopLevels();
}

void Unlink(const WindowObject& w) {
    // Finds the list through w.parent, so it has to run before that field is changed. Otherwise
    // the old list would keep the handle. Lock held.
    if (std::vector<HWND>* list = SiblingList(w))
        list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

// Whether hwnd is root or below it. Lock held.
bool InSubtree(HWND root, HWND hwnd) {
    // Climbs from hwnd by parent links. Owner links are not followed, so an owned popup is not
    // inside its owner. A null hwnd gives false, and root counts as inside itself.
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        if (hwnd == root)
            return true;
        auto w = FindWindowObject(hwnd);
        if (!w)
            return false;
        hwnd = w->parent;
    }
    return false;
}

void ParentNotify(HWND hwnd, UINT event) {
    // Tells the parent, then climbs on as long as the window just passed is a WS_CHILD without
    // WS_EX_NOPARENTNOTIFY. For a button in a panel in a frame, the panel and then the frame hear
    // of it, and the climb stops at the frame. The lParam names the original window throughout.
    HWND child = hwnd;
    for (int depth = 0; depth < 256; ++depth) {
        HWND parent = nullptr;
        UINT_PTR id = 0;
        {
            // The lock covers the lookups and is gone before Send, because the handler may call
            // back into window functions. State is looked up again on each round, since the last
            // handler may have destroyed something.
            std::lock_guard<std::mutex> guard(WindowLock());
            auto w = FindWindowObject(child);
            if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY))
                return;
            parent = w->parent;
            auto self = FindWindowObject(hwnd);
            id = self ? self->id : 0;
        }
        if (!parent)
            return;
        Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
        child = parent;
    }
}

// Resizes the retained surface to the window and invalidates what the new size uncovered. Lock held.
void FitSurface(WindowObject& w, int oldWidth, int oldHeight) {
    // The caller sets w.rect first and passes the client size from before the change. An empty
    // window still gets a surface of 1 by 1.
    const int width = std::max<LONG>(1, w.rect.right - w.rect.left);
    const int height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
    if (w.surface) {
        // The surface's mutex is taken inside WindowLock(). Code that needs both must keep this
        // order, or two threads could block each other.
        std::lock_guard<std::mutex> surfaceGuard(w.surface->Mutex());
        if (w.surface->Width() != width || w.surface->Height() != height) {
            DWORD error = 0;
            w.surface->Resize(width, height, error);
        }
    }
    const RECT client = w.ClientInWindow();
    if (client.left > 0)
        w.internalPaint = true; // the border moved
    const DWORD classStyle = w.cls ? w.cls->info.style : 0;
    const int newWidth = client.right - client.left;
    const int newHeight = client.bottom - client.top;
    if (((classStyle & CS_HREDRAW) && newWidth != oldWidth) || ((classStyle & CS_VREDRAW) && newHeight != oldHeight)) {
        InvalidateWhole(w);
        return;
    }
    // The part of the new client area that the old one did not cover. Going from 100x50 to 120x50
    // leaves the strip from x 100 to 120, and the rest of the surface keeps its drawing. A smaller
    // size gives an empty region.
    wingdi::Region grown = wingdi::Region::Combine(wingdi::Region::FromRect(0, 0, newWidth, newHeight),
                                                   wingdi::Region::FromRect(0, 0, oldWidth, oldHeight),
                                                   wingdi::Region::Op::Diff);
    if (!grown.Empty()) {
        w.update = wingdi::Region::Combine(w.update, grown, wingdi::Region::Op::Or);
        w.erase = true;
    }
    // What lay outside the new client area is no longer to paint.
    w.update = wingdi::Region::Combine(w.update, wingdi::Region::FromRect(0, 0, newWidth, newHeight),
                                       wingdi::Region::Op::And);
}

void SetFocusQuiet(HWND hwnd);

} // namespace

std::mutex& WindowLock() {
    // Guards the window lists, the class map and the changeable fields of windows. It is not
    // recursive: release it before CallProc, Send or a public window call, as those may take it
    // again and would block forever. Helpers marked "Lock held" rely on the caller for it.
    static auto* lock = new std::mutex;
    return *lock;
}

int BorderWidth(DWORD style, DWORD exStyle) {
    // Extra width is counted only for borders that the window system's own frame doesn't draw. A
    // child with WS_BORDER and WS_EX_CLIENTEDGE gets 1 + 2 = 3.
    const bool qtFrame = !(style & WS_CHILD) && !((style & WS_POPUP) && !(style & WS_CAPTION));
    int width = 0;
    if ((style & WS_BORDER) && !qtFrame)
        width += 1;
    if (exStyle & WS_EX_STATICEDGE)
        width += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        width += 2;
    return width;
}

RECT WindowObject::ClientInWindow() const {
    // The border is cut to half the width and height, so a tiny window can't get a negative client
    // area: at width 3 with a border of 2, the border becomes 1 and the client area runs from 1 to
    // 2. Shown scroll bars then take the right and bottom, again stopping at zero size. It takes
    // no lock; callers hold it when the window is shared.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int border = std::min({BorderWidth(style, exStyle), width / 2, height / 2});
    RECT r{border, border, width - border, height - border};
    if (vscroll.shown)
        r.right = std::max(r.left, r.right - kScrollBarSize);
    if (hscroll.shown)
        r.bottom = std::max(r.top, r.bottom - kScrollBarSize);
    return r;
}

int WindowObject::ClientWidth() const {
    const RECT c = ClientInWindow();
    return c.right - c.left;
}

int WindowObject::ClientHeight() const {
    const RECT c = ClientInWindow();
    return c.bottom - c.top;
}

bool WindowObject::TopLevel() const {
    // Takes the lock itself, unlike ClientWidth() and ClientHeight(). Calling it with the lock
    // held would block.
    std::lock_guard<std::mutex> guard(WindowLock());
    return !(style & WS_CHILD);
}

std::shared_ptr<WindowObject> FindWindowObject(HWND hwnd) {
    // Copies the shared pointer out of the table, so the object stays usable for the caller even
    // when the window is destroyed a moment later. A handle that isn't found gives an empty
    // pointer and leaves the last error alone.
    std::shared_ptr<WindowObject> found;
    Table().Find(reinterpret_cast<UINT_PTR>(hwnd), winhandle::kAnyType,
                 [&](const std::shared_ptr<WindowObject>& w) { found = w; });
    return found;
}

std::shared_ptr<WindowObject> ResolveWindow(HWND hwnd, const char* caller) {
    // The lookup for public calls: it also sets the last error and reports the caller's name. Use
    // FindWindowObject() where a missing window is an ordinary answer.
    auto w = FindWindowObject(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        Diagnose(caller, "invalid window handle", hwnd);
    }
    return w;
}

std::vector<std::shared_ptr<WindowObject>> AllWindows() {
    // Returns a copy, so the caller can walk it without the lock. Entries may have been destroyed
    // by then, though the objects themselves remain valid.
    std::lock_guard<std::mutex> guard(WindowLock());
    return LiveWindows();
}

HWND InsertWindow(const std::shared_ptr<WindowObject>& window, DWORD& error) {
    // The copy is what goes into the table, so the caller keeps its own reference. A value of 0
    // becomes a null handle, with the reason in error. The caller still has to store the handle in
    // the object.
    std::shared_ptr<WindowObject> copy = window;
    const UINT_PTR value = Table().Insert(std::move(copy), 1, error);
    return reinterpret_cast<HWND>(value);
}

void RemoveWindow(HWND hwnd) {
    // From here on IsWindow() is false for the handle. Receiving the reference in a local lets the
    // object's release happen once the table call is over.
    std::shared_ptr<WindowObject> gone;
    Table().Take(reinterpret_cast<UINT_PTR>(hwnd), winhandle::kAnyType, gone);
}

void InvalidateWhole(WindowObject& w) {
    // Replaces the update region instead of merging, since the whole client area contains whatever
    // was in it. It only marks; NotePaint() has to follow for the queue to learn of it. Lock held.
    w.update = wingdi::Region::FromRect(0, 0, w.ClientWidth(), w.ClientHeight());
    w.erase = true;
}

wingdi::Region ChildrenCover(const WindowObject& w) {
    // The union of the children's rectangles in w's client coordinates. Hidden children and ones
    // no longer found don't count. Lock held.
    wingdi::Region covered;
    for (HWND hwnd : w.children) {
        auto child = FindWindowObject(hwnd);
        // A transparent child shows what lies under it.
        if (child && (child->style & WS_VISIBLE) && !(child->exStyle & WS_EX_TRANSPARENT))
            covered = wingdi::Region::Combine(covered, wingdi::Region::FromRect(child->rect), wingdi::Region::Op::Or);
    }
    return covered;
}

std::shared_ptr<WindowObject> UncoverInParent(const WindowObject& child, const RECT& was, const RECT* now) {
    // Used when a child leaves an area that its parent had not painted because of it. Call it
    // under the lock, while the child is still marked visible and still has its old parent; after
    // WS_VISIBLE is cleared it would do nothing. The result is the parent that now has something
    // to paint, meant for PaintUncovered() once the lock is released.
    if (!(child.style & WS_CHILD) || !(child.style & WS_VISIBLE) || !child.parent)
        return nullptr;
    auto parent = FindWindowObject(child.parent);
    if (!parent || parent->unpaintedUnderChildren.Empty())
        return nullptr;
    // Both rectangles are in the parent's client coordinates. A child covering x 0 to 100 that
    // moves 30 to the right leaves 0 to 30. A null now means that it leaves everything.
    wingdi::Region left = wingdi::Region::FromRect(was);
    if (now)
        left = wingdi::Region::Combine(left, wingdi::Region::FromRect(*now), wingdi::Region::Op::Diff);
    const wingdi::Region due = wingdi::Region::Combine(left, parent->unpaintedUnderChildren, wingdi::Region::Op::And);
    if (due.Empty())
        return nullptr;
    // What becomes due is taken out of the unpainted part as it enters the update region, so the
    // same area isn't handed over a second time.
    parent->unpaintedUnderChildren =
        wingdi::Region::Combine(parent->unpaintedUnderChildren, due, wingdi::Region::Op::Diff);
    parent->update = wingdi::Region::Combine(parent->update, due, wingdi::Region::Op::Or);
    parent->erase = true;
    return parent;
}

void PaintUncovered(const std::shared_ptr<WindowObject>& parent) {
    // Accepts the empty pointer that UncoverInParent() gives when nothing is due. Callers run it
    // after they have released WindowLock().
    if (parent)
        NotePaint(*parent->queue, parent->hwnd);
}

} // namespace winui

using namespace winui;

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // The null test comes before IS_INTRESOURCE and the read of the first character, so an integer
    // name is refused without being read as an address. The extra bytes are limited to 0 to 40.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName) ||
        !*wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbWndExtra > 40 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static ATOM nextAtom = 0xC000;
    auto cls = std::make_shared<WindowClass>();
    cls->info = *wc;
    cls->name = wc->lpszClassName;
    cls->key = ClassKey(wc->lpszClassName);
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        cls->menuName = wc->lpszMenuName;
    // The copied record still points at the caller's strings. Pointing it at the class's own
    // copies lets the caller free its buffers. An integer menu name stays as it was given.
    cls->info.lpszClassName = cls->name.c_str();
    if (!cls->menuName.empty())
        cls->info.lpszMenuName = cls->menuName.c_str();
    std::lock_guard<std::mutex> guard(WindowLock());
    // The duplicate test and the insertion share one hold of the lock, so two threads can't both
    // register the same key. The lock guards nextAtom too, and a refused class uses up no atom.
    if (Classes().count(cls->key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    Classes()[cls->key] = cls;
    return nextAtom == 0xFFFF ? nextAtom : nextAtom++;
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size must match exactly. All further checks are left to RegisterClassA.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const WNDCLASSA plain{wc->style, wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,   wc->hInstance,
                          wc->hIcon, wc->hCursor,     wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName};
    return RegisterClassA(&plain);
}

namespace winui {

bool RegisterControlClass(const controls::ControlClass& control) {
    auto cls = std::make_shared<WindowClass>();
    cls->info.style = control.classStyle | CS_GLOBALCLASS;
    cls->info.lpfnWndProc = control.proc;
    cls->info.cbWndExtra = sizeof(LONG_PTR); // the class's own state word
    // A class background given as a system colour is its index plus one, so that index 0 can be
    // told from having no brush.
    cls->info.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    cls->name = control.name;
    cls->key = ClassKey(control.name);
    cls->info.lpszClassName = cls->name.c_str();
    // Only the address is kept, so the ControlClass must outlive the registration. A non-null
    // control also marks a system class: UnregisterClassA refuses it, and CreateWindowExA attaches
    // a widget for it.
    cls->control = &control;
    std::lock_guard<std::mutex> guard(WindowLock());
    // False when the key is taken already; the earlier class then stays in place.
    return Classes().emplace(cls->key, cls).second;
}

} // namespace winui

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The instance argument plays no part, since classes are looked up by name alone.
    const std::string key = ClassKey(className);
    std::lock_guard<std::mutex> guard(WindowLock());
    auto it = Classes().find(key);
    if (it == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (it->second->control) {
        SetLastError(ERROR_ACCESS_DENIED); // the system's own classes stay
        return FALSE;
    }
    // A window leaves this list only after its WM_NCDESTROY, so a class can't be removed from
    // within the handlers of its last window.
    for (const auto& w : LiveWindows())
        if (w->cls == it->second) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    Classes().erase(it);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA wc) {
    if (!className || !wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The record handed out points at strings owned by the class, so those pointers are good only
    // as long as the class exists.
    std::lock_guard<std::mutex> guard(WindowLock());
    auto it = Classes().find(ClassKey(className));
    if (it == Classes().end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = it->second->info;
    return TRUE;
}

int GetClassNameA(HWND hWnd, LPSTR name, int count) {
    auto w = ResolveWindow(hWnd, "GetClassName");
    if (!w || !name || count <= 0)
        return 0;
    // The name as it was registered, not the folded key. The result is cut to fit and always
    // terminated: "Edit" with a count of 3 gives "Ed" and returns 2.
    const std::string& cls = w->cls->name;
    const int n = std::min<int>(static_cast<int>(cls.size()), count - 1);
    std::memcpy(name, cls.data(), static_cast<std::size_t>(n));
    name[n] = '\0';
    return n;
}

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Works in a fixed order: class, parent and thread checks, then the object with its surface,
    // then handle, lists and widget, and only then messages. A handler thus meets a window that
    // can be looked up. Up to the insertion into the table a failure needs no clean-up, because
    // nothing else refers to the object yet.
    std::shared_ptr<const WindowClass> cls;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (className) {
            auto it = Classes().find(ClassKey(className));
            if (it != Classes().end())
                cls = it->second;
        }
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // HWND_MESSAGE is a marker, not a window, so it is cleared before the parent lookup. The flag
    // later keeps the window from getting a widget.
    const bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly)
        parent = nullptr;
    const DWORD self = GetCurrentThreadId();
    std::shared_ptr<WindowObject> parentObject;
    if (parent) {
        parentObject = ResolveWindow(parent, "CreateWindowEx");
        if (!parentObject)
            return nullptr;
        // A child has to live on its parent's thread. An owner may belong to another one, which is
        // why the test looks at WS_CHILD.
        if ((style & WS_CHILD) && parentObject->threadId != self) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return nullptr;
        }
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    if (!queue) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // With a default x the given y is ignored, and with a default width the given height is too.
    // This must come before the clamps, which would turn CW_USEDEFAULT into an ordinary number.
    if (!child) {
        if (x == CW_USEDEFAULT) {
            x = 100;
            y = 100;
        }
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    }
    // These limits also keep later sums within an int: the farthest right edge is 1048576 + 32768
    // = 1081344.
    width = std::clamp(width, 0, 1 << 15);
    height = std::clamp(height, 0, 1 << 15);
    x = std::clamp(x, -(1 << 20), 1 << 20);
    y = std::clamp(y, -(1 << 20), 1 << 20);

    auto w = std::make_shared<WindowObject>();
    w->threadId = self;
    w->queue = queue;
    w->cls = cls;
    w->proc = cls->info.lpfnWndProc;
    // The window starts hidden even when WS_VISIBLE was asked for. ShowWindow at the end then sees
    // a real change and sends its messages; with the bit already set it would skip them.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->exStyle = exStyle;
    // The menu argument has two meanings: the id for a child, a menu handle otherwise. The parent
    // argument likewise becomes the parent of a child or the owner of a top-level window.
    w->id = child ? reinterpret_cast<UINT_PTR>(menu) : 0;
    w->parent = child ? parent : nullptr;
    w->owner = child ? nullptr : parent;
    w->menu = child ? nullptr : menu;
    w->rect = RECT{x, y, x + width, y + height};
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(cls->info.cbWndExtra), 0);
    // A control's widget brings its own scroll bars.
    if (!cls->control) {
        w->vscroll.present = w->vscroll.shown = (style & WS_VSCROLL) != 0;
        w->hscroll.present = w->hscroll.shown = (style & WS_HSCROLL) != 0;
    }
    DWORD error = ERROR_SUCCESS;
    w->surface = wingdi::Surface::CreateRetained(std::max(1, width), std::max(1, height), error);
    if (!w->surface) {
        SetLastError(error);
        return nullptr;
    }
    // The handle has to exist before the widget is made and before the first message, since both
    // name the window by it.
    const HWND hwnd = InsertWindow(w, error);
    if (!hwnd) {
        SetLastError(error);
        return nullptr;
    }
    w->hwnd = hwnd;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        LiveWindows().push_back(w);
        if (child)
            parentObject->children.push_back(hwnd); // new children go to the bottom, as dialog tab order wants
        else
            TopLevels().insert(TopLevels().begin(), hwnd);
        InvalidateWhole(*w);
    }
    {
        // The queue has its own mutex, taken after WindowLock() is released and not inside it.
        std::lock_guard<std::mutex> guard(queue->mutex);
        queue->windows.push_back(hwnd);
    }
    // Without a GUI, or under a parent that has no widget, the window is still created and gets
    // its messages. hasWidget stays false and the backend calls are skipped.
    if (!messageOnly && backend::EnsureGui() && (!child || parentObject->hasWidget)) {
        RECT placed;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            placed = WidgetRect(*w);
        }
        // Gets w->style, which lacks WS_VISIBLE at this point, and a rectangle already shifted by
        // the parent's border.
        w->hasWidget = backend::CreateWidget(hwnd, w->parent, placed, w->style, exStyle, "");
        if (w->hasWidget && (exStyle & WS_EX_ACCEPTFILES))
            backend::SetAcceptDrops(hwnd, true);
        if (w->hasWidget && cls->control)
            controls::AttachWidget(hwnd, *cls->control, style,
                                   windowName && !IS_INTRESOURCE(windowName) ? windowName : "");
    }
    framework::AttachPending(hwnd);

    // Carries the caller's style, with WS_VISIBLE, but the size and position after defaults and
    // clamps. It lives on this stack frame, so a handler must not keep its address.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero from WM_NCCREATE, or -1 from WM_CREATE, refuses the window. The last error is set after
    // DestroyWindow because the handlers run during destruction may change it.
    if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), true)) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), true) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd)) // destroyed by its own handler
        return nullptr;
    int cw = 0, ch = 0;
    POINT origin{};
    {
        // Measured again, as a handler of WM_CREATE may have moved or resized the window.
        std::lock_guard<std::mutex> guard(WindowLock());
        cw = w->ClientWidth();
        ch = w->ClientHeight();
        const RECT client = w->ClientInWindow();
        origin = POINT{w->rect.left + client.left, w->rect.top + client.top};
    }
    if (w->hasWidget)
        backend::SyncScrollBars(hwnd);
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch), true);
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y), true);
    if (child)
        ParentNotify(hwnd, WM_CREATE);
    // Reads the parameter, since the stored style has the bit removed. The IsWindow() tests before
    // and after are needed because a handler may destroy the window at each step.
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    if (!IsWindow(hwnd))
        return nullptr;
    return hwnd;
}

namespace {

// WM_DESTROY to the window, then to its children, parent first.
void SendDestroy(HWND hwnd, int depth) {
    // Works on a copy of the child list, because handlers may change the real one and the lock
    // isn't held while they run. A child that has gone meanwhile is not found and is passed over.
    // The destroying mark makes a nested DestroyWindow on the same window return at once.
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        auto w = FindWindowObject(hwnd);
        if (!w)
            return;
        w->destroying = true;
        children = w->children;
    }
    CallProc(hwnd, WM_DESTROY, 0, 0, true);
    if (depth < 256)
        for (HWND child : children)
            SendDestroy(child, depth + 1);
}

// WM_NCDESTROY to the children, then to the window, which then goes.
void SendNcDestroy(HWND hwnd, int depth) {
    // Takes a fresh copy of the children, so one created during WM_DESTROY is destroyed as well.
    // The shared pointer keeps the object usable after its handle is gone.
    std::vector<HWND> children;
    std::shared_ptr<WindowObject> w;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        w = FindWindowObject(hwnd);
        if (!w)
            return;
        children = w->children;
    }
    if (depth < 256)
        for (HWND child : children)
            SendNcDestroy(child, depth + 1);
    // The handle still resolves during this last message. Afterwards the queue forgets the window,
    // the widget goes, the lists let go of it, and the handle is removed last, because the earlier
    // steps use it.
    CallProc(hwnd, WM_NCDESTROY, 0, 0, true);
    HMENU systemMenu = nullptr;
    ForgetWindow(*w->queue, hwnd);
    if (w->hasWidget)
        backend::DestroyWidget(hwnd);
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        Unlink(*w);
        auto& live = LiveWindows();
        live.erase(std::remove(live.begin(), live.end(), w), live.end());
        w->children.clear();
        // Detached under the lock and destroyed outside it. The window owns its system menu, but
        // not the menu given to SetMenu.
        systemMenu = w->systemMenu;
        w->systemMenu = nullptr;
    }
    if (systemMenu)
        DestroyMenu(systemMenu);
    RemoveWindow(hwnd);
}

} // namespace

BOOL DestroyWindow(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "DestroyWindow");
    if (!w)
        return FALSE;
    // Only the thread that created the window may destroy it, so the handlers run on their own
    // thread.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool visible = false;
    bool child = false;
    HWND parent = nullptr;
    std::shared_ptr<WindowObject> uncovered;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // A handler that destroys the window again gets TRUE, and the destruction under way goes
        // on. Test and mark share one hold of the lock.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        visible = (w->style & WS_VISIBLE) != 0;
        // Has to run before WS_VISIBLE is cleared on the next line, since a hidden child uncovers
        // nothing.
        uncovered = UncoverInParent(*w, w->rect, nullptr);
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        child = (w->style & WS_CHILD) != 0;
        parent = w->parent;
    }
    PaintUncovered(uncovered);
    if (visible && w->hasWidget)
        backend::SetVisible(hWnd, false, false, false);
    if (child)
        ParentNotify(hWnd, WM_DESTROY);
    // Focus and capture leave the dying windows before they hear of it.
    const HWND focus = GetFocus();
    const HWND capture = GetCapture();
    bool focusInside = false;
    bool captureInside = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // The subtree is tested, not just the window: the focus may sit in a control several
        // levels down. This relies on the parent links, so it comes before SendNcDestroy().
        focusInside = focus && InSubtree(hWnd, focus);
        captureInside = capture && InSubtree(hWnd, capture);
    }
    if (focusInside)
        SetFocusQuiet(child ? parent : nullptr);
    if (captureInside)
        ReleaseCapture();
    SendDestroy(hWnd, 0);
    SendNcDestroy(hWnd, 0);
    return TRUE;
}

namespace winui {
namespace {
void SetFocusQuiet(HWND hwnd) {
    // Falls back to no focus at all when there is no window to give it to or SetFocus returns
    // null.
    if (!hwnd || !SetFocus(hwnd))
        SetFocus(nullptr);
}
} // namespace
} // namespace winui

BOOL IsWindow(HWND hWnd) {
    // Stays true through WM_DESTROY and WM_NCDESTROY, until RemoveWindow(). It sets no error, so
    // code may use it freely to probe after a handler has run.
    return FindWindowObject(hWnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hWnd) {
    if (!parent || parent == hWnd)
        return FALSE;
    std::lock_guard<std::mutex> guard(WindowLock());
    auto w = FindWindowObject(hWnd);
    if (!w || !(w->style & WS_CHILD))
        return FALSE;
    // Starts at the window's parent, so a window isn't its own child. A deeper descendant counts.
    return InSubtree(parent, w->parent) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId) {
    auto w = ResolveWindow(hWnd, "GetWindowThreadProcessId");
    if (!w)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return w->threadId;
}

// ---- the tree ----

HWND GetParent(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "GetParent");
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    // Two different relations behind one call: the parent for a WS_CHILD, the owner for the rest.
    // Null is also the answer for a window that has neither.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND hWnd, HWND newParent) {
    auto w = ResolveWindow(hWnd, "SetParent");
    if (!w)
        return nullptr;
    std::shared_ptr<WindowObject> p;
    if (newParent) {
        p = ResolveWindow(newParent, "SetParent");
        if (!p)
            return nullptr;
        // Both windows must belong to one thread, and either both or neither may have a widget,
        // because the widget tree has to follow the window tree.
        if (p->threadId != w->threadId || p->hasWidget != w->hasWidget) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = nullptr;
    RECT rect{};
    std::shared_ptr<WindowObject> uncovered;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // Refuses to put a window below itself or its own descendant, which would close the parent
        // links into a ring. The check shares the lock with the relinking, so the tree can't
        // change in between.
        if (p && InSubtree(hWnd, newParent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = w->parent;
        // UncoverInParent() and Unlink() both read the old parent and must come before it is
        // replaced. WidgetRect() below needs the new one. The window's own rect keeps its numbers
        // and now counts from the new parent's client area.
        uncovered = UncoverInParent(*w, w->rect, nullptr);
        Unlink(*w);
        w->parent = newParent;
        if (p)
            p->children.insert(p->children.begin(), hWnd);
        else
            TopLevels().insert(TopLevels().begin(), hWnd);
        rect = WidgetRect(*w);
    }
    PaintUncovered(uncovered);
    if (w->hasWidget && backend::IsGuiThread())
        backend::SetParentWidget(hWnd, newParent, rect);
    return old;
}

HWND GetWindow(HWND hWnd, UINT relation) {
    auto w = ResolveWindow(hWnd, "GetWindow");
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    const std::vector<HWND>* list = SiblingList(*w);
    if (!list || list->empty())
        return nullptr;
    // The lists run from top to bottom, so "next" is the window below and "prev" the one above.
    // The end test comes first in both cases, because a window already unlinked is not in the
    // list.
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    if (!hWnd) {
        std::lock_guard<std::mutex> guard(WindowLock());
        return TopLevels().empty() ? nullptr : TopLevels().front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetDlgItem(HWND hDlg, int id) {
    auto w = ResolveWindow(hDlg, "GetDlgItem");
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    for (HWND child : w->children) {
        auto c = FindWindowObject(child);
        // Looks at direct children only, and of two with the same id the upper one wins. Widening
        // through LONG_PTR extends the sign, so an id of -1 matches one stored as a pointer-sized
        // -1.
        if (c && c->id == static_cast<UINT_PTR>(static_cast<LONG_PTR>(id)))
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "GetDlgCtrlID");
    if (!w)
        return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    // 0 may mean a top-level window or a child whose id is 0.
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    // A null class or title matches everything. The title compared is the stored text; no window
    // is sent a message, which couldn't be done under the lock anyway.
    const std::string classKey = className ? ClassKey(className) : std::string();
    std::lock_guard<std::mutex> guard(WindowLock());
    for (HWND top : TopLevels()) {
        auto w = FindWindowObject(top);
        if (!w || w->destroying)
            continue;
        if (className && w->cls->key != classKey)
            continue;
        if (windowName && !Cp1252EqualNoCase(w->text, windowName))
            continue;
        return top;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

namespace {

// The deepest visible window under a point given in the client coordinates of the list's parent. Lock held.
HWND HitChild(const std::vector<HWND>& list, POINT pt, int depth) {
    // The list runs from top to bottom, so the first hit is the one on top. A hidden window is
    // skipped along with everything in it. Right and bottom edges lie outside, so neighbours
    // sharing an edge never both match.
    for (HWND hwnd : list) {
        auto w = FindWindowObject(hwnd);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying)
            continue;
        const RECT& r = w->rect;
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
            continue;
        const RECT client = w->ClientInWindow();
        // Converts to the window's own client coordinates for the next level: point (50,40) in a
        // window at (10,10) with a border of 2 becomes (38,28).
        const POINT inner{pt.x - r.left - client.left, pt.y - r.top - client.top};
        if (depth < 256) {
            if (HWND deeper = HitChild(w->children, inner, depth + 1))
                return deeper;
        }
        return hwnd;
    }
    return nullptr;
}

} // namespace

HWND WindowFromPoint(POINT point) {
    std::lock_guard<std::mutex> guard(WindowLock());
    // The rects of top-level windows are in screen coordinates, so the point needs no conversion
    // for the first level.
    return HitChild(TopLevels(), point, 0);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    auto w = ResolveWindow(parent, "ChildWindowFromPoint");
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    // Outside the client area the answer is null; inside it, but over no child, it is the parent.
    // Unlike HitChild() this looks one level deep and counts hidden children too.
    if (point.x < 0 || point.x >= w->ClientWidth() || point.y < 0 || point.y >= w->ClientHeight())
        return nullptr;
    for (HWND hwnd : w->children) {
        auto c = FindWindowObject(hwnd);
        if (c && point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top &&
            point.y < c->rect.bottom)
            return hwnd;
    }
    return parent;
}

// ---- fields ----

LONG_PTR GetWindowLongPtrA(HWND hWnd, int index) {
    auto w = ResolveWindow(hWnd, "GetWindowLongPtr");
    if (!w)
        return 0;
    std::lock_guard<std::mutex> guard(WindowLock());
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
        // The cast to LONG extends the sign, so a style with WS_POPUP comes back negative, as a
        // 32-bit LONG would.
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        break;
    }
    // The sign is tested before the conversion to size_t. With 16 extra bytes and a LONG_PTR of 8,
    // index 8 fits (8 + 8 = 16) and 9 does not. The copy by memcpy allows an offset that isn't
    // aligned.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR value = 0;
        std::memcpy(&value, w->extra.data() + index, sizeof value);
        return value;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value) {
    auto w = ResolveWindow(hWnd, "SetWindowLongPtr");
    if (!w)
        return 0;
    LONG_PTR old = 0;
    bool syncScroll = false;
    bool syncDrops = false;
    bool accept = false;
    STYLESTRUCT styles{};
    {
        // Changes are made under the lock, while work for the backend and the window procedure is
        // only noted in flags and done after the lock is released.
        std::lock_guard<std::mutex> guard(WindowLock());
        switch (index) {
        case GWLP_WNDPROC:
            // A null procedure is refused because messages are delivered through this pointer.
            if (!value) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT:
            if (w->style & WS_CHILD)
                break; // a child's parent changes through SetParent only
            old = reinterpret_cast<LONG_PTR>(w->owner);
            w->owner = reinterpret_cast<HWND>(value);
            return old;
        case GWLP_ID:
            old = static_cast<LONG_PTR>(w->id);
            w->id = static_cast<UINT_PTR>(value);
            return old;
        case GWL_STYLE: {
            old = static_cast<LONG>(w->style);
            // Visibility, enabling and the child bit change through their own calls only.
            const DWORD kept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
            // The kept bits come from the present style, whatever the caller passes. Writing 0 to
            // a visible child with WS_VSCROLL leaves WS_CHILD and WS_VISIBLE and drops the scroll
            // bar.
            const DWORD newStyle = (static_cast<DWORD>(value) & ~kept) | (w->style & kept);
            w->style = newStyle;
            styles = STYLESTRUCT{static_cast<DWORD>(old), newStyle};
            const bool v = (newStyle & WS_VSCROLL) != 0;
            const bool h = (newStyle & WS_HSCROLL) != 0;
            if (v != w->vscroll.present || h != w->hscroll.present) {
                w->vscroll.present = w->vscroll.shown = v;
                w->hscroll.present = w->hscroll.shown = h;
                syncScroll = true;
            }
            break;
        }
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            // The exclusive or is nonzero only when the flag really changes, so the backend isn't
            // called for other extended styles.
            if ((w->exStyle ^ static_cast<DWORD>(value)) & WS_EX_ACCEPTFILES) {
                syncDrops = true;
                accept = (static_cast<DWORD>(value) & WS_EX_ACCEPTFILES) != 0;
            }
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        default:
            if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                std::memcpy(&old, w->extra.data() + index, sizeof old);
                std::memcpy(w->extra.data() + index, &value, sizeof value);
                return old;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }
    if (w->hasWidget && backend::IsGuiThread()) {
        if (syncScroll)
            backend::SyncScrollBars(hWnd);
        if (syncDrops)
            backend::SetAcceptDrops(hWnd, accept);
    }
    // Only the GWL_STYLE case fills this record. For other fields both members are still zero, and
    // no message goes out.
    if (styles.styleOld != styles.styleNew)
        CallProc(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&styles), true);
    return old;
}

// ---- showing and enabling ----

namespace {

bool ShowActivates(int command) {
    // SW_SHOWNA is not among these, so a window shown through SWP_SHOWWINDOW in SetWindowPos
    // doesn't take the focus.
    return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED ||
           command == SW_RESTORE || command == SW_SHOWDEFAULT;
}

// A dialog shown as active takes the keyboard, as the dialog manager's activation gives it: the focus goes to
// it unless it is inside it already (the dialog passes it on to its control), and the window system is asked
// to type into it. Without a window manager nobody else would: keys went on to the window under the pointer,
// the disabled owner of a modal dialog among them.
void ActivateShown(const WindowObject& w) {
    bool refuses = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        refuses = (w.style & WS_DISABLED) || w.destroying || !w.cls || w.cls->name != WC_DIALOG;
    }
    if (refuses || w.threadId != GetCurrentThreadId())
        return;
    const HWND focus = GetFocus();
    bool inside = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        inside = focus && InSubtree(w.hwnd, focus);
    }
    if (!inside)
        SetFocus(w.hwnd);
    // SetFocus may run handlers that destroy the dialog, hence the new look at the handle.
    if (w.hasWidget && backend::IsGuiThread() && IsWindow(w.hwnd))
        backend::ActivateWidget(w.hwnd);
}

} // namespace

BOOL ShowWindow(HWND hWnd, int command) {
    // Returns whether the window was visible before, not whether the call worked.
    auto w = ResolveWindow(hWnd, "ShowWindow");
    if (!w)
        return FALSE;
    bool wasVisible = false;
    bool child = false;
    bool wasMax = false;
    bool wasMin = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
        wasMax = w->maximized;
        wasMin = w->minimized;
    }
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // WM_SHOWWINDOW, then the change of state framed by WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
        // with neither move nor size, as on Windows.
        CallProc(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, true);
        if (!IsWindow(hWnd))
            return wasVisible ? TRUE : FALSE;
        const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                           (child ? SWP_NOACTIVATE | SWP_NOZORDER : 0u);
        WINDOWPOS pos{hWnd, nullptr, 0, 0, 0, 0, flags};
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            pos.x = w->rect.left;
            pos.y = w->rect.top;
            pos.cx = w->rect.right - w->rect.left;
            pos.cy = w->rect.bottom - w->rect.top;
        }
        // Copied before the handler sees pos, so its edits there don't reach WM_WINDOWPOSCHANGED:
        // showing or hiding moves nothing.
        WINDOWPOS done = pos;
        CallProc(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), true);
        if (!IsWindow(hWnd))
            return wasVisible ? TRUE : FALSE;
        std::shared_ptr<WindowObject> uncovered;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            if (show) {
                w->style |= WS_VISIBLE;
                InvalidateWhole(*w);
            } else {
                uncovered = UncoverInParent(*w, w->rect, nullptr);
                w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            }
        }
        PaintUncovered(uncovered);
        done.flags |= SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE;
        CallProc(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done), true);
        if (!IsWindow(hWnd))
            return wasVisible ? TRUE : FALSE;
    }
    bool maximize = false, minimize = false, restore = false;
    if (!child) {
        // Child windows are neither maximized nor minimized here, and a state the window already
        // has is not entered again, so no second WM_SIZE is sent for it.
        maximize = (command == SW_SHOWMAXIMIZED) && !wasMax;
        minimize = (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) &&
                   !wasMin;
        restore = (command == SW_RESTORE || command == SW_SHOWNORMAL) && (wasMax || wasMin);
    }
    UINT sizeKind = SIZE_RESTORED;
    if (maximize || minimize || restore) {
        std::lock_guard<std::mutex> guard(WindowLock());
        // Both flags are written together, so at most one is set afterwards, and a restore clears
        // both.
        w->maximized = maximize;
        w->minimized = minimize;
        sizeKind = maximize ? SIZE_MAXIMIZED : minimize ? SIZE_MINIMIZED : SIZE_RESTORED;
    }
    if (w->hasWidget && backend::IsGuiThread()) {
        bool visible, max, min;
        {
            // Read again, since the handlers above may have changed the state after this call set
            // it.
            std::lock_guard<std::mutex> guard(WindowLock());
            visible = (w->style & WS_VISIBLE) != 0;
            max = w->maximized;
            min = w->minimized;
        }
        backend::SetVisible(hWnd, visible, max, min);
    }
    if (maximize || minimize || restore) {
        int cw = 0, ch = 0;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            // A minimized window reports a client size of 0 by 0, though its rect is left as it
            // was.
            cw = minimize ? 0 : w->ClientWidth();
            ch = minimize ? 0 : w->ClientHeight();
        }
        CallProc(hWnd, WM_SIZE, sizeKind, MAKELPARAM(cw, ch), true);
    }
    // Queued after the widget has been shown. The area itself was marked by InvalidateWhole()
    // above.
    if (show && !wasVisible)
        NotePaint(*w->queue, hWnd);
    if (show && !wasVisible && !child && ShowActivates(command))
        ActivateShown(*w);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::mutex> guard(WindowLock());
    auto w = FindWindowObject(hWnd);
    // A window counts as visible only if its parents are too. A child whose parent is no longer
    // found gives FALSE.
    for (int depth = 0; w && depth < 256; ++depth) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD) || !w->parent)
            return TRUE;
        w = FindWindowObject(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    std::lock_guard<std::mutex> guard(WindowLock());
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    std::lock_guard<std::mutex> guard(WindowLock());
    return w && w->maximized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    auto w = ResolveWindow(hWnd, "EnableWindow");
    if (!w)
        return FALSE;
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    // The ! turns any nonzero enable into a plain bool before comparing. Disabling a disabled
    // window gives true == true, and the call returns with no message sent.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        // The keyboard must not stay in a window that has been disabled, nor in a control inside
        // it.
        HWND focus = GetFocus();
        bool inside = false;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            inside = focus && InSubtree(hWnd, focus);
        }
        if (inside)
            SetFocus(nullptr);
    }
    if (w->hasWidget && backend::IsGuiThread())
        backend::SetEnabled(hWnd, enable != FALSE);
    Send(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "IsWindowEnabled");
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(WindowLock());
    return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

// ---- geometry ----

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = ResolveWindow(hWnd, "SetWindowPos");
    if (!w)
        return FALSE;
    // The window may change the new place first (WM_WINDOWPOSCHANGING), as on Windows.
    WINDOWPOS pos{hWnd, insertAfter, x, y, cx, cy, flags};
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // Where the caller's numbers don't count, the handler of WM_WINDOWPOSCHANGING is shown the
        // present ones instead of leftovers.
        if (flags & SWP_NOMOVE) {
            pos.x = w->rect.left;
            pos.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->rect.right - w->rect.left;
            pos.cy = w->rect.bottom - w->rect.top;
        }
    }
    CallProc(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), true);
    if (!IsWindow(hWnd))
        return FALSE;
    // Everything is taken back from pos, the flags included, so a handler may veto a move by
    // setting SWP_NOMOVE.
    x = pos.x;
    y = pos.y;
    cx = pos.cx;
    cy = pos.cy;
    flags = pos.flags;
    insertAfter = pos.hwndInsertAfter;
    bool moved = false, sized = false;
    RECT rect{};
    RECT placed{};
    std::shared_ptr<WindowObject> uncovered;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            x = std::clamp(x, -(1 << 20), 1 << 20);
            y = std::clamp(y, -(1 << 20), 1 << 20);
            // The far edges shift by the distance to the old corner, so they must be changed
            // before left and top. For edges 10 to 110 and an x of 30, right becomes 130 and then
            // left becomes 30.
            r.right += x - r.left;
            r.bottom += y - r.top;
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::clamp(cx, 0, 1 << 15);
            r.bottom = r.top + std::clamp(cy, 0, 1 << 15);
        }
        moved = r.left != w->rect.left || r.top != w->rect.top;
        sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        // The old client size has to be read before rect is replaced, as FitSurface() compares it
        // with the new one. UncoverInParent() also needs the old rectangle.
        const int oldWidth = w->ClientWidth();
        const int oldHeight = w->ClientHeight();
        if (moved || sized)
            uncovered = UncoverInParent(*w, w->rect, &r);
        w->rect = r;
        if (sized)
            FitSurface(*w, oldWidth, oldHeight);
        // Other values of insertAfter leave the order as it is. Null equals HWND_TOP, so a caller
        // that doesn't want the window raised has to pass SWP_NOZORDER.
        if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM)) {
            if (std::vector<HWND>* list = SiblingList(*w)) {
                list->erase(std::remove(list->begin(), list->end(), hWnd), list->end());
                if (insertAfter == HWND_TOP)
                    list->insert(list->begin(), hWnd);
                else
                    list->push_back(hWnd);
            }
        }
        rect = w->rect;
        placed = WidgetRect(*w);
    }
    PaintUncovered(uncovered);
    if (w->hasWidget && backend::IsGuiThread()) {
        if (moved || sized)
            backend::SetGeometry(hWnd, placed);
        if (sized)
            backend::SyncScrollBars(hWnd);
        if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM))
            backend::RaiseWidget(hWnd, insertAfter == HWND_TOP);
    }
    if (moved || sized) {
        // The default procedure of WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE for what changed.
        WINDOWPOS done{hWnd, insertAfter, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       flags | (moved ? 0u : SWP_NOCLIENTMOVE) | (sized ? 0u : SWP_NOCLIENTSIZE)};
        if (!moved)
            done.flags |= SWP_NOMOVE;
        if (!sized)
            done.flags |= SWP_NOSIZE;
        CallProc(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done), true);
        // Only a new size queues painting for this window. After a mere move its surface still
        // holds the right picture.
        if (sized && IsWindow(hWnd))
            NotePaint(*w->queue, hWnd);
    }
    // The change had been made before the handler destroyed the window, so the call still reports
    // success.
    if (!IsWindow(hWnd))
        return TRUE;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, SW_SHOWNA);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL SetMenu(HWND hWnd, HMENU menu) {
    auto w = ResolveWindow(hWnd, "SetMenu");
    if (!w)
        return FALSE;
    if (menu && !IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(WindowLock());
    if (w->style & WS_CHILD) {
        SetLastError(ERROR_INVALID_PARAMETER); // a child has an id, never a menu
        return FALSE;
    }
    // The former menu is not destroyed; it stays with whoever made it.
    w->menu = menu;
    return TRUE;
}

HMENU GetMenu(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "GetMenu");
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    return w->menu;
}

namespace {

HMENU MakeSystemMenu(DWORD style) {
    // The items follow the style: with WS_CAPTION and WS_SYSMENU alone the menu holds Move, a
    // separator and Close. The caller becomes the menu's owner.
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    if (boxes)
        AppendMenuA(menu, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
    if (style & WS_THICKFRAME)
        AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
    if (style & WS_MINIMIZEBOX)
        AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    if (style & WS_MAXIMIZEBOX)
        AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return menu;
}

} // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL revert) {
    auto w = ResolveWindow(hWnd, "GetSystemMenu");
    if (!w)
        return nullptr;
    HMENU gone = nullptr;
    HMENU menu = nullptr;
    DWORD style = 0;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // Reverting throws the window's copy away and returns null; the next plain call builds a
        // new one from the style at that time.
        if (revert) {
            gone = w->systemMenu;
            w->systemMenu = nullptr;
        }
        menu = w->systemMenu;
        style = w->style;
    }
    if (gone)
        DestroyMenu(gone);
    if (revert || menu)
        return revert ? nullptr : menu;
    // The menu is built without the lock and the field is then checked a second time. If another
    // menu was stored meanwhile, that one is returned and the new one destroyed, so a window
    // doesn't end up with two.
    menu = MakeSystemMenu(style);
    std::lock_guard<std::mutex> guard(WindowLock());
    if (w->systemMenu || w->destroying) { // made meanwhile by a handler, or the window is going
        HMENU made = menu;
        menu = w->systemMenu;
        if (made)
            DestroyMenu(made);
        return menu;
    }
    w->systemMenu = menu;
    return menu;
}

bool winui::CloseAllowed(HWND hwnd) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return false;
    HMENU menu;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        menu = w->systemMenu;
    }
    // The menu is made on first request, so a window that was never asked for it has none, and
    // closing is allowed.
    if (!menu)
        return true;
    const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
    // The -1 for an item that isn't there has to be tested first: all its bits are set, so the
    // flag test alone would take it for grayed.
    return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

BOOL DrawMenuBar(HWND hWnd) {
    return ResolveWindow(hWnd, "DrawMenuBar") ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    // The null insertAfter equals HWND_TOP, so without SWP_NOZORDER each move would also raise the
    // window.
    return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    auto w = ResolveWindow(hWnd, "GetWindowRect");
    if (!w || !rect)
        return FALSE;
    std::lock_guard<std::mutex> guard(WindowLock());
    // The stored rect counts from the parent, so only its size is used here; the position comes
    // from the walk up the tree.
    const POINT origin = WindowOriginOnScreen(*w);
    *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
                 origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto w = ResolveWindow(hWnd, "GetWindowPlacement");
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> guard(WindowLock());
    placement->flags = 0;
    // Minimized is tested before maximized, and both before the visible bit. A hidden window that
    // is maximized thus reports SW_SHOWMAXIMIZED.
    placement->showCmd = w->minimized              ? SW_SHOWMINIMIZED
                         : w->maximized            ? SW_SHOWMAXIMIZED
                         : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL
                                                   : SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ResolveWindow(hWnd, "SetWindowPlacement"))
        return FALSE;
    // A restored position comes back from stored settings: one that is not a rectangle or is larger than
    // the desktop a window can be tracked to is refused rather than sized (its surface would not fit).
    const RECT& r = placement->rcNormalPosition;
    // Computed in 64 bits, because stored edges may lie too far apart for an int: from -1 to
    // 2147483647 is 2147483648.
    const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
    if (width < 0 || height < 0 || width > GetSystemMetrics(SM_CXMAXTRACK) ||
        height > GetSystemMetrics(SM_CYMAXTRACK)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MoveWindow(hWnd, r.left, r.top, static_cast<int>(width), static_cast<int>(height), TRUE))
        return FALSE;
    ShowWindow(hWnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A frame's menu bar is a child window inside its client area, so it adds nothing here.
    (void)menu;
    // Adds the same border that ClientInWindow() takes off: a client area of 0,0,100,50 with a
    // border of 2 becomes -2,-2,102,52. Scroll bars are not included.
    const int border = BorderWidth(style, exStyle);
    InflateRect(rect, border, border);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    auto w = ResolveWindow(hWnd, "GetClientRect");
    if (!w || !rect)
        return FALSE;
    std::lock_guard<std::mutex> guard(WindowLock());
    *rect = RECT{0, 0, w->ClientWidth(), w->ClientHeight()};
    return TRUE;
}

namespace {

bool ScreenOrigin(HWND hwnd, POINT& origin, const char* caller) {
    // A null window stands for the screen, whose origin is (0,0). MapWindowPoints relies on this;
    // ClientToScreen and ScreenToClient refuse a null handle beforehand.
    if (!hwnd) {
        origin = POINT{0, 0};
        return true;
    }
    auto w = ResolveWindow(hwnd, caller);
    if (!w)
        return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    origin = ClientOriginOnScreen(*w);
    return true;
}

} // namespace

BOOL ClientToScreen(HWND hWnd, LPPOINT point) {
    POINT origin;
    if (!point || !hWnd || !ScreenOrigin(hWnd, origin, "ClientToScreen"))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT point) {
    POINT origin;
    if (!point || !hWnd || !ScreenOrigin(hWnd, origin, "ScreenToClient"))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a, b;
    if (!ScreenOrigin(from, a, "MapWindowPoints") || !ScreenOrigin(to, b, "MapWindowPoints"))
        return 0;
    // With from at (100,50) and to at (30,20) the shift is (70,30), so the point (5,5) becomes
    // (75,35).
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    if (points)
        for (UINT i = 0; i < count; ++i) {
            points[i].x += dx;
            points[i].y += dy;
        }
    // A shift of (0,0) also returns 0, the value for failure. Clearing the last error lets the
    // caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// ---- text ----

BOOL SetWindowTextA(HWND hWnd, LPCSTR text) {
    if (!ResolveWindow(hWnd, "SetWindowText"))
        return FALSE;
    // Goes through the window procedure, so a control or subclass can handle the text itself. A
    // null text is sent as an empty string.
    return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR text, int count) {
    auto w = ResolveWindow(hWnd, "GetWindowText");
    if (!w || !text || count <= 0)
        return 0;
    // On the window's own thread the procedure answers, so a control may give text that isn't the
    // stored one.
    if (w->threadId == GetCurrentThreadId())
        return static_cast<int>(CallProc(hWnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text), true));
    // Another thread's window: its stored text, without asking its procedure (as Windows does).
    std::lock_guard<std::mutex> guard(WindowLock());
    const int n = std::min<int>(static_cast<int>(w->text.size()), count - 1);
    std::memcpy(text, w->text.data(), static_cast<std::size_t>(n));
    text[n] = '\0';
    return n;
}

int GetWindowTextLengthA(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "GetWindowTextLength");
    if (!w)
        return 0;
    if (w->threadId == GetCurrentThreadId())
        return static_cast<int>(CallProc(hWnd, WM_GETTEXTLENGTH, 0, 0, true));
    std::lock_guard<std::mutex> guard(WindowLock());
    return static_cast<int>(w->text.size());
}

namespace winui {

// DefWindowProc's text messages.
LRESULT DefaultText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        std::string title;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            w->text = text ? text : "";
            // A second copy, so the backend can be called after the lock is released.
            title = w->text;
        }
        if (w->hasWidget && backend::IsGuiThread())
            backend::SetTitle(hwnd, title);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0)
            return 0;
        std::lock_guard<std::mutex> guard(WindowLock());
        // wParam counts the terminator: "Hello" with 4 gives "Hel" and returns 3. The zero case
        // was refused above, since 0 - 1 would wrap to a huge length.
        const std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(wParam) - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> guard(WindowLock());
        return static_cast<LRESULT>(w->text.size());
    }
    default:
        return 0;
    }
}

// Called by the backend when the window manager moved or resized a top-level window.
void TopLevelMovedByUser(HWND hwnd, const RECT& rect) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return;
    RECT current;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        current = w->rect;
    }
    // A report that matches the stored rectangle is dropped. SetWindowPos stores its rectangle
    // before it calls the backend, so an echo of it ends here without a second round of messages.
    if (std::memcmp(&current, &rect, sizeof rect) == 0)
        return;
    // Our own geometry goes through SetWindowPos, which also tells the window.
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        const int oldWidth = w->ClientWidth();
        const int oldHeight = w->ClientHeight();
        w->rect = rect;
        FitSurface(*w, oldWidth, oldHeight);
    }
    backend::SyncScrollBars(hwnd);
    int cw, ch;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        cw = w->ClientWidth();
        ch = w->ClientHeight();
    }
    // Compared with the rectangle saved at the start, because w->rect already holds the new one. A
    // mere move sends no WM_SIZE and queues no painting.
    if (current.left != rect.left || current.top != rect.top)
        SendFromBackend(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (current.right - current.left != rect.right - rect.left || current.bottom - current.top != rect.bottom - rect.top) {
        SendFromBackend(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
        NotePaint(*w->queue, hwnd);
    }
}

} // namespace winui
