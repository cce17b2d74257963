/*
 * Keeps per-handle drawing defaults and the last draw's arguments, and turns each draw request
 * into one DrawDibPixels call. A handle resolves to a shared DrawDibState, whose mutex guards the
 * remembered values. A draw settles its sizes and records them under that mutex, then paints from
 * local copies after releasing it. An update starts from the record instead, so a plain or
 * record-only draw must come first.
 */
#include "platform/gdi/drawdib.h"

#include <memory>
#include <mutex>
#include <new>

#include "platform/detail/handle_table.h"
#include "platform/gdi/detail/dib_pixels.h"
#include "platform/gdi/detail/pixel_format.h"
#include "platform/win32/errors.h"

namespace wingdi {

namespace {

// What an instance remembers between calls: sizes from Begin, and the last draw or prepared draw.
struct Remembered {
    bool begun = false;
    int beginDx = -1, beginDy = -1, beginSrcDx = -1, beginSrcDy = -1;
    bool recorded = false;
    const BITMAPINFOHEADER* lpbi = nullptr; // the caller's; see drawdib.h
    const void* bits = nullptr;
    // These hold the sizes after defaults are applied, so an update repeats no choice. The
    // destination position is not recorded: an update uses the xDst and yDst of its own call.
    int dx = 0, dy = 0; // destination size
    int xSrc = 0, ySrc = 0, dxSrc = 0, dySrc = 0;
};

// Shared ownership lets a call already running on one thread finish with its state after another
// thread has closed the handle.
struct DrawDibState {
    std::mutex mutex;
    Remembered r;
};

// Handles end in binary 11: never a kernel handle (00) nor a GDI handle (10).
constexpr winhandle::Layout kDrawDibLayout{
    .tagBits = 2, .tag = 3, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};
using DrawDibTable = winhandle::HandleTable<std::shared_ptr<DrawDibState>, kDrawDibLayout>;

DrawDibTable& Instances() {
    static auto* table = new DrawDibTable; // never destroyed, like the other handle tables
    return *table;
}

// The shared pointer is copied inside the callback, so the state stays alive once Find returns. A
// bad handle gives nullptr with the last error set.
std::shared_ptr<DrawDibState> Resolve(HDRAWDIB hdd) {
    std::shared_ptr<DrawDibState> state;
    if (!Instances().Find(reinterpret_cast<UINT_PTR>(hdd), winhandle::kAnyType,
                          [&](const std::shared_ptr<DrawDibState>& found) { state = found; }))
        SetLastError(ERROR_INVALID_HANDLE);
    return state;
}

bool ValidHeader(const BITMAPINFOHEADER* lpbi, DibFormat& format) {
    DWORD error = ERROR_SUCCESS;
    // A null header stops before ReadBitmapInfo can report an error, which is why the last error
    // is chosen separately for that case.
    if (!lpbi || !ReadBitmapInfo(reinterpret_cast<const BITMAPINFO*>(lpbi), DIB_RGB_COLORS, format, error)) {
        SetLastError(lpbi ? error : ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

} // namespace wingdi

using namespace wingdi;

HDRAWDIB DrawDibOpen() {
    std::shared_ptr<DrawDibState> state;
    try {
        state = std::make_shared<DrawDibState>();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    const UINT_PTR handle = Instances().Insert(std::move(state), 1, error);
    if (!handle)
        SetLastError(error);
    return reinterpret_cast<HDRAWDIB>(handle);
}

BOOL DrawDibClose(HDRAWDIB hdd) {
    std::shared_ptr<DrawDibState> state;
    // Take moves the table's reference into the local, so the state is freed on return or when the
    // last running call lets go. Closing does not wait for such a call.
    if (!Instances().Take(reinterpret_cast<UINT_PTR>(hdd), winhandle::kAnyType, state)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DrawDibBegin(HDRAWDIB hdd, HDC, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi, int dxSrc, int dySrc,
                  UINT) {
    std::shared_ptr<DrawDibState> state = Resolve(hdd);
    DibFormat format;
    if (!state || !ValidHeader(lpbi, format))
        return FALSE;
    std::lock_guard<std::mutex> guard(state->mutex);
    state->r.begun = true;
    // Sizes are stored as given. A negative one means no default, and a later draw then falls
    // through to its next choice.
    state->r.beginDx = dxDst;
    state->r.beginDy = dyDst;
    state->r.beginSrcDx = dxSrc;
    state->r.beginSrcDy = dySrc;
    return TRUE;
}

BOOL DrawDibEnd(HDRAWDIB hdd) {
    std::shared_ptr<DrawDibState> state = Resolve(hdd);
    if (!state)
        return FALSE;
    std::lock_guard<std::mutex> guard(state->mutex);
    // The handle stays valid, but an update fails until another draw has been recorded.
    state->r = Remembered{};
    return TRUE;
}

BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                 LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT flags) {
    std::shared_ptr<DrawDibState> state = Resolve(hdd);
    if (!state)
        return FALSE;
    const BITMAPINFOHEADER* header;
    const void* bits;
    int dx, dy, sx, sy, sdx, sdy;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        if (flags & DDF_UPDATE) {
            if (!state->r.recorded) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // The pixels as they are now: the caller's when given, else those recorded.
            header = lpbi && lpBits ? lpbi : state->r.lpbi;
            // Header and bits count only as a pair: if either is null, both come from the record.
            // A pair given here serves this call alone and does not replace the recorded one.
            bits = lpbi && lpBits ? lpBits : state->r.bits;
            dx = state->r.dx;
            dy = state->r.dy;
            sx = state->r.xSrc;
            sy = state->r.ySrc;
            sdx = state->r.dxSrc;
            sdy = state->r.dySrc;
        } else {
            DibFormat format;
            if (!ValidHeader(lpbi, format) || !lpBits) {
                if (!lpBits)
                    SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            header = lpbi;
            bits = lpBits;
            sx = xSrc;
            sy = ySrc;
            // Each size is the argument if not negative, else Begin's, else the picture's. With a
            // picture 640 wide, Begin's dxDst 320 and every other width -1, sdx becomes 640 and dx
            // 320.
            sdx = dxSrc >= 0                                   ? dxSrc
                  : state->r.begun && state->r.beginSrcDx >= 0 ? state->r.beginSrcDx
                                                               : format.width;
            sdy = dySrc >= 0                                   ? dySrc
                  : state->r.begun && state->r.beginSrcDy >= 0 ? state->r.beginSrcDy
                                                               : format.height;
            dx = dxDst >= 0 ? dxDst : state->r.begun && state->r.beginDx >= 0 ? state->r.beginDx : sdx;
            dy = dyDst >= 0 ? dyDst : state->r.begun && state->r.beginDy >= 0 ? state->r.beginDy : sdy;
            state->r.recorded = true;
            state->r.lpbi = lpbi;
            state->r.bits = lpBits;
            state->r.dx = dx;
            state->r.dy = dy;
            state->r.xSrc = sx;
            state->r.ySrc = sy;
            state->r.dxSrc = sdx;
            state->r.dySrc = sdy;
            if (flags & DDF_DONTDRAW)
                return TRUE;
        }
    }
    DibFormat format;
    // An update reaches this point with a header not yet checked in this call, and the caller may
    // have changed it since it was recorded.
    if (!ValidHeader(header, format))
        return FALSE;
    return DrawDibPixels(hdc, xDst, yDst, dx, dy, reinterpret_cast<const BITMAPINFO*>(header), bits, sx, sy,
                         sdx, sdy)
               ? TRUE
               : FALSE;
}

BOOL DrawDibSetPalette(HDRAWDIB hdd, HPALETTE) {
    return Resolve(hdd) ? TRUE : FALSE;
}

UINT DrawDibRealize(HDRAWDIB hdd, HDC, BOOL) {
    // The result is dropped, but a bad handle still sets the last error.
    Resolve(hdd);
    return 0;
}
