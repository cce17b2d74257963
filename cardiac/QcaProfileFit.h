#pragma once
// A vessel's width from the frame's profile across it, by fitting the picture an X-ray chain makes of a
// contrast-filled tube: the darkness is the path through the tube (round) or even across it, blurred by the
// chain's Gaussian, over a background that may slope. Fitting the whole profile, not its steepest points,
// keeps the width right where the two borders' blurs overlap and spreads the noise of every sample.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

enum class QcaVesselKind { Round, Even };

// The samples of one profile across the vessel: `count` values every `step` pixels, the middle sample at
// offset 0, dark vessel on a brighter background.
struct QcaProfileSamples {
    const double* values = nullptr;
    int count = 0;
    double step = 0.5;
};

constexpr int kQcaMostSteps = 2; // a band of bone crossing a profile has two edges

struct QcaProfileFit {
    bool valid = false;  // a vessel, darker than its background, was found
    double centre = 0;   // offset from the profile's middle, pixels
    double width = 0;    // the tube's diameter, pixels
    double darkness = 0; // the model's amplitude: per pixel of path (round) or across the tube (even)
    double background = 0, slope = 0; // the background at the middle, and its change per pixel
    double residual = 0;              // sum of squared residuals
    double noise = 0;                 // the residuals' standard deviation per sample
    double contrast = 0;              // the amplitude over its standard error
    // Steps of the background, blurred by the chain (the edges of a bone or of the diaphragm crossing the
    // profile): their heights and offsets.
    int steps = 0;
    double step[kQcaMostSteps] = {}, stepAt[kQcaMostSteps] = {};
    // Seen through an unsharp mask (QcaProfileKnown::haloSigma): the share of the detail it added back,
    // the tube's picture being (1 + halo) times the blurred tube less halo times its halo's.
    double halo = 0;
};

// What is known of a profile beside its samples: the tube's darkness (0: fitted), and the offsets of steps
// in its background. With a halo's blur, the profile is taken as stored after an unsharp mask: the tube's
// picture blurred by that wider Gaussian is a second term, its amplitude fitted (QcaProfileFit::halo); the
// darkness is then fitted and the background has no steps.
struct QcaProfileKnown {
    double darkness = 0;
    int steps = 0;
    double stepAt[kQcaMostSteps] = {};
    double haloSigma = 0; // pixels: the chain's blur and the mask's Gaussian together; 0: no mask
};

// A step of the background: its offset, and the sum of squares it explains (0: none found).
struct QcaBackgroundStep {
    double at = 0;
    double explained = 0;
};

// The tube's darkness profile of unit amplitude at offset x from its centre: round, the path through a
// tube of radius r blurred by a Gaussian of `sigma` (pixels); even, the blurred band of half-width r.
double QcaTubeDarkness(QcaVesselKind kind, double x, double r, double sigma);

// The fitted picture at offset x from the profile's middle.
double QcaTubeModel(const QcaProfileFit& fit, QcaVesselKind kind, double sigma, double x);

// The narrowest width a fit without a start looks over first, a share of the expected width.
constexpr double kQcaNarrowestLooked = 0.1;

// Least-squares fit of the tube over a sloping background: centre within `centreRange` of the middle,
// width below `widthLimit`. Without `start`, widths from a tenth to twice `expectedWidth` are looked over
// first; with it, the fit goes on from there. With a known darkness only the centre, the width and the
// background are fitted: a faint lumen's width no longer trades against its darkness; with known steps the
// background steps there as well as sloping. Not valid when no tube darker than its background fits.
QcaProfileFit FitTubeProfile(const QcaProfileSamples& profile, QcaVesselKind kind, double sigma,
                             double expectedWidth, double centreRange, double widthLimit,
                             const QcaProfileFit* start = nullptr, const QcaProfileKnown& known = {});

// Where one more step of the background, blurred by `sigma`, would explain most of what a fit of the tube
// left unexplained, away from the tube and from the fit's steps.
QcaBackgroundStep FindBackgroundStep(const QcaProfileSamples& profile, const QcaProfileFit& fit,
                                     QcaVesselKind kind, double sigma);

// The sum of squared residuals of the best background and amplitude for a given centre and width.
double TubeResidual(const QcaProfileSamples& profile, QcaVesselKind kind, double sigma, double centre,
                    double width, QcaProfileFit* fit = nullptr, const QcaProfileKnown& known = {});

// The least-squares fit of `count` samples by `terms` terms (values[k][i], at most kQcaMostLinearTerms):
// the sum of squared residuals, HUGE_VAL when the terms cannot be told apart; the amplitudes in `fitted`.
constexpr int kQcaMostLinearTerms = 10;
double QcaFitTerms(int terms, const double* const* values, const double* samples, int count, double* fitted);

// Solves the 3 x 3 normal equations m b = r of a least-squares fit; false when they are singular, or as
// good as singular: the points do not tell the three terms apart.
bool QcaSolve3(const double m[3][3], const double r[3], double b[3]);
// The middle value (the upper one of an even count); 0 for none.
double QcaMedian(std::vector<double> values);

// A point of two variables and the cost there.
struct QcaSimplexPoint {
    double x = 0, y = 0, f = HUGE_VAL;
};
// The least of cost(x, y) by the Nelder-Mead simplex from `start` (its cost known), first stepping dx and dy,
// until the simplex spans less than `settled` along each variable, after `iterations` steps, or once
// `evaluations` costs were taken.
template <typename Cost>
QcaSimplexPoint QcaLeastBySimplex(Cost&& cost, QcaSimplexPoint start, double dx, double dy, double settled,
                                  int iterations, int evaluations) {
    QcaSimplexPoint s[3] = {start, {start.x + dx, start.y, 0}, {start.x, start.y + dy, 0}};
    s[1].f = cost(s[1].x, s[1].y);
    s[2].f = cost(s[2].x, s[2].y);
    int evaluated = 3;
    const auto order = [&s] {
        std::sort(s, s + 3, [](const QcaSimplexPoint& a, const QcaSimplexPoint& b) { return a.f < b.f; });
    };
    for (int iteration = 0; iteration < iterations && evaluated < evaluations; ++iteration) {
        order();
        const double size = std::max(std::fabs(s[1].x - s[0].x) + std::fabs(s[2].x - s[0].x),
                                     std::fabs(s[1].y - s[0].y) + std::fabs(s[2].y - s[0].y));
        if (size < settled)
            break;
        const double mx = (s[0].x + s[1].x) / 2, my = (s[0].y + s[1].y) / 2;
        const auto at = [&](double t) {
            QcaSimplexPoint p{mx + t * (s[2].x - mx), my + t * (s[2].y - my), 0};
            p.f = cost(p.x, p.y);
            ++evaluated;
            return p;
        };
        const QcaSimplexPoint reflected = at(-1);
        if (reflected.f < s[0].f) {
            const QcaSimplexPoint expanded = at(-2);
            s[2] = expanded.f < reflected.f ? expanded : reflected;
        } else if (reflected.f < s[1].f) {
            s[2] = reflected;
        } else {
            const QcaSimplexPoint contracted = reflected.f < s[2].f ? at(-0.5) : at(0.5);
            if (contracted.f < std::min(reflected.f, s[2].f)) {
                s[2] = contracted;
            } else {
                for (int k = 1; k < 3; ++k) {
                    s[k].x = (s[k].x + s[0].x) / 2;
                    s[k].y = (s[k].y + s[0].y) / 2;
                    s[k].f = cost(s[k].x, s[k].y);
                    ++evaluated;
                }
            }
        }
    }
    order();
    return s[0];
}
