#pragma once
// Containment of a polygonal display shutter (the last vertex joins the first) by the rule of a GDI polygon
// region with the WINDING fill mode, as a point test and as a row rasteriser that give the same answer for
// every pixel. Pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1) and belongs to the polygon when
// its centre has a nonzero winding number; a centre exactly on a left edge counts as inside and one on a
// right edge as outside (no centre lies on a horizontal edge), so a rectangle's right column and bottom row
// are outside, as they are of a GDI region. Arithmetic is exact (128-bit products), so any 32-bit vertex
// gives the same answer in both forms.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"

bool PointInShutterPolygon(const DcmData::ShutterVertex* vertices, std::size_t count, int64_t x, int64_t y);

class ShutterPolygonRaster {
public:
    // Rows 0 to rows-1 and columns 0 to columns-1 of the image (row 0 at the top). False when the polygon
    // has fewer than three vertices, when tracing its edges through the rows would cost far more than the
    // image itself (a file with a huge zigzag polygon), or when memory runs out.
    bool Init(const DcmData::ShutterVertex* vertices, std::size_t count, uint32_t rows, uint32_t columns);
    // Writes 1 (inside) or 0 for each column of image row y. Rows are taken in order, 0 first, each once.
    void Row(uint32_t y, uint8_t* inside);

private:
    // An edge that is not horizontal; it counts for the rows yLow to yHigh - 1, whose centres it spans.
    struct Edge {
        int64_t xLow, yLow;   // end with the smaller row
        int64_t xHigh, yHigh; // end with the larger row
        int dir;              // +1 when the edge runs toward larger rows, -1 toward smaller
    };

    std::vector<Edge> m_edges; // by yLow
    std::vector<uint32_t> m_active;
    std::size_t m_nextEdge = 0;
    uint32_t m_columns = 0;
    std::vector<int64_t> m_winding; // per-column changes of the winding number
};
