#pragma once
// Ventricle contours of known shape: ellipses with a vertical long axis, clicked from the top of it round
// and back, so the base is at the top and the apex at the bottom.
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/mfc/CPoint.h"

inline constexpr double kLvaDegree = std::numbers::pi / 180;

// half-axis a down the image, b across, centre (cx, cy); `clicks` points from the top round to it again.
inline std::vector<CPoint> LvaEllipse(double a, double b, int clicks, double cx, double cy) {
    std::vector<CPoint> points;
    for (int i = 0; i <= clicks; ++i) {
        const double t = 2 * std::numbers::pi * i / clicks;
        points.emplace_back(static_cast<int>(std::lround(cx + b * std::sin(t))),
                            static_cast<int>(std::lround(cy - a * std::cos(t))));
    }
    return points;
}

// The ellipse (half-axis a down, b across, centre (512, 540)) clicked from angle `from` to `to` degrees
// (0 at the top, growing clockwise on the screen), each point moved inward along the normal by inset(angle).
inline std::vector<CPoint> LvaVentricle(double from, double to, const std::function<double(double)>& inset,
                                        double a = 380, double b = 280) {
    std::vector<CPoint> points;
    const int steps = static_cast<int>(std::lround((to - from) / 5));
    for (int i = 0; i <= steps; ++i) {
        const double t = from + (to - from) * i / steps;
        const double r = t * kLvaDegree;
        const double x = b * std::sin(r), y = -a * std::cos(r);
        // Outward normal of the ellipse at (x, y).
        double nx = x / (b * b), ny = y / (a * a);
        const double n = std::hypot(nx, ny);
        nx /= n;
        ny /= n;
        const double d = inset(t);
        points.emplace_back(static_cast<int>(std::lround(512 + x - nx * d)),
                            static_cast<int>(std::lround(540 + y - ny * d)));
    }
    return points;
}
