/*
 * Implements the raster-operation copies between device contexts and from device-independent
 * bitmaps onto a device context. The entry points resolve and snapshot the DC, lock the surface or
 * surfaces, describe the source picture, turn the two rectangles into a Geometry with positive
 * sizes and mirror flags, and hand everything to Transfer. Transfer clips the destination, maps
 * its pixels back to source pixels, converts their colours and combines them with brush and
 * destination. It takes no lock itself, so a caller must hold the surface mutex before reading
 * pixel pointers and until Transfer returns. Destination pixels that map outside the source
 * picture keep their old value when the operation needs a source.
 */
#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/detail/bands.h"
#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/dib_pixels.h"
#include "platform/gdi/detail/paint.h"
#include "platform/gdi/detail/resample.h"

namespace wingdi {

namespace {

// Chooses how Transfer turns a source pixel into a destination value. Colour converts the RGB;
// MonoToColour gives black pixels the destination DC's text colour and the others its background
// colour; ColourToMono gives 1 where the pixel equals the source DC's background colour and 0
// elsewhere.
enum class Mapping { Colour, MonoToColour, ColourToMono };

// A picture to read from: a surface, a caller's DIB, or a band of one (SetDIBitsToDevice).
struct Source {
    DibFormat format; // rows of the band
    // Not owned: it points at a surface, a caller's buffer or DcSource::copy, which has to outlive
    // the transfer.
    const BYTE* bits = nullptr;
    int bandTop = 0; // picture row of the band's first row
    int width = 0;   // the picture
    int height = 0;
    Mapping mapping = Mapping::Colour;
    std::uint32_t sourceBackground = 0; // RGB, for colour to monochrome
    // The source DC is monochrome, which rules out HALFTONE averaging.
    bool monochrome = false;

    // A row must lie both in the band and in the picture. With bandTop 70 and 20 rows in the band,
    // rows 70 to 89 pass.
    bool HasRow(int y) const { return y >= bandTop && y < bandTop + format.height && y >= 0 && y < height; }
    bool HasColumn(int x) const { return x >= 0 && x < width; }
    // Takes picture coordinates and subtracts bandTop to get the row within the band. It checks
    // nothing, so callers first test the row with HasRow and trim the columns to the picture.
    void ReadArgb(int y, int x, int count, std::uint32_t* out) const {
        ReadRowArgb(format, bits, y - bandTop, x, count, out);
    }
};

// Normalised extents: sizes positive, mirroring noted. Destination in surface pixels, source in picture
// pixels from the top-left.
struct Geometry {
    // 64 bits wide, because a coordinate plus a DC offset or an extent can exceed the range of
    // int.
    std::int64_t dx, dy, dw, dh;
    std::int64_t sx, sy, sw, sh;
    bool mirrorX = false, mirrorY = false;
};

// A negative extent moves the origin to the other edge and flips the mirror flag: dx 100 with dw
// -30 becomes dx 70, dw 30, mirrored. The flag is toggled rather than set, so negative extents on
// both source and destination cancel out and the picture is copied unmirrored. Zero extents pass
// through and are rejected by Transfer.
Geometry Normalise(std::int64_t dx, std::int64_t dy, std::int64_t dw, std::int64_t dh, std::int64_t sx,
                   std::int64_t sy, std::int64_t sw, std::int64_t sh) {
    Geometry g{dx, dy, dw, dh, sx, sy, sw, sh};
    if (g.dw < 0) {
        g.dx += g.dw;
        g.dw = -g.dw;
        g.mirrorX = !g.mirrorX;
    }
    if (g.sw < 0) {
        g.sx += g.sw;
        g.sw = -g.sw;
        g.mirrorX = !g.mirrorX;
    }
    if (g.dh < 0) {
        g.dy += g.dh;
        g.dh = -g.dh;
        g.mirrorY = !g.mirrorY;
    }
    if (g.sh < 0) {
        g.sy += g.sh;
        g.sh = -g.sh;
        g.mirrorY = !g.mirrorY;
    }
    return g;
}

// The three tests below read the operation index as a truth table whose bit number is 4 * pattern
// + 2 * source + destination. An input matters if flipping it changes some result bit. For 0xCC,
// the source copy, (index >> 2) & 0x33 is 0x33 but index & 0x33 is 0, so the source is used; for
// 0xF0 both are 0x30, so it is not.
bool UsesSource(unsigned index) {
    return ((index >> 2) & 0x33) != (index & 0x33);
}
// Compares the four results for pattern 1 with the four for pattern 0: 0xF0 gives 0x0F against 0,
// so the brush is needed, while 0xCC gives 0x0C twice.
bool UsesPattern(unsigned index) {
    return ((index >> 4) & 0x0F) != (index & 0x0F);
}
// Compares neighbouring bits, which differ only in the destination input. For 0x5A the sides are
// 0x05 and 0x50, so the old pixel has to be read; for 0xCC both are 0x44 and the read is skipped.
bool UsesDest(unsigned index) {
    return ((index >> 1) & 0x55) != (index & 0x55);
}

// Source pixel (picture coordinates) of destination pixel i of n, nearest to its centre.
std::int64_t Nearest(std::int64_t i, std::int64_t n, std::int64_t start, std::int64_t length, bool mirror) {
    // Integer form of floor((i + 0.5) * length / n). Shrinking 4 pixels to 2 picks 1 and 3;
    // stretching 2 to 4 picks 0, 0, 1, 1. n must not be zero, which Transfer ensures by returning
    // early on empty extents.
    const std::int64_t k = ((2 * i + 1) * length) / (2 * n);
    return start + (mirror ? length - 1 - k : k);
}

// The half-open source range a destination pixel covers.
void Covered(std::int64_t i, std::int64_t n, std::int64_t start, std::int64_t length, bool mirror,
             std::int64_t& first, std::int64_t& end) {
    // The end is at least a + 1, so an axis that is being enlarged still covers one source pixel.
    // Shrinking 5 pixels to 2 gives the ranges [0, 2) and [2, 5); mirrored, the first becomes [3,
    // 5).
    std::int64_t a = (i * length) / n, b = std::max(a + 1, ((i + 1) * length) / n);
    if (mirror) {
        const std::int64_t ma = length - b, mb = length - a;
        a = ma;
        b = mb;
    }
    first = start + a;
    end = start + b;
}

// 32 bits a pixel with red, green and blue in their usual bytes: a pixel value is its RGB.
bool IsRgb32(const DibFormat& f) {
    return f.bitCount == 32 && f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF;
}

// A band of fewer rows than this costs more to hand to a thread than it takes to copy.
constexpr int kCopyRowsPerBand = 128;

// SRCCOPY at one to one between two such layouts: each visible span is one pass over a source row, the
// colour kept and the top byte made what the destination holds (opaque alpha or nothing).
void CopyRows(const Region& area, const Source& source, const Geometry& g, const DibFormat& f, BYTE* bits) {
    const std::uint32_t alpha = f.alpha ? 0xFF000000u : 0;
    // Destination columns with a source column: [g.dx - g.sx, g.dx - g.sx + width).
    const std::int64_t shift = g.sx - g.dx;
    area.ForEachRect([&](int top, int bottom, int left, int right) {
        // Trims the span to columns that exist in the source. With dx 10, sx -4 and a source 20
        // wide, shift is -14, so writing starts at column 14, which reads source column 0, and
        // stops before column 34.
        const std::int64_t first = std::max<std::int64_t>(left, -shift);
        const std::int64_t end = std::min<std::int64_t>(right, std::int64_t{source.width} - shift);
        if (first >= end)
            return;
        // A whole window's picture is copied in bands of rows on several threads.
        ForEachBand(bottom - top, kCopyRowsPerBand, [&](int bandTop, int bandBottom) {
            for (int y = top + bandTop; y < top + bandBottom; ++y) {
                const std::int64_t sy = g.sy + (y - g.dy);
                // The clamp keeps the narrowing to int from wrapping a far-off row into a valid
                // one. Both of its limits, -1 and INT32_MAX, are rejected by HasRow.
                if (!source.HasRow(static_cast<int>(std::clamp<std::int64_t>(sy, -1, INT32_MAX))))
                    continue;
                const BYTE* from = source.bits +
                                   source.format.RowOffset(static_cast<int>(sy) - source.bandTop) +
                                   4 * static_cast<std::size_t>(first + shift);
                BYTE* to = bits + f.RowOffset(y) + 4 * static_cast<std::size_t>(first);
                for (std::int64_t x = first; x < end; ++x, from += 4, to += 4) {
                    std::uint32_t v;
                    std::memcpy(&v, from, 4);
                    v = (v & 0xFFFFFFu) | alpha;
                    std::memcpy(to, &v, 4);
                }
            }
        });
    });
}

// The caller must already hold the target surface's mutex, and the source's too if that is another
// surface. source may be null only when index does not use a source. g must come from Normalise,
// because zero extents are handled here but negative ones are not.
void Transfer(const DrawContext& c, const Region& clip, const Source* source, const Geometry& g,
              unsigned index, int stretchMode) {
    if (g.dw == 0 || g.dh == 0 || (source && (g.sw == 0 || g.sh == 0)))
        return;
    const std::int64_t limit = kCoordLimit;
    // Edges are clamped before the cast to int, since dx + dw may lie far outside its range. Only
    // the area to paint is clamped; g keeps the true extents, so the scaling is unaffected.
    const Region area =
        Region::Combine(Region::FromRect(static_cast<int>(std::clamp(g.dx, -limit, limit)),
                                         static_cast<int>(std::clamp(g.dy, -limit, limit)),
                                         static_cast<int>(std::clamp(g.dx + g.dw, -limit, limit)),
                                         static_cast<int>(std::clamp(g.dy + g.dh, -limit, limit))),
                        clip, Region::Op::And);
    if (area.Empty())
        return;
    const RECT box = area.Box();
    // The visible part in pixels relative to the whole destination rectangle, not to the clip.
    // With dx -20 and the surface starting at 0, i0 is 20, so clipping hides pixels without
    // shifting how the source maps onto the rest.
    const int i0 = static_cast<int>(box.left - g.dx), i1 = static_cast<int>(box.right - g.dx);
    const int j0 = static_cast<int>(box.top - g.dy), j1 = static_cast<int>(box.bottom - g.dy);
    const std::size_t visibleWidth = static_cast<std::size_t>(i1 - i0);

    Surface& target = *c.surface;
    const DibFormat& f = target.Format();
    BYTE* bits = target.Bits();
    const std::uint32_t valueMask = f.ValueMask();

    std::optional<Paint> pattern;
    if (UsesPattern(index)) {
        if (!c.state.brush || !(pattern = BrushPaint(c, *c.state.brush)))
            return; // a null brush puts nothing down
        pattern->opaqueBack = true;
    }

    // A source may be supplied that the operation ignores, for example a DIB with a pattern-only
    // operation. It is then never read and cannot cause pixels to be skipped.
    const bool needSource = source && UsesSource(index);
    const std::uint32_t textValue = RgbToValue(f, ColorrefToRgb(c.state.textColor));
    const std::uint32_t backValue = RgbToValue(f, ColorrefToRgb(c.state.bkColor));
    // Into 32-bit RGB a colour is its own value: no call a pixel for that.
    const bool rgbValues = IsRgb32(f);
    const std::uint32_t valueAlpha = f.alpha ? 0xFF000000u : 0;
    // Dereferences source, so it may be called only when needSource is set. The incoming alpha
    // byte is dropped first; it must not affect the comparisons with black or with the source
    // background.
    auto toValue = [&](std::uint32_t argb) -> std::uint32_t {
        const std::uint32_t rgb = argb & 0xFFFFFF;
        switch (source->mapping) {
        case Mapping::MonoToColour:
            return rgb == 0 ? textValue : backValue;
        case Mapping::ColourToMono:
            return rgb == source->sourceBackground ? 1 : 0;
        default:
            return rgbValues ? rgb | valueAlpha : RgbToValue(f, rgb);
        }
    };

    // Which destination columns and rows have a source pixel at all.
    std::vector<std::int64_t> columns(visibleWidth);
    std::vector<std::uint8_t> columnValid(visibleWidth, 1);
    // Lowest and highest source columns that the visible part reads. They stay crossed, low above
    // high, when no column is valid, and the row loop then skips every row.
    std::int64_t colLow = INT64_MAX, colHigh = INT64_MIN;
    if (needSource)
        for (int i = i0; i < i1; ++i) {
            const std::int64_t x = Nearest(i, g.dw, g.sx, g.sw, g.mirrorX);
            columns[static_cast<std::size_t>(i - i0)] = x;
            columnValid[static_cast<std::size_t>(i - i0)] =
                source->HasColumn(static_cast<int>(std::clamp<std::int64_t>(x, -1, INT32_MAX)));
            if (columnValid[static_cast<std::size_t>(i - i0)]) {
                colLow = std::min(colLow, x);
                colHigh = std::max(colHigh, x);
            }
        }

    const bool shrinking = g.sw > g.dw || g.sh > g.dh;
    // Monochrome sources are left out because averaging would produce greys, and the two-colour
    // mapping would turn each grey into the background colour.
    const bool halftone =
        needSource && stretchMode == HALFTONE && !source->monochrome && (g.sw != g.dw || g.sh != g.dh);
    // These two modes merge all the source pixels a destination pixel covers, by AND or by OR,
    // which matters only if at least one axis shrinks. Modes not handled here or by halftone take
    // the nearest pixel.
    const bool combine =
        needSource && shrinking && (stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK);

    // Area-averaged rows for HALFTONE, made once for the visible part.
    std::vector<std::vector<std::uint32_t>> halftoneRows;
    if (halftone && colLow <= colHigh) {
        const double scaleX = static_cast<double>(g.sw) / static_cast<double>(g.dw);
        const double scaleY = static_cast<double>(g.sh) / static_cast<double>(g.dh);
        // When mirrored, the visible columns [i0, i1) come from the far end of the source. With sx
        // 0, sw 100, dw 50, i0 10 and i1 20 the scale is 2, so the range starts at 100 - 40 = 60
        // and is 20 long.
        const double startX = g.mirrorX ? g.sx + g.sw - i1 * scaleX : g.sx + i0 * scaleX;
        const double startY = g.mirrorY ? g.sy + g.sh - j1 * scaleY : g.sy + j0 * scaleY;
        // Limits sampling to rows inside the source rectangle, the picture and the band, so the
        // filter does not read rows that the caller did not supply.
        const int rowLow = static_cast<int>(std::max<std::int64_t>({g.sy, 0, source->bandTop}));
        const int rowHigh = static_cast<int>(
            std::min<std::int64_t>({g.sy + g.sh, source->height, source->bandTop + source->format.height}));
        if (rowLow < rowHigh) {
            const Taps cols = MakeTaps(Kernel::Area, false, startX, (i1 - i0) * scaleX, i1 - i0, g.mirrorX,
                                       static_cast<int>(std::max<std::int64_t>(g.sx, 0)),
                                       static_cast<int>(std::min<std::int64_t>(g.sx + g.sw, source->width)));
            const Taps rows = MakeTaps(Kernel::Area, false, startY, (j1 - j0) * scaleY, j1 - j0, g.mirrorY,
                                       rowLow, rowHigh);
            halftoneRows.resize(static_cast<std::size_t>(j1 - j0));
            Resample(
                cols, rows,
                [&](int y, std::uint32_t* out) {
                    source->ReadArgb(y, cols.lowest, cols.highest - cols.lowest + 1, out);
                },
                [&](int j, const std::uint32_t* argb) {
                    halftoneRows[static_cast<std::size_t>(j)].assign(argb, argb + visibleWidth);
                });
        }
    }

    const bool plainCopy = needSource && index == 0xCC && f.bitCount == 32;
    // A one-to-one copy between two 32-bit RGB layouts needs no column table or conversion. A
    // monochrome mapping has to stay on the general path even at equal size, because its values
    // depend on the DC colours.
    if (plainCopy && g.sw == g.dw && g.sh == g.dh && !g.mirrorX && !g.mirrorY &&
        source->mapping == Mapping::Colour && IsRgb32(source->format) && IsRgb32(f)) {
        CopyRows(area, *source, g, f, bits);
        return;
    }
    // Each destination row is made from the source alone: a large picture is done in bands of rows on
    // several threads.
    ForEachBand(j1 - j0, kCopyRowsPerBand, [&](int bandFirst, int bandEnd) {
        std::vector<std::uint32_t> sourceRow;
        std::int64_t cachedRow = INT64_MIN;
        std::vector<std::uint32_t> values(visibleWidth);
        std::vector<std::uint32_t> scratch;
        for (int j = j0 + bandFirst; j < j0 + bandEnd; ++j) {
            const int y = static_cast<int>(g.dy + j);
            bool rowValid = true;
            if (needSource) {
                const std::int64_t sy = Nearest(j, g.dh, g.sy, g.sh, g.mirrorY);
                rowValid = colLow <= colHigh &&
                           source->HasRow(static_cast<int>(std::clamp<std::int64_t>(sy, -1, INT32_MAX)));
                if (!rowValid)
                    continue;
                if (halftone) {
                    // This index exists whenever the row passed the test above: a valid nearest
                    // row lies in the source rectangle, the picture and the band, so rowLow was
                    // below rowHigh and the rows were made.
                    const std::vector<std::uint32_t>& row = halftoneRows[static_cast<std::size_t>(j - j0)];
                    for (std::size_t k = 0; k < visibleWidth && k < row.size(); ++k)
                        values[k] = toValue(row[k]);
                } else if (combine) {
                    std::int64_t rowFirst, rowEnd;
                    Covered(j, g.dh, g.sy, g.sh, g.mirrorY, rowFirst, rowEnd);
                    const bool andScans = stretchMode == BLACKONWHITE;
                    for (std::size_t k = 0; k < visibleWidth; ++k) {
                        if (!columnValid[k])
                            continue;
                        std::int64_t colFirst, colEnd;
                        Covered(i0 + static_cast<std::int64_t>(k), g.dw, g.sx, g.sw, g.mirrorX, colFirst,
                                colEnd);
                        colFirst = std::max<std::int64_t>(colFirst, 0);
                        colEnd = std::min<std::int64_t>(colEnd, source->width);
                        // Starts from the value that leaves the result unchanged, all ones for AND
                        // and zero for OR. Merging works on converted destination values rather
                        // than on source RGB.
                        std::uint32_t v = andScans ? 0xFFFFFFFFu : 0;
                        for (std::int64_t r = rowFirst; r < rowEnd; ++r) {
                            if (!source->HasRow(static_cast<int>(r)) || colEnd <= colFirst)
                                continue;
                            scratch.resize(static_cast<std::size_t>(colEnd - colFirst));
                            source->ReadArgb(static_cast<int>(r), static_cast<int>(colFirst),
                                             static_cast<int>(colEnd - colFirst), scratch.data());
                            for (std::uint32_t argb : scratch)
                                v = andScans ? (v & toValue(argb)) : (v | toValue(argb));
                        }
                        values[k] = v & valueMask;
                    }
                } else {
                    // When enlarging, neighbouring destination rows often share a source row: 2
                    // rows stretched to 4 are read as 0, 0, 1, 1, so only two are fetched and
                    // converted. The initial INT64_MIN matches no real row and forces the first
                    // read.
                    if (sy != cachedRow) {
                        sourceRow.resize(static_cast<std::size_t>(colHigh - colLow + 1));
                        source->ReadArgb(static_cast<int>(sy), static_cast<int>(colLow),
                                         static_cast<int>(colHigh - colLow + 1), sourceRow.data());
                        for (std::uint32_t& p : sourceRow)
                            p = toValue(p);
                        cachedRow = sy;
                    }
                    for (std::size_t k = 0; k < visibleWidth; ++k)
                        if (columnValid[k])
                            values[k] = sourceRow[static_cast<std::size_t>(columns[k] - colLow)];
                }
            }
            if (!rowValid)
                continue;
            // The spans of the visible area on this row.
            area.ForEachRect([&](int top, int bottom, int x0, int x1) {
                // The rectangles cover the whole visible area, so those that do not cross this row
                // are passed over.
                if (y < top || y >= bottom)
                    return;
                if (plainCopy) { // SRCCOPY into 32 bits: the values as they are
                    BYTE* row = bits + f.RowOffset(y);
                    for (int x = x0; x < x1; ++x) {
                        const std::size_t k = static_cast<std::size_t>(x - box.left);
                        if (!columnValid[k])
                            continue;
                        const std::uint32_t v = values[k] & valueMask;
                        std::memcpy(row + 4 * static_cast<std::size_t>(x), &v, 4);
                    }
                    return;
                }
                for (int x = x0; x < x1; ++x) {
                    const std::size_t k = static_cast<std::size_t>(x - box.left);
                    // Values of invalid columns may be left over from an earlier row or never set,
                    // so they must not reach the surface.
                    if (needSource && !columnValid[k])
                        continue;
                    std::uint32_t p = 0;
                    if (pattern)
                        PaintValueAt(*pattern, x, y, p);
                    const std::uint32_t s = needSource ? values[k] : 0;
                    const std::uint32_t d = UsesDest(index) ? GetPixelValue(f, bits, x, y) : 0;
                    // The old pixel was read just before this write, so operations that use the
                    // destination work in place. Input the operation does not depend on is passed
                    // as 0, which cannot change the result.
                    SetPixelValue(f, bits, x, y, Rop3(index, p, s, d) & valueMask);
                }
            });
        }
    });
}

// A source from a DC: its surface, read in place or, when it is also the destination, from a copy.
struct DcSource {
    // The snapshot refers to the source surface, and source.bits points into that surface or into
    // copy, so this object has to live until Transfer has finished.
    DrawContext context;
    Source source;
    std::vector<BYTE> copy;
};

// Fills only the context and the colour mapping. Format, size and pixels are left to
// StretchBetweenDcs, which sets them once the surfaces are locked. Two DCs of the same kind keep
// Mapping::Colour, and the background colour for ColourToMono comes from the source DC, not from
// the target.
bool MakeDcSource(HDC hdc, const DrawContext& target, DcSource& out) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return false;
    out.context = dc->Snapshot();
    out.source.monochrome = out.context.monochromeTarget;
    if (out.context.monochromeTarget && !target.monochromeTarget)
        out.source.mapping = Mapping::MonoToColour;
    else if (!out.context.monochromeTarget && target.monochromeTarget) {
        out.source.mapping = Mapping::ColourToMono;
        out.source.sourceBackground = ColorrefToRgb(out.context.state.bkColor);
    }
    return true;
}

// Locks the destination's surface and, when different, the source's; both for the call's duration.
struct SurfaceLocks {
    std::unique_lock<std::mutex> first, second;
    SurfaceLocks(Surface& a, Surface* b) {
        // Blitting within one surface must lock its mutex once, as std::mutex cannot be locked
        // again by the thread that holds it.
        if (!b || b == &a) {
            first = std::unique_lock<std::mutex>(a.Mutex());
            return;
        }
        // std::lock acquires both without deadlock, even if another thread is blitting between the
        // same two surfaces in the opposite direction. The adopting locks then only take over the
        // release.
        std::lock(a.Mutex(), b->Mutex());
        first = std::unique_lock<std::mutex>(a.Mutex(), std::adopt_lock);
        second = std::unique_lock<std::mutex>(b->Mutex(), std::adopt_lock);
    }
};

BOOL StretchBetweenDcs(HDC hdc, int x, int y, int width, int height, HDC hsource, int xSrc, int ySrc,
                       int srcWidth, int srcHeight, DWORD rop) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const unsigned index = (rop >> 16) & 0xFF;
    const DrawContext c = dc->Snapshot();
    DcSource src;
    const bool needSource = UsesSource(index);
    // hsource is looked at only if the operation uses a source, so a pattern or inversion blit may
    // pass any handle.
    if (needSource && !MakeDcSource(hsource, c, src))
        return FALSE;
    Surface* sourceSurface = needSource ? src.context.surface.get() : nullptr;
    SurfaceLocks locks(*c.surface, sourceSurface);
    if (needSource) {
        // The source picture is the source DC's surface seen through its own origin and viewport.
        const Surface& s = *src.context.surface;
        src.source.format = s.Format();
        src.source.bits = s.Bits();
        src.source.width = s.Width();
        src.source.height = s.Height();
        if (sourceSurface == c.surface.get()) {
            // Read before written: copy the surface's pixels first.
            src.copy.assign(s.Bits(), s.Bits() + s.Format().ImageBytes());
            src.source.bits = src.copy.data();
        }
    }
    const Region clip = c.EffectiveClip();
    const Geometry g = Normalise(std::int64_t{x} + c.OffsetX(), std::int64_t{y} + c.OffsetY(), width, height,
                                 std::int64_t{xSrc} + src.context.OffsetX(),
                                 std::int64_t{ySrc} + src.context.OffsetY(), srcWidth, srcHeight);
    Transfer(c, clip, needSource ? &src.source : nullptr, g, index, c.state.stretchMode);
    return TRUE;
}

} // namespace

} // namespace wingdi

using namespace wingdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const unsigned index = (rop >> 16) & 0xFF;
    // There is no source DC here, so SRCCOPY (0xCC) fails, while PATCOPY (0xF0), DSTINVERT (0x55)
    // and BLACKNESS (0x00) go through.
    if (UsesSource(index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawContext c = dc->Snapshot();
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    const Geometry g =
        Normalise(std::int64_t{x} + c.OffsetX(), std::int64_t{y} + c.OffsetY(), width, height, 0, 0, 0, 0);
    Transfer(c, c.EffectiveClip(), nullptr, g, index, c.state.stretchMode);
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    // Passing the same extents twice makes the scale exactly one, so the DC's stretch mode has no
    // effect, and a negative width or height flips both sides and cancels out.
    return StretchBetweenDcs(hdc, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    return StretchBetweenDcs(hdc, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop);
}

namespace {

// A DIB as a source: rows of the band [first, first + count) of scan lines counted as the DIB counts them.
bool MakeDibSource(const void* bits, const BITMAPINFO* info, UINT usage, UINT firstScan, UINT scanCount,
                   Source& out) {
    DibFormat format;
    DWORD error = ERROR_SUCCESS;
    if (!bits || !ReadBitmapInfo(info, usage, format, error)) {
        SetLastError(bits ? error : ERROR_INVALID_PARAMETER);
        return false;
    }
    const UINT height = static_cast<UINT>(format.height);
    // Subtracting from height, rather than adding firstScan and scanCount, avoids overflow when a
    // caller passes UINT32_MAX for all rows. A start past the end leaves an empty band, which is
    // not an error: HasRow then refuses every row.
    if (firstScan >= height)
        scanCount = 0;
    else
        scanCount = std::min(scanCount, height - firstScan);
    out.width = format.width;
    out.height = format.height;
    out.format = format;
    // format.height becomes the number of rows in the band while out.height stays that of the
    // picture, so source coordinates keep referring to the whole DIB.
    out.format.height = static_cast<int>(scanCount);
    // Picture row (from the top) of the band's first memory row.
    out.bandTop = format.topDown ? static_cast<int>(firstScan)
                                 : format.height - static_cast<int>(firstScan + scanCount);
    out.bits = static_cast<const BYTE*>(bits);
    return true;
}

// The picture row (from the top) where a source rectangle starting at ySrc, h rows tall, begins.
std::int64_t TopRow(const Source& s, bool topDown, int ySrc, int h) {
    // For a bottom-up DIB ySrc is the distance from the bottom edge: height 100, ySrc 10 and h 20
    // start at picture row 70.
    return topDown ? ySrc : std::int64_t{s.height} - ySrc - h;
}

} // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return 0;
    Source source;
    if (!MakeDibSource(bits, info, usage, 0, UINT32_MAX, source))
        return 0;
    const bool topDown = info->bmiHeader.biHeight < 0;
    const DrawContext c = dc->Snapshot();
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    // A negative source height still names the rows from ySrc on; the sign only mirrors.
    const std::int64_t h = srcHeight < 0 ? -std::int64_t{srcHeight} : srcHeight;
    // With ySrc 30 and srcHeight -20 the rows are 10 to 29, counted the DIB's way; in a bottom-up
    // DIB 100 rows tall, top is 70.
    const std::int64_t start = srcHeight < 0 ? std::int64_t{ySrc} + srcHeight : ySrc;
    const std::int64_t top = topDown ? start : std::int64_t{source.height} - start - h;
    Geometry g = Normalise(std::int64_t{xDest} + c.OffsetX(), std::int64_t{yDest} + c.OffsetY(), destWidth,
                           destHeight, xSrc, top, srcWidth, h);
    // Normalise was given the positive h and did not see the sign, so the flip is applied here.
    // Together with a negative destHeight it cancels out.
    if (srcHeight < 0)
        g.mirrorY = !g.mirrorY;
    const unsigned index = (rop >> 16) & 0xFF;
    Transfer(c, c.EffectiveClip(), &source, g, index, c.state.stretchMode);
    // The number of source rows asked for, even if clipping left nothing to draw.
    return static_cast<int>(h);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return 0;
    Source source;
    if (!MakeDibSource(bits, info, usage, startScan, lines, source))
        return 0;
    const bool topDown = info->bmiHeader.biHeight < 0;
    // Limited while still 64 bits wide, so a large DWORD does not turn negative when h is narrowed
    // to int below.
    const std::int64_t w = std::min<std::int64_t>(width, kCoordLimit),
                       h = std::min<std::int64_t>(height, kCoordLimit);
    const DrawContext c = dc->Snapshot();
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    const Geometry g = Normalise(std::int64_t{xDest} + c.OffsetX(), std::int64_t{yDest} + c.OffsetY(), w, h,
                                 xSrc, TopRow(source, topDown, ySrc, static_cast<int>(h)), w, h);
    // Rows of the rectangle outside the supplied band are skipped, so a large picture can be sent
    // in several calls with the same rectangle and different startScan values. Source and
    // destination extents are equal, so the stretch mode does not matter.
    Transfer(c, c.EffectiveClip(), &source, g, (SRCCOPY >> 16) & 0xFF, COLORONCOLOR);
    // The band's row count after trimming to the DIB, which is 0 if startScan is past the last
    // row.
    return source.format.height;
}

bool wingdi::DrawDibPixels(HDC hdc, int x, int y, int width, int height, const BITMAPINFO* info,
                           const void* bits, int xSrc, int ySrc, int srcWidth, int srcHeight) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return false;
    Source source;
    if (!MakeDibSource(bits, info, DIB_RGB_COLORS, 0, UINT32_MAX, source))
        return false;
    const DrawContext c = dc->Snapshot();
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    // ySrc goes in unconverted, so it counts from the top of the picture for bottom-up DIBs too,
    // unlike in StretchDIBits. The fixed COLORONCOLOR below makes scaling take the nearest pixel
    // whatever stretch mode the DC has.
    const Geometry g = Normalise(std::int64_t{x} + c.OffsetX(), std::int64_t{y} + c.OffsetY(), width, height,
                                 xSrc, ySrc, srcWidth, srcHeight);
    Transfer(c, c.EffectiveClip(), &source, g, (SRCCOPY >> 16) & 0xFF, COLORONCOLOR);
    return true;
}
