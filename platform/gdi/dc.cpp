/*
 * Keeps the drawing state of device contexts and serves the calls that create, delete, query and
 * change them. An entry point resolves its handle to a shared DcObject and then reads or writes
 * the DcState under that DC's mutex. Pixel calls instead take a snapshot, let the DC's mutex go,
 * and lock the target surface while they clip and touch the bits. Selected objects carry a
 * selection count, stock ones excepted: Swap raises it for the newcomer, and Release lowers it for
 * whatever left the slot. DeleteDC and the destructor both end in ReleaseSelections, which acts
 * once per DC.
 */
#include "platform/gdi/dc.h"

#include <new>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/printer_job.h"
#include "platform/gdi/detail/qt_runtime.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/ui/detail/screens.h"

namespace wingdi {

namespace {

template <class T> std::shared_ptr<T> StockAs(int index, DWORD type) {
    return GdiHandles().ResolveAs<T>(GetStockObject(index), type);
}

// Fills the slots directly instead of through Swap, so Release has to skip stock objects as well.
// The bitmap slot is left to the memory DC's constructor and stays null in a surface DC.
void SelectStockDefaults(DcState& state) {
    state.pen = StockAs<PenObject>(BLACK_PEN, OBJ_PEN);
    state.brush = StockAs<BrushObject>(WHITE_BRUSH, OBJ_BRUSH);
    state.font = StockAs<FontObject>(SYSTEM_FONT, OBJ_FONT);
    // Stock objects are never deleted, so their selections need no count.
}

// Replaces the object in slot with the new one; the old one, or nullptr when the new one cannot be selected.
template <class T>
std::shared_ptr<GdiObject> Swap(DcObject& dc, std::shared_ptr<T> DcState::*slot, std::shared_ptr<T> object,
                                bool exclusive, bool& same) {
    {
        // Selecting the object already in the slot changes no count. The flag same tells
        // SelectObject to skip the Release that would otherwise lower a count nobody raised.
        std::lock_guard<std::mutex> guard(dc.Mutex());
        if ((dc.State().*slot) == object) {
            same = true;
            return object;
        }
    }
    // The count is raised before the slot changes, so an object that refuses selection leaves the
    // DC with its old one.
    if (!object->IsStock() && !object->TrySelect(exclusive))
        return nullptr;
    std::shared_ptr<T> old;
    {
        // The lock was free since the comparison, so another thread may have filled the slot
        // meanwhile. Taking out whatever is there now hands each displaced object to exactly one
        // caller for release.
        std::lock_guard<std::mutex> guard(dc.Mutex());
        old = std::exchange(dc.State().*slot, std::move(object));
    }
    return old;
}

// The stock test mirrors the one in Swap, so Deselect pairs with an earlier TrySelect. Null is
// accepted because slots can be empty.
void Release(const std::shared_ptr<GdiObject>& object) {
    if (object && !object->IsStock())
        object->Deselect();
}

} // namespace

// The sum is made in 64 bits and then clamped: a coordinate near the int limit ends at the edge of
// the range instead of wrapping round to the other side.
int DrawContext::SurfaceX(std::int64_t x) const {
    return ClampToInt(x + OffsetX());
}

int DrawContext::SurfaceY(std::int64_t y) const {
    return ClampToInt(y + OffsetY());
}

// The drawable area in surface pixels: the surface, cut by the DC's bounds, cut by the clip. The
// callers here hold the surface's mutex while its size is read. An empty region means nothing may
// be drawn.
Region DrawContext::EffectiveClip() const {
    RECT area{0, 0, surface->Width(), surface->Height()};
    if (bounds && !IntersectRect(&area, &area, &*bounds))
        return Region();
    Region allowed = Region::FromRect(area);
    if (state.clip) {
        // The clip is kept in device pixels, so a copy is moved by the DC's origin first: with
        // origin (10, 20), a clip starting at (0, 0) starts at surface pixel (10, 20). A clip that
        // cannot be moved counts as empty rather than as absent, which would allow drawing
        // everywhere.
        Region clip = *state.clip;
        if (!clip.Offset(origin.x, origin.y))
            return Region();
        allowed = Region::Combine(allowed, clip, Region::Op::And);
    }
    return allowed;
}

DcObject::DcObject(std::shared_ptr<BitmapObject> stockBitmap) : GdiObject(OBJ_MEMDC) {
    SelectStockDefaults(m_state);
    m_state.bitmap = std::move(stockBitmap);
}

DcObject::DcObject(std::shared_ptr<Surface> surface, POINT origin, std::optional<RECT> bounds)
    : GdiObject(OBJ_DC), m_surface(std::move(surface)), m_origin(origin), m_bounds(bounds) {
    SelectStockDefaults(m_state);
}

// For a DC that goes away without DeleteDC; after DeleteDC the call finds m_released set and does
// nothing.
DcObject::~DcObject() {
    ReleaseSelections();
}

// The caller holds m_mutex. Copying the state copies its shared pointers, so the pen, brush, clip
// and surface in the snapshot outlive a later SelectObject or DeleteDC on another thread, and a
// drawing call can work on them without the DC's mutex.
DrawContext DcObject::SnapshotLocked() const {
    DrawContext context;
    context.state = m_state;
    if (IsMemoryDc() && m_state.bitmap) {
        context.surface = m_state.bitmap->GetSurface();
        context.monochromeTarget = m_state.bitmap->IsMonochrome();
    } else {
        context.surface = m_surface;
    }
    context.origin = m_origin;
    context.bounds = m_bounds;
    return context;
}

DrawContext DcObject::Snapshot() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return SnapshotLocked();
}

std::shared_ptr<PrinterJob> DcObject::Printer() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_printer;
}

// From here on GetDeviceCaps answers from the job instead of the screen.
void DcObject::SetPrinter(std::shared_ptr<PrinterJob> job) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_printer = std::move(job);
}

// Snapshots taken earlier keep the old surface alive, and drawing under way finishes on it; later
// snapshots see the new one.
void DcObject::ReplaceSurface(std::shared_ptr<Surface> surface) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_surface = std::move(surface);
}

// The state is moved out under the lock and the counts are lowered after it. The slots are left
// null, not reset to stock objects, so a thread still holding the DC finds nothing selected.
void DcObject::ReleaseSelections() {
    DcState old;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_released)
            return;
        m_released = true;
        old = std::move(m_state);
        m_state = DcState{};
    }
    Release(old.pen);
    Release(old.brush);
    Release(old.font);
    Release(old.bitmap);
}

// The bounds are copied, so the caller's RECT need not outlive the call; null bounds leave the
// whole surface drawable.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const RECT* bounds) {
    if (!surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<DcObject> dc;
    try {
        dc = std::make_shared<DcObject>(std::move(surface), origin,
                                        bounds ? std::optional<RECT>(*bounds) : std::nullopt);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HDC>(InsertObject(std::move(dc)));
}

} // namespace wingdi

using wingdi::DcObject;
using wingdi::ResolveDc;

HDC CreateCompatibleDC(HDC hdc) {
    // The given DC is only checked for being live; the new one takes no state from it and starts
    // with the defaults.
    if (hdc && !ResolveDc(hdc))
        return nullptr;
    std::shared_ptr<wingdi::BitmapObject> stock = wingdi::ResolveBitmap(wingdi::StockBitmap());
    if (!stock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::shared_ptr<DcObject> dc;
    try {
        dc = std::make_shared<DcObject>(std::move(stock));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HDC>(wingdi::InsertObject(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    // Checked before Remove, so that the handle of a pen or bitmap is not taken out of the table,
    // and so that the cast below holds.
    if (!ResolveDc(hdc))
        return FALSE;
    std::shared_ptr<wingdi::GdiObject> removed = wingdi::GdiHandles().Remove(hdc);
    if (!removed)
        return FALSE;
    // Other threads may still hold a reference to the DC, which delays its destructor. Releasing
    // here frees the selected objects at once, so a bitmap can go into another DC.
    static_cast<DcObject&>(*removed).ReleaseSelections();
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return nullptr;
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::GdiHandles().Resolve(object);
    if (!resolved)
        return nullptr;
    std::shared_ptr<wingdi::GdiObject> old;
    bool same = false;
    // The type tag picks the slot and is what makes the static casts valid. Bitmaps alone are
    // selected exclusively, since two DCs must not draw into one bitmap.
    switch (resolved->Type()) {
    case OBJ_PEN:
        old = wingdi::Swap(*dc, &wingdi::DcState::pen, std::static_pointer_cast<wingdi::PenObject>(resolved),
                           false, same);
        break;
    case OBJ_BRUSH:
        old = wingdi::Swap(*dc, &wingdi::DcState::brush,
                           std::static_pointer_cast<wingdi::BrushObject>(resolved), false, same);
        break;
    case OBJ_FONT:
        old = wingdi::Swap(*dc, &wingdi::DcState::font,
                           std::static_pointer_cast<wingdi::FontObject>(resolved), false, same);
        break;
    case OBJ_BITMAP:
        if (!dc->IsMemoryDc()) {
            SetLastError(ERROR_INVALID_PARAMETER); // only memory DCs take bitmaps
            return nullptr;
        }
        old = wingdi::Swap(*dc, &wingdi::DcState::bitmap,
                           std::static_pointer_cast<wingdi::BitmapObject>(resolved), true, same);
        break;
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!old)
        return nullptr;
    // Read before the release, which may complete a deletion that was waiting for the object to
    // leave the DC.
    HGDIOBJ previous = old->Handle();
    if (!same)
        wingdi::Release(old);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return nullptr;
    // The null tests below matter for a surface DC, which has no bitmap, and for a DC whose
    // selections were released while this thread still held it.
    std::lock_guard<std::mutex> guard(dc->Mutex());
    const wingdi::DcState& s = dc->State();
    switch (type) {
    case OBJ_PEN:
        return s.pen ? s.pen->Handle() : nullptr;
    case OBJ_BRUSH:
        return s.brush ? s.brush->Handle() : nullptr;
    case OBJ_FONT:
        return s.font ? s.font->Handle() : nullptr;
    case OBJ_BITMAP:
        return s.bitmap ? s.bitmap->Handle() : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int GetDeviceCaps(HDC hdc, int index) {
    const std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return 0;
    if (const std::shared_ptr<wingdi::PrinterJob> job = dc->Printer())
        return wingdi::PrinterCaps(*job, index);
    constexpr int kDpi = 96;
    // The primary screen, as the system metrics describe it, from any thread.
    const RECT screen = winui::CurrentScreens().front().rect;
    return wingdi::DeviceCaps(
        {DT_RASDISPLAY, screen.right - screen.left, screen.bottom - screen.top, kDpi, 36, 51}, index);
}

namespace {

// Sets a field of the DC's state and returns its previous value; failure when the DC is bad or the value
// not accepted.
template <class T, class Check>
T SetField(HDC hdc, T wingdi::DcState::*field, T value, T failure, Check check) {
    // The handle is checked before the value, and a rejected value leaves the field alone.
    // Exchanging under the lock makes reading the old value and storing the new one a single step
    // for other threads.
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return failure;
    if (!check(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failure;
    }
    std::lock_guard<std::mutex> guard(dc->Mutex());
    return std::exchange(dc->State().*field, value);
}

template <class T> T GetField(HDC hdc, T wingdi::DcState::*field, T failure) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return failure;
    std::lock_guard<std::mutex> guard(dc->Mutex());
    return dc->State().*field;
}

auto Always = [](auto) { return true; };

BOOL SetPoint(HDC hdc, POINT wingdi::DcState::*field, int x, int y, bool relative, LPPOINT previous) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    std::lock_guard<std::mutex> guard(dc->Mutex());
    POINT& p = dc->State().*field;
    if (previous)
        *previous = p;
    // A relative move adds in 64 bits and clamps: 2147483640 moved by 100 becomes 2147483647, not
    // a negative origin. The old point has already been handed out by then.
    if (relative) {
        x = wingdi::ClampToInt(std::int64_t{p.x} + x);
        y = wingdi::ClampToInt(std::int64_t{p.y} + y);
    }
    p = POINT{x, y};
    return TRUE;
}

} // namespace

int SetBkMode(HDC hdc, int mode) {
    return SetField(hdc, &wingdi::DcState::bkMode, mode, 0,
                    [](int m) { return m == OPAQUE || m == TRANSPARENT; });
}
int GetBkMode(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::bkMode, 0);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    // Dropping the top byte keeps a stored colour distinct from CLR_INVALID, so a returned
    // previous colour cannot be mistaken for failure.
    return SetField(hdc, &wingdi::DcState::bkColor, color & 0xFFFFFF, CLR_INVALID, Always);
}
COLORREF GetBkColor(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::bkColor, CLR_INVALID);
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SetField(hdc, &wingdi::DcState::textColor, color & 0xFFFFFF, CLR_INVALID, Always);
}
COLORREF GetTextColor(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::textColor, CLR_INVALID);
}
UINT SetTextAlign(HDC hdc, UINT align) {
    // The three flags together cover bits 0 to 4 (1 | 6 | 24 = 31), which include TA_RIGHT and
    // TA_BOTTOM; so 0 to 31 pass and 32 is refused.
    return SetField(hdc, &wingdi::DcState::textAlign, align, GDI_ERROR,
                    [](UINT a) { return (a & ~UINT{TA_UPDATECP | TA_CENTER | TA_BASELINE}) == 0; });
}
UINT GetTextAlign(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::textAlign, GDI_ERROR);
}
int SetROP2(HDC hdc, int rop2) {
    return SetField(hdc, &wingdi::DcState::rop2, rop2, 0,
                    [](int r) { return r >= R2_BLACK && r <= R2_WHITE; });
}
int GetROP2(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::rop2, 0);
}
int SetStretchBltMode(HDC hdc, int mode) {
    return SetField(hdc, &wingdi::DcState::stretchMode, mode, 0,
                    [](int m) { return m >= BLACKONWHITE && m <= HALFTONE; });
}
int GetStretchBltMode(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::stretchMode, 0);
}
int SetPolyFillMode(HDC hdc, int mode) {
    return SetField(hdc, &wingdi::DcState::polyFillMode, mode, 0,
                    [](int m) { return m == ALTERNATE || m == WINDING; });
}
int GetPolyFillMode(HDC hdc) {
    return GetField(hdc, &wingdi::DcState::polyFillMode, 0);
}

// Nothing is stored: as MM_TEXT is the one mode accepted, it is also the previous mode to return.
int SetMapMode(HDC hdc, int mode) {
    if (!ResolveDc(hdc))
        return 0;
    if (mode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER); // scaled mapping modes are not provided
        return 0;
    }
    return MM_TEXT;
}
int GetMapMode(HDC hdc) {
    return ResolveDc(hdc) ? MM_TEXT : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    return SetPoint(hdc, &wingdi::DcState::viewportOrg, x, y, false, previous);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
    return SetPoint(hdc, &wingdi::DcState::viewportOrg, dx, dy, true, previous);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc || !origin)
        return FALSE;
    std::lock_guard<std::mutex> guard(dc->Mutex());
    *origin = dc->State().viewportOrg;
    return TRUE;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    return SetPoint(hdc, &wingdi::DcState::brushOrg, x, y, false, previous);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const wingdi::DrawContext context = dc->Snapshot();
    std::lock_guard<std::mutex> guard(context.surface->Mutex());
    const int sx = context.SurfaceX(x), sy = context.SurfaceY(y);
    // This is also the bounds check for the bit access below, since the effective clip never
    // reaches beyond the surface.
    if (!context.EffectiveClip().Contains(sx, sy))
        return CLR_INVALID;
    const wingdi::DibFormat& f = context.surface->Format();
    return wingdi::RgbToColorref(
        wingdi::ValueToRgb(f, wingdi::GetPixelValue(f, context.surface->Bits(), sx, sy)));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return CLR_INVALID;
    const wingdi::DrawContext context = dc->Snapshot();
    std::lock_guard<std::mutex> guard(context.surface->Mutex());
    const int sx = context.SurfaceX(x), sy = context.SurfaceY(y);
    if (!context.EffectiveClip().Contains(sx, sy))
        return CLR_INVALID;
    const wingdi::DibFormat& f = context.surface->Format();
    const std::uint32_t value = wingdi::RgbToValue(f, wingdi::ColorrefToRgb(color));
    wingdi::SetPixelValue(f, context.surface->Bits(), sx, sy, value);
    // Converted back from the stored value, so the caller learns what the format could hold: on a
    // one-bit surface a grey comes back as one of its two colours.
    return wingdi::RgbToColorref(wingdi::ValueToRgb(f, value));
}

UINT RealizePalette(HDC hdc) {
    return ResolveDc(hdc) ? 0 : GDI_ERROR;
}
