#pragma once
// Angiographic frames drawn as an X-ray chain gives them, independently of the analysis and of AngioFrame.h:
// a straight vessel segment, either a flat band of even darkness or a round contrast-filled vessel whose
// darkness is proportional to the X-ray path through the cylinder, 2 sqrt(r^2 - d^2), each pixel integrated
// over its area by supersampling, then a Gaussian blur of the chain's focal spot and detector, then noise
// from a fixed seed. The lesion is a smooth narrowing: full depth in its middle, raised-cosine flanks. The
// truth is what was drawn: the reference and minimum diameters, the reduction and the lesion's length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/mfc/CPoint.h"

struct PhantomVessel {
    bool round = true;
    double reference = 3.0;    // mm
    double reduction = 50;     // percent of the reference diameter
    double lesionLength = 6.0; // mm over which the diameter is below the reference
    double flank = 1.0;        // mm of each smooth flank, inside the lesion length
    double angle = 0;          // degrees, image rows growing down
    double blur = 1.0;         // Gaussian sigma, pixels
    double noise = 0;          // standard deviation, grey levels
    uint32_t seed = 7;
    double rowSpacing = 0.2, columnSpacing = 0.2; // mm
    double segment = 40;                          // mm between the segment's ends
    double background = 1200, contrast = 400;     // grey levels; contrast: darkness at the reference's centre

    double Minimum() const { return reference * (1 - reduction / 100); }
    // Diameter at distance s (mm) from the lesion's middle.
    double Diameter(double s) const {
        const double half = lesionLength / 2, d = std::fabs(s);
        if (reduction <= 0 || d >= half)
            return reference;
        const double plateau = half - flank;
        if (d <= plateau)
            return Minimum();
        const double u = (d - plateau) / flank; // 0 at the plateau, 1 at the reference
        return Minimum() + (reference - Minimum()) * (1 - std::cos(M_PI * u)) / 2;
    }
};

struct PhantomFrame {
    int columns = 0, rows = 0;
    std::vector<int16_t> stored; // bottom-up, as the pipeline stores grey frames
    CPoint first, last;          // the clicks, in mirrored (stored) rows
};

inline PhantomFrame DrawPhantom(const PhantomVessel& v) {
    const double a = v.angle * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
    constexpr double margin = 6; // mm around the segment
    const double extentX = std::fabs(ux) * v.segment + 2 * margin,
                 extentY = std::fabs(uy) * v.segment + 2 * margin;
    PhantomFrame f;
    f.columns = static_cast<int>(std::ceil(extentX / v.columnSpacing));
    f.rows = static_cast<int>(std::ceil(extentY / v.rowSpacing));
    // The segment's middle at the frame's middle; the vessel runs on past both ends to the frame's sides.
    const double mx = f.columns * v.columnSpacing / 2, my = f.rows * v.rowSpacing / 2;
    const double mu = v.contrast / v.reference; // darkness per mm of path through contrast
    std::vector<double> image(static_cast<std::size_t>(f.columns) * f.rows);
    constexpr int kSub = 6;
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.columns; ++x) {
            double darkness = 0;
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i) {
                    const double px = (x + (i + 0.5) / kSub) * v.columnSpacing - mx;
                    const double py = (y + (j + 0.5) / kSub) * v.rowSpacing - my;
                    const double s = px * ux + py * uy, t = -px * uy + py * ux;
                    const double r = v.Diameter(s) / 2;
                    if (std::fabs(t) < r)
                        darkness += v.round ? mu * 2 * std::sqrt(r * r - t * t) : v.contrast;
                }
            image[static_cast<std::size_t>(y) * f.columns + x] = darkness / (kSub * kSub);
        }
    // Separable Gaussian blur, edges extended.
    if (v.blur > 0) {
        const int half = static_cast<int>(std::ceil(4 * v.blur));
        std::vector<double> kernel(2 * half + 1);
        double sum = 0;
        for (int k = -half; k <= half; ++k)
            sum += kernel[k + half] = std::exp(-k * k / (2 * v.blur * v.blur));
        for (double& k : kernel)
            k /= sum;
        std::vector<double> pass(image.size());
        for (int y = 0; y < f.rows; ++y)
            for (int x = 0; x < f.columns; ++x) {
                double acc = 0;
                for (int k = -half; k <= half; ++k)
                    acc +=
                        kernel[k + half] *
                        image[static_cast<std::size_t>(y) * f.columns + std::clamp(x + k, 0, f.columns - 1)];
                pass[static_cast<std::size_t>(y) * f.columns + x] = acc;
            }
        for (int y = 0; y < f.rows; ++y)
            for (int x = 0; x < f.columns; ++x) {
                double acc = 0;
                for (int k = -half; k <= half; ++k)
                    acc += kernel[k + half] *
                           pass[static_cast<std::size_t>(std::clamp(y + k, 0, f.rows - 1)) * f.columns + x];
                image[static_cast<std::size_t>(y) * f.columns + x] = acc;
            }
    }
    std::mt19937 random(v.seed);
    auto gaussian = [&] { // Box-Muller on the generator's raw output, the same on every library
        const double u1 = (random() + 1.0) / 4294967297.0, u2 = random() / 4294967296.0;
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    f.stored.resize(image.size());
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.columns; ++x) {
            double value = v.background - image[static_cast<std::size_t>(y) * f.columns + x];
            if (v.noise > 0)
                value += v.noise * gaussian();
            f.stored[static_cast<std::size_t>(f.rows - 1 - y) * f.columns + x] =
                static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
        }
    // Clicked 1.5 mm in from each end of the segment, on the nearest pixel, as a person does.
    auto click = [&](double s) {
        const double x = mx + s * ux, y = my + s * uy;
        const int column = static_cast<int>(std::floor(x / v.columnSpacing));
        const int row = static_cast<int>(std::floor(y / v.rowSpacing));
        return CPoint(column, f.rows - 1 - row);
    };
    f.first = click(-v.segment / 2 + 1.5);
    f.last = click(v.segment / 2 - 1.5);
    return f;
}
