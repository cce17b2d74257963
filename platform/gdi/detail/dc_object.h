#pragma once
// The object behind an HDC. Its state is guarded by its own mutex and is never
// held while another DC's mutex or a surface's mutex is taken: a drawing call copies what it needs (a
// DrawContext) and then works on the surface under the surface's mutex alone, so two DCs blitting into
// each other from two threads cannot deadlock.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/dc.h"
#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/font_object.h"
#include "platform/gdi/detail/pen_brush_objects.h"
#include "platform/gdi/detail/region.h"
#include "platform/gdi/detail/surface.h"
#include "platform/win32/errors.h"

namespace wingdi {

class PrinterJob;

struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap; // memory DCs
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT currentPosition{0, 0}; // logical
    POINT viewportOrg{0, 0};
    POINT brushOrg{0, 0};
    std::shared_ptr<const Region> clip; // device pixels; null: none
};

// What a drawing call needs, copied from the DC under its lock.
struct DrawContext {
    std::shared_ptr<Surface> surface;
    DcState state;
    POINT origin{0, 0};            // where device (0, 0) lies on the surface
    std::optional<RECT> bounds;    // the part of the surface the DC may touch (surface pixels)
    bool monochromeTarget = false; // a monochrome device bitmap is selected

    // Logical to surface pixels.
    int SurfaceX(std::int64_t x) const;
    int SurfaceY(std::int64_t y) const;
    std::int64_t OffsetX() const { return std::int64_t{state.viewportOrg.x} + origin.x; }
    std::int64_t OffsetY() const { return std::int64_t{state.viewportOrg.y} + origin.y; }
    // What may be drawn, in surface pixels: the surface, the bounds and the clip. Surface mutex held.
    Region EffectiveClip() const;
};

class DcObject final : public GdiObject {
public:
    // A memory DC (OBJ_MEMDC) starts with the stock bitmap; a surface DC (OBJ_DC) draws into the surface.
    DcObject(std::shared_ptr<BitmapObject> stockBitmap);
    DcObject(std::shared_ptr<Surface> surface, POINT origin, std::optional<RECT> bounds);
    ~DcObject() override;

    int Describe(int, void*) const override { return 0; }
    bool IsMemoryDc() const { return Type() == OBJ_MEMDC; }

    std::mutex& Mutex() const { return m_mutex; }
    DcState& State() { return m_state; } // under Mutex()
    DrawContext Snapshot() const;        // takes Mutex()
    DrawContext SnapshotLocked() const;  // Mutex() held by the caller
    // Lets every selected object go (DeleteDC).
    void ReleaseSelections();

    // A printer DC's job and its page (print.cpp): null for other DCs.
    std::shared_ptr<PrinterJob> Printer() const;
    void SetPrinter(std::shared_ptr<PrinterJob> job);
    // A surface DC draws into another surface from now on (a printer's next page).
    void ReplaceSurface(std::shared_ptr<Surface> surface);

private:
    mutable std::mutex m_mutex;
    DcState m_state;
    std::shared_ptr<Surface> m_surface; // surface DCs
    POINT m_origin{0, 0};
    std::optional<RECT> m_bounds;
    std::shared_ptr<PrinterJob> m_printer;
    bool m_released = false;
};

inline std::shared_ptr<DcObject> ResolveDc(HDC hdc) noexcept {
    std::shared_ptr<GdiObject> object = GdiHandles().Resolve(hdc);
    if (!object)
        return nullptr;
    if (object->Type() != OBJ_DC && object->Type() != OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<DcObject>(object);
}

// Surface pixels of a logical point, clamped into the int range.
inline int ClampToInt(std::int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

} // namespace wingdi
