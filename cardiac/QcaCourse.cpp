#include "cardiac/QcaCourse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace {

constexpr int kSmoothPasses = 2;       // 3 x 3 binomial passes: a blur of about a pixel against the noise
constexpr double kSurroundings = 1.5;  // vessel widths each side: the box a pixel's surroundings fill
constexpr int kLeastSurroundings = 3;  // pixels each side
constexpr double kClickShare = 0.3;    // of the other click's contrast, at least, for both to be on it
constexpr double kBackgroundCost = 20; // a pixel of background over one at the vessel's contrast, less 1
constexpr int kCourseSmoothing = 2;    // points each side at least

// One pass of the 3 x 3 binomial filter, the border's pixels repeated outwards.
void Smooth(std::vector<double>& image, int width, int height) {
    std::vector<double> rows(image.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double* line = &image[static_cast<std::size_t>(y) * width];
            rows[static_cast<std::size_t>(y) * width + x] =
                (line[std::max(0, x - 1)] + 2 * line[x] + line[std::min(width - 1, x + 1)]) / 4;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = [&](int row) { return rows[static_cast<std::size_t>(row) * width + x]; };
            image[static_cast<std::size_t>(y) * width + x] =
                (at(std::max(0, y - 1)) + 2 * at(y) + at(std::min(height - 1, y + 1))) / 4;
        }
}

// Each pixel of [left, right) x [top, bottom) (held in the frame) against the mean of its surroundings, a
// box some vessel widths across (square in millimetres), on the frame smoothed against the noise: the
// vessel stands out of it, a gradient or a band's broad step does not. Positive where darker.
struct ContrastMap {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<double> contrast;

    ContrastMap(const int16_t* samples, int columns, int rows, double rowScale, int l, int t, int r, int b,
                double width) {
        left = std::max(0, l);
        top = std::max(0, t);
        w = std::max(0, std::min(columns, r) - left);
        h = std::max(0, std::min(rows, b) - top);
        if (w < 3 || h < 3)
            return;
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<double> image(n);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image[static_cast<std::size_t>(y) * w + x] =
                    samples[static_cast<std::size_t>(top + y) * columns + static_cast<std::size_t>(left + x)];
        for (int pass = 0; pass < kSmoothPasses; ++pass)
            Smooth(image, w, h);
        std::vector<double> sums(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1), 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sums[static_cast<std::size_t>(y + 1) * (w + 1) + x + 1] =
                    image[static_cast<std::size_t>(y) * w + x] +
                    sums[static_cast<std::size_t>(y) * (w + 1) + x + 1] +
                    sums[static_cast<std::size_t>(y + 1) * (w + 1) + x] -
                    sums[static_cast<std::size_t>(y) * (w + 1) + x];
        const int hx = Surroundings(width), hy = Surroundings(width / rowScale);
        contrast.resize(n);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(0, x - hx), x1 = std::min(w, x + hx + 1);
                const int y0 = std::max(0, y - hy), y1 = std::min(h, y + hy + 1);
                const auto sum = [&](int xx, int yy) {
                    return sums[static_cast<std::size_t>(yy) * (w + 1) + xx];
                };
                const double mean =
                    (sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0)) / ((x1 - x0) * (y1 - y0));
                contrast[static_cast<std::size_t>(y) * w + x] =
                    mean - image[static_cast<std::size_t>(y) * w + x];
            }
    }
    static int Surroundings(double extent) {
        return std::max(kLeastSurroundings, static_cast<int>(std::lround(kSurroundings * extent)));
    }
    // The map's pixel nearest p; false outside it.
    bool Inside(QcaPoint p, int& x, int& y) const {
        if (contrast.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        x = static_cast<int>(std::lround(p.x)) - left;
        y = static_cast<int>(std::lround(p.y)) - top;
        return x >= 0 && y >= 0 && x < w && y < h;
    }
    // The mean over the 3 x 3 pixels about (cx, cy).
    double Around(int cx, int cy) const {
        double sum = 0;
        int count = 0;
        for (int y = std::max(0, cy - 1); y <= std::min(h - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(w - 1, cx + 1); ++x) {
                sum += contrast[static_cast<std::size_t>(y) * w + x];
                ++count;
            }
        return sum / count;
    }
};

} // namespace

bool QcaClicksOnVessel(const int16_t* samples, int columns, int rows, double rowScale, QcaPoint a, QcaPoint b,
                       double width, QcaVesselContrast* found) {
    if (!samples || !(rowScale > 0) || !(width > 0))
        return false;
    // Each click's contrast from the pixels about it alone, as a map of the whole region has it there.
    const int hx = ContrastMap::Surroundings(width) + 2 * kSmoothPasses + 1;
    const int hy = ContrastMap::Surroundings(width / rowScale) + 2 * kSmoothPasses + 1;
    double c[2];
    const QcaPoint clicks[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QcaPoint p = clicks[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 || p.x > columns - 1 ||
            p.y > rows - 1)
            return false;
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        const ContrastMap map(samples, columns, rows, rowScale, x - hx, y - hy, x + hx + 1, y + hy + 1,
                              width);
        int mx, my;
        if (!map.Inside(p, mx, my))
            return false;
        c[i] = map.Around(mx, my);
    }
    // A click beside the vessel stands out of its surroundings far less than one on it, if at all.
    const double sign = c[0] + c[1] >= 0 ? 1.0 : -1.0, weaker = std::min(sign * c[0], sign * c[1]),
                 stronger = std::max(sign * c[0], sign * c[1]);
    if (!(weaker > 0) || !(weaker >= kClickShare * stronger))
        return false;
    if (found)
        *found = QcaVesselContrast{sign, (weaker + stronger) / 2};
    return true;
}

std::vector<QcaPoint> QcaDarkestCourse(const int16_t* samples, int columns, int rows, double rowScale,
                                       int left, int top, int right, int bottom, QcaPoint a, QcaPoint b,
                                       double width) {
    QcaVesselContrast vessel;
    if (!QcaClicksOnVessel(samples, columns, rows, rowScale, a, b, width, &vessel))
        return {};
    const ContrastMap map(samples, columns, rows, rowScale, left, top, right, bottom, width);
    int ax, ay, bx, by;
    if (!map.Inside(a, ax, ay) || !map.Inside(b, bx, by))
        return {};
    const int w = map.w, h = map.h;
    const std::size_t n = map.contrast.size();
    const double sign = vessel.sign;
    const std::vector<double>& contrast = map.contrast;
    std::vector<double> cost(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double shortfall = 1 - std::clamp(sign * contrast[i] / vessel.contrast, 0.0, 1.0);
        cost[i] = 1 + kBackgroundCost * shortfall * shortfall;
    }

    // Dijkstra over the 8-connected pixels, each step as long as it is (rows scaled) at the mean cost of its
    // ends.
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> distance(n, infinity);
    std::vector<int> from(n, -1);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const int start = ay * w + ax, goal = by * w + bx;
    distance[static_cast<std::size_t>(start)] = 0;
    queue.emplace(0.0, start);
    const double diagonal = std::hypot(1.0, rowScale);
    while (!queue.empty()) {
        const auto [d, i] = queue.top();
        queue.pop();
        if (d > distance[static_cast<std::size_t>(i)])
            continue;
        if (i == goal)
            break;
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int j = ny * w + nx;
                const double length = dx == 0 ? rowScale : dy == 0 ? 1.0 : diagonal;
                const double next =
                    d + length * (cost[static_cast<std::size_t>(i)] + cost[static_cast<std::size_t>(j)]) / 2;
                if (next < distance[static_cast<std::size_t>(j)]) {
                    distance[static_cast<std::size_t>(j)] = next;
                    from[static_cast<std::size_t>(j)] = i;
                    queue.emplace(next, j);
                }
            }
    }
    if (!std::isfinite(distance[static_cast<std::size_t>(goal)]))
        return {};
    std::vector<QcaPoint> path;
    for (int i = goal; i >= 0; i = from[static_cast<std::size_t>(i)])
        path.push_back(QcaPoint{static_cast<double>(i % w + map.left), static_cast<double>(i / w + map.top)});
    std::reverse(path.begin(), path.end());
    path.front() = a;
    path.back() = b;
    // Smoothed over about the vessel's width: the pixels' steps and the noise's wander within the lumen go,
    // a bend as tight as a vessel takes stays.
    const std::size_t smoothing =
        static_cast<std::size_t>(std::max(kCourseSmoothing, static_cast<int>(std::lround(width / 2))));
    std::vector<QcaPoint> course(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::size_t reach = std::min<std::size_t>({smoothing, i, path.size() - 1 - i});
        QcaPoint sum;
        for (std::size_t k = i - reach; k <= i + reach; ++k) {
            sum.x += path[k].x;
            sum.y += path[k].y;
        }
        course[i] =
            QcaPoint{sum.x / static_cast<double>(2 * reach + 1), sum.y / static_cast<double>(2 * reach + 1)};
    }
    return course;
}
