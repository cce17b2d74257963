#include "cardiac/QcaFrameSampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

bool QcaSampleAt(const QcaFrameView& frame, double x, double y, double& value) {
    const int columns = frame.columns, rows = frame.rows;
    if (!(std::isfinite(x) && std::isfinite(y)) || columns < 1 || rows < 1 || !frame.samples)
        return false;
    x = std::clamp(x, 0.0, columns - 1.0);
    y = std::clamp(y, 0.0, rows - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    auto at = [&](int column, int row) {
        return static_cast<double>(
            frame.samples[static_cast<std::size_t>(std::clamp(row, 0, rows - 1)) * columns +
                          static_cast<std::size_t>(std::clamp(column, 0, columns - 1))]);
    };
    auto weights = [](double f, double w[4]) {
        const double f2 = f * f, f3 = f2 * f;
        w[0] = -0.5 * f3 + f2 - 0.5 * f;
        w[1] = 1.5 * f3 - 2.5 * f2 + 1;
        w[2] = -1.5 * f3 + 2 * f2 + 0.5 * f;
        w[3] = 0.5 * f3 - 0.5 * f2;
    };
    double wx[4], wy[4];
    weights(x - x0, wx);
    weights(y - y0, wy);
    value = 0;
    if (x0 >= 1 && y0 >= 1 && x0 + 2 < columns && y0 + 2 < rows) { // all 16 samples inside
        const int16_t* p = frame.samples + static_cast<std::size_t>(y0 - 1) * columns + (x0 - 1);
        for (int j = 0; j < 4; ++j, p += columns)
            value += wy[j] * (wx[0] * p[0] + wx[1] * p[1] + wx[2] * p[2] + wx[3] * p[3]);
        return true;
    }
    for (int j = 0; j < 4; ++j) {
        const int row = y0 - 1 + j;
        value += wy[j] * (wx[0] * at(x0 - 1, row) + wx[1] * at(x0, row) + wx[2] * at(x0 + 1, row) +
                          wx[3] * at(x0 + 2, row));
    }
    return true;
}

bool QcaSampleProfile(const QcaFrameView& frame, double mx, double my, double ex, double ey, int half,
                      double step, int lines, double lineSpacing, std::vector<double>& values) {
    values.assign(static_cast<std::size_t>(2 * half + 1), 0);
    // Pixel offsets of one column pixel along the profile and across it.
    const double px = ex, py = ey / frame.rowScale, qx = -ey, qy = ex / frame.rowScale;
    for (int i = -half; i <= half; ++i) {
        const double t = i * step;
        double sum = 0;
        for (int k = -lines; k <= lines; ++k) {
            const double o = k * lineSpacing;
            double v;
            if (!QcaSampleAt(frame, mx + t * px + o * qx, my + t * py + o * qy, v))
                return false;
            sum += v;
        }
        values[static_cast<std::size_t>(i + half)] = sum / (2 * lines + 1);
    }
    return true;
}
