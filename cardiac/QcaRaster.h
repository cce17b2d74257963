#pragma once
// The edited outline of a coronary analysis as an edge map: its two borders drawn as one-pixel lines through
// the platform's GDI, without the two segments that close the polygon across the vessel, each border
// prolonged by one segment at both ends so that chords near the ends still meet it.
#include <memory>
#include <vector>

#include "platform/mfc/CPoint.h"

// Border 1 is points [0, split), border 2 [split, count). A map of columns x rows, 1 on the borders; null for
// fewer than two points on either border or when the picture cannot be made.
std::unique_ptr<BYTE[]> RasteriseOutline(const std::vector<CPoint>& points, int split, int columns, int rows);
