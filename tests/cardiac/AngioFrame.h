#pragma once
// Synthetic angiographic frames: a contrast-filled vessel, dark on a bright background, whose darkness at
// each pixel is the length of the path through a cylinder of the local radius (supersampled 4 x 4), with a
// narrowing of known position, length and depth and optional noise. The vessel is given in millimetres,
// so pixels may be spaced differently along rows and columns. Frames come in stored order: image row y is
// stored row rows - 1 - y, as the pipeline stores grey frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cardiac/QcaAnalysis.h"

struct AngioVessel {
    // Centreline: a straight line from (x0, y0) in direction `angle` (degrees, image rows growing down),
    // or, with bend > 0, an arc of that radius turning left; millimetres, length in mm.
    double x0 = 5, y0 = 25, angle = 0, length = 40, bend = 0;
    double reference = 3.0; // diameter, mm
    double minimum = 1.5;   // diameter at the narrowing, mm
    double at = 20;         // narrowing centre, mm along the centreline
    double span = 6;        // narrowing length between its flanks, mm (diameter below the reference)
    double flank = 1.5;     // length of each flank, mm (linear change)
    // Darkness as the path length through a cylinder; otherwise even across the vessel, as a tube of
    // contrast seen side on through a thin slab.
    bool cylinder = false;

    double Diameter(double s) const {
        const double d = std::fabs(s - at), half = span / 2;
        if (d <= half - flank)
            return minimum;
        if (d >= half)
            return reference;
        return minimum + (reference - minimum) * (d - (half - flank)) / flank;
    }
    // Point at arc length s, and the signed distance of (x, y) from the centreline with its arc length.
    void Point(double s, double& x, double& y) const {
        const double a = angle * M_PI / 180;
        if (bend <= 0) {
            x = x0 + s * std::cos(a);
            y = y0 + s * std::sin(a);
            return;
        }
        const double cx = x0 + bend * std::sin(a), cy = y0 - bend * std::cos(a);
        const double phi = a - s / bend;
        x = cx - bend * std::sin(phi);
        y = cy + bend * std::cos(phi);
    }
    void Nearest(double x, double y, double& s, double& t) const {
        const double a = angle * M_PI / 180;
        if (bend <= 0) {
            s = (x - x0) * std::cos(a) + (y - y0) * std::sin(a);
            t = -(x - x0) * std::sin(a) + (y - y0) * std::cos(a);
            return;
        }
        const double cx = x0 + bend * std::sin(a), cy = y0 - bend * std::cos(a);
        const double phi = std::atan2(-(x - cx), y - cy);
        s = (a - phi) * bend;
        t = std::hypot(x - cx, y - cy) - bend;
    }
};

struct AngioFrame {
    int columns = 0, rows = 0;
    double rowSpacing = 0.1, columnSpacing = 0.1; // mm
    std::vector<int16_t> stored;                  // bottom-up

    // Stored row of an image row, and a click (image column, image row) in mirrored rows.
    CPoint Click(double xMm, double yMm) const {
        const int x = static_cast<int>(std::lround(xMm / columnSpacing));
        const int y = static_cast<int>(std::lround(yMm / rowSpacing));
        return CPoint(x, QcaMirroredRow(rows, y));
    }
};

// Clicks on the vessel's centreline at the given arc lengths (mm), in mirrored rows.
inline std::vector<CPoint> CentrelineClicks(const AngioFrame& f, const AngioVessel& v,
                                            std::initializer_list<double> along) {
    std::vector<CPoint> clicks;
    for (double s : along) {
        double x, y;
        v.Point(s, x, y);
        clicks.push_back(f.Click(x, y));
    }
    return clicks;
}

inline AngioFrame MakeAngioFrame(const AngioVessel& v, int columns, int rows, double rowSpacing,
                                 double columnSpacing, double contrast = 400, double noise = 0,
                                 uint32_t seed = 1) {
    AngioFrame f;
    f.columns = columns;
    f.rows = rows;
    f.rowSpacing = rowSpacing;
    f.columnSpacing = columnSpacing;
    f.stored.assign(static_cast<std::size_t>(columns) * rows, 0);
    uint32_t state = seed;
    auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            double thickness = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double px = (x + (i + 0.5) / 4 - 0.5) * columnSpacing;
                    const double py = (y + (j + 0.5) / 4 - 0.5) * rowSpacing;
                    double s, t;
                    v.Nearest(px, py, s, t);
                    if (s < -v.reference || s > v.length + v.reference)
                        continue;
                    const double r = v.Diameter(std::clamp(s, 0.0, v.length)) / 2;
                    if (std::fabs(t) < r)
                        thickness += v.cylinder ? 2 * std::sqrt(r * r - t * t) / v.reference : 1.0;
                }
            double value = 1000 - contrast * thickness / 16;
            if (noise > 0) { // about normal: the sum of four uniforms
                const double u = uniform() + uniform() + uniform() + uniform() - 2;
                value += noise * u * std::sqrt(3.0);
            }
            f.stored[static_cast<std::size_t>(rows - 1 - y) * columns + x] =
                static_cast<int16_t>(std::lround(value));
        }
    return f;
}

// A band of bone `width` mm wide crossing the vessel at arc length `at`, at `angle` degrees to it, taking
// `attenuation` of the light (its logarithm): every pixel under it darkened by that factor.
inline void AddBand(AngioFrame& f, const AngioVessel& v, double at, double angle, double width,
                    double attenuation) {
    double bx, by;
    v.Point(at, bx, by);
    const double a = (v.angle + angle) * M_PI / 180;
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.columns; ++x)
            if (std::fabs(-(x * f.columnSpacing - bx) * std::sin(a) + (y * f.rowSpacing - by) * std::cos(a)) <
                width / 2) {
                int16_t& value = f.stored[static_cast<std::size_t>(f.rows - 1 - y) * f.columns + x];
                value = static_cast<int16_t>(std::lround(value * std::exp(-attenuation)));
            }
}
