#pragma once
// Turning shapes into pixels. Every shape is sampled at pixel centres: pixel
// (x, y) belongs to a filled shape when (x + 0.5, y + 0.5) lies inside it, a centre exactly on a left or
// top edge counting as inside and one on a right or bottom edge as outside. Output goes to a RegionBuilder,
// which keeps only its own rows, so the caller bounds the work by the rows it can draw.
#include <cstdint>
#include <vector>

#include "platform/gdi/detail/region.h"

namespace wingdi {

// Vertices in 1/256 pixel, in the coordinates of pixel corners: GDI point (x, y) is (256 x, 256 y).
struct FixedPoint {
    std::int64_t x;
    std::int64_t y;
};
inline constexpr std::int64_t kFixedOne = 256;

// The inside of closed polygons under ALTERNATE or WINDING.
void AddPolygons(RegionBuilder& out, const std::vector<std::vector<FixedPoint>>& polygons, int fillMode);
// The ellipse filling the box [left, right) x [top, bottom).
void AddEllipse(RegionBuilder& out, double left, double top, double right, double bottom);
// The disk around a centre.
void AddDisk(RegionBuilder& out, double centreX, double centreY, double radius);

// A dash pattern walked pixel by pixel: run lengths on, off, on, off... (empty: solid). The walk goes on
// across the segments of one polyline.
struct DashWalk {
    const std::vector<int>* runs = nullptr;
    std::size_t index = 0;
    int left = 0;
    // True when the next pixel is "on", then moves one pixel along.
    bool Step();
    // Moves along without drawing.
    void Skip(std::int64_t pixels);
};
// The pixels of a one-pixel line from (x0, y0) to (x1, y1), the last one left out as GDI does: "on" pixels
// go to on and gaps to off (ignored when off is null).
void AddThinLine(int x0, int y0, int x1, int y1, DashWalk& dashes, RegionBuilder& on, RegionBuilder* off);
// A line of the given width with round ends, between the centres of pixels (x0, y0) and (x1, y1).
void AddWideLine(RegionBuilder& out, int x0, int y0, int x1, int y1, int width);
// The dash runs of a pen style (PS_DASH...), empty for solid styles.
const std::vector<int>& DashRuns(UINT style);

} // namespace wingdi
