#pragma once
// Coronary angiography frames drawn with physics of their own, to measure the stenosis analysis as an outside
// reviewer would: a lumen of round cross-section along a smooth centreline (straight pieces and arcs), its
// path through the lumen taken exactly for 5 x 5 samples in every pixel, side branches merged into it,
// soft tissue and a rib behind it; then a chain unlike a plain Gaussian: a box or ring focal spot, a detector
// response with long exponential tails (glare), a low-pass scatter veil, photon counting and electronic
// noise (white or blurred by the detector), and a storage table (linear, log, gamma) with an optional unsharp
// mask and a turned picture.
//
// Geometry in mm, x to the right and y along the stored rows (row 0 first in memory): a point (x, y) lies in
// pixel (x / columnSpacing, y / rowSpacing), which is the analysis's mirrored-row convention.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace outside {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSuper = 5; // samples per pixel along each axis

struct Vec {
    double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(double k, Vec a) {
    return {k * a.x, k * a.y};
}
inline double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline Vec Heading(double radians) {
    return {std::cos(radians), std::sin(radians)};
}
inline Vec LeftNormal(Vec t) {
    return {-t.y, t.x};
}

// A centreline of straight pieces and circular arcs joined with a continuous tangent, by arc length s.
class Centreline {
public:
    Centreline(Vec start, double headingDegrees) : m_end(start), m_heading(headingDegrees * kPi / 180) {}

    void Straight(double length) { Add(length, 0); }
    // sweep > 0 turns left (counter-clockwise as x right, y up).
    void Arc(double radius, double sweepDegrees) {
        const double sweep = sweepDegrees * kPi / 180;
        Add(radius * std::fabs(sweep), (sweep > 0 ? 1 : -1) / radius);
    }
    void Shift(Vec by) {
        for (Piece& p : m_pieces)
            p.start = p.start + by;
        m_end = m_end + by;
    }
    double Length() const { return m_pieces.empty() ? 0 : m_pieces.back().s0 + m_pieces.back().length; }

    Vec At(double s) const {
        const Piece& p = PieceAt(s);
        return PointOn(p, std::clamp(s - p.s0, 0.0, p.length));
    }
    Vec Tangent(double s) const {
        const Piece& p = PieceAt(s);
        return Heading(p.heading + p.curvature * std::clamp(s - p.s0, 0.0, p.length));
    }

    // The nearest point of the line to p: its arc length, the signed distance along the left normal and the
    // offset along the tangent (non-zero only beyond the line's ends).
    void Foot(Vec p, double& s, double& normal, double& along) const {
        double best = 1e300;
        for (const Piece& piece : m_pieces) {
            const double t = NearestOn(piece, p);
            const Vec c = PointOn(piece, t);
            const Vec d = p - c;
            const double dist = Dot(d, d);
            if (dist < best) {
                best = dist;
                const Vec tangent = Heading(piece.heading + piece.curvature * t);
                s = piece.s0 + t;
                normal = Dot(d, LeftNormal(tangent));
                along = Dot(d, tangent);
            }
        }
    }

private:
    struct Piece {
        Vec start;
        double heading = 0, length = 0, curvature = 0, s0 = 0;
    };
    void Add(double length, double curvature) {
        Piece p{m_end, m_heading, length, curvature, Length()};
        m_pieces.push_back(p);
        m_end = PointOn(p, length);
        m_heading += curvature * length;
    }
    const Piece& PieceAt(double s) const {
        for (const Piece& p : m_pieces)
            if (s <= p.s0 + p.length)
                return p;
        return m_pieces.back();
    }
    static Vec PointOn(const Piece& p, double t) {
        if (p.curvature == 0)
            return p.start + t * Heading(p.heading);
        const double r = 1 / p.curvature; // signed
        const Vec centre = p.start + r * LeftNormal(Heading(p.heading));
        return centre - r * LeftNormal(Heading(p.heading + p.curvature * t));
    }
    static double NearestOn(const Piece& p, Vec q) {
        if (p.curvature == 0)
            return std::clamp(Dot(q - p.start, Heading(p.heading)), 0.0, p.length);
        const double r = 1 / p.curvature;
        const Vec centre = p.start + r * LeftNormal(Heading(p.heading));
        const Vec v = q - centre;
        // The heading at which the arc's point lies in the direction of q from the centre.
        const double h = p.curvature > 0 ? std::atan2(v.x, -v.y) : std::atan2(-v.x, v.y);
        const double half = p.curvature * p.length / 2;
        const double turned = std::remainder(h - p.heading - half, 2 * kPi) + half;
        return std::clamp(turned / p.curvature, 0.0, p.length);
    }

    std::vector<Piece> m_pieces;
    Vec m_end;
    double m_heading = 0;
};

enum class LesionShape { Plateau, Vee };

// The narrowing as a share of the healthy diameter: a plateau with cosine flanks, or a V with straight flanks
// (plateau 0). eccentric in -1..1: the lumen's centre moves to the left (> 0) or right of the vessel's so
// that at 1 that wall stays where the healthy wall is.
struct Lesion {
    LesionShape shape = LesionShape::Plateau;
    double depth = 0.5;   // share of the healthy diameter at the narrowest
    double plateau = 2.0; // mm
    double flank = 1.5;   // mm, each side
    double eccentric = 0;
};

// A side branch leaving the main vessel: angle between its direction and the main vessel's distal direction
// (> 0: to the left of travel), and the gap along the vessel between the lesion's shoulder and the nearer
// edge of the branch's ostium on the vessel's wall.
struct Branch {
    double width = 2.0;   // mm
    double angle = -40;   // degrees
    double gap = 2.0;     // mm
    bool proximal = true; // the branch leaves before the lesion
    double flare = 0.25;  // share the radius grows by at the ostium, merging the lumina smoothly
    double length = 40;   // mm
};

struct Rib {
    bool present = false;
    double offset = 0; // mm from the lesion, along the vessel
    double angle = 60; // degrees to the vessel
    double radius = 5; // mm
    double mu = 0.015; // per mm
};

struct Scene {
    double reference = 3.0; // mm, healthy diameter at the lesion's centre
    double taper = -0.012;  // mm per mm along the vessel
    double mu = 0.12;       // contrast-filled lumen, per mm
    Lesion lesion;
    bool hasLesion = true;
    std::vector<Branch> branches;
    Rib rib;
    // Soft tissue: line integral at the lesion, its gradient per mm, and a broad bump.
    double tissue = 0.6, tissueGradientX = 0.006, tissueGradientY = -0.004, bump = 0.12, bumpSigma = 10;
    // The course: straight, or an arc of `arcRadius` over `arcSweep` degrees between straight pieces.
    double heading = 23;  // degrees
    double arcRadius = 0; // mm, 0: straight
    double arcSweep = 90; // degrees, sign: turning side
};

// The drawn vessel, placed with the lesion's centre at `centre`.
class Vessel {
public:
    Vessel(const Scene& scene, Vec centre) : m_scene(scene), m_line(Vec{}, scene.heading) {
        const double lead = 40;
        m_line.Straight(lead);
        if (scene.arcRadius > 0) {
            m_line.Arc(scene.arcRadius, scene.arcSweep);
            m_lesionAt = lead + scene.arcRadius * std::fabs(scene.arcSweep) * kPi / 360;
        } else {
            m_lesionAt = lead;
        }
        m_line.Straight(lead);
        m_line.Shift(centre - m_line.At(m_lesionAt));
        for (const Branch& b : scene.branches)
            PlaceBranch(b);
    }

    const Centreline& Line() const { return m_line; }
    double LesionAt() const { return m_lesionAt; }
    double ProximalShoulder() const { return m_lesionAt - HalfExtent(); }
    double DistalShoulder() const { return m_lesionAt + HalfExtent(); }
    double HalfExtent() const {
        const Lesion& l = m_scene.lesion;
        return (l.shape == LesionShape::Vee ? 0 : l.plateau / 2) + l.flank;
    }

    double Healthy(double s) const { return m_scene.reference + m_scene.taper * (s - m_lesionAt); }
    double Narrowing(double s) const {
        if (!m_scene.hasLesion)
            return 0;
        const Lesion& l = m_scene.lesion;
        const double x = std::fabs(s - m_lesionAt);
        if (l.shape == LesionShape::Vee)
            return x >= l.flank ? 0 : l.depth * (1 - x / l.flank);
        const double intoFlank = x - l.plateau / 2;
        if (intoFlank <= 0)
            return l.depth;
        if (intoFlank >= l.flank)
            return 0;
        return l.depth * 0.5 * (1 + std::cos(kPi * intoFlank / l.flank));
    }
    double Diameter(double s) const { return Healthy(s) * (1 - Narrowing(s)); }
    double LumenOffset(double s) const { return m_scene.lesion.eccentric * (Healthy(s) - Diameter(s)) / 2; }

    // The path through the contrast-filled lumina (mm) along the beam at p; the branches' lumina and the
    // main one share the image plane as their middle, so their union's path is the longest of theirs.
    double Chord(Vec p) const {
        double s = 0, n = 0, along = 0;
        m_line.Foot(p, s, n, along);
        double chord = 0;
        if (std::fabs(along) < 1e-9) {
            const double r = Diameter(s) / 2, d = n - LumenOffset(s);
            if (std::fabs(d) < r)
                chord = 2 * std::sqrt(r * r - d * d);
        }
        for (const PlacedBranch& b : m_branches) {
            const double u = Dot(p - b.origin, b.direction);
            if (u < b.start || u > b.length)
                continue;
            const double d = Dot(p - b.origin, LeftNormal(b.direction));
            const double r = b.radius * (1 + b.flare * std::exp(-std::fabs(u - b.wall) / 0.6));
            if (std::fabs(d) < r)
                chord = std::max(chord, 2 * std::sqrt(r * r - d * d));
        }
        return chord;
    }

    // The background's line integral (soft tissue and rib) at p.
    double Background(Vec p, Vec centre) const {
        const Scene& sc = m_scene;
        const Vec d = p - centre;
        const Vec bumpAt = centre + Vec{7, 5};
        const Vec b = p - bumpAt;
        double a = sc.tissue + sc.tissueGradientX * d.x + sc.tissueGradientY * d.y +
                   sc.bump * std::exp(-Dot(b, b) / (2 * sc.bumpSigma * sc.bumpSigma));
        if (sc.rib.present) {
            const double s = m_lesionAt + sc.rib.offset;
            const Vec at = m_line.At(s);
            const Vec t = m_line.Tangent(s);
            const double turn = sc.rib.angle * kPi / 180;
            const Vec ribDirection = std::cos(turn) * t + std::sin(turn) * LeftNormal(t);
            const double across = Dot(p - at, LeftNormal(ribDirection));
            if (std::fabs(across) < sc.rib.radius)
                a += sc.rib.mu * 2 * std::sqrt(sc.rib.radius * sc.rib.radius - across * across);
        }
        return a;
    }

private:
    struct PlacedBranch {
        Vec origin, direction;
        double radius = 0, flare = 0, start = 0, wall = 0, length = 0;
    };

    void PlaceBranch(const Branch& b) {
        const double theta = std::fabs(b.angle) * kPi / 180;
        const double rb = b.width / 2, rbOstium = rb * (1 + b.flare);
        // Along the vessel from where the branch's axis leaves the main centreline: its axis crosses the wall
        // R / tan(theta) on, and its ostium spans rb / sin(theta) either side of that.
        double s = 0;
        for (int pass = 0; pass < 3; ++pass) { // the wall's radius depends a little on where the branch is
            const double radius = Healthy(s) / 2;
            const double centreToWall = radius / std::tan(theta);
            const double halfOstium = rbOstium / std::sin(theta);
            s = b.proximal ? ProximalShoulder() - b.gap - centreToWall - halfOstium
                           : DistalShoulder() + b.gap - centreToWall + halfOstium;
        }
        const double radius = Healthy(s) / 2;
        const Vec t = m_line.Tangent(s);
        const double side = b.angle > 0 ? 1 : -1;
        PlacedBranch placed;
        placed.origin = m_line.At(s);
        placed.direction = std::cos(theta) * t + side * std::sin(theta) * LeftNormal(t);
        placed.radius = rb;
        placed.flare = b.flare;
        placed.wall = radius / std::sin(theta);
        // The branch's lumen begins inside the main one, its cut end wholly within the healthy wall.
        placed.start = std::max(0.0, (0.9 * radius - rbOstium * std::cos(theta)) / std::sin(theta));
        placed.length = b.length;
        m_branches.push_back(placed);
    }

    Scene m_scene;
    Centreline m_line;
    double m_lesionAt = 0;
    std::vector<PlacedBranch> m_branches;
};

// The drawing's own figures, from the diameter function: the reference is the healthy (tapering) diameter at
// the narrowest point; the length is where the lumen is narrower than the healthy vessel at all, shoulder to
// shoulder, as the analysis counts a node narrower than its reference as stenosed.
struct Truth {
    double reference = 0, minimum = 0, reduction = 0, length = 0;
    double minimumAt = 0; // arc length
};

inline Truth DrawnTruth(const Vessel& v, bool hasLesion) {
    Truth t;
    double best = 1e9;
    for (double s = v.ProximalShoulder() - 1; s <= v.DistalShoulder() + 1; s += 0.001) {
        const double d = v.Diameter(s);
        if (d < best) {
            best = d;
            t.minimumAt = s;
        }
    }
    t.minimum = best;
    t.reference = v.Healthy(t.minimumAt);
    t.reduction = 100 * (1 - t.minimum / t.reference);
    t.length = hasLesion ? v.DistalShoulder() - v.ProximalShoulder() : 0;
    return t;
}

// The imaging chain, sizes in mm in the plane of the vessel.
struct Chain {
    double focalBox = 0.25;      // width of a square focal spot's blur; used when focalRing is 0
    double focalRing = 0;        // radius of a ring-shaped focal spot's blur
    double detectorSigma = 0.12; // the detector's narrow core
    double glareWeight = 0.07;   // share of the light in the long exponential tails
    double glareRange = 1.0;     // their decay length
    double scatterShare = 0.3;   // of the light reaching the detector
    double scatterSigma = 12;
};

// Correlated: the counting noise blurred by a 1-2-1 kernel each way with its variance per pixel restored
// (the pixel's SD as for the stated photons, the low-frequency noise that of 7.1 times fewer); Blurred: the
// same blur without the restoring, as the detector's spread passes the counting noise (the low-frequency
// noise that of the stated photons, the pixel's SD 0.375 times theirs).
enum class NoiseKind { None, White, Correlated, Blurred };
enum class Table { Linear, Log, Gamma };

struct Exposure {
    double photons = 4000; // counted at the median pixel
    NoiseKind noise = NoiseKind::White;
    double electronic = 0.25; // the electronic noise's SD, in units of the median pixel's photon noise
};

struct Storage {
    Table table = Table::Linear;
    int bits = 12;
    double gamma = 0.5;
    double maskRadius = 0; // pixels (the unsharp mask's Gaussian), 0: none
    double maskAmount = 0;
    int turn = 0; // 0, 90 or 180 degrees
};

struct Frame {
    int columns = 0, rows = 0;
    double columnSpacing = 0.2, rowSpacing = 0.2;
    std::vector<int16_t> stored;
};

// --- image operations on row-major pictures ---------------------------------------------------------------

// Separable convolution with a symmetric kernel (index 0 is the middle), edges clamped.
inline void ConvolveAxis(std::vector<double>& img, int w, int h, const std::vector<double>& k, bool alongX) {
    const int r = static_cast<int>(k.size()) - 1;
    std::vector<double> out(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = k[0] * img[static_cast<size_t>(y) * w + x];
            for (int i = 1; i <= r; ++i) {
                if (alongX)
                    sum += k[i] * (img[static_cast<size_t>(y) * w + std::clamp(x - i, 0, w - 1)] +
                                   img[static_cast<size_t>(y) * w + std::clamp(x + i, 0, w - 1)]);
                else
                    sum += k[i] * (img[static_cast<size_t>(std::clamp(y - i, 0, h - 1)) * w + x] +
                                   img[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x]);
            }
            out[static_cast<size_t>(y) * w + x] = sum;
        }
    img.swap(out);
}

inline std::vector<double> GaussianHalfKernel(double sigma) {
    const int r = std::max(1, static_cast<int>(std::ceil(3.5 * sigma)));
    std::vector<double> k(r + 1);
    double total = 0;
    for (int i = 0; i <= r; ++i) {
        k[i] = std::exp(-0.5 * i * i / (sigma * sigma));
        total += i == 0 ? k[i] : 2 * k[i];
    }
    for (double& v : k)
        v /= total;
    return k;
}

inline void GaussianBlur(std::vector<double>& img, int w, int h, double sigmaX, double sigmaY) {
    if (sigmaX > 0.05)
        ConvolveAxis(img, w, h, GaussianHalfKernel(sigmaX), true);
    if (sigmaY > 0.05)
        ConvolveAxis(img, w, h, GaussianHalfKernel(sigmaY), false);
}

// A box of `width` samples (fractional: the end samples weighted) as a half kernel.
inline std::vector<double> BoxHalfKernel(double width) {
    const double half = std::max(0.5, width / 2);
    const int r = static_cast<int>(std::ceil(half - 0.5));
    std::vector<double> k(r + 1, 1.0);
    k[r] = std::min(1.0, half - (r - 0.5));
    double total = 0;
    for (int i = 0; i <= r; ++i)
        total += i == 0 ? k[i] : 2 * k[i];
    for (double& v : k)
        v /= total;
    return k;
}

inline double Bilinear(const std::vector<double>& img, int w, int h, double x, double y) {
    x = std::clamp(x, 0.0, w - 1.0);
    y = std::clamp(y, 0.0, h - 1.0);
    const int x0 = std::min(static_cast<int>(x), w - 2), y0 = std::min(static_cast<int>(y), h - 2);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int xx, int yy) { return img[static_cast<size_t>(yy) * w + xx]; };
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
           fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// --- the frame ---------------------------------------------------------------------------------------------

// The share of the light passing each fine sample (kSuper x kSuper per pixel), the lesion at the frame's
// middle.
inline std::vector<double> Transmission(const Vessel& v, int fineW, int fineH, double dx, double dy,
                                        Vec centre, double mu, bool withBackground = true) {
    std::vector<double> t(static_cast<size_t>(fineW) * fineH);
    for (int y = 0; y < fineH; ++y)
        for (int x = 0; x < fineW; ++x) {
            const Vec p{(x + 0.5) * dx, (y + 0.5) * dy};
            const double a = mu * v.Chord(p) + (withBackground ? v.Background(p, centre) : 0);
            t[static_cast<size_t>(y) * fineW + x] = std::exp(-a);
        }
    return t;
}

// The focal spot's blur on the fine grid: a square box, or a ring (24 points on a circle).
inline void FocalSpot(std::vector<double>& fine, int w, int h, double dx, double dy, const Chain& c) {
    if (c.focalRing > 0) {
        std::vector<double> out(fine.size(), 0.0);
        const int n = 24;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * kPi * (k + 0.5) / n;
            const double ox = c.focalRing * std::cos(a) / dx, oy = c.focalRing * std::sin(a) / dy;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    out[static_cast<size_t>(y) * w + x] += Bilinear(fine, w, h, x + ox, y + oy) / n;
        }
        fine.swap(out);
    } else if (c.focalBox > 0) {
        ConvolveAxis(fine, w, h, BoxHalfKernel(c.focalBox / dx), true);
        ConvolveAxis(fine, w, h, BoxHalfKernel(c.focalBox / dy), false);
    }
}

// The detector: a narrow Gaussian core and exponential tails, exp(-r / range) over the plane.
inline void DetectorResponse(std::vector<double>& img, int w, int h, double sx, double sy, const Chain& c) {
    std::vector<double> core = img;
    GaussianBlur(core, w, h, c.detectorSigma / sx, c.detectorSigma / sy);
    if (c.glareWeight <= 0) {
        img.swap(core);
        return;
    }
    const int rx = static_cast<int>(std::ceil(6 * c.glareRange / sx));
    const int ry = static_cast<int>(std::ceil(6 * c.glareRange / sy));
    std::vector<double> k(static_cast<size_t>(2 * rx + 1) * (2 * ry + 1));
    double total = 0;
    for (int j = -ry; j <= ry; ++j)
        for (int i = -rx; i <= rx; ++i) {
            const double r = std::hypot(i * sx, j * sy);
            const double v = r > 6 * c.glareRange ? 0 : std::exp(-r / c.glareRange);
            k[static_cast<size_t>(j + ry) * (2 * rx + 1) + (i + rx)] = v;
            total += v;
        }
    std::vector<double> glare(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int j = -ry; j <= ry; ++j) {
                const double* row = &img[static_cast<size_t>(std::clamp(y + j, 0, h - 1)) * w];
                const double* kr = &k[static_cast<size_t>(j + ry) * (2 * rx + 1) + rx];
                for (int i = -rx; i <= rx; ++i)
                    sum += kr[i] * row[std::clamp(x + i, 0, w - 1)];
            }
            glare[static_cast<size_t>(y) * w + x] = sum / total;
        }
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = (1 - c.glareWeight) * core[i] + c.glareWeight * glare[i];
}

// The mean photon counts of every pixel, before noise: the drawn frame through the chain, scaled so that the
// median pixel counts `photons`.
struct MeanFrame {
    int columns = 0, rows = 0;
    double columnSpacing = 0.2, rowSpacing = 0.2;
    std::vector<double> counts;
    Vec centre;
};

inline MeanFrame RenderMean(const Vessel& v, const Scene& scene, const Chain& chain, int columns, int rows,
                            double sx, double sy, Vec centre, double photons) {
    MeanFrame m{columns, rows, sx, sy, {}, centre};
    const int fw = columns * kSuper, fh = rows * kSuper;
    const double dx = sx / kSuper, dy = sy / kSuper;
    std::vector<double> fine = Transmission(v, fw, fh, dx, dy, centre, scene.mu);
    FocalSpot(fine, fw, fh, dx, dy, chain);
    // The pixel integrates the light over its area.
    std::vector<double> primary(static_cast<size_t>(columns) * rows, 0.0);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            primary[static_cast<size_t>(y / kSuper) * columns + x / kSuper] +=
                fine[static_cast<size_t>(y) * fw + x] / (kSuper * kSuper);
    // Scatter: a veil following the primary light at a wide blur, `scatterShare` of what reaches the
    // detector.
    std::vector<double> veil = primary;
    GaussianBlur(veil, columns, rows, chain.scatterSigma / sx, chain.scatterSigma / sy);
    const double k = chain.scatterShare / (1 - chain.scatterShare);
    for (size_t i = 0; i < primary.size(); ++i)
        primary[i] += k * veil[i];
    DetectorResponse(primary, columns, rows, sx, sy, chain);
    std::vector<double> sorted = primary;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double scale = photons / sorted[sorted.size() / 2];
    for (double& c : primary)
        c *= scale;
    m.counts = std::move(primary);
    return m;
}

// One realisation of the counts: Poisson counting (its fluctuations blurred by the detector for correlated
// noise, their variance kept), then the electronic noise.
inline std::vector<double> Realise(const MeanFrame& m, const Exposure& e, std::mt19937_64& rng) {
    std::vector<double> c = m.counts;
    if (e.noise == NoiseKind::None)
        return c;
    std::vector<double> n(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
        std::poisson_distribution<long> counts(std::max(c[i], 1e-6));
        n[i] = static_cast<double>(counts(rng)) - c[i];
    }
    if (e.noise == NoiseKind::Correlated || e.noise == NoiseKind::Blurred) {
        // A 1-2-1 kernel along each axis: neighbours correlate by 2/3, diagonals by 4/9; the sum of squares
        // of the weights is (3/8)^2.
        const std::vector<double> k{0.5, 0.25};
        ConvolveAxis(n, m.columns, m.rows, k, true);
        ConvolveAxis(n, m.columns, m.rows, k, false);
        if (e.noise == NoiseKind::Correlated)
            for (double& v : n)
                v *= 8.0 / 3.0;
    }
    std::normal_distribution<double> electronic(0, e.electronic * std::sqrt(e.photons));
    for (size_t i = 0; i < c.size(); ++i)
        c[i] += n[i] + electronic(rng);
    return c;
}

// The window the storage table maps to its full range, fixed by the mean frame (not the realisation).
struct Window {
    double low = 0, high = 1;
};

inline Window StorageWindow(const MeanFrame& m, const Storage& st, const Exposure& e) {
    const auto [lo, hi] = std::minmax_element(m.counts.begin(), m.counts.end());
    const double noise = std::sqrt(*hi) + e.electronic * std::sqrt(e.photons);
    Window w;
    w.high = *hi + 4.5 * noise;
    w.low = st.table == Table::Linear && st.bits >= 12 ? 0 : std::max(1.0, 0.6 * *lo - 4.5 * noise);
    return w;
}

inline Frame Store(const std::vector<double>& counts, const MeanFrame& m, const Storage& st,
                   const Window& w) {
    const double top = std::pow(2.0, st.bits) - 1;
    std::vector<double> v(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        const double c = std::max(counts[i], w.low * 0.5 + 0.5);
        double x = 0;
        switch (st.table) {
        case Table::Linear:
            x = (c - w.low) / (w.high - w.low);
            break;
        case Table::Log:
            x = std::log(c / w.low) / std::log(w.high / w.low);
            break;
        case Table::Gamma:
            x = std::pow(std::max(0.0, (c - w.low) / (w.high - w.low)), st.gamma);
            break;
        }
        v[i] = top * x;
    }
    if (st.maskRadius > 0 && st.maskAmount > 0) {
        std::vector<double> blurred = v;
        GaussianBlur(blurred, m.columns, m.rows, st.maskRadius, st.maskRadius);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] += st.maskAmount * (v[i] - blurred[i]);
    }
    Frame f{m.columns, m.rows, m.columnSpacing, m.rowSpacing, {}};
    f.stored.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        f.stored[i] = static_cast<int16_t>(std::clamp(std::lround(v[i]), 0L, static_cast<long>(top)));
    return f;
}

// The frame and a pixel position turned by 90 (counter-clockwise as stored) or 180 degrees.
inline Frame Turn(const Frame& f, int degrees) {
    if (degrees == 0)
        return f;
    Frame t = f;
    if (degrees == 180) {
        std::reverse(t.stored.begin(), t.stored.end());
        return t;
    }
    t.columns = f.rows;
    t.rows = f.columns;
    t.columnSpacing = f.rowSpacing;
    t.rowSpacing = f.columnSpacing;
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.columns; ++x)
            t.stored[static_cast<size_t>(f.columns - 1 - x) * t.columns + y] =
                f.stored[static_cast<size_t>(y) * f.columns + x];
    return t;
}

struct Pixel {
    int x = 0, y = 0;
};

inline Pixel TurnPixel(Pixel p, int columns, int rows, int degrees) {
    if (degrees == 180)
        return {columns - 1 - p.x, rows - 1 - p.y};
    if (degrees == 90)
        return {p.y, columns - 1 - p.x};
    return p;
}

// Clicks as a person makes them: at the given arc lengths, off the centreline by 0.3 to 0.5 mm to either
// side (at most a quarter of the lumen there), in the pixel under the point.
inline std::vector<Pixel> Clicks(const Vessel& v, const std::vector<double>& at, double sx, double sy,
                                 std::mt19937_64& rng) {
    std::uniform_real_distribution<double> off(0.3, 0.5);
    std::bernoulli_distribution side(0.5);
    std::vector<Pixel> clicks;
    for (double s : at) {
        const double d = std::min(off(rng), 0.25 * v.Diameter(s)) * (side(rng) ? 1 : -1);
        const Vec p = v.Line().At(s) + (d + v.LumenOffset(s)) * LeftNormal(v.Line().Tangent(s));
        clicks.push_back({static_cast<int>(std::floor(p.x / sx)), static_cast<int>(std::floor(p.y / sy))});
    }
    return clicks;
}

} // namespace outside
