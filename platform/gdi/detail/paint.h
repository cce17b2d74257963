#pragma once
// Painting masks onto surfaces with pens, brushes and raster operations. All
// coordinates are surface pixels and the caller holds the surface's mutex.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/region.h"
#include "platform/gdi/detail/surface.h"

namespace wingdi {

// What fills a pixel: one value, or an 8 x 8 hatch of the fore value over the back value (left alone when
// the back is transparent). Values are the surface's pixel values.
struct Paint {
    bool hatched = false;
    std::uint32_t fore = 0;
    std::uint32_t back = 0;
    bool opaqueBack = false;
    int hatch = 0;
    int originX = 0; // the pattern's origin
    int originY = 0;
    // A pattern brush's tile in the surface's values, repeated from the origin.
    std::vector<std::uint32_t> tile;
    int tileWidth = 0;
    int tileHeight = 0;
};

// Binary raster operation (R2_*) of a pen value P on a destination value D.
std::uint32_t Rop2(int rop2, std::uint32_t pen, std::uint32_t dest);
// Ternary raster operation of pattern P, source S and destination D; index is bits 16-23 of the ROP code,
// whose bit (P << 2 | S << 1 | D) gives the result for those input bits.
std::uint32_t Rop3(unsigned index, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
// Whether the hatch pattern is set at a pixel counted from the pattern's origin.
bool HatchBit(int hatch, int x, int y);

// The value the paint puts at (x, y); false where a transparent hatch gap leaves the pixel alone.
bool PaintValueAt(const Paint& paint, int x, int y, std::uint32_t& value);

// The paint of a solid colour.
Paint SolidPaint(const DibFormat& format, COLORREF color);
// The paint of the brush in the context (nullopt for a null brush).
std::optional<Paint> BrushPaint(const DrawContext& context, const BrushObject& brush);

// Paints the pixels of mask inside clip.
void PaintMask(Surface& surface, const Region& mask, const Region& clip, const Paint& paint, int rop2);

} // namespace wingdi
