#pragma once
// Coronary angiography frames as an X-ray chain makes them, drawn apart from the analysis and from the other
// phantoms, for judging the stenosis analysis against a truth that comes from the drawing's own functions.
//
// The scene, in millimetres (x right, y down as image rows grow): a round contrast-filled vessel whose
// centreline is a chain of straight pieces and circular arcs parametrised by arc length, with its diameter a
// function of arc length (a taper, one or two plateau or V-shaped lesions, concentric or eccentric); side
// branches leaving it; a 6 French catheter elsewhere; a background gradient, a rib band and a diaphragm edge.
// The detector sees I = I0 b(x) exp(-mu L - A(x)), L the path through contrast (2 sqrt(r^2 - t^2) at
// distance t from a centreline; exact for a torus too, so arcs draw the stated diameter across their local
// direction), b the gradient and A the bone and soft tissue.
//
// The chain, in the order a real one works: each pixel is integrated over its area; the picture is blurred
// before the detector counts (the focal spot, as a Gaussian or as the uniform square a real spot projects,
// and the heart's motion during the pulse, a box along its direction); the radiation the patient scatters is
// added, a smooth share of the open field; photons are counted (Poisson); the detector's own spread blurs
// the counts (the noise becomes correlated); the signal is stored, either linearly or, as cath-lab cine is,
// through a logarithm or gamma look-up table to 8 bits after edge enhancement (an unsharp mask); the
// samples are kept bottom-up as signed 16-bit values.
//
// Contrast to noise: a vessel of diameter D darkens its centre by 1 - exp(-mu D) of I0; with N photons per
// pixel at I0 the background's noise is sqrt(N) photons, so the ratio is (1 - exp(-mu D)) sqrt(N): 0.30 x 63
// = 19 for 3 mm at N = 4,000 and mu = 0.12/mm. A detector blur of sigma s pixels after the counting divides
// the noise by 2 sqrt(pi) s (3.5 at s = 1) and leaves a vessel's contrast nearly whole.
//
// The noise and the clicks come from std::mt19937's raw output through our own transforms, so a seed gives
// the same frame on every standard library. The noise-free picture is computed once per scene.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/mfc/CPoint.h"

namespace cathlab {

constexpr double kPi = 3.14159265358979323846;

// One piece of a centreline: straight (turn 0) or a circular arc of `radius` turning towards the left
// normal (+1) or the right one (-1). The left normal is the direction turned by +90 degrees.
struct Piece {
    double length = 30; // mm of arc length
    double radius = 0;  // mm
    int turn = 0;
    bool operator==(const Piece&) const = default;
};

enum class LesionShape { None, Plateau, V };

struct Lesion {
    LesionShape shape = LesionShape::None;
    double at = 15;        // mm of arc length: the lesion's middle
    double reduction = 50; // percent of the healthy diameter at `at`
    double length = 6;     // mm, plateau: the whole lesion, flanks included
    double flank = 1.5;    // mm of each flank (V: the whole half of the lesion)
    bool smooth = true;    // raised-cosine flanks; otherwise straight
    int eccentric = 0;     // 0: concentric; +1 / -1: the wall on the left / right comes in, the other stays
    double notch = 0; // percent, plateau: a V-shaped notch in its middle down to this reduction (0: none)
    double notchFlank = 1; // mm of each of the notch's flanks
    bool operator==(const Lesion&) const = default;
};

// A side branch: a straight round vessel leaving the main one towards `side` (+1 left, -1 right) at `angle`
// degrees to its direction, heading on (distally). `gap`: along the main vessel, from the lesion's edge to
// where the branch's nearer wall leaves the main vessel's wall; beyond the lesion's end (`distal`) or
// before its start. `flare`: the share the branch's radius grows by at its ostium, the lumina merging over
// a branch diameter either side of where its axis crosses the main vessel's wall.
struct Branch {
    double gap = 1.0, diameter = 1.5, angle = 45;
    bool distal = true;
    int side = 1;
    double flare = 0;
    bool operator==(const Branch&) const = default;
};

// A rib: a band of extra attenuation `width` mm wide (0: none) crossing the vessel at arc length `at`, at
// `angle` degrees to its direction, with edges softened over about `edge` mm.
struct Rib {
    double width = 0, attenuation = 0.15, angle = 70, at = 15, edge = 0.2;
    bool operator==(const Rib&) const = default;
};

// The diaphragm: a half-plane of extra attenuation whose edge passes `offset` mm from the centreline's point
// at arc length `at` on `side`, at `angle` degrees to the vessel, the dense side away from the vessel, its
// edge softened over about `softness` mm.
struct Diaphragm {
    bool on = false;
    double attenuation = 0.5, offset = 3.5, angle = 0, at = 15, softness = 0.5;
    int side = 1;
    bool operator==(const Diaphragm&) const = default;
};

// How the detector's signal is kept: linearly over `bits`, or through a look-up table that a cath lab's
// cine uses (the logarithm, so that grey levels follow the attenuation; or a power law).
enum class Storage { Linear, Log, Gamma };

struct Scene {
    std::vector<Piece> pieces{Piece{}};
    double heading = 0;                   // degrees: the centreline's direction at its start
    double proximal = 3.0, distal = 3.0;  // healthy diameters at the two ends (mm): a taper when they differ
    Lesion lesion;
    Lesion second;                        // a second narrowing of the same vessel (tandem lesions)
    double mu = 0.12;                     // per mm of contrast
    double rowSpacing = 0.2, columnSpacing = 0.2; // mm
    double turn = 0;                      // degrees the picture is turned against the scene
    double blur = 1.0;                    // focal spot, Gaussian sigma in pixels, before the noise
    double focalSpot = 0;    // mm: side of the focal spot's uniform square as projected (0: none)
    double motion = 0;       // mm the vessel moves during the pulse, drawn as a box (0: none)
    double motionAngle = 90; // degrees of the motion against the vessel's first direction
    double scatter = 0;      // scattered radiation, as a share of the open field's primary
    double gradient = 0, gradientAngle = 60; // share of I0 lost across the frame, its direction (degrees)
    Rib rib;
    Diaphragm diaphragm;
    std::vector<Branch> branches;
    bool catheter = false;                // a 2.0 mm (6 F) catheter beside the vessel
    double catheterDiameter = 2.0;
    double photons = 0;                   // per pixel at I0; 0: no noise
    double detectorBlur = 0;              // Gaussian sigma in pixels, after the noise
    int bits = 10;                        // the range quantised to
    double level = 0.85;                  // I0 maps to this share of the range, leaving room for the noise
    Storage storage = Storage::Linear;
    double logDepth = 2.0;                // Log: the attenuation (ln I0 / I) stored as 0
    double gamma = 0.5;                   // Gamma: the power the signal is stored at
    double unsharpRadius = 0;             // pixels: the unsharp mask's Gaussian sigma
    double unsharpAmount = 0;             // the share of the detail added back (0: no edge enhancement)
    double middleClick = -1;              // arc length of a middle click (mm); < 0: none
    double clickOffsetMin = 1.0, clickOffsetMax = 1.5; // pixels off the centreline
    // mm outside the lesion's start and end where the first and last clicks go, as a person clicks a few
    // millimetres beside a lesion; < 0: 1.5 mm inside the segment's ends.
    double clickBefore = -1, clickPast = -1;
    bool operator==(const Scene&) const = default;
};

struct Truth {
    double reference = 0; // mm: the healthy diameter at the lesion's place (the worse one's, of two)
    // mm: the mean diameter at the first and last three places a tracking 3 pixels a step starts from, from
    // each click inwards: the reference of an analysis that takes the segment's ends as healthy.
    double endsReference = 0;
    double minimum = 0;   // mm
    double reduction = 0; // percent
    double length = 0;    // mm of arc length where the diameter is below the healthy one
    double catheter = 0;  // mm, 0 without a catheter
    double millimetresPerPixel = 0; // column spacing: the analysis measures widths in column pixels
};

struct Frame {
    int columns = 0, rows = 0;
    std::vector<int16_t> stored;         // bottom-up: stored row = rows - 1 - image row
    std::vector<CPoint> clicks;          // the segment's, in mirrored rows
    std::vector<CPoint> catheterClicks;  // the catheter's, in mirrored rows (empty without one)
};

class Phantom {
public:
    explicit Phantom(const Scene& scene) : m_scene(scene) {
        BuildCentreline();
        BuildTruth();
        BuildBranchesAndCatheter();
        BuildFrameGeometry();
        DrawClean();
    }

    const Scene& GetScene() const { return m_scene; }
    const Truth& GetTruth() const { return m_truth; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    // Noise-free transmitted intensity over I0 after the blurs before the counting (focal spot, motion),
    // image rows top first; and the scattered radiation added to it (empty without).
    const std::vector<double>& Clean() const { return m_clean; }
    const std::vector<double>& Scatter() const { return m_scatter; }
    double Length() const { return m_length; }

    double Healthy(double s) const {
        const double c = std::clamp(s, 0.0, m_length);
        return m_scene.proximal + (m_scene.distal - m_scene.proximal) * c / m_length;
    }
    // Share of a lesion's depth at arc length s: 1 at the minimum, 0 outside the lesion.
    static double Depth(const Lesion& l, double s) {
        const double d = std::fabs(s - l.at);
        double u; // 0 at the minimum's end of the flank, 1 at the healthy end
        if (l.shape == LesionShape::Plateau) {
            const double half = l.length / 2, plateau = half - l.flank;
            if (d >= half)
                return 0;
            if (d <= plateau)
                return 1;
            u = (d - plateau) / l.flank;
        } else if (l.shape == LesionShape::V) {
            if (d >= l.flank)
                return 0;
            u = d / l.flank;
        } else {
            return 0;
        }
        return l.smooth ? (1 + std::cos(kPi * u)) / 2 : 1 - u;
    }
    // Share of a plateau's notch at arc length s: 1 at its tip, 0 outside it.
    static double NotchDepth(const Lesion& l, double s) {
        const double d = std::fabs(s - l.at);
        if (l.shape != LesionShape::Plateau || l.notch <= 0 || d >= l.notchFlank)
            return 0;
        const double u = d / l.notchFlank;
        return l.smooth ? (1 + std::cos(kPi * u)) / 2 : 1 - u;
    }
    // Where two lesions overlap the narrower lumen holds.
    double Diameter(double s) const { return std::min(LesionDiameter(0, s), LesionDiameter(1, s)); }
    // The lumen's centre off the centreline towards the left normal (mm): an eccentric plaque moves it by
    // half the narrowing, away from the wall that comes in.
    double Offset(double s) const {
        return -(m_scene.lesion.eccentric * (Healthy(s) - LesionDiameter(0, s)) +
                 m_scene.second.eccentric * (Healthy(s) - LesionDiameter(1, s))) /
               2;
    }

    // Point and heading (radians) of the centreline at arc length s; beyond the ends it runs on straight.
    void PointAt(double s, double& x, double& y, double& heading) const {
        std::size_t i = 0;
        while (i + 1 < m_pieces.size() && s > m_pieces[i].s0 + m_pieces[i].length)
            ++i;
        const Placed& p = m_pieces[i];
        const double a = s - p.s0;
        if (p.kappa == 0) {
            x = p.x + a * std::cos(p.h);
            y = p.y + a * std::sin(p.h);
            heading = p.h;
            return;
        }
        heading = p.h + p.kappa * a;
        x = p.cx + std::sin(heading) / p.kappa;
        y = p.cy - std::cos(heading) / p.kappa;
    }

    // Scene (mm) to pixel coordinates (column, image row; pixel centres on integers) and back.
    void ToPixel(double x, double y, double& column, double& row) const {
        const double u = m_cos * x + m_sin * y, v = -m_sin * x + m_cos * y;
        column = (u - m_u0) / m_scene.columnSpacing;
        row = (v - m_v0) / m_scene.rowSpacing;
    }
    void ToScene(double column, double row, double& x, double& y) const {
        const double u = m_u0 + column * m_scene.columnSpacing, v = m_v0 + row * m_scene.rowSpacing;
        x = m_cos * u - m_sin * v;
        y = m_sin * u + m_cos * v;
    }

    // The frame a seed gives: photon noise, detector blur, quantisation, clicks placed by hand. Not
    // `counted`: the same frame and clicks without the photon noise, the quantisation its only noise.
    Frame Draw(uint32_t seed, bool counted = true) const {
        Frame f;
        f.columns = m_columns;
        f.rows = m_rows;
        std::vector<double> value = m_clean;
        for (std::size_t i = 0; i < m_scatter.size(); ++i)
            value[i] += m_scatter[i];
        Random noise(seed);
        if (counted && m_scene.photons > 0)
            for (double& v : value)
                v = noise.Poisson(m_scene.photons * v) / m_scene.photons;
        if (m_scene.detectorBlur > 0)
            Blur(value, m_columns, m_rows, m_scene.detectorBlur);
        f.stored = Store(std::move(value));
        Random hand(seed * 2654435761u + 0x5EEDu);
        f.clicks.push_back(
            Click(hand, m_scene.clickBefore < 0 ? kClickInset : LesionEdge(false) - m_scene.clickBefore));
        if (m_scene.middleClick >= 0)
            f.clicks.push_back(Click(hand, m_scene.middleClick));
        f.clicks.push_back(Click(hand, m_scene.clickPast < 0 ? m_length - kClickInset
                                                             : LesionEdge(true) + m_scene.clickPast));
        if (m_scene.catheter) {
            const double half = m_catheterLength / 2 - 1.5;
            f.catheterClicks.push_back(LineClick(hand, m_catheterX - half * m_catheterUx,
                                                 m_catheterY - half * m_catheterUy, m_catheterUx,
                                                 m_catheterUy));
            f.catheterClicks.push_back(LineClick(hand, m_catheterX + half * m_catheterUx,
                                                 m_catheterY + half * m_catheterUy, m_catheterUx,
                                                 m_catheterUy));
        }
        return f;
    }

    // The detector's signal (over I0, image rows top first) to the stored samples, bottom-up. The exposure
    // control puts the open field's signal, scatter included, at `level` of the range. Cine is kept through
    // a look-up table and its edges enhanced by an unsharp mask: the detail above a Gaussian of
    // `unsharpRadius` pixels is added back `unsharpAmount` times, which leaves a dark and a bright overshoot
    // along each border. The mask works on the table's output before it is rounded to the stored bits.
    std::vector<int16_t> Store(std::vector<double> value) const {
        const double range = std::ldexp(1.0, m_scene.bits) - 1, top = m_scene.level * range;
        const double open = 1 + m_scene.scatter;
        for (double& v : value) {
            const double t = v / open;
            switch (m_scene.storage) {
            case Storage::Linear:
                v = t * top;
                break;
            case Storage::Log:
                v = top * (1 + std::log(std::max(t, 1e-6)) / m_scene.logDepth);
                break;
            case Storage::Gamma:
                v = top * std::pow(std::max(t, 0.0), m_scene.gamma);
                break;
            }
        }
        if (m_scene.unsharpAmount > 0 && m_scene.unsharpRadius > 0) {
            std::vector<double> smooth = value;
            Blur(smooth, m_columns, m_rows, m_scene.unsharpRadius);
            for (std::size_t i = 0; i < value.size(); ++i)
                value[i] += m_scene.unsharpAmount * (value[i] - smooth[i]);
        }
        std::vector<int16_t> stored(value.size());
        for (int y = 0; y < m_rows; ++y)
            for (int x = 0; x < m_columns; ++x)
                stored[Index(x, m_rows - 1 - y)] =
                    static_cast<int16_t>(std::lround(std::clamp(value[Index(x, y)], 0.0, range)));
        return stored;
    }

    // A separable convolution, `across` along the rows and `down` along the columns (odd sizes, centred),
    // the frame's edges extended.
    static void Convolve(std::vector<double>& image, int columns, int rows, const std::vector<double>& across,
                         const std::vector<double>& down) {
        const int ha = static_cast<int>(across.size() / 2), hd = static_cast<int>(down.size() / 2);
        std::vector<double> pass(image.size());
        const auto at = [columns](int x, int y) { return static_cast<std::size_t>(y) * columns + x; };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                double acc = 0;
                for (int k = -ha; k <= ha; ++k)
                    acc += across[k + ha] * image[at(std::clamp(x + k, 0, columns - 1), y)];
                pass[at(x, y)] = acc;
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                double acc = 0;
                for (int k = -hd; k <= hd; ++k)
                    acc += down[k + hd] * pass[at(x, std::clamp(y + k, 0, rows - 1))];
                image[at(x, y)] = acc;
            }
    }
    static std::vector<double> GaussianKernel(double sigma) {
        const int half = static_cast<int>(std::ceil(4 * sigma));
        std::vector<double> kernel(2 * half + 1);
        double sum = 0;
        for (int k = -half; k <= half; ++k)
            sum += kernel[k + half] = std::exp(-k * k / (2 * sigma * sigma));
        for (double& k : kernel)
            k /= sum;
        return kernel;
    }
    // A uniform box `width` pixels wide (any width), each pixel weighted by its overlap with it.
    static std::vector<double> BoxKernel(double width) {
        const int half = static_cast<int>(std::ceil(width / 2));
        std::vector<double> kernel(2 * half + 1);
        double sum = 0;
        for (int k = -half; k <= half; ++k)
            sum += kernel[k + half] =
                std::max(0.0, std::min(k + 0.5, width / 2) - std::max(k - 0.5, -width / 2));
        for (double& k : kernel)
            k /= sum;
        return kernel;
    }
    // A separable Gaussian blur of sigma pixels, the frame's edges extended.
    static void Blur(std::vector<double>& image, int columns, int rows, double sigma) {
        const std::vector<double> kernel = GaussianKernel(sigma);
        Convolve(image, columns, rows, kernel, kernel);
    }

    // Uniform, Gaussian and Poisson draws from std::mt19937's raw output, the same on every library.
    class Random {
    public:
        explicit Random(uint32_t seed) : m_engine(seed) {}
        double Uniform() { return (m_engine() + 0.5) / 4294967296.0; } // in (0, 1)
        double Gaussian() { // Box-Muller, both values used
            if (m_spare) {
                m_spare = false;
                return m_next;
            }
            const double radius = std::sqrt(-2 * std::log(Uniform())), angle = 2 * kPi * Uniform();
            m_next = radius * std::sin(angle);
            m_spare = true;
            return radius * std::cos(angle);
        }
        // Exact by inversion below 30 photons, the normal approximation above.
        double Poisson(double mean) {
            if (mean <= 0)
                return 0;
            if (mean >= 30)
                return mean + std::sqrt(mean) * Gaussian();
            const double u = Uniform();
            double p = std::exp(-mean), cumulative = p;
            int k = 0;
            while (u > cumulative && k < 1000) {
                ++k;
                p *= mean / k;
                cumulative += p;
            }
            return k;
        }
        uint32_t Raw() { return m_engine(); }

    private:
        std::mt19937 m_engine;
        bool m_spare = false;
        double m_next = 0;
    };

private:
    struct Placed {
        double s0 = 0, length = 0, x = 0, y = 0, h = 0, kappa = 0, cx = 0, cy = 0;
    };
    // A straight round tube from (x, y) along (ux, uy) for `length` mm (a round cap at its start); a branch's
    // radius grows by `flare` of itself about `ostium` mm along it, over `spread` mm either side.
    struct Tube {
        double x = 0, y = 0, ux = 1, uy = 0, from = 0, to = 0, radius = 0;
        double flare = 0, ostium = 0, spread = 1;
    };

    static constexpr double kRunOn = 200; // mm the vessel runs on straight beyond its ends
    static constexpr double kMargin = 5;  // mm of frame around the segment and the catheter
    static constexpr double kClickInset = 1.5; // mm from each end of the segment to its click

    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_columns + x; }

    void BuildCentreline() {
        double x = 0, y = 0, h = m_scene.heading * kPi / 180, s = 0;
        // The run-on before the start, then the pieces, then the run-on after the end.
        m_pieces.push_back({-kRunOn, kRunOn, x - kRunOn * std::cos(h), y - kRunOn * std::sin(h), h});
        for (const Piece& piece : m_scene.pieces) {
            Placed p{s, piece.length, x, y, h};
            if (piece.turn != 0 && piece.radius > 0) {
                p.kappa = piece.turn / piece.radius;
                p.cx = x - std::sin(h) / p.kappa;
                p.cy = y + std::cos(h) / p.kappa;
                h += p.kappa * piece.length;
                x = p.cx + std::sin(h) / p.kappa;
                y = p.cy - std::cos(h) / p.kappa;
            } else {
                x += piece.length * std::cos(h);
                y += piece.length * std::sin(h);
            }
            s += piece.length;
            m_pieces.push_back(p);
        }
        m_length = s;
        m_pieces.push_back({s, kRunOn, x, y, h});
    }

    static bool Narrows(const Lesion& l) { return l.shape != LesionShape::None && l.reduction > 0; }
    static bool Notched(const Lesion& l) {
        return Narrows(l) && l.shape == LesionShape::Plateau && l.notch > l.reduction;
    }
    // The diameter one lesion alone leaves: its floor and notch against the healthy diameter at its middle.
    double LesionDiameter(int k, double s) const {
        const Lesion& l = k == 0 ? m_scene.lesion : m_scene.second;
        const double healthy = Healthy(s);
        return healthy + Depth(l, s) * (m_floor[k] - healthy) +
               NotchDepth(l, s) * (m_minimum[k] - m_floor[k]);
    }

    void BuildTruth() {
        const Lesion* lesions[2] = {&m_scene.lesion, &m_scene.second};
        for (int k = 0; k < 2; ++k) {
            const Lesion& l = *lesions[k];
            const double reference = Healthy(Narrows(l) ? l.at : m_length / 2);
            m_floor[k] = Narrows(l) ? reference * (1 - l.reduction / 100) : reference;
            m_minimum[k] = Notched(l) ? reference * (1 - l.notch / 100) : m_floor[k];
        }
        // Of two lesions the worse is the one reported.
        const auto reduction = [](const Lesion& l) {
            return !Narrows(l) ? 0.0 : Notched(l) ? l.notch : l.reduction;
        };
        const int worse = reduction(m_scene.second) > reduction(m_scene.lesion) ? 1 : 0;
        const Lesion& l = *lesions[worse];
        const bool lesion = Narrows(l);
        m_truth.reference = Healthy(lesion ? l.at : m_length / 2);
        m_truth.minimum = m_minimum[worse];
        m_truth.reduction = reduction(l);
        m_truth.length = !lesion ? 0 : l.shape == LesionShape::Plateau ? l.length : 2 * l.flank;
        m_truth.catheter = m_scene.catheter ? m_scene.catheterDiameter : 0;
        m_truth.millimetresPerPixel = m_scene.columnSpacing;
        const double step = 3 * m_scene.columnSpacing;
        double ends = 0;
        for (int i = 0; i < 3; ++i)
            ends += Diameter(kClickInset + i * step) + Diameter(m_length - kClickInset - i * step);
        m_truth.endsReference = ends / 6;
    }

    // The lesion's edges for the branches' places: where the diameter leaves the healthy one.
    double LesionEdge(bool distal) const {
        const Lesion& l = m_scene.lesion;
        const double half = l.shape == LesionShape::Plateau ? l.length / 2 : l.flank;
        return l.shape == LesionShape::None ? m_length / 2 : distal ? l.at + half : l.at - half;
    }

    void BuildBranchesAndCatheter() {
        for (const Branch& b : m_scene.branches) {
            const double alpha = b.angle * kPi / 180, r = b.diameter / 2;
            const double edge = LesionEdge(b.distal);
            // The branch's axis crosses the main wall R / tan(alpha) past its origin; its nearer wall
            // (proximal for a distal branch) r / sin(alpha) before or after that.
            const double wall = edge + (b.distal ? b.gap : -b.gap);
            const double origin0 = b.distal ? wall + r / std::sin(alpha) : wall - r / std::sin(alpha);
            const double origin = origin0 - Healthy(origin0) / 2 / std::tan(alpha);
            double x, y, h;
            PointAt(origin, x, y, h);
            const double hb = h + b.side * alpha;
            // Its axis crosses the main vessel's wall R / sin(alpha) from its origin.
            m_branches.push_back({x, y, std::cos(hb), std::sin(hb), 0, kRunOn, r, b.flare,
                                  Healthy(origin) / 2 / std::sin(alpha), b.diameter});
        }
        if (!m_scene.catheter)
            return;
        // Parallel to the segment's chord, on the side the segment bulges towards (the run-ons leave the
        // other), or away from the branches, 10 mm clear of the vessel.
        double x0, y0, x1, y1, h;
        PointAt(0, x0, y0, h);
        PointAt(m_length, x1, y1, h);
        const double chord = std::hypot(x1 - x0, y1 - y0);
        const double kx = (x1 - x0) / chord, ky = (y1 - y0) / chord, mx = -ky, my = kx;
        double left = 0, right = 0;
        for (double s = 0; s <= m_length; s += 0.25) {
            double x, y;
            PointAt(s, x, y, h);
            const double d = (x - x0) * mx + (y - y0) * my;
            left = std::max(left, d);
            right = std::max(right, -d);
        }
        int side = -1;
        if (std::max(left, right) > 0.5)
            side = left >= right ? 1 : -1;
        else if (!m_scene.branches.empty())
            side = -m_scene.branches.front().side;
        const double offset = (side > 0 ? left : right) + std::max(m_scene.proximal, m_scene.distal) / 2 +
                              10 + m_scene.catheterDiameter / 2;
        m_catheterLength = std::min(chord, 24.0);
        m_catheterX = (x0 + x1) / 2 + side * offset * mx;
        m_catheterY = (y0 + y1) / 2 + side * offset * my;
        m_catheterUx = kx;
        m_catheterUy = ky;
        m_catheter = {m_catheterX, m_catheterY, kx, ky, -kRunOn, kRunOn, m_scene.catheterDiameter / 2};
    }

    void BuildFrameGeometry() {
        const double t = m_scene.turn * kPi / 180;
        m_cos = std::cos(t);
        m_sin = std::sin(t);
        double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
        const auto cover = [&](double x, double y) {
            const double u = m_cos * x + m_sin * y, v = -m_sin * x + m_cos * y;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        };
        for (double s = 0; s <= m_length; s += 0.25) {
            double x, y, h;
            PointAt(s, x, y, h);
            cover(x, y);
        }
        if (m_scene.catheter)
            for (int end : {-1, 1})
                cover(m_catheterX + end * m_catheterLength / 2 * m_catheterUx,
                      m_catheterY + end * m_catheterLength / 2 * m_catheterUy);
        m_u0 = umin - kMargin;
        m_v0 = vmin - kMargin;
        m_columns = static_cast<int>(std::ceil((umax - umin + 2 * kMargin) / m_scene.columnSpacing)) + 1;
        m_rows = static_cast<int>(std::ceil((vmax - vmin + 2 * kMargin) / m_scene.rowSpacing)) + 1;
        // The gradient runs from I0 at one side of the frame to (1 - gradient) I0 at the other.
        const double g = m_scene.gradientAngle * kPi / 180;
        m_gx = std::cos(g);
        m_gy = std::sin(g);
        m_gmin = 1e9;
        m_gmax = -1e9;
        for (int corner = 0; corner < 4; ++corner) {
            double x, y;
            ToScene(corner & 1 ? m_columns - 1 : 0, corner & 2 ? m_rows - 1 : 0, x, y);
            m_gmin = std::min(m_gmin, x * m_gx + y * m_gy);
            m_gmax = std::max(m_gmax, x * m_gx + y * m_gy);
        }
    }

public:
    // Nearest point of the centreline to (x, y): its arc length, the signed distance along the left normal
    // and the distance itself (at a piece's end the nearest point may lie off the normal).
    void Nearest(double x, double y, double& s, double& t, double& distance) const {
        distance = 1e18;
        for (const Placed& p : m_pieces) {
            double a, qx, qy, h;
            if (p.kappa == 0) {
                h = p.h;
                a = std::clamp((x - p.x) * std::cos(h) + (y - p.y) * std::sin(h), 0.0, p.length);
                qx = p.x + a * std::cos(h);
                qy = p.y + a * std::sin(h);
            } else {
                // The point of the circle on the ray from its centre: heading = polar angle +- 90 degrees.
                const double polar = std::atan2(y - p.cy, x - p.cx);
                const double heading = polar + (p.kappa > 0 ? kPi / 2 : -kPi / 2);
                double delta = heading - p.h - p.kappa * p.length / 2;
                delta = std::remainder(delta, 2 * kPi);
                a = std::clamp(p.length / 2 + delta / p.kappa, 0.0, p.length);
                h = p.h + p.kappa * a;
                qx = p.cx + std::sin(h) / p.kappa;
                qy = p.cy - std::cos(h) / p.kappa;
            }
            const double d = std::hypot(x - qx, y - qy);
            if (d < distance) {
                distance = d;
                s = p.s0 + a;
                t = -(x - qx) * std::sin(h) + (y - qy) * std::cos(h);
            }
        }
    }

    // Path length through contrast at a scene point. The main vessel and its branches lie in one plane: a
    // ray through both crosses the longer of the two chords, not their sum.
    double Path(double x, double y) const {
        double s, t, d;
        Nearest(x, y, s, t, d);
        const double r = Diameter(s) / 2, off = t - Offset(s);
        double path = std::fabs(off) < r ? 2 * std::sqrt(r * r - off * off) : 0;
        for (const Tube& b : m_branches)
            path = std::max(path, TubePath(b, x, y));
        if (m_scene.catheter)
            path += TubePath(m_catheter, x, y);
        return path;
    }

private:
    static double TubePath(const Tube& tube, double x, double y) {
        const double a = std::clamp((x - tube.x) * tube.ux + (y - tube.y) * tube.uy, tube.from, tube.to);
        const double d2 = (x - tube.x - a * tube.ux) * (x - tube.x - a * tube.ux) +
                          (y - tube.y - a * tube.uy) * (y - tube.y - a * tube.uy);
        const double u = std::fabs(a - tube.ostium) / tube.spread;
        const double r = tube.radius * (1 + (u < 1 ? tube.flare * (1 + std::cos(kPi * u)) / 2 : 0));
        return d2 < r * r ? 2 * std::sqrt(r * r - d2) : 0;
    }

    // Whether a disc of `reach` mm around the point may touch contrast.
    bool NearContrast(double x, double y, double reach) const {
        double s, t, d;
        Nearest(x, y, s, t, d);
        const double r = std::max(Healthy(s), Diameter(s)) / 2;
        if (d < r + std::fabs(Offset(s)) + reach)
            return true;
        for (const Tube& b : m_branches)
            if (TubePath(Tube{b.x, b.y, b.ux, b.uy, b.from, b.to, b.radius * (1 + b.flare) + reach}, x, y) >
                0)
                return true;
        return m_scene.catheter && TubePath(Tube{m_catheter.x, m_catheter.y, m_catheter.ux, m_catheter.uy,
                                                 m_catheter.from, m_catheter.to, m_catheter.radius + reach},
                                            x, y) > 0;
    }

    static double Logistic(double v) { return 1 / (1 + std::exp(-v)); }

    // Incident intensity over I0 with bone and soft tissue, smooth on the scale of a pixel.
    double Surroundings(double x, double y) const {
        double transmitted = 1 - m_scene.gradient * ((x * m_gx + y * m_gy - m_gmin) / (m_gmax - m_gmin));
        double attenuation = 0;
        const Rib& rib = m_scene.rib;
        if (rib.width > 0) {
            double px, py, h;
            PointAt(rib.at, px, py, h);
            const double a = h + rib.angle * kPi / 180;
            const double d = std::fabs(-(x - px) * std::sin(a) + (y - py) * std::cos(a));
            attenuation += rib.attenuation * Logistic((rib.width / 2 - d) / (rib.edge / 4));
        }
        const Diaphragm& dia = m_scene.diaphragm;
        if (dia.on) {
            double px, py, h;
            PointAt(dia.at, px, py, h);
            const double nx = -std::sin(h) * dia.side, ny = std::cos(h) * dia.side;
            const double ex = px + dia.offset * nx, ey = py + dia.offset * ny;
            const double a = dia.angle * kPi / 180;
            const double mx = nx * std::cos(a) - ny * std::sin(a), my = nx * std::sin(a) + ny * std::cos(a);
            attenuation += dia.attenuation * Logistic(((x - ex) * mx + (y - ey) * my) / (dia.softness / 4));
        }
        return transmitted * std::exp(-attenuation);
    }

    void DrawClean() {
        const double largest = std::max(m_scene.rowSpacing, m_scene.columnSpacing);
        // Sub-samples 0.025 mm apart at most, at least 4 x 4: the lesion's diameter right to 0.01 mm.
        const int sub = std::max(4, static_cast<int>(std::ceil(largest / 0.025)));
        const double reach = std::hypot(m_scene.rowSpacing, m_scene.columnSpacing) / 2 + 0.05;
        m_clean.assign(static_cast<std::size_t>(m_columns) * m_rows, 1.0);
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column) {
                double x, y;
                ToScene(column, row, x, y);
                double contrast = 1;
                if (NearContrast(x, y, reach)) {
                    double sum = 0;
                    for (int j = 0; j < sub; ++j)
                        for (int i = 0; i < sub; ++i) {
                            double sx, sy;
                            ToScene(column - 0.5 + (i + 0.5) / sub, row - 0.5 + (j + 0.5) / sub, sx, sy);
                            sum += std::exp(-m_scene.mu * Path(sx, sy));
                        }
                    contrast = sum / (sub * sub);
                }
                m_clean[Index(column, row)] = Surroundings(x, y) * contrast;
            }
        if (m_scene.blur > 0)
            Blur(m_clean, m_columns, m_rows, m_scene.blur);
        if (m_scene.focalSpot > 0)
            Convolve(m_clean, m_columns, m_rows, BoxKernel(m_scene.focalSpot / m_scene.columnSpacing),
                     BoxKernel(m_scene.focalSpot / m_scene.rowSpacing));
        if (m_scene.motion > 0)
            Move();
        if (m_scene.scatter > 0)
            DrawScatter();
    }

    // Bilinear reading of a picture between its pixels, its edges extended.
    double Between(const std::vector<double>& image, double column, double row) const {
        column = std::clamp(column, 0.0, m_columns - 1.0);
        row = std::clamp(row, 0.0, m_rows - 1.0);
        const int c0 = std::min(static_cast<int>(column), std::max(0, m_columns - 2));
        const int r0 = std::min(static_cast<int>(row), std::max(0, m_rows - 2));
        const int c1 = std::min(c0 + 1, m_columns - 1), r1 = std::min(r0 + 1, m_rows - 1);
        const double fc = column - c0, fr = row - r0;
        return (1 - fr) * ((1 - fc) * image[Index(c0, r0)] + fc * image[Index(c1, r0)]) +
               fr * ((1 - fc) * image[Index(c0, r1)] + fc * image[Index(c1, r1)]);
    }

    // The heart moves a coronary artery by tens of millimetres a second, so during a pulse of a few
    // milliseconds its picture is smeared along the way it moves: the mean of the picture over a path
    // `motion` mm long, centred, at `motionAngle` degrees from the vessel's first direction.
    void Move() {
        const double a = (m_scene.heading + m_scene.motionAngle) * kPi / 180;
        double c0, r0, c1, r1;
        ToPixel(0, 0, c0, r0);
        ToPixel(m_scene.motion * std::cos(a), m_scene.motion * std::sin(a), c1, r1);
        const double dc = c1 - c0, dr = r1 - r0;
        const int steps = std::max(2, static_cast<int>(std::ceil(4 * std::hypot(dc, dr)))); // quarter pixels
        std::vector<double> moved(m_clean.size());
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column) {
                double sum = 0;
                for (int k = 0; k < steps; ++k) {
                    const double t = (k + 0.5) / steps - 0.5;
                    sum += Between(m_clean, column + t * dc, row + t * dr);
                }
                moved[Index(column, row)] = sum / steps;
            }
        m_clean = std::move(moved);
    }

    // The patient scatters part of the beam; behind the grid what reaches the detector is about the
    // primary picture blurred over centimetres, 10 to 30 % of the open field's signal: a smooth offset that
    // takes a share of every vessel's contrast. Means over blocks of about a millimetre are blurred and read
    // back between the blocks.
    void DrawScatter() {
        constexpr double kReach = 10; // mm: the scatter's spread, a Gaussian sigma
        const int bx = std::max(1, static_cast<int>(std::lround(1 / m_scene.columnSpacing)));
        const int by = std::max(1, static_cast<int>(std::lround(1 / m_scene.rowSpacing)));
        const int cw = (m_columns + bx - 1) / bx, ch = (m_rows + by - 1) / by;
        std::vector<double> coarse(static_cast<std::size_t>(cw) * ch, 0.0), count(coarse.size(), 0.0);
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column) {
                const std::size_t k = static_cast<std::size_t>(row / by) * cw + column / bx;
                coarse[k] += m_clean[Index(column, row)];
                count[k] += 1;
            }
        for (std::size_t k = 0; k < coarse.size(); ++k)
            coarse[k] /= count[k];
        Convolve(coarse, cw, ch, GaussianKernel(kReach / (bx * m_scene.columnSpacing)),
                 GaussianKernel(kReach / (by * m_scene.rowSpacing)));
        m_scatter.assign(m_clean.size(), 0.0);
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column) {
                const double u = std::clamp((column + 0.5) / bx - 0.5, 0.0, cw - 1.0);
                const double v = std::clamp((row + 0.5) / by - 0.5, 0.0, ch - 1.0);
                const int u0 = std::min(static_cast<int>(u), std::max(0, cw - 2));
                const int v0 = std::min(static_cast<int>(v), std::max(0, ch - 2));
                const int u1 = std::min(u0 + 1, cw - 1), v1 = std::min(v0 + 1, ch - 1);
                const double fu = u - u0, fv = v - v0;
                const auto at = [&](int i, int j) { return coarse[static_cast<std::size_t>(j) * cw + i]; };
                m_scatter[Index(column, row)] =
                    m_scene.scatter * ((1 - fv) * ((1 - fu) * at(u0, v0) + fu * at(u1, v0)) +
                                       fv * ((1 - fu) * at(u0, v1) + fu * at(u1, v1)));
            }
    }

    // A click as a person places it: 1 to 1.5 pixels to one side of the point, on the nearest pixel.
    CPoint LineClick(Random& hand, double x, double y, double ux, double uy) const {
        const int side = (hand.Raw() & 1) ? 1 : -1;
        const double amount =
            m_scene.clickOffsetMin + (m_scene.clickOffsetMax - m_scene.clickOffsetMin) * hand.Uniform();
        double c, r, c1, r1;
        ToPixel(x, y, c, r);
        ToPixel(x - uy, y + ux, c1, r1); // one millimetre along the normal
        const double n = std::hypot(c1 - c, r1 - r);
        const int column = static_cast<int>(std::lround(c + side * amount * (c1 - c) / n));
        const int row = static_cast<int>(std::lround(r + side * amount * (r1 - r) / n));
        return CPoint(column, m_rows - 1 - row);
    }
    CPoint Click(Random& hand, double s) const {
        double x, y, h;
        PointAt(s, x, y, h);
        return LineClick(hand, x, y, std::cos(h), std::sin(h));
    }

    Scene m_scene;
    Truth m_truth;
    std::vector<Placed> m_pieces;
    std::vector<Tube> m_branches;
    Tube m_catheter;
    double m_catheterX = 0, m_catheterY = 0, m_catheterUx = 1, m_catheterUy = 0, m_catheterLength = 0;
    double m_length = 0, m_floor[2] = {}, m_minimum[2] = {};
    double m_cos = 1, m_sin = 0, m_u0 = 0, m_v0 = 0;
    double m_gx = 1, m_gy = 0, m_gmin = 0, m_gmax = 1;
    int m_columns = 0, m_rows = 0;
    std::vector<double> m_clean;
    std::vector<double> m_scatter; // the scattered radiation's signal over I0 (empty: none)
};

} // namespace cathlab
