/*
 * Creates GDI pens and brushes and hands out the shared stock objects. The public functions check
 * their arguments, pack them into a LOGPEN or LOGBRUSH and pass it to MakeObject, which builds the
 * object and registers it for a handle. The indirect forms unpack their structure and go through
 * the direct ones, apart from the null brush, so both obey the same checks. Stock objects are
 * built together on first use and shared from then on. Failures detected here return null with the
 * last error set.
 */
#include "platform/gdi/pens_brushes.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/font_object.h"
#include "platform/gdi/detail/pen_brush_objects.h"
#include "platform/gdi/detail/pixel_format.h"
#include "platform/win32/errors.h"

namespace wingdi {

namespace {

// Serves the Describe methods: a null buffer asks for the size needed, otherwise at most size
// bytes are copied and their count returned. A short buffer gets a truncated description, so a
// size of 4 copies and returns 4.
int CopyDescription(const void* description, int descriptionSize, int size, void* buffer) {
    if (!buffer)
        return descriptionSize;
    const int count = std::min(size, descriptionSize);
    std::memcpy(buffer, description, static_cast<std::size_t>(count));
    return count;
}

// Turns a failed allocation into a null handle and a last error, so that the exception does not
// escape through the C-style functions that call it.
template <class T, class... Args> HGDIOBJ MakeObject(Args&&... args) {
    std::shared_ptr<T> object;
    try {
        object = std::make_shared<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return InsertObject(std::move(object));
}

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// always ends in a null. A positive height means the cell height, a negative one the character
// height.
LOGFONTA StockFont(LONG height, LONG weight, BYTE pitchAndFamily, const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Sizes the table so that DEFAULT_GUI_FONT is the last valid index.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// Slots that Stock does not fill stay null, and GetStockObject refuses them. The bitmap is kept
// apart because GetStockObject has no index for it.
struct StockObjects {
    HGDIOBJ objects[kStockCount] = {};
    HBITMAP bitmap = nullptr;
};

// Made once, marked stock before their handles exist, and never deleted.
const StockObjects& Stock() {
    // Initialising a function-local static makes threads that arrive together wait for a single
    // construction. The structure is reached through a pointer and not freed, so it stays usable
    // while other statics are destroyed at exit.
    static StockObjects* stock = [] {
        auto* s = new StockObjects;
        auto add = [](std::shared_ptr<GdiObject> object) {
            object->MarkStock();
            return InsertObject(std::move(object));
        };
        auto brush = [&](UINT style, COLORREF color) {
            return add(std::make_shared<BrushObject>(LOGBRUSH{style, color, 0}));
        };
        auto pen = [&](UINT style, COLORREF color) {
            return add(std::make_shared<PenObject>(LOGPEN{style, POINT{0, 0}, color}));
        };
        auto font = [&](const LOGFONTA& lf) { return add(std::make_shared<FontObject>(lf)); };
        s->objects[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
        s->objects[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
        s->objects[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
        s->objects[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
        s->objects[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
        s->objects[NULL_BRUSH] = brush(BS_NULL, 0);
        s->objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
        s->objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
        s->objects[NULL_PEN] = pen(PS_NULL, 0);
        s->objects[OEM_FIXED_FONT] = font(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
        s->objects[ANSI_FIXED_FONT] = font(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
        s->objects[ANSI_VAR_FONT] =
            font(StockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        s->objects[SYSTEM_FONT] = font(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        s->objects[DEVICE_DEFAULT_FONT] = font(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
        s->objects[SYSTEM_FIXED_FONT] = font(StockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
        s->objects[DEFAULT_GUI_FONT] =
            font(StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
        // The stock bitmap is a single monochrome pixel. If its surface cannot be created the
        // handle stays null, and the other stock objects are still usable.
        DibFormat mono;
        DWORD error = 0;
        DeviceFormat(1, 1, true, mono, error);
        if (std::shared_ptr<Surface> surface = Surface::Create(mono, error))
            s->bitmap = static_cast<HBITMAP>(add(std::make_shared<BitmapObject>(std::move(surface), false)));
        return s;
    }();
    return *stock;
}

} // namespace

int PenObject::Describe(int size, void* buffer) const {
    return CopyDescription(&m_logPen, sizeof(LOGPEN), size, buffer);
}

// For a pattern brush the described lbHatch is the bitmap handle given at creation, even if that
// bitmap has since been deleted.
int BrushObject::Describe(int size, void* buffer) const {
    return CopyDescription(&m_logBrush, sizeof(LOGBRUSH), size, buffer);
}

HBITMAP StockBitmap() {
    return Stock().bitmap;
}

} // namespace wingdi

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The width is stored without its sign, so -3 becomes 3, and 0 stays 0. The y part of the
    // point is not used and is set to 0.
    const LOGPEN logPen{static_cast<UINT>(style), POINT{width < 0 ? -width : width, 0}, color};
    return static_cast<HPEN>(wingdi::MakeObject<wingdi::PenObject>(logPen));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
    if (!logPen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A style too large for an int turns negative in the cast, as 0xFFFFFFFF becomes -1, and
    // CreatePen's range check still refuses it.
    return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(wingdi::MakeObject<wingdi::BrushObject>(LOGBRUSH{BS_SOLID, color, 0}));
}

// The accepted range, 0 to 5, is the set of patterns HatchBit draws; its default branch is the
// diagonal cross, 5.
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBRUSH>(
        wingdi::MakeObject<wingdi::BrushObject>(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)}));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    // Holding the shared pointer keeps the bitmap object alive during the copy, even if another
    // thread deletes its handle.
    const std::shared_ptr<wingdi::BitmapObject> source = wingdi::ResolveBitmap(bitmap);
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A copy, taken under the bitmap's lock: the bitmap may be drawn on or deleted afterwards.
    wingdi::BrushPattern pattern;
    const wingdi::Surface& surface = *source->GetSurface();
    try {
        std::lock_guard<std::mutex> guard(surface.Mutex());
        const wingdi::DibFormat& f = surface.Format();
        pattern.width = surface.Width();
        pattern.height = surface.Height();
        // A monochrome bitmap is stored as 0 and 1 and not as colours, because BrushPaint picks
        // the two colours from the DC at drawing time. Other bitmaps are stored as RGB,
        // independent of the format of the surface later painted.
        pattern.monochrome = source->IsMonochrome();
        pattern.pixels.reserve(static_cast<std::size_t>(pattern.width) *
                               static_cast<std::size_t>(pattern.height));
        // Pixels are stored row after row, the order in which PaintValueAt indexes the tile (ty *
        // width + tx).
        for (int y = 0; y < pattern.height; ++y)
            for (int x = 0; x < pattern.width; ++x) {
                const std::uint32_t v = wingdi::GetPixelValue(f, surface.Bits(), x, y);
                pattern.pixels.push_back(pattern.monochrome ? (v ? 1u : 0u) : wingdi::ValueToRgb(f, v));
            }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An empty pattern would leave nothing to tile, so it is refused here and no brush is made.
    if (pattern.pixels.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The handle is recorded just for Describe; painting uses the copied pixels.
    return static_cast<HBRUSH>(wingdi::MakeObject<wingdi::BrushObject>(
        LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)}, std::move(pattern)));
}

// The creators called here set their own last error, so their result is returned directly. Unknown
// styles and bad hatches fall out of the switch to the shared error below.
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (!logBrush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (logBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logBrush->lbColor);
    case BS_NULL:
        return static_cast<HBRUSH>(wingdi::MakeObject<wingdi::BrushObject>(LOGBRUSH{BS_NULL, 0, 0}));
    case BS_HATCHED:
        // Checked at full width before the cast to int: where ULONG_PTR has 64 bits, 0x100000000
        // would otherwise narrow to 0 and pass as a horizontal hatch.
        if (logBrush->lbHatch > HS_DIAGCROSS)
            break;
        return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Repeated calls with one index return the same handle. The range is tested before the table is
// read, and the first call with an index in range builds the stock objects if StockBitmap has not
// already done so.
HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= wingdi::kStockCount || !wingdi::Stock().objects[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return wingdi::Stock().objects[index];
}
