/*
 * Puts the flat GDI+ calls on top of the platform's own DCs, bitmaps and surfaces. Images and
 * graphics live in two process-wide registries; a caller holds a raw pointer, which each call
 * looks up again to get a shared reference for as long as it runs. The image drawing calls narrow
 * down to DrawImage, which copies the graphics' state under its mutex, lets that go, resolves the
 * DC and then works under the surface's mutex. A graphics' clip is kept in its own coordinates and
 * is moved to surface pixels at the time of drawing, where it is combined with the DC's clip.
 */
#include "platform/gdi/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/gdiplus_objects.h"
#include "platform/gdi/detail/resample.h"

namespace wingdi {

LiveObjects<BitmapImpl>& LiveBitmaps() {
    static auto* live = new LiveObjects<BitmapImpl>; // never destroyed: images may be disposed at exit
    return *live;
}

// Left undestroyed like the bitmaps' registry, so GdipDeleteGraphics still finds it while the
// process exits.
LiveObjects<GraphicsImpl>& LiveGraphics() {
    static auto* live = new LiveObjects<GraphicsImpl>;
    return *live;
}

} // namespace wingdi

namespace Gdiplus {

// Nothing is set up or counted: the token is a constant, and the other calls work whether or not
// this one came first. The contents of the input are not read, but a null input is refused.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    *token = 1;
    // The output is optional; a caller that passes one gets both members null.
    if (output)
        *output = GdiplusStartupOutput{nullptr, nullptr};
    return Ok;
}

// Startup keeps no state, so there is none to undo. Images and graphics still registered stay
// usable until they are disposed.
void GdiplusShutdown(ULONG_PTR) {}

} // namespace Gdiplus

namespace {

using namespace Gdiplus;
using wingdi::BitmapImpl;
using wingdi::DibFormat;
using wingdi::GraphicsImpl;
using wingdi::Region;

// The returned reference keeps the bitmap alive through the caller's work even if another thread
// disposes the image meanwhile. A null image gives an empty pointer, the same answer as an unknown
// one.
std::shared_ptr<BitmapImpl> FindImage(const GpImage* image) {
    return image ? wingdi::LiveBitmaps().Find(image) : nullptr;
}

std::shared_ptr<GraphicsImpl> FindGraphics(const GpGraphics* graphics) {
    return graphics ? wingdi::LiveGraphics().Find(graphics) : nullptr;
}

// The step's answer, given the graphics' state under its lock; InvalidParameter for an unknown graphics.
template <class Step> GpStatus WithGraphics(GpGraphics* graphics, Step step) {
    std::shared_ptr<GraphicsImpl> g = FindGraphics(graphics);
    if (!g)
        return InvalidParameter;
    // The guard is declared after g, so it unlocks before g is released. The other order could
    // destroy the mutex while it is still locked, if the graphics was deleted during the step.
    std::lock_guard<std::mutex> guard(g->mutex);
    return step(*g);
}

// Registers a finished bitmap and gives its address to the caller. Adding may throw
// std::bad_alloc, so callers do this inside their try block; the out pointer is written after that
// and stays untouched on failure.
GpStatus Hand(std::shared_ptr<BitmapImpl> bitmap, GpBitmap** out) {
    // Taken before the move below, which leaves the shared pointer empty.
    BitmapImpl* raw = bitmap.get();
    wingdi::LiveBitmaps().Add<GpImage>(std::move(bitmap));
    *out = raw;
    return Ok;
}

PixelFormat FormatOf(const DibFormat& f) {
    switch (f.bitCount) {
    case 1:
        return PixelFormat1bppIndexed;
    case 4:
        return PixelFormat4bppIndexed;
    case 8:
        return PixelFormat8bppIndexed;
    case 16:
        // The green mask tells the two 16-bit layouts apart: 0x07E0 covers bits 5 to 10, six bits
        // of green, which is 565. Any other green mask is reported as 555.
        return f.masks[1] == 0x07E0 ? PixelFormat16bppRGB565 : PixelFormat16bppRGB555;
    case 24:
        return PixelFormat24bppRGB;
    default:
        return f.alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    }
}

// The interpolation a mode names: its kernel, and whether it widens when shrinking.
void KernelOf(InterpolationMode mode, wingdi::Kernel& kernel, bool& prefilter) {
    // Each branch sets both outputs, which lets DrawImage pass in uninitialised variables.
    switch (mode) {
    case InterpolationModeNearestNeighbor:
        kernel = wingdi::Kernel::Nearest;
        prefilter = false;
        return;
    case InterpolationModeBicubic:
        kernel = wingdi::Kernel::Bicubic;
        prefilter = false;
        return;
    case InterpolationModeHighQualityBilinear:
        kernel = wingdi::Kernel::Bilinear;
        prefilter = true;
        return;
    case InterpolationModeHighQuality:
    case InterpolationModeHighQualityBicubic:
        kernel = wingdi::Kernel::Bicubic;
        prefilter = true;
        return;
    default: // Default, LowQuality, Bilinear
        kernel = wingdi::Kernel::Bilinear;
        prefilter = false;
        return;
    }
}

// Stands in for "no clip" when SetClip has to combine with one. It is a large finite rectangle, so
// excluding a rectangle from it leaves a bounded region with a hole. SetClip clamps to the same
// limit, so a new rectangle never reaches outside it.
const Region& Unclipped() {
    static const Region everything = Region::FromRect(-wingdi::kCoordLimit, -wingdi::kCoordLimit,
                                                      wingdi::kCoordLimit, wingdi::kCoordLimit);
    return everything;
}

// Everything the graphics may touch, in surface pixels. Surface mutex held.
Region DrawableArea(const wingdi::DrawContext& c, const std::optional<Region>& clip) {
    // The DC's clip is already in surface pixels and always applies; the graphics' clip can narrow
    // it but not widen it.
    Region area = c.EffectiveClip();
    if (clip) {
        Region own = *clip;
        // The copy is shifted, not the stored clip: with an offset of 5, a clip from x = 10 to 20
        // covers 15 to 25 on the surface. If the shift fails, the empty region makes the caller
        // draw nothing rather than draw unclipped.
        if (!own.Offset(wingdi::ClampToInt(c.OffsetX()), wingdi::ClampToInt(c.OffsetY())))
            return Region();
        area = Region::Combine(area, own, Region::Op::And);
    }
    return area;
}

// Source-over for a colour that is not premultiplied; the result's top byte is 0. Adding 127
// before dividing rounds to nearest: under 100, source 200, alpha 128 gives (12700 + 25600 + 127)
// / 255 = 150. A channel can reach 255 at most, so nothing carries into its neighbour.
std::uint32_t Blend(std::uint32_t under, std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    // The formula would give the same colour. DrawImage depends on this exit: for an opaque pixel
    // it passes 0 as the colour underneath.
    if (a == 255)
        return argb & 0xFFFFFF;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t d = (under >> shift) & 0xFF, s = (argb >> shift) & 0xFF;
        out |= ((d * (255 - a) + s * a + 127) / 255) << shift;
    }
    return out;
}

// An 8-bit picture whose palette is all grey: each index's level.
bool GreyLevels(const DibFormat& f, BYTE (&levels)[256]) {
    // A full palette of 256 entries is required so that every possible index byte has a level.
    // When the answer is false, the array may be partly filled and must not be used.
    if (f.bitCount != 8 || f.palette.size() != 256)
        return false;
    for (std::size_t i = 0; i < 256; ++i) {
        const RGBQUAD& q = f.palette[i];
        if (q.rgbRed != q.rgbGreen || q.rgbRed != q.rgbBlue)
            return false;
        levels[i] = q.rgbRed;
    }
    return true;
}

// Draws the source rectangle, in image pixels, stretched onto the destination rectangle, in the
// graphics' coordinates. It turns negative extents into mirroring, crops the source to the image,
// rounds the destination to pixels, clips it, and then resamples just the bounding box of what is
// visible. Drawing nothing counts as success.
GpStatus DrawImage(GpGraphics* graphics, GpImage* image, double dx, double dy, double dw, double dh,
                   double sx, double sy, double sw, double sh) {
    std::shared_ptr<GraphicsImpl> g = FindGraphics(graphics);
    std::shared_ptr<BitmapImpl> img = FindImage(image);
    // One test covers all eight values, since a NaN or an infinity in any of them makes the sum
    // non-finite.
    if (!g || !img || !std::isfinite(dx + dy + dw + dh + sx + sy + sw + sh))
        return InvalidParameter;
    HDC hdc;
    std::optional<Region> clip;
    InterpolationMode mode;
    {
        // The state is copied and the lock released before the surface's mutex is taken, so the
        // two are never held together here. A change made by another thread after this point
        // affects the next draw, not this one.
        std::lock_guard<std::mutex> guard(g->mutex);
        hdc = g->hdc;
        clip = g->clip;
        mode = g->mode;
    }
    // The graphics holds a handle, not the DC itself, so a DC deleted since GdipCreateFromHDC
    // shows up here as InvalidParameter.
    std::shared_ptr<wingdi::DcObject> dc = wingdi::ResolveDc(hdc);
    if (!dc)
        return InvalidParameter;
    // A negative extent runs from the other end, mirrored; mirrored twice is not mirrored.
    const auto positive = [](double& start, double& extent, bool& mirror) {
        // A start of 10 with an extent of -4 becomes 6 with 4. Source and destination share one
        // flag per axis, so a negative width in both cancels out.
        if (extent < 0) {
            start += extent;
            extent = -extent;
            mirror = !mirror;
        }
    };
    bool mirrorX = false, mirrorY = false;
    positive(dx, dw, mirrorX);
    positive(dy, dh, mirrorY);
    positive(sx, sw, mirrorX);
    positive(sy, sh, mirrorY);
    const DibFormat& f = img->format;
    // Keep the part of the source inside the image, and the matching part of the destination.
    const double scaleX = sw > 0 ? dw / sw : 0, scaleY = sh > 0 ? dh / sh : 0;
    const double cx0 = std::max(sx, 0.0), cx1 = std::min(sx + sw, static_cast<double>(f.width));
    const double cy0 = std::max(sy, 0.0), cy1 = std::min(sy + sh, static_cast<double>(f.height));
    // An empty source, a source wholly outside the image or an empty destination ends here. It
    // also covers the zero scale chosen above for an empty source, so that value never reaches the
    // pixels.
    if (cx1 <= cx0 || cy1 <= cy0 || dw <= 0 || dh <= 0)
        return Ok;
    // Example: a source from -2 to 8 of a wider image, drawn at 0 with width 20, has scale 2 and
    // keeps 0 to 8. The kept part lands at 4 to 20. Mirrored, the cropped piece falls off the
    // other end, so the part lands at 0 to 16.
    const double ddx0 = mirrorX ? dx + (sx + sw - cx1) * scaleX : dx + (cx0 - sx) * scaleX;
    const double ddy0 = mirrorY ? dy + (sy + sh - cy1) * scaleY : dy + (cy0 - sy) * scaleY;
    const double ddw = (cx1 - cx0) * scaleX, ddh = (cy1 - cy0) * scaleY;

    const wingdi::DrawContext c = dc->Snapshot();
    // Held until the function returns, as the target's pixels are read and written directly. It is
    // declared after the snapshot, so it unlocks before the snapshot goes.
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    const auto edge = [](double v) {
        // llround has no defined result outside the 64-bit range, so the value is clamped first;
        // the offsets can then be added without overflow.
        return static_cast<std::int64_t>(std::llround(std::clamp(v, -1e12, 1e12)));
    };
    // Both edges are rounded, rather than a start and a width, so neighbours meet exactly: images
    // over 0 to 2.5 and 2.5 to 5 both put the shared edge at 3.
    const std::int64_t x0 = edge(ddx0) + c.OffsetX(), x1 = edge(ddx0 + ddw) + c.OffsetX();
    const std::int64_t y0 = edge(ddy0) + c.OffsetY(), y1 = edge(ddy0 + ddh) + c.OffsetY();
    // An image thinner than a pixel can round away: 0.1 to 0.4 becomes 0 to 0.
    if (x1 <= x0 || y1 <= y0)
        return Ok;
    const Region area = Region::Combine(DrawableArea(c, clip),
                                        Region::FromRect(wingdi::ClampToInt(x0), wingdi::ClampToInt(y0),
                                                         wingdi::ClampToInt(x1), wingdi::ClampToInt(y1)),
                                        Region::Op::And);
    if (area.Empty())
        return Ok;
    // From here on, rows and columns count from this box's top left corner, not from the whole
    // destination's.
    const RECT box = area.Box();

    wingdi::Kernel kernel;
    bool prefilter;
    KernelOf(mode, kernel, prefilter);
    // The scale comes from the full rounded destination, not from the clipped box; otherwise a
    // clip would change how the picture is stretched.
    const double perPixelX = (cx1 - cx0) / static_cast<double>(x1 - x0);
    const double perPixelY = (cy1 - cy0) / static_cast<double>(y1 - y0);
    // The source position where the box begins. With source 0 to 8 over destination 0 to 16, a
    // pixel spans 0.5, and a box from 4 to 10 reads 2 to 5. Mirrored, the box's right edge meets
    // the lowest source position: 8 - 10 x 0.5 = 3, so it reads 3 to 6.
    const double startX = mirrorX ? cx1 - (box.right - x0) * perPixelX : cx0 + (box.left - x0) * perPixelX;
    const double startY = mirrorY ? cy1 - (box.bottom - y0) * perPixelY : cy0 + (box.top - y0) * perPixelY;
    const wingdi::Taps cols = wingdi::MakeTaps(kernel, prefilter, startX, (box.right - box.left) * perPixelX,
                                               box.right - box.left, mirrorX, 0, f.width);
    const wingdi::Taps rows = wingdi::MakeTaps(kernel, prefilter, startY, (box.bottom - box.top) * perPixelY,
                                               box.bottom - box.top, mirrorY, 0, f.height);
    wingdi::Surface& target = *c.surface;
    const DibFormat& tf = target.Format();
    BYTE* bits = target.Bits();
    // Fetches just the columns the taps use, so out[0] is column cols.lowest. Both ends are
    // included, hence the + 1: columns 3 to 7 are five pixels.
    const auto readRow = [&](int y, std::uint32_t* out) {
        wingdi::ReadRowArgb(f, img->bits, y, cols.lowest, cols.highest - cols.lowest + 1, out);
    };
    if (!f.alpha) {
        // Every pixel opaque: nothing blends, each visible span is written as a row.
        const auto writeRow = [&](int j, const std::uint32_t* argb) {
            const int y = box.top + j;
            // The visible area may be several rectangles, so one resampled row can be written as
            // several spans. argb[0] belongs to box.left, and each span starts at its own distance
            // from there.
            area.ForEachRect([&](int top, int bottom, int left, int right) {
                if (y >= top && y < bottom)
                    wingdi::WriteRowRgb(tf, bits, y, left, right - left, argb + (left - box.left));
            });
        };
        BYTE levels[256];
        if (GreyLevels(f, levels)) {
            // A grey picture (a display image) is resampled in one channel, not widened to three.
            const std::size_t width = static_cast<std::size_t>(cols.highest - cols.lowest + 1);
            wingdi::ResampleOpaqueGrey(
                cols, rows,
                [&](int y, std::uint8_t* out) {
                    // With 8 bits per pixel a column is one byte, so cols.lowest can be added
                    // straight to the row's address.
                    const BYTE* from = img->bits + f.RowOffset(y) + cols.lowest;
                    for (std::size_t x = 0; x < width; ++x)
                        out[x] = levels[from[x]];
                },
                writeRow);
            return Ok;
        }
        wingdi::ResampleOpaque(cols, rows, readRow, writeRow);
        return Ok;
    }
    wingdi::Resample(cols, rows, readRow, [&](int j, const std::uint32_t* argb) {
        const int y = box.top + j;
        area.ForEachRect([&](int top, int bottom, int left, int right) {
            if (y < top || y >= bottom)
                return;
            for (int x = left; x < right; ++x) {
                const std::uint32_t p = argb[x - box.left];
                // A fully transparent pixel leaves the target as it was, so it is neither read nor
                // written.
                if ((p >> 24) == 0)
                    continue;
                // The target has to be read for partly transparent pixels alone; for an opaque one
                // Blend ignores this value.
                const std::uint32_t under =
                    (p >> 24) == 255 ? 0 : wingdi::ValueToRgb(tf, wingdi::GetPixelValue(tf, bits, x, y));
                wingdi::SetPixelValue(tf, bits, x, y, wingdi::RgbToValue(tf, Blend(under, p)));
            }
        });
    });
    return Ok;
}

// The whole image at (x, y), stretched to width x height, or at its own size.
GpStatus DrawWholeImage(GpGraphics* graphics, GpImage* image, double x, double y, double width, double height,
                        bool ownSize = false) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b)
        return InvalidParameter;
    // An image's own size is its size in pixels; the resolution set by GdipBitmapSetResolution
    // plays no part. DrawImage looks the image up again, so one disposed in between gives
    // InvalidParameter.
    const double w = b->format.width, h = b->format.height;
    return DrawImage(graphics, image, x, y, ownSize ? w : width, ownSize ? h : height, 0, 0, w, h);
}

// A part of the image given in pixels, without image attributes (the only kind drawn here).
GpStatus DrawImagePart(GpGraphics* graphics, GpImage* image, double dx, double dy, double dw, double dh,
                       double sx, double sy, double sw, double sh, GpUnit srcUnit,
                       const GpImageAttributes* attributes) {
    // Tested before the pointers, so an unsupported unit gives NotImplemented even when the
    // graphics or image is unknown.
    if (srcUnit != UnitPixel)
        return NotImplemented;
    if (attributes)
        return NotImplemented;
    return DrawImage(graphics, image, dx, dy, dw, dh, sx, sy, sw, sh);
}

// Combines a rectangle, in the graphics' coordinates, with the current clip. The parameters are 64
// bits wide so that x + w cannot overflow for any 32-bit input.
GpStatus SetClip(GpGraphics* graphics, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                 CombineMode mode) {
    std::shared_ptr<GraphicsImpl> g = FindGraphics(graphics);
    if (!g || mode < CombineModeReplace || mode > CombineModeComplement)
        return InvalidParameter;
    // A negative width extends to the left: x = 10 with w = -4 covers 6 to 10.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const auto clamp = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -wingdi::kCoordLimit, wingdi::kCoordLimit));
    };
    const Region rect = Region::FromRect(clamp(x), clamp(y), clamp(x + w), clamp(y + h));
    std::lock_guard<std::mutex> guard(g->mutex);
    // May refer to the region stored in g->clip. That is fine below, because each Combine finishes
    // its result before the assignment replaces the region.
    const Region& current = g->clip ? *g->clip : Unclipped();
    switch (mode) {
    // Sets a clip even if the rectangle is empty. An empty clip hides everything, unlike an absent
    // one, which hides nothing.
    case CombineModeReplace:
        g->clip = rect;
        break;
    case CombineModeIntersect:
        g->clip = Region::Combine(current, rect, Region::Op::And);
        break;
    case CombineModeUnion:
        g->clip = Region::Combine(current, rect, Region::Op::Or);
        break;
    case CombineModeXor:
        g->clip = Region::Combine(current, rect, Region::Op::Xor);
        break;
    // Exclude and Complement are the same difference with the operands swapped: the first keeps
    // the old clip outside the rectangle, the second keeps the rectangle outside the old clip.
    // With no clip set, Complement therefore leaves nothing.
    case CombineModeExclude:
        g->clip = Region::Combine(current, rect, Region::Op::Diff);
        break;
    case CombineModeComplement:
        g->clip = Region::Combine(rect, current, Region::Op::Diff);
        break;
    }
    return Ok;
}

} // namespace

namespace Gdiplus::DllExports {

// Wraps the caller's pixels without copying them. The memory has to outlive the image, and
// disposing the image does not free it.
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* bits, GpBitmap** bitmap) {
    if (!info || !bits || !bitmap)
        return InvalidParameter;
    DibFormat format;
    DWORD error = 0;
    if (!wingdi::ReadBitmapInfo(info, DIB_RGB_COLORS, format, error))
        return InvalidParameter;
    // Allocation failures become a status here, so the exception does not leave the flat API.
    try {
        auto b = std::make_shared<BitmapImpl>();
        b->format = std::move(format);
        b->bits = static_cast<BYTE*>(bits);
        // Reads b->format because the local format has just been moved from.
        b->pixelFormat = FormatOf(b->format);
        return Hand(std::move(b), bitmap);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// Makes an image over the caller's memory when scan0 is given, otherwise over a buffer of its own,
// in which case the stride argument is ignored. Only the 24-bit and the two 32-bit formats tested
// below are supported.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap) {
    if (!bitmap || width <= 0 || height <= 0)
        return InvalidParameter;
    DibFormat f;
    f.width = width;
    f.height = height;
    if (format == PixelFormat24bppRGB)
        f.bitCount = 24;
    else if (format == PixelFormat32bppRGB || format == PixelFormat32bppARGB)
        f.bitCount = 32;
    else
        return NotImplemented;
    f.alpha = format == PixelFormat32bppARGB;
    // Widened before multiplying, since a large width times 4 would overflow an int.
    const std::uint64_t rowBytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(f.bitCount / 8);
    try {
        auto b = std::make_shared<BitmapImpl>();
        if (scan0) {
            const std::uint64_t magnitude = stride < 0 ? static_cast<std::uint64_t>(-std::int64_t{stride})
                                                       : static_cast<std::uint64_t>(stride);
            // Rows must hold all their pixels and be a multiple of 4 bytes long. A 24-bit image 5
            // pixels wide needs 15 bytes, so 16 passes and 12 does not. A stride of 0 fails here
            // too, which leaves just its sign to decide below.
            if (magnitude < rowBytes || magnitude % 4 != 0)
                return InvalidParameter;
            f.stride = magnitude;
            // With a negative stride, scan0 points at the top row, which is the last in memory.
            // For height 3 and stride -16, the pixels begin 32 bytes before scan0 and are
            // described as bottom-up.
            f.topDown = stride > 0;
            // The lowest row in memory: the top one, or for a negative stride the bottom one.
            b->bits = stride > 0 ? scan0 : scan0 - static_cast<std::uint64_t>(height - 1) * magnitude;
        } else {
            // Rounds up to a multiple of 4: 15 bytes become 16, and 16 stay 16.
            f.stride = (rowBytes + 3) / 4 * 4;
            // Tested before allocating, so an oversized request fails without trying to get the
            // memory.
            if (f.ImageBytes() > wingdi::kMaxImageBytes)
                return OutOfMemory;
            b->owned = wingdi::AllocatePixels(f.ImageBytes());
            if (!b->owned)
                return OutOfMemory;
            b->bits = b->owned.get();
        }
        // This limit matters for the caller's memory; a buffer allocated above has already passed
        // it.
        if (f.ImageBytes() > wingdi::kMaxImageBytes)
            return InvalidParameter;
        b->format = f;
        b->pixelFormat = format;
        return Hand(std::move(b), bitmap);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// Copies the pixels, so the image and the HBITMAP are independent afterwards and either can be
// deleted first. The palette argument is ignored.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE, GpBitmap** bitmap) {
    std::shared_ptr<wingdi::BitmapObject> source = wingdi::ResolveBitmap(hbitmap);
    if (!source || !bitmap)
        return InvalidParameter;
    try {
        auto b = std::make_shared<BitmapImpl>();
        wingdi::Surface& surface = *source->GetSurface();
        // Held for the whole copy, so that drawing to this bitmap, which takes the same mutex,
        // cannot change rows halfway through.
        std::lock_guard<std::mutex> guard(surface.Mutex());
        const DibFormat& from = surface.Format();
        DWORD error = 0;
        if (!wingdi::DeviceFormat(from.width, from.height, false, b->format, error))
            return InvalidParameter;
        b->owned = wingdi::AllocatePixels(b->format.ImageBytes());
        if (!b->owned)
            return OutOfMemory;
        b->bits = b->owned.get();
        // One row of 32-bit colours serves as the common form between the source's layout and the
        // new one, and is reused for each row.
        std::vector<std::uint32_t> row(static_cast<std::size_t>(from.width));
        for (int y = 0; y < from.height; ++y) {
            wingdi::ReadRowArgb(from, surface.Bits(), y, 0, from.width, row.data());
            wingdi::WriteRowRgb(b->format, b->bits, y, 0, from.width, row.data());
        }
        b->pixelFormat = PixelFormat32bppRGB;
        return Hand(std::move(b), bitmap);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// Drops the registry's reference. A draw already under way holds its own, so the pixels last until
// it ends.
GpStatus GdipDisposeImage(GpImage* image) {
    return image && wingdi::LiveBitmaps().Remove(image) ? Ok : InvalidParameter;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b || !width)
        return InvalidParameter;
    *width = static_cast<UINT>(b->format.width);
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b || !height)
        return InvalidParameter;
    *height = static_cast<UINT>(b->format.height);
    return Ok;
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b || !format)
        return InvalidParameter;
    *format = b->pixelFormat;
    return Ok;
}

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
    std::shared_ptr<BitmapImpl> b = FindImage(bitmap);
    // The coordinates go straight into the pixel memory, so they are checked first; valid ones run
    // from 0 to width - 1 and height - 1.
    if (!b || !color || x < 0 || y < 0 || x >= b->format.width || y >= b->format.height)
        return InvalidParameter;
    std::uint32_t argb;
    wingdi::ReadRowArgb(b->format, b->bits, y, x, 1, &argb);
    *color = argb;
    return Ok;
}

GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color) {
    std::shared_ptr<BitmapImpl> b = FindImage(bitmap);
    if (!b || x < 0 || y < 0 || x >= b->format.width || y >= b->format.height)
        return InvalidParameter;
    const std::uint32_t argb = color;
    // Written as a row of one pixel. For an image made over the caller's memory, this changes that
    // memory directly.
    wingdi::WriteRowRgb(b->format, b->bits, y, x, 1, &argb);
    return Ok;
}

GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi) {
    std::shared_ptr<BitmapImpl> b = FindImage(bitmap);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // xdpi <= 0 would let NaN through.
    if (!b || !(xdpi > 0) || !(ydpi > 0))
        return InvalidParameter;
    b->dpiX = xdpi;
    b->dpiY = ydpi;
    return Ok;
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b || !resolution)
        return InvalidParameter;
    *resolution = b->dpiX;
    return Ok;
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution) {
    std::shared_ptr<BitmapImpl> b = FindImage(image);
    if (!b || !resolution)
        return InvalidParameter;
    *resolution = b->dpiY;
    return Ok;
}

GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
    // The DC is checked but not kept: the graphics stores the handle alone and does not keep the
    // DC alive.
    if (!graphics || !wingdi::ResolveDc(hdc))
        return InvalidParameter;
    try {
        auto g = std::make_shared<GraphicsImpl>();
        g->hdc = hdc;
        GraphicsImpl* raw = g.get();
        wingdi::LiveGraphics().Add<GpGraphics>(std::move(g));
        *graphics = raw;
        return Ok;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    return graphics && wingdi::LiveGraphics().Remove(graphics) ? Ok : InvalidParameter;
}

// World units and values outside the enumeration are InvalidParameter; the real units other than
// pixel and display are NotImplemented and leave the current unit as it was. Drawing does not
// consult the unit, since both accepted ones are treated as pixels.
GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit) {
    if (unit < UnitWorld || unit > UnitMillimeter || unit == UnitWorld)
        return InvalidParameter;
    return WithGraphics(graphics, [unit](GraphicsImpl& g) {
        if (unit != UnitPixel && unit != UnitDisplay)
            return NotImplemented;
        g.unit = unit;
        return Ok;
    });
}

GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit) {
    if (!unit)
        return InvalidParameter;
    return WithGraphics(graphics, [unit](GraphicsImpl& g) {
        *unit = g.unit;
        return Ok;
    });
}

GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    return WithGraphics(graphics, [mode](GraphicsImpl& g) {
        // Takes effect with the next draw, as DrawImage works from its own copy of the mode.
        g.mode = mode;
        return Ok;
    });
}

GpStatus GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode) {
    if (!mode)
        return InvalidParameter;
    return WithGraphics(graphics, [mode](GraphicsImpl& g) {
        *mode = g.mode;
        return Ok;
    });
}

GpStatus GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, CombineMode mode) {
    return SetClip(graphics, x, y, width, height, mode);
}

GpStatus GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode) {
    if (!std::isfinite(x + y + width + height))
        return InvalidParameter;
    const auto round = [](double v) {
        return static_cast<std::int64_t>(std::llround(std::clamp(v, -1e12, 1e12)));
    };
    const std::int64_t left = round(x), top = round(y);
    // Rounds the far edge and subtracts, instead of rounding the width: x = 0.4 with width 1.2
    // covers 0 to 2, while the width alone would round to 1. The sum is made in double to keep
    // digits a float would lose. A negative width stays negative and is turned round in SetClip.
    return SetClip(graphics, left, top, round(double{x} + width) - left, round(double{y} + height) - top,
                   mode);
}

GpStatus GdipResetClip(GpGraphics* graphics) {
    return WithGraphics(graphics, [](GraphicsImpl& g) {
        // Removes the graphics' clip altogether; the DC's own clip still limits drawing.
        g.clip.reset();
        return Ok;
    });
}

// Fills the drawable area, not the whole surface: the DC's clip and the graphics' clip both hold.
// The state is copied before the surface is locked, in the same order as in DrawImage.
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    std::shared_ptr<GraphicsImpl> g = FindGraphics(graphics);
    if (!g)
        return InvalidParameter;
    HDC hdc;
    std::optional<Region> clip;
    {
        std::lock_guard<std::mutex> guard(g->mutex);
        hdc = g->hdc;
        clip = g->clip;
    }
    std::shared_ptr<wingdi::DcObject> dc = wingdi::ResolveDc(hdc);
    if (!dc)
        return InvalidParameter;
    const wingdi::DrawContext c = dc->Snapshot();
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    // The alpha is dropped and nothing blends, so 0x80FF0000 fills with full red.
    const std::uint32_t value = wingdi::RgbToValue(c.surface->Format(), color & 0xFFFFFF);
    const Region area = DrawableArea(c, clip);
    wingdi::Surface& s = *c.surface;
    const bool wholeWords = s.Format().bitCount == 32;
    area.ForEachRect([&](int top, int bottom, int left, int right) {
        for (int y = top; y < bottom; ++y) {
            if (wholeWords) { // the value as a whole word: a row fill
                // left and right count pixels, which at 32 bits are whole words, so they index the
                // row directly.
                auto* row = reinterpret_cast<std::uint32_t*>(s.Bits() + s.Format().RowOffset(y));
                std::fill(row + left, row + right, value & s.Format().ValueMask());
                continue;
            }
            for (int x = left; x < right; ++x)
                wingdi::SetPixelValue(s.Format(), s.Bits(), x, y, value);
        }
    });
    return Ok;
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height) {
    return DrawWholeImage(graphics, image, x, y, width, height);
}

GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
    return DrawWholeImage(graphics, image, x, y, width, height);
}

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    // The two zeros are placeholders for the size; the last argument makes the image's own size
    // count instead.
    return DrawWholeImage(graphics, image, x, y, 0, 0, true);
}

// The abort callback and its data are ignored, so a draw cannot be cancelled once it has begun.
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                GpUnit srcUnit, const GpImageAttributes* attributes, DrawImageAbort, void*) {
    return DrawImagePart(graphics, image, dstx, dsty, dstwidth, dstheight, srcx, srcy, srcwidth, srcheight,
                         srcUnit, attributes);
}

GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth,
                               REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                               GpUnit srcUnit, const GpImageAttributes* attributes, DrawImageAbort, void*) {
    // The REAL values reach DrawImage unrounded; fractions of a source pixel are kept, and just
    // the destination edges are rounded there.
    return DrawImagePart(graphics, image, dstx, dsty, dstwidth, dstheight, srcx, srcy, srcwidth, srcheight,
                         srcUnit, attributes);
}

} // namespace Gdiplus::DllExports
