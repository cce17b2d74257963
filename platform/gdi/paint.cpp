/*
 * Fills regions of a surface with solid, hatched or tiled paint under GDI raster operations.
 * SolidPaint and BrushPaint first turn colours and a brush into a Paint whose values are already
 * in the target surface's pixel format. PaintMask then walks the visible pixels, asks PaintValueAt
 * for the pen value at each, and mixes it with the old pixel through Rop2. A Paint therefore fits
 * only surfaces of the format it was made for. Rop3 is the three-input counterpart that also takes
 * a source pixel.
 */
#include "platform/gdi/detail/paint.h"

#include <cstring>

namespace wingdi {

std::uint32_t Rop2(int rop2, std::uint32_t pen, std::uint32_t dest) {
    switch (rop2) {
    case R2_COPYPEN:
        return pen;
    case R2_XORPEN:
        return pen ^ dest;
    case R2_NOT:
        return ~dest;
    case R2_NOP:
        return dest;
    default:
        break;
    }
    // Bit (P << 1 | D) of rop2 - 1 is the result for those input bits.
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    // For R2_MASKPEN (9) the table is 8, so just i = 3 adds a term and the result is pen & dest.
    // All 32 bits are computed at once, and inverted inputs can set bits above the pixel's own,
    // which PaintMask masks off.
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (table & (1u << i))
            result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
    return result;
}

std::uint32_t Rop3(unsigned index, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest) {
    switch (index) {
    case 0xCC: // SRCCOPY
        return source;
    case 0xF0: // PATCOPY
        return pattern;
    case 0x66: // SRCINVERT
        return source ^ dest;
    case 0x88: // SRCAND
        return source & dest;
    case 0xEE: // SRCPAINT
        return source | dest;
    case 0x55: // DSTINVERT
        return ~dest;
    case 0x5A: // PATINVERT
        return pattern ^ dest;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    default:
        break;
    }
    // Bit (P << 2 | S << 1 | D) of the index is the result for those input bits. Index 0xC0 has
    // bits 6 and 7 set: both need P and S and together accept either D, giving pattern & source.
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (index & (1u << i))
            result |=
                ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
    return result;
}

// Tells whether a pixel lies on a line of the hatch, which repeats every 8 pixels both ways.
// Masking with 7 also wraps negative coordinates correctly: -1 gives 7, so the pattern runs
// unbroken across the origin.
bool HatchBit(int hatch, int x, int y) {
    const bool horizontal = (y & 7) == 0;
    const bool vertical = (x & 7) == 0;
    const bool forward = ((x - y) & 7) == 0;  // top left to bottom right
    const bool backward = ((x + y) & 7) == 7; // bottom left to top right
    switch (hatch) {
    case 0:
        return horizontal;
    case 1:
        return vertical;
    case 2:
        return forward;
    case 3:
        return backward;
    case 4:
        return horizontal || vertical;
    default:
        return forward || backward;
    }
}

// Returns false when the pixel must be left untouched, which happens in the gaps of a hatch with a
// transparent background. A tile takes precedence over the hatch and solid fields.
bool PaintValueAt(const Paint& paint, int x, int y, std::uint32_t& value) {
    if (!paint.tile.empty()) {
        // 64-bit differences: an origin far from the pixel never overflows.
        const auto wrap = [](std::int64_t v, int n) { return static_cast<std::size_t>(((v % n) + n) % n); };
        // The remainder is made non-negative before indexing: 3 pixels left of the origin with a
        // width of 8 gives -3, then 5, the sixth column. The tile's width and height must not be
        // zero.
        const std::size_t tx = wrap(std::int64_t{x} - paint.originX, paint.tileWidth);
        const std::size_t ty = wrap(std::int64_t{y} - paint.originY, paint.tileHeight);
        value = paint.tile[ty * static_cast<std::size_t>(paint.tileWidth) + tx];
        return true;
    }
    if (paint.hatched && !HatchBit(paint.hatch, x - paint.originX, y - paint.originY)) {
        value = paint.back;
        return paint.opaqueBack;
    }
    value = paint.fore;
    return true;
}

Paint SolidPaint(const DibFormat& format, COLORREF color) {
    Paint paint;
    paint.fore = RgbToValue(format, ColorrefToRgb(color));
    return paint;
}

// Resolves a brush against the DC's current colours, mode and origin, so the result must be
// rebuilt when those change. No value means there is nothing to paint with: a null brush, an
// unknown style or an empty pattern.
std::optional<Paint> BrushPaint(const DrawContext& context, const BrushObject& brush) {
    const LOGBRUSH& lb = brush.LogBrush();
    const DibFormat& format = context.surface->Format();
    switch (lb.lbStyle) {
    case BS_SOLID:
        return SolidPaint(format, lb.lbColor);
    case BS_HATCHED: {
        Paint paint = SolidPaint(format, lb.lbColor);
        paint.hatched = true;
        paint.hatch = static_cast<int>(lb.lbHatch);
        paint.back = RgbToValue(format, ColorrefToRgb(context.state.bkColor));
        paint.opaqueBack = context.state.bkMode == OPAQUE;
        // The brush origin is moved by the context's origin so that it is in the surface
        // coordinates PaintValueAt receives. The sum is taken in 64 bits and clamped, as two large
        // ints could overflow.
        paint.originX = ClampToInt(std::int64_t{context.state.brushOrg.x} + context.origin.x);
        paint.originY = ClampToInt(std::int64_t{context.state.brushOrg.y} + context.origin.y);
        return paint;
    }
    case BS_PATTERN: {
        const BrushPattern& pattern = brush.Pattern();
        if (pattern.pixels.empty())
            return std::nullopt;
        Paint paint;
        // A monochrome pattern has no colours of its own: 0 bits take the text colour and 1 bits
        // the background colour, whatever the background mode.
        const std::uint32_t zero = RgbToValue(format, ColorrefToRgb(context.state.textColor));
        const std::uint32_t one = RgbToValue(format, ColorrefToRgb(context.state.bkColor));
        paint.tile.reserve(pattern.pixels.size());
        for (std::uint32_t p : pattern.pixels)
            paint.tile.push_back(pattern.monochrome ? (p ? one : zero) : RgbToValue(format, p));
        paint.tileWidth = pattern.width;
        paint.tileHeight = pattern.height;
        paint.originX = ClampToInt(std::int64_t{context.state.brushOrg.x} + context.origin.x);
        paint.originY = ClampToInt(std::int64_t{context.state.brushOrg.y} + context.origin.y);
        return paint;
    }
    default:
        return std::nullopt;
    }
}

void PaintMask(Surface& surface, const Region& mask, const Region& clip, const Paint& paint, int rop2) {
    const Region visible = Region::Combine(mask, clip, Region::Op::And);
    if (visible.Empty())
        return; // the picture is not even laid out or faulted in for nothing
    const DibFormat& f = surface.Format();
    BYTE* bits = surface.Bits();
    const std::uint32_t valueMask = f.ValueMask();
    // The shortcut needs one constant value that replaces the old pixel, in whole 4-byte pixels.
    // It writes with no bounds check, so mask and clip together must stay inside the surface.
    const bool fastFill = !paint.hatched && paint.tile.empty() && rop2 == R2_COPYPEN && f.bitCount == 32;
    visible.ForEachRect([&](int top, int bottom, int x0, int x1) {
        for (int y = top; y < bottom; ++y) {
            if (fastFill) {
                BYTE* p = bits + f.RowOffset(y) + 4 * static_cast<std::uint64_t>(x0);
                const std::uint32_t v = paint.fore & valueMask;
                for (int x = x0; x < x1; ++x, p += 4)
                    std::memcpy(p, &v, 4);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                std::uint32_t pen = 0;
                if (!PaintValueAt(paint, x, y, pen))
                    continue;
                const std::uint32_t dest = GetPixelValue(f, bits, x, y);
                SetPixelValue(f, bits, x, y, Rop2(rop2, pen, dest) & valueMask);
            }
        }
    });
}

} // namespace wingdi
