// The vessel edge engine on synthetic frames: flat and stepped regions, the hysteresis on hand-built maxima
// maps, colour frames read as grey, and vessels (straight, curved, narrowed) whose edges must lie within a
// pixel of the true border at several contrasts and noise levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cardiac/QcaEdgeEngine.h"
#include "platform/gdi/vector_state.h"
#include "tests/cardiac/AngioFrame.h"

namespace {

int EdgeCount(const BYTE* map, int columns, int rows) {
    int n = 0;
    for (int i = 0; i < columns * rows; ++i)
        n += map[i] == 255;
    return n;
}

TEST(QcaEdgeEngine, KernelsAndTemplatesAreNormalisedAndTheMinus90TemplateIsBrightOnTheRight) {
    QcaEdgeEngine engine;
    double k0 = 0;
    for (double k : engine.GetSmoothingKernel())
        k0 += k;
    EXPECT_NEAR(k0, 1.0, 1e-12);
    EXPECT_GT(engine.GetDerivativeKernel()[15], 0);
    for (int degree : {-180, -90, -37, 0, 45, 180}) {
        const double* t = engine.GetTemplate(degree);
        ASSERT_NE(t, nullptr);
        double sum = 0, squares = 0;
        for (int i = 0; i < 441; ++i) {
            sum += t[i];
            squares += t[i] * t[i];
        }
        EXPECT_NEAR(sum, 0, 1e-9) << degree;
        EXPECT_NEAR(squares, 1, 1e-9) << degree;
    }
    const double* right = engine.GetTemplate(-90);
    EXPECT_GT(right[10 * 21 + 15], 0);
    EXPECT_LT(right[10 * 21 + 5], 0);
    EXPECT_EQ(engine.GetTemplate(181), nullptr);
}

// The gradient's passes, done eight or sixteen outputs at a time in vector lanes and in bands of rows, give
// each output the running sum of the definition to the last bit, along rows and down columns, on widths
// that leave a remainder.
TEST(QcaEdgeEngine, GradientPassesAreTheDefinitionsRunningSums) {
    QcaEdgeEngine engine;
    const double* kernel = engine.GetDerivativeKernel().data();
    constexpr int r = QcaEdgeEngine::kHalfWidth;
    for (const int width : {21, 29, 83}) {
        const int height = 47;
        std::vector<float> in(static_cast<std::size_t>(width) * height);
        uint32_t seed = 9;
        for (float& v : in) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<int>(seed >> 20) - 2048); // whole numbers, as the frames hold
        }
        for (const bool alongRows : {true, false}) {
            std::vector<float> out(in.size(), -1.0f);
            QcaEdgeEngine::Correlate(in.data(), width, height, kernel, alongRows, out.data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inside = alongRows ? x >= r && x < width - r : y >= r && y < height - r;
                    double sum = 0;
                    for (int k = -r; inside && k <= r; ++k)
                        sum +=
                            static_cast<double>(alongRows ? in[static_cast<std::size_t>(y) * width + x + k]
                                                          : in[static_cast<std::size_t>(y + k) * width + x]) *
                            kernel[k + r];
                    const float expected = inside ? static_cast<float>(sum) : -1.0f;
                    ASSERT_EQ(out[static_cast<std::size_t>(y) * width + x], expected)
                        << width << (alongRows ? " along rows " : " down columns ") << x << "," << y;
                }
        }
    }
}

TEST(QcaEdgeEngine, FlatRegionGivesNoEdge) {
    std::vector<int16_t> frame(64 * 48, 700);
    QcaEdgeEngine engine;
    auto map = engine.DetectEdges(frame.data(), 64, 48, nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(EdgeCount(map.get(), 64, 48), 0);
}

TEST(QcaEdgeEngine, VerticalStepGivesOneThinChainAwayFromTheRegionSides) {
    struct Row {
        int contrast;
        double noise;
    };
    for (const Row& r : {Row{40, 0}, Row{400, 0}, Row{400, 8}, Row{2000, 30}}) {
        SCOPED_TRACE(r.contrast);
        constexpr int columns = 80, rows = 60, step = 37;
        std::vector<int16_t> frame(columns * rows);
        uint32_t state = 7;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                state = state * 1664525u + 1013904223u;
                const double u = (state >> 8) / 16777216.0 - 0.5;
                frame[y * columns + x] =
                    static_cast<int16_t>(500 + (x >= step ? r.contrast : 0) + r.noise * u);
            }
        // A region given backwards is normalised in place.
        CRect region(70, 55, 5, 3);
        QcaEdgeEngine engine;
        auto map = engine.DetectEdges(frame.data(), columns, rows, &region);
        ASSERT_TRUE(map);
        EXPECT_EQ(region, CRect(5, 3, 70, 55));
        for (int y = 0; y < rows; ++y) {
            int inRow = 0;
            for (int x = 0; x < columns; ++x)
                if (map[y * columns + x]) {
                    ++inRow;
                    EXPECT_NEAR(x, step - 0.5, 1.0) << y;
                }
            const bool inside = y >= region.top + 10 && y < region.bottom - 10;
            EXPECT_EQ(inRow, inside ? 1 : 0) << y;
        }
    }
}

TEST(QcaEdgeEngine, RegionOutsideTheFrameIsClippedAndAnEmptyFrameRefused) {
    std::vector<int16_t> frame(40 * 40, 100);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            frame[y * 40 + x] = 900;
    QcaEdgeEngine engine;
    CRect region(-100, -50, 4000, 4000);
    auto map = engine.DetectEdges(frame.data(), 40, 40, &region);
    ASSERT_TRUE(map);
    EXPECT_EQ(EdgeCount(map.get(), 40, 40), 20);
    EXPECT_FALSE(engine.DetectEdges(nullptr, 40, 40, nullptr));
    EXPECT_FALSE(engine.DetectEdges(frame.data(), 0, 40, nullptr));
}

// Maxima maps drawn as text: 'S' strong (rank 0.95, match 0.5), 'w' weak only (rank 0.5, match 0.95),
// 'n' neither (0.5, 0.5), '.' no maximum.
void LinkPicture(const std::vector<const char*>& picture, std::vector<BYTE>& edges, int& width) {
    width = static_cast<int>(std::strlen(picture[0]));
    const int height = static_cast<int>(picture.size());
    std::vector<float> rank(width * height, 0), match(width * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char c = picture[y][x];
            const int i = y * width + x;
            if (c == 'S')
                rank[i] = 0.95f, match[i] = 0.5f;
            else if (c == 'w')
                rank[i] = 0.5f, match[i] = 0.95f;
            else if (c == 'n')
                rank[i] = 0.5f, match[i] = 0.5f;
        }
    edges.assign(width * height, 0);
    QcaEdgeEngine::LinkChains(rank.data(), match.data(), width, height, edges.data());
}

TEST(QcaEdgeEngine, HysteresisKeepsChainsOfFivePixelsStartedByAStrongPixel) {
    struct Row {
        const char* name;
        std::vector<const char*> picture;
        std::vector<const char*> expected;
    };
    const Row rows[] = {
        {"four dropped", {"......", ".Sww..", "...w..", "......"}, {"......", "......", "......", "......"}},
        {"five kept, diagonal link",
         {"......", ".Sww..", "....ww", "......"},
         {"......", ".XXX..", "....XX", "......"}},
        {"weak chain without a strong start", {"wwwwww", "......"}, {"......", "......"}},
        {"neither strong nor weak breaks the chain", {"Swnwww", "......"}, {"......", "......"}},
        {"a strong pixel started anywhere", {"wwwwwS", "......"}, {"XXXXXX", "......"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<BYTE> edges;
        int width = 0;
        LinkPicture(r.picture, edges, width);
        for (std::size_t y = 0; y < r.expected.size(); ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(edges[y * width + x] == 255, r.expected[y][x] == 'X') << x << "," << y;
    }
}

TEST(QcaEdgeEngine, AChainOfAMillionPixelsIsTracedWithoutTheCallStack) {
    // A serpentine path through the whole map: a recursive tracer would nest a million calls.
    constexpr int side = 1000;
    std::vector<float> rank(side * side, 0.0f), match(side * side, 0.0f);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (y % 2 == 0 || x == ((y / 2) % 2 ? 0 : side - 1))
                match[y * side + x] = 0.95f, rank[y * side + x] = 0.5f;
    rank[0] = 0.95f;
    std::vector<BYTE> edges(side * side, 0);
    QcaEdgeEngine::LinkChains(rank.data(), match.data(), side, side, edges.data());
    EXPECT_EQ(edges[0], 255);
    EXPECT_EQ(edges[(side - 2) * side + side / 2], 255);
}

TEST(QcaEdgeEngine, ColourFramesAreReadAsGreyInStoredRowOrder) {
    // 2 x 2: top row red, white; bottom row black, green.
    const BYTE fileOrder[] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0};
    const BYTE bitmapOrder[] = {0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<int16_t> expected = {0, 150, 76, 255}; // bottom-up, as grey frames are stored
    EXPECT_EQ(GreyFromColourFrame(fileOrder, 2, 2, false), expected);
    EXPECT_EQ(GreyFromColourFrame(bitmapOrder, 2, 2, true), expected);
}

// Every edge pixel of the vessel's body lies within a pixel of its true border but at the narrowing's
// corners, where it lies within two.
TEST(QcaEdgeEngine, VesselEdgesLieWithinOnePixelOfTheTrueBorder) {
    struct Row {
        const char* name;
        double angle, bend, contrast, noise;
    };
    const Row rows[] = {
        {"straight, faint, clean", 0, 0, 150, 0},
        {"straight oblique, noisy", 25, 0, 400, 15},
        {"curved", 10, 40, 400, 5},
        {"curved, faint, noisy", 10, 40, 200, 12},
        {"vertical, strong, noisy", 90, 0, 800, 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AngioVessel v;
        v.angle = r.angle;
        v.bend = r.bend;
        v.x0 = 6;
        v.y0 = r.angle == 90 ? 6 : 16;
        const double sp = 0.1;
        const AngioFrame f = MakeAngioFrame(v, 480, 480, sp, sp, r.contrast, r.noise, 3);
        // The region the analysis gives: the centreline's bounding box grown by 32 pixels, in stored rows.
        double x0, y0, x1, y1, xm, ym;
        v.Point(0, x0, y0);
        v.Point(v.length, x1, y1);
        v.Point(v.length / 2, xm, ym);
        CRect region(static_cast<int>(std::min({x0, x1, xm}) / sp) - 32,
                     f.rows - 1 - static_cast<int>(std::max({y0, y1, ym}) / sp) - 32,
                     static_cast<int>(std::max({x0, x1, xm}) / sp) + 32,
                     f.rows - 1 - static_cast<int>(std::min({y0, y1, ym}) / sp) + 32);
        QcaEdgeEngine engine;
        auto map = engine.DetectEdges(f.stored.data(), f.columns, f.rows, &region);
        ASSERT_TRUE(map);
        int body = 0, far = 0, atCorner = 0, stray = 0;
        for (int stored = 0; stored < f.rows; ++stored)
            for (int x = 0; x < f.columns; ++x) {
                if (!map[stored * f.columns + x])
                    continue;
                const int y = f.rows - 1 - stored;
                double s, t;
                v.Nearest(x * sp, y * sp, s, t);
                if (s < 1 || s > v.length - 1)
                    continue; // the vessel's ends are edges too
                ++body;
                // Distance to the border on the pixel's side, the flanks of the narrowing included.
                double nearest = 1e9;
                for (double u = s - 1; u <= s + 1; u += 0.02) {
                    double cx, cy, a, b;
                    v.Point(u, cx, cy);
                    v.Point(u + 0.01, a, b);
                    const double nx = -(b - cy) / 0.01, ny = (a - cx) / 0.01, side = t < 0 ? -1 : 1;
                    const double r = v.Diameter(u) / 2;
                    nearest = std::min(
                        nearest, std::hypot(x * sp - (cx + side * r * nx), y * sp - (cy + side * r * ny)));
                }
                // The narrowing's four corners, where the border turns by 27 degrees: the 21-pixel binomial
                // smoothing (sigma about 2.2 pixels) rounds them, so the whole-pixel edge cuts a corner by up
                // to 2 pixels. Everywhere else every edge pixel lies within one pixel of the border.
                const double corners[] = {v.at - v.span / 2, v.at - v.span / 2 + v.flank,
                                          v.at + v.span / 2 - v.flank, v.at + v.span / 2};
                bool corner = false;
                for (double c : corners)
                    corner = corner || std::fabs(s - c) < 3 * sp;
                far += !corner && nearest > sp;
                atCorner += corner && nearest > sp;
                stray += nearest > 2 * sp;
            }
        EXPECT_GT(body, 2 * 0.8 * v.length / sp);
        EXPECT_EQ(far, 0) << body;
        EXPECT_LE(atCorner, 4 * 2 * 3) << body; // at most 3 pixels per corner and side
        EXPECT_EQ(stray, 0);
    }
}

// Where the processor has the wider vector lanes, the template match takes four pixels at once and the
// gradient sixteen outputs: on noisy vessels, with ranks and matches near every threshold, the edges are
// those of the baseline loops pixel by pixel.
TEST(QcaEdgeEngine, EdgesInVectorLanesAreTheBaselinesEdges) {
    AngioVessel v;
    v.angle = 25;
    v.bend = 30;
    v.x0 = 2;
    v.y0 = 6;
    v.length = 25;
    const AngioFrame f = MakeAngioFrame(v, 300, 300, 0.1, 0.1, 300, 20, 7);
    QcaEdgeEngine engine;
    wingdi::UseBaselineKernelsOnly(true);
    const auto baseline = engine.DetectEdges(f.stored.data(), f.columns, f.rows, nullptr);
    wingdi::UseBaselineKernelsOnly(false);
    const auto lanes = engine.DetectEdges(f.stored.data(), f.columns, f.rows, nullptr);
    ASSERT_TRUE(baseline && lanes);
    EXPECT_GT(EdgeCount(baseline.get(), f.columns, f.rows), 500);
    EXPECT_EQ(std::memcmp(baseline.get(), lanes.get(), static_cast<std::size_t>(f.columns) * f.rows), 0);
}

} // namespace
