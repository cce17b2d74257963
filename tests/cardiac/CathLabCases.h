#pragma once
// The table of catheterisation-laboratory frames the stenosis analysis is judged on, how one frame is
// analysed, and the judgement of one read against the drawn truth. Shared by the accuracy test
// (test_qca_cathlab.cpp) and the tuning report (qca_cathlab_report.cpp), so both count passes alike.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaCalibration.h"
#include "cardiac/QcaReport.h"
#include "tests/cardiac/CathLabPhantom.h"

namespace cathlab {

// Noise-free (the seed moves only the clicks); white photon noise at 4,000 photons per pixel (contrast to
// noise about 19 at a 3 mm vessel); the same counted noise blurred by the detector (correlated, about 67);
// counted noise blurred by the detector at the scene's own photons and blur (cine on a flat detector);
// fluoroscopy, a contrast to noise of 5 to 10 at the reference diameter.
enum class Noise { Free, White, Detector, Cine, Fluoroscopy };
// What a right read is: the figures within tolerance; those or a minimum reported as not resolved (with a
// bound on the reduction that holds); always not resolved; a healthy vessel (no stenosis, length irrelevant).
enum class Expect { Measured, RightOrUnresolved, Unresolved, Healthy };

// One realisation of a drawn family: its scene, noise included, and what was drawn, in words.
struct Drawn {
    Scene scene;
    std::string what;
};
// Draws a realisation's scene from a random stream of its own, apart from the noise's and the clicks'.
using SceneDraw = std::function<Drawn(Phantom::Random&)>;

struct Case {
    std::string name;
    Scene scene; // a drawn family's: unused
    // A drawn family (CathLabDrawnCases.h): each seed's scene is drawn anew; the truth is its own drawing's.
    SceneDraw draw;
    // No read's figures grossly wrong with nothing said (a minimum off by more than 0.3 mm, a reduction by
    // more than 10 points), and no lumen wider than the limit said too narrow, in any realisation.
    bool neverGrossUnsaid = false;
    // Nothing may be said of a read whose figures are right (where only the 8-bit steps are noise).
    bool silentOnRight = false;
    Noise noise = Noise::Free;
    Expect expect = Expect::Measured;
    int seeds = 3;
    int mustPass = 3; // of `seeds`
    double cnr = 0;   // fluoroscopy's contrast to noise
    double minimumTolerance = 0.2; // mm
    // Judged against the mean diameter where the segment's ends are measured (Truth::endsReference): a
    // lesion reaching a click leaves no healthy vessel there, and the reference is taken there all the same.
    bool endsReference = false;
    // Fluoroscopy judged as cine: a verdict may not withhold figures that are right.
    bool strictVerdicts = false;
};

constexpr double kDiameterTolerance = 0.2; // mm
constexpr double kReductionTolerance = 5;  // points
constexpr double kLengthTolerance = 1;     // mm
constexpr double kCalibrationTolerance = 0.02;
constexpr double kWhitePhotons = 4000;

inline const char* NoiseName(Noise n) {
    switch (n) {
    case Noise::Free: return "noise-free";
    case Noise::White: return "white N=4000";
    case Noise::Detector: return "detector-correlated N=4000";
    case Noise::Cine: return "detector-correlated";
    case Noise::Fluoroscopy: return "fluoroscopy";
    }
    return "?";
}

// The photons per pixel at I0 that give a contrast to noise of `cnr` at a vessel of `diameter` mm.
inline double PhotonsFor(double cnr, double diameter, double mu) {
    const double contrast = 1 - std::exp(-mu * diameter);
    return cnr * cnr / (contrast * contrast);
}

// Fluoroscopy's faintest frames: a contrast to noise of 5.
constexpr double kFaintestFluoroscopy = 5;

// The contrast to noise of a scene counted at its photons, as fluoroscopy's is defined (PhotonsFor).
inline double CountedCnr(const Scene& s) {
    return (1 - std::exp(-s.mu * (s.proximal + s.distal) / 2)) * std::sqrt(s.photons);
}

inline Case Make(std::string name, Scene scene, Noise noise, Expect expect = Expect::Measured,
                 double cnr = 0) {
    Case c;
    c.name = std::move(name);
    c.noise = noise;
    c.expect = expect;
    c.cnr = cnr;
    switch (noise) {
    case Noise::Free:
        c.seeds = c.mustPass = 3;
        break;
    case Noise::White:
        scene.photons = kWhitePhotons;
        c.seeds = 10;
        c.mustPass = 8;
        break;
    case Noise::Detector:
        scene.photons = kWhitePhotons;
        scene.detectorBlur = 1.0;
        c.seeds = 10;
        c.mustPass = 9;
        break;
    case Noise::Cine: // the scene's photons and detector blur
        c.seeds = 10;
        c.mustPass = 9;
        break;
    case Noise::Fluoroscopy:
        scene.photons = PhotonsFor(cnr, (scene.proximal + scene.distal) / 2, scene.mu);
        c.seeds = c.mustPass = 10;
        break;
    }
    // A lumen below the pixel's reach is said so in every realisation: more of them are drawn.
    if (expect == Expect::Unresolved && noise != Noise::Free)
        c.seeds = c.mustPass = 30;
    c.scene = std::move(scene);
    return c;
}

// A 30 mm straight segment of a 3.0 mm vessel at 20 degrees, lesion in the middle.
inline Scene Vessel(double pixel = 0.2, double diameter = 3.0) {
    Scene s;
    s.pieces = {Piece{30}};
    s.heading = 20;
    s.proximal = s.distal = diameter;
    s.rowSpacing = s.columnSpacing = pixel;
    s.lesion.at = 15;
    return s;
}
inline Scene VShaped(double reduction, double pixel = 0.2, double diameter = 3.0, double flank = 2.0) {
    Scene s = Vessel(pixel, diameter);
    s.lesion.shape = LesionShape::V;
    s.lesion.reduction = reduction;
    s.lesion.flank = flank;
    return s;
}
inline Scene Plateau(double reduction, double pixel = 0.2, double diameter = 3.0, double length = 6,
                     double flank = 1.5) {
    Scene s = Vessel(pixel, diameter);
    s.lesion.shape = LesionShape::Plateau;
    s.lesion.reduction = reduction;
    s.lesion.length = length;
    s.lesion.flank = flank;
    return s;
}
// 5 mm straight, an arc of `length` mm turning `turn`, 5 mm straight; the lesion in the arc's middle.
inline Scene OnArc(Scene s, double radius, double length, int turn) {
    s.pieces = {Piece{5}, Piece{length, radius, turn}, Piece{5}};
    s.lesion.at = 5 + length / 2;
    return s;
}

// Counted at `photons` a pixel and blurred over `detectorBlur` pixels by the detector after the counting.
inline Scene Counted(Scene s, double photons, double detectorBlur = 1.0) {
    s.photons = photons;
    s.detectorBlur = detectorBlur;
    return s;
}
// Kept as cath-lab cine is: through a look-up table to 8 bits, its edges enhanced by an unsharp mask.
inline Scene Enhanced(Scene s, Storage storage, double radius, double amount) {
    s.storage = storage;
    s.bits = 8;
    s.unsharpRadius = radius;
    s.unsharpAmount = amount;
    return s;
}
inline Case WithMinimumTolerance(Case c, double tolerance) {
    c.minimumTolerance = tolerance;
    return c;
}

// A 6 mm plateau of `reduction` whose middle lies `at` mm along the 30 mm segment.
inline Scene PlateauAt(double reduction, double at) {
    Scene s = Plateau(reduction);
    s.lesion.at = at;
    return s;
}
// A V-shaped lesion of 3.0 mm with straight flanks meeting at a sharp tip.
inline Scene SharpV(double reduction, double pixel, double flank) {
    Scene s = VShaped(reduction, pixel, 3.0, flank);
    s.lesion.smooth = false;
    return s;
}
// Two lesions: a V-shaped one of 50 % at `vAt` and a 6 mm plateau of 70 % at `plateauAt`.
inline Scene Tandem(double vAt, double plateauAt) {
    Scene s = PlateauAt(70, plateauAt);
    s.second.shape = LesionShape::V;
    s.second.reduction = 50;
    s.second.flank = 2;
    s.second.at = vAt;
    return s;
}
inline Scene Scattered(Scene s, double share) {
    s.scatter = share;
    return s;
}
// The focal spot's uniform square of `spot` mm alone, with no Gaussian blur.
inline Scene FocalSpot(Scene s, double spot) {
    s.blur = 0;
    s.focalSpot = spot;
    return s;
}
inline Scene Moving(Scene s, double motion, double angle) {
    s.motion = motion;
    s.motionAngle = angle;
    return s;
}
inline Case EndsReference(Case c) {
    c.endsReference = true;
    return c;
}
inline Case StrictVerdicts(Case c) {
    c.strictVerdicts = true;
    return c;
}
inline Case SilentOnRight(Case c) {
    c.silentOnRight = true;
    return c;
}
// The two ostial places of a 6 mm plateau: its start 2 mm after the first click (1.5 mm into the segment),
// its end 2 mm before the last.
constexpr double kOstialFirst = 1.5 + 2 + 3, kOstialLast = 30 - kOstialFirst;

inline std::vector<Case> Cases() {
    std::vector<Case> t;
    const auto add = [&t](Case c) { t.push_back(std::move(c)); };
    const Noise F = Noise::Free, W = Noise::White, D = Noise::Detector, C = Noise::Cine,
                X = Noise::Fluoroscopy;
    // The lesion's shape and the pixel size.
    add(Make("V 50% 3.0 mm, 0.1 mm pixels", VShaped(50, 0.1), F));
    add(Make("V 50% 3.0 mm, 0.2 mm pixels", VShaped(50, 0.2), F));
    {
        Scene s = VShaped(50, 0.3);
        s.catheter = true;
        add(Make("V 50% 3.0 mm, 0.3 mm pixels, catheter", s, F));
    }
    add(Make("V 70% 3.0 mm, 0.1 mm pixels", VShaped(70, 0.1), F));
    add(Make("V 70% 3.0 mm, 0.2 mm pixels", VShaped(70, 0.2), F));
    add(Make("V 70% 3.0 mm, 0.3 mm pixels", VShaped(70, 0.3), F));
    {
        Scene s = VShaped(50, 0.2, 3.0, 2.5);
        s.lesion.smooth = false;
        add(Make("V 50% straight flanks of 2.5 mm", s, F));
    }
    {
        Scene s = VShaped(60, 0.15, 3.0, 1.5);
        s.heading = 75;
        add(Make("V 60% flanks of 1.5 mm, 0.15 mm pixels, 75 deg", s, F));
    }
    add(Make("plateau 50% 6 mm, 0.2 mm pixels", Plateau(50), F));
    {
        Scene s = Plateau(70, 0.15, 3.5, 8, 2.0);
        s.heading = -35;
        add(Make("plateau 70% 8 mm on 3.5 mm, 0.15 mm pixels", s, F));
    }
    add(Make("plateau 40% 5 mm on 2.0 mm, 0.1 mm pixels", Plateau(40, 0.1, 2.0, 5, 1.5), F));
    {
        // A notch a little deeper than the plateau it lies in is the lesion's minimum, not the floor's.
        Scene s = Plateau(50, 0.2, 3.0, 8, 1.5);
        s.lesion.notch = 62;
        add(Make("plateau 50% 8 mm with a notch to 62%", s, F));
        add(Make("plateau 50% 8 mm with a notch to 62%, white noise", s, W));
    }
    // Curved vessels.
    add(Make("arc 15 mm: 60% on 2.5 mm", OnArc(Plateau(60, 0.2, 2.5), 15, 20, 1), F));
    add(Make("arc 15 mm: V 60% on 2.5 mm", OnArc(VShaped(60, 0.2, 2.5), 15, 20, 1), F));
    add(Make("arc 25 mm: 50% on 3.0 mm", OnArc(VShaped(50), 25, 20, 1), F));
    add(Make("arc 40 mm turning right: 70% on 3.0 mm", OnArc(Plateau(70), 40, 20, -1), F));
    {
        Scene s = Plateau(50);
        s.pieces = {Piece{4}, Piece{14, 25, 1}, Piece{14, 25, -1}, Piece{4}};
        s.lesion.at = 25;
        s.middleClick = 18;
        add(Make("S-bend 25/25 mm: 50% on the second arc, middle click", s, F));
    }
    // The vessel's own shape.
    {
        Scene s = Plateau(50);
        s.proximal = 3.5;
        s.distal = 2.5;
        add(Make("taper 3.5 -> 2.5 mm, 50% in the middle", s, F));
    }
    {
        Scene s = Plateau(50);
        s.lesion.eccentric = 1;
        add(Make("eccentric 50%, left wall in", s, F));
    }
    {
        Scene s = VShaped(70);
        s.lesion.eccentric = -1;
        add(Make("eccentric 70% V, right wall in", s, F));
    }
    // Surroundings.
    {
        Scene s = VShaped(50);
        s.gradient = 0.2;
        add(Make("background gradient 20%", s, F));
    }
    {
        Scene s = VShaped(50);
        s.rib.width = 5;
        s.rib.at = 15;
        add(Make("rib band 5 mm over the lesion", s, F));
    }
    {
        Scene s = VShaped(70);
        s.rib.width = 3;
        s.rib.angle = 45;
        s.rib.at = 13.5;
        add(Make("rib band 3 mm at 45 deg across the lesion's flank, white noise", s, W));
        s.rowSpacing = 0.25;
        s.heading = 35;
        s.rib.angle = -50;
        add(Make("rib band 3 mm at -50 deg across the flank, 0.25 x 0.2 mm pixels", s, F));
    }
    // Bands of other widths and angles over a V lesion's tip, beside a branch and on an arc.
    {
        const auto band = [](Scene s, double width, double angle, double at) {
            s.rib.width = width;
            s.rib.angle = angle;
            s.rib.at = at;
            return s;
        };
        add(Make("rib band 3 mm at 30 deg across the tip, white noise", band(VShaped(70), 3, 30, 14), W));
        add(Make("rib band 3 mm at -35 deg across the tip", band(VShaped(70), 3, -35, 14), F));
        add(Make("rib band 1.5 mm at 45 deg across the tip, detector noise", band(VShaped(70), 1.5, 45, 14),
                 D));
        add(Make("rib band 6 mm at 45 deg over the lesion, detector noise", band(VShaped(70), 6, 45, 14), D));
        add(Make("rib band 3 mm at 45 deg, 0.1 mm pixels, white noise", band(VShaped(70, 0.1), 3, 45, 13.5),
                 W));
        add(Make("rib band 3 mm at 45 deg, 0.3 mm pixels, white noise", band(VShaped(70, 0.3), 3, 45, 13.5),
                 W));
        Scene branched = band(VShaped(50), 3, 45, 13.5);
        branched.branches = {Branch{1.0, 1.5, 45, true, 1}};
        add(Make("rib band 3 mm at 45 deg beside a branch", branched, F));
        Scene arc = OnArc(VShaped(60), 25, 20, 1);
        add(Make("rib band 3 mm at 50 deg over a lesion on an arc of 25 mm, white noise",
                 band(arc, 3, 50, arc.lesion.at - 1), W));
        Scene sloped = band(VShaped(70), 3, 45, 14);
        sloped.gradient = 0.2;
        add(Make("rib band 3 mm at 45 deg over a 20% background gradient, white noise", sloped, W));
    }
    // The diaphragm's edge crossing the lesion.
    {
        Scene s = VShaped(70);
        s.diaphragm.on = true;
        s.diaphragm.offset = 0;
        s.diaphragm.angle = 90;
        add(Make("diaphragm edge across the tip at 90 deg", s, F));
        s.diaphragm.angle = 40;
        add(Make("diaphragm edge across the tip at 40 deg, white noise", s, W));
    }
    {
        Scene s = Plateau(50);
        s.rib.width = 8;
        s.rib.angle = 100;
        add(Make("rib band 8 mm at 100 deg over a plateau, detector noise", s, D));
    }
    {
        Scene s = Plateau(50);
        s.diaphragm.on = true;
        s.diaphragm.at = 15;
        add(Make("diaphragm edge 3.5 mm beside the lesion", s, F));
        add(Make("diaphragm edge 3.5 mm beside the lesion, white noise", s, W));
    }
    {
        Scene s = Plateau(50);
        s.branches = {Branch{1.0, 1.5, 45, true, 1}};
        add(Make("side branch 1.5 mm, 45 deg, 1 mm past the lesion", s, F));
    }
    {
        Scene s = VShaped(70);
        s.branches = {Branch{2.0, 2.0, 60, false, -1}};
        add(Make("side branch 2.0 mm, 60 deg, 2 mm before the lesion", s, F));
    }
    {
        Scene s = Plateau(50);
        s.branches = {Branch{1.0, 1.0, 30, false, 1}, Branch{1.5, 1.5, 50, true, -1}};
        add(Make("side branches 1.0 and 1.5 mm on both sides", s, F));
    }
    // The detector and the picture's geometry.
    {
        Scene s = VShaped(50);
        s.bits = 12;
        add(Make("12-bit", s, W));
    }
    {
        Scene s = VShaped(50);
        s.bits = 8;
        add(Make("8-bit", s, W));
    }
    {
        Scene s = VShaped(50);
        s.rowSpacing = 0.2;
        s.columnSpacing = 0.25;
        s.catheter = true;
        add(Make("pixels 0.2 (rows) x 0.25 (columns) mm, catheter", s, F));
    }
    {
        Scene s = Plateau(60);
        s.turn = 30;
        add(Make("picture turned 30 deg", s, F));
    }
    {
        Scene s = VShaped(50);
        s.turn = 125;
        s.rowSpacing = 0.25;
        s.columnSpacing = 0.2;
        add(Make("picture turned 125 deg, pixels 0.25 x 0.2 mm", s, F));
    }
    // No lesion, and lumens at and below what the pixels resolve.
    add(Make("healthy 3.0 mm", Vessel(), F, Expect::Healthy));
    add(Make("near the limit: 0.75 mm in 3.0 mm, 0.2 mm pixels", Plateau(75), F, Expect::RightOrUnresolved));
    add(Make("near the limit: 0.6 mm in 3.0 mm, 0.2 mm pixels", Plateau(80), F, Expect::RightOrUnresolved));
    add(Make("below the limit: 0.3 mm in 3.0 mm, 0.3 mm pixels", Plateau(90, 0.3), F, Expect::Unresolved));
    add(Make("below the limit: V 0.3 mm in 3.0 mm, 0.3 mm pixels", VShaped(90, 0.3), F, Expect::Unresolved));
    add(Make("below the limit: V 0.3 mm in 1.5 mm, 0.3 mm pixels", VShaped(80, 0.3, 1.5), F,
             Expect::Unresolved));
    // White photon noise.
    add(Make("V 50%, white noise", VShaped(50), W));
    add(Make("V 70%, white noise", VShaped(70), W));
    add(Make("plateau 50%, 0.1 mm pixels, white noise", Plateau(50, 0.1), W));
    add(Make("arc 15 mm: 60% on 2.5 mm, white noise", OnArc(Plateau(60, 0.2, 2.5), 15, 20, 1), W));
    {
        Scene s = Plateau(50);
        s.proximal = 3.5;
        s.distal = 2.5;
        add(Make("taper 3.5 -> 2.5 mm, white noise", s, W));
    }
    add(Make("healthy 3.0 mm, white noise", Vessel(), W, Expect::Healthy));
    {
        Scene s = VShaped(50);
        s.catheter = true;
        add(Make("V 50% with catheter, white noise", s, W));
    }
    add(Make("below the limit: 0.3 mm at 0.3 mm pixels, white noise", Plateau(90, 0.3), W,
             Expect::Unresolved));
    // Detector-correlated noise.
    add(Make("V 50%, detector noise", VShaped(50), D));
    add(Make("V 70%, detector noise", VShaped(70), D));
    add(Make("arc 25 mm: 50%, detector noise", OnArc(VShaped(50), 25, 20, 1), D));
    add(Make("healthy 3.0 mm, detector noise", Vessel(), D, Expect::Healthy));
    {
        Scene s = Plateau(50, 0.15);
        s.catheter = true;
        add(Make("plateau 50% with catheter, 0.15 mm pixels, detector noise", s, D));
    }
    // Fluoroscopy: right, or the analysis says it cannot measure.
    add(Make("V 70%, fluoroscopy CNR 10", VShaped(70), X, Expect::Measured, 10));
    add(Make("V 70%, fluoroscopy CNR 5", VShaped(70), X, Expect::Measured, 5));
    add(Make("plateau 50%, fluoroscopy CNR 7", Plateau(50), X, Expect::Measured, 7));
    add(Make("healthy 3.0 mm, fluoroscopy CNR 10", Vessel(), X, Expect::Healthy, 10));
    add(Make("healthy 3.0 mm, fluoroscopy CNR 5", Vessel(), X, Expect::Healthy, 5));
    add(StrictVerdicts(Make("healthy 3.0 mm, fluoroscopy CNR 10, no verdict on right figures", Vessel(), X,
                            Expect::Healthy, 10)));
    // A 2.0 mm vessel on 0.15 mm pixels counted at 1,000 photons a pixel, the detector blurring a pixel
    // after the counting: 13 pixels wide, its widths scatter more than a 3.0 mm vessel's, and its figures
    // stay right.
    add(Make("2.0 mm, 0.15 mm pixels, N=1000: healthy", Counted(Vessel(0.15, 2.0), 1000), C,
             Expect::Healthy));
    add(Make("2.0 mm, 0.15 mm pixels, N=1000: plateau 50%", Counted(Plateau(50, 0.15, 2.0), 1000), C));
    add(Make("2.0 mm, 0.15 mm pixels, N=1000: plateau 70%", Counted(Plateau(70, 0.15, 2.0), 1000), C));
    add(Make("2.0 mm, 0.15 mm pixels, N=1000: V 50%", Counted(VShaped(50, 0.15, 2.0), 1000), C));
    // Ostial and tandem lesions: a lesion 2 mm from a click, the worse of two.
    add(Make("ostial 50% beginning 2 mm after the first click", PlateauAt(50, kOstialFirst), F));
    add(Make("ostial 50% ending 2 mm before the last click", PlateauAt(50, kOstialLast), F));
    // A lesion from the first click: the reference is the ends' mean there, and so is the truth.
    add(EndsReference(
        Make("ostial 50% beginning at the first click, against the ends' mean", PlateauAt(50, 4.5), F)));
    // The same under correlated noise: the healthy vessel is found beside the lesion, not over it.
    add(Make("ostial 50% beginning 2 mm after the first click, detector noise", PlateauAt(50, kOstialFirst),
             D));
    add(Make("ostial 50% ending 2 mm before the last click, detector noise", PlateauAt(50, kOstialLast), D));
    add(Make("tandem: V 50% then plateau 70%", Tandem(9, 20), F));
    add(Make("tandem: plateau 70% then V 50%", Tandem(21, 10), F));
    // What the chain does before the counting: scatter, the focal spot's square, the heart's motion.
    add(Make("scatter 30%: V 70%", Scattered(VShaped(70), 0.3), F));
    add(Make("scatter 30%: V 70%, detector noise", Scattered(VShaped(70), 0.3), D));
    add(Make("focal spot 0.6 mm box: V 70%, 0.15 mm pixels", FocalSpot(VShaped(70, 0.15), 0.6), F));
    add(Make("motion 0.8 mm at 90 deg: V 70%, 0.15 mm pixels", Moving(VShaped(70, 0.15), 0.8, 90), F));
    // A short plateau's floor, within 0.03 mm.
    add(WithMinimumTolerance(
        Make("plateau 70% of 1 mm (flanks 1.5 mm), 0.15 mm pixels", Plateau(70, 0.15, 3.0, 4), F), 0.03));
    add(WithMinimumTolerance(
        Make("plateau 70% of 1 mm (flanks 1.5 mm), 0.2 mm pixels", Plateau(70, 0.2, 3.0, 4), F), 0.03));
    // Cine stored through a look-up table to 8 bits with its edges enhanced.
    add(Make("log table, unsharp mask 3 px x 1.5: plateau 50%", Enhanced(Plateau(50), Storage::Log, 3, 1.5),
             F));
    add(Make("gamma table, unsharp mask 4 px x 1.0: plateau 50%", Enhanced(Plateau(50), Storage::Gamma, 4, 1),
             F));
    add(Make("gamma table, unsharp mask 3 px x 1.0: plateau 50%, white noise",
             Enhanced(Plateau(50), Storage::Gamma, 3, 1), W));
    add(Make("log table, unsharp mask 4 px x 1.5: plateau 50%", Enhanced(Plateau(50), Storage::Log, 4, 1.5),
             F));
    // Its 8-bit steps its only noise: the figures are right and nothing is said.
    add(SilentOnRight(Make("log table, unsharp mask 4 px x 0.5: plateau 50%, nothing said",
                           Enhanced(Plateau(50), Storage::Log, 4, 0.5), F)));
    add(Make("log table, unsharp mask 3 px x 1.0: V 70%, detector noise",
             Enhanced(VShaped(70), Storage::Log, 3, 1), D));
    // A sharp tip between straight flanks.
    add(Make("V 70% straight flanks of 2 mm, 0.2 mm pixels", SharpV(70, 0.2, 2), F));
    return t;
}

// Cases the analysis reads right today that the accuracy test leaves out for its time, as they show
// nothing its own rows do not: the report judges them.
inline std::vector<Case> MoreCases() {
    std::vector<Case> t;
    const auto add = [&t](Case c) { t.push_back(std::move(c)); };
    const Noise F = Noise::Free, W = Noise::White, D = Noise::Detector, C = Noise::Cine;
    add(Make("tandem: V 50% then plateau 70%, detector noise", Tandem(9, 20), D));
    add(Make("tandem: plateau 70% then V 50%, detector noise", Tandem(21, 10), D));
    {
        Scene close = Plateau(50, 0.2, 3.0, 5);
        close.lesion.at = 11;
        close.second.shape = LesionShape::V;
        close.second.reduction = 65;
        close.second.flank = 2;
        close.second.at = 19;
        add(Make("tandem: plateau 50% and V 65% 3.5 mm apart", close, F));
        add(Make("tandem: plateau 50% and V 65% 3.5 mm apart, white noise", close, W));
    }
    for (double share : {0.1, 0.2, 0.3}) {
        const std::string n = "scatter " + std::to_string(static_cast<int>(share * 100 + 0.5)) + "%";
        add(Make(n + ": plateau 50%", Scattered(Plateau(50), share), F));
        add(Make(n + ": plateau 50%, detector noise", Scattered(Plateau(50), share), D));
        if (share < 0.3) {
            add(Make(n + ": V 70%", Scattered(VShaped(70), share), F));
            add(Make(n + ": V 70%, detector noise", Scattered(VShaped(70), share), D));
        }
        add(Make(n + ": healthy, detector noise", Scattered(Vessel(), share), D, Expect::Healthy));
    }
    for (double spot : {0.3, 0.6}) {
        const std::string n = spot < 0.5 ? "focal spot 0.3 mm box" : "focal spot 0.6 mm box";
        add(Make(n + ": plateau 50%, 0.15 mm pixels", FocalSpot(Plateau(50, 0.15), spot), F));
        add(Make(n + ": plateau 50%, 0.15 mm pixels, detector noise", FocalSpot(Plateau(50, 0.15), spot), D));
        if (spot < 0.5)
            add(Make(n + ": V 70%, 0.15 mm pixels", FocalSpot(VShaped(70, 0.15), spot), F));
        add(Make(n + ": V 70%, 0.15 mm pixels, detector noise", FocalSpot(VShaped(70, 0.15), spot), D));
    }
    for (double motion : {0.4, 0.8})
        for (double angle : {90.0, 0.0, 45.0}) {
            char n[64];
            std::snprintf(n, sizeof n, "motion %.1f mm at %.0f deg", motion, angle);
            const std::string name = n;
            add(Make(name + ": plateau 50%, 0.15 mm pixels", Moving(Plateau(50, 0.15), motion, angle), F));
            if (motion < 0.5 || angle != 90)
                add(Make(name + ": V 70%, 0.15 mm pixels", Moving(VShaped(70, 0.15), motion, angle), F));
            if (angle == 90) {
                add(Make(name + ": plateau 50%, 0.15 mm pixels, detector noise",
                         Moving(Plateau(50, 0.15), motion, angle), D));
                if (motion < 0.5)
                    add(Make(name + ": V 70%, 0.15 mm pixels, detector noise",
                             Moving(VShaped(70, 0.15), motion, angle), D));
            }
        }
    // The first lesions' table under detector-correlated noise; a 3.0 mm vessel at 1,000 photons.
    add(Make("V 50% straight flanks of 2.5 mm, 0.1 mm pixels, detector noise", SharpV(50, 0.1, 2.5), D));
    add(Make("V 50% straight flanks of 2.5 mm, 0.2 mm pixels, detector noise", SharpV(50, 0.2, 2.5), D));
    add(Make("V 50% straight flanks of 2.5 mm, 0.3 mm pixels, detector noise", SharpV(50, 0.3, 2.5), D));
    add(Make("V 70% 3.0 mm, 0.1 mm pixels, detector noise", VShaped(70, 0.1), D));
    add(Make("V 70% flanks of 1.5 mm, 0.15 mm pixels", VShaped(70, 0.15, 3.0, 1.5), F));
    add(Make("V 70% flanks of 1.5 mm, 0.15 mm pixels, detector noise", VShaped(70, 0.15, 3.0, 1.5), D));
    add(Make("arc 15 mm: 60% on 2.5 mm, detector noise", OnArc(Plateau(60, 0.2, 2.5), 15, 20, 1), D));
    add(Make("arc 15 mm: V 60% on 2.5 mm, detector noise", OnArc(VShaped(60, 0.2, 2.5), 15, 20, 1), D));
    add(Make("near the limit: 0.6 mm in 3.0 mm, 0.2 mm pixels, detector noise", Plateau(80), D,
             Expect::RightOrUnresolved));
    add(Make("healthy 3.0 mm, 0.15 mm pixels, N=1000", Counted(Vessel(0.15), 1000), C, Expect::Healthy));
    add(Make("plateau 50% 3.0 mm, 0.15 mm pixels, N=1000", Counted(Plateau(50, 0.15), 1000), C));
    add(Make("V 50% 3.0 mm, 0.15 mm pixels, N=1000", Counted(VShaped(50, 0.15), 1000), C));
    add(Make("V 70% 3.0 mm, 0.15 mm pixels, N=1000", Counted(VShaped(70, 0.15), 1000), C));
    add(Make("2.0 mm, 0.15 mm pixels: plateau 50%", Plateau(50, 0.15, 2.0), F));
    add(Make("2.0 mm, 0.15 mm pixels: V 70%", VShaped(70, 0.15, 2.0), F));
    {
        Scene s = Plateau(50, 0.15, 2.0);
        s.lesion.at = kOstialFirst;
        add(Make("ostial 50% beginning 2 mm after the first click, 2.0 mm, 0.15 mm pixels", s, F));
    }
    // Edge-enhanced cine: the tables alone, and the masks of 2 to 4 pixels, 0.5 to 1.5 times; the corners of
    // that range under detector noise.
    for (const Storage storage : {Storage::Log, Storage::Gamma}) {
        const std::string table = storage == Storage::Log ? "log" : "gamma";
        add(Make(table + " table to 8 bits: plateau 50%", Enhanced(Plateau(50), storage, 0, 0), F));
        for (double radius : {2.0, 3.0, 4.0})
            for (double amount : {0.5, 1.0, 1.5}) {
                char n[96];
                std::snprintf(n, sizeof n, "%s table, unsharp mask %.0f px x %.1f: plateau 50%%",
                              table.c_str(), radius, amount);
                const Scene s = Enhanced(Plateau(50), storage, radius, amount);
                const bool inTest = (storage == Storage::Log && radius == 3 && amount == 1.5) ||
                                    (storage == Storage::Gamma && radius == 4 && amount == 1.0) ||
                                    (storage == Storage::Log && radius == 4 && amount == 1.5);
                const bool noisyInTest = storage == Storage::Gamma && radius == 3 && amount == 1.0;
                if (!inTest)
                    add(Make(n, s, F));
                if (!noisyInTest)
                    add(Make(std::string(n) + ", white noise", s, W));
                if (radius != 3 && amount != 1.0)
                    add(Make(std::string(n) + ", detector noise", s, D));
            }
        add(Make(table + " table, unsharp mask 3 px x 1.0: V 70%", Enhanced(VShaped(70), storage, 3, 1), F));
        add(Make(table + " table, unsharp mask 3 px x 1.0: healthy, white noise",
                 Enhanced(Vessel(), storage, 3, 1), W, Expect::Healthy));
    }
    add(Make("gamma table, unsharp mask 3 px x 1.0: V 70%, detector noise",
             Enhanced(VShaped(70), Storage::Gamma, 3, 1), D));
    add(Make("V 70% straight flanks of 1.5 mm, 0.15 mm pixels", SharpV(70, 0.15, 1.5), F));
    add(WithMinimumTolerance(
        Make("plateau 70% of 1 mm (flanks 1.5 mm), 0.1 mm pixels", Plateau(70, 0.1, 3.0, 4), F), 0.03));
    // Ostial lesions under white noise, from the first click against the ends' mean under correlated noise,
    // and counted at 1,000 photons a pixel with the detector's blur.
    add(Make("ostial 50% beginning 2 mm after the first click, white noise", PlateauAt(50, kOstialFirst), W));
    add(Make("ostial 50% ending 2 mm before the last click, white noise", PlateauAt(50, kOstialLast), W));
    add(EndsReference(Make("ostial 50% beginning at the first click, against the ends' mean, detector noise",
                           PlateauAt(50, 4.5), D)));
    add(Make("ostial 50% beginning 2 mm after the first click, N=1000",
             Counted(PlateauAt(50, kOstialFirst), 1000), C));
    add(Make("ostial 50% ending 2 mm before the last click, N=1000",
             Counted(PlateauAt(50, kOstialLast), 1000), C));
    // The 2.0 mm vessel under scatter, and a lesion on a tight arc, counted at 1,000 photons a pixel.
    add(Make("scatter 20%: 2.0 mm, 0.15 mm pixels, N=1000: healthy",
             Scattered(Counted(Vessel(0.15, 2.0), 1000), 0.2), C, Expect::Healthy));
    add(Make("scatter 20%: 2.0 mm, 0.15 mm pixels, N=1000: plateau 50%",
             Scattered(Counted(Plateau(50, 0.15, 2.0), 1000), 0.2), C));
    add(Make("arc 15 mm: 60% on 2.5 mm, 0.15 mm pixels, N=1000",
             Counted(OnArc(Plateau(60, 0.15, 2.5), 15, 20, 1), 1000), C));
    // Lumens near the limit of the whole blur under detector-correlated noise, a pixel of that blur spread
    // after the counting: a V at 0.3 mm pixels, a V blurred by 0.8 mm of motion, and a 0.75 mm plateau.
    add(Make("V 70% 3.0 mm, 0.3 mm pixels, detector noise", VShaped(70, 0.3), D));
    add(Make("near the limit: 0.75 mm in 3.0 mm, 0.2 mm pixels, detector noise", Plateau(75), D,
             Expect::RightOrUnresolved));
    add(Make("motion 0.8 mm at 90 deg: V 70%, 0.15 mm pixels, detector noise",
             Moving(VShaped(70, 0.15), 0.8, 90), D));
    // The 2.0 mm vessel counted at 250 photons a pixel: a contrast to noise of 3.4, fainter than
    // fluoroscopy's faintest, right or said.
    {
        const std::string n = "2.0 mm, 0.15 mm pixels, N=250: ";
        add(Make(n + "healthy", Counted(Vessel(0.15, 2.0), 250), C, Expect::Healthy));
        add(Make(n + "plateau 50%", Counted(Plateau(50, 0.15, 2.0), 250), C));
        add(Make(n + "plateau 70%", Counted(Plateau(70, 0.15, 2.0), 250), C));
        add(Make(n + "V 50%", Counted(VShaped(50, 0.15, 2.0), 250), C));
        add(Make(n + "V 70%", Counted(VShaped(70, 0.15, 2.0), 250), C));
    }
    return t;
}

// Cases the analysis does not yet read right: the report judges them with the others, the accuracy test
// does not yet. A mend moves its rows into Cases().
inline std::vector<Case> CasesToMend() {
    std::vector<Case> t;
    const auto add = [&t](Case c) { t.push_back(std::move(c)); };
    const Noise D = Noise::Detector, C = Noise::Cine, X = Noise::Fluoroscopy;
    // A 2.0 mm vessel on 0.15 mm pixels, the detector blurring a pixel after the counting: a 70 % V's tip reads
    // wide at 1,000 photons a pixel.
    add(Make("2.0 mm, 0.15 mm pixels, N=1000: V 70%", Counted(VShaped(70, 0.15, 2.0), 1000), C));
    // A sharp V's tip under correlated noise.
    add(Make("V 70% straight flanks of 2 mm, 0.2 mm pixels, detector noise", SharpV(70, 0.2, 2), D));
    add(Make("V 70% straight flanks of 1.5 mm, 0.15 mm pixels, N=1000", Counted(SharpV(70, 0.15, 1.5), 1000),
             C));
    // A lumen below the limit under detector-correlated noise.
    add(Make("below the limit: 0.3 mm in 3.0 mm, 0.3 mm pixels, detector noise", Plateau(90, 0.3), D,
             Expect::Unresolved));
    // A healthy vessel said too noisy when its figures are right, at fluoroscopy's lowest level too.
    add(StrictVerdicts(Make("healthy 3.0 mm, fluoroscopy CNR 5, no verdict on right figures", Vessel(), X,
                            Expect::Healthy, 5)));
    return t;
}

// A lesion from the first click read against the healthy diameter: the reference is the ends' mean, as the
// analysis defines it, so this row shows how far that lies from the healthy vessel; it is not to mend.
inline std::vector<Case> CasesShown() {
    return {Make("ostial 50% beginning at the first click, against the healthy diameter", PlateauAt(50, 4.5),
                 Noise::Free)};
}

// One analysis of a frame: the segment along its clicks, then the catheter along its own.
struct Read {
    int points = 0; // the analysis's outline points; <= 0: it failed
    double minimum = 0, reference = 0, reduction = 0, length = 0, atLeast = 0, resolution = 0;
    bool resolved = false;
    bool noisy = false;      // the analysis says the frame is too noisy to measure
    double minimumError = 0; // mm: the error the analysis states its minimum with (0: none)
    double calibration = -1; // mm per pixel from the catheter, -1 without
};

// `outline`, when given, takes the segment's outline (image rows).
inline Read Analyse(const Scene& scene, const Frame& f, std::vector<CPoint>* outline = nullptr) {
    Read r;
    CQcaAnalysis qca;
    r.points = qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, f.clicks.data(),
                                            static_cast<int>(f.clicks.size()), scene.rowSpacing,
                                            scene.columnSpacing);
    if (outline)
        *outline = r.points > 0 ? qca.GetOutline() : std::vector<CPoint>{};
    if (r.points > 0) {
        qca.ComputeResults();
        const QcaResult& q = qca.GetResult();
        r.minimum = q.minimum;
        r.reference = q.reference;
        r.length = q.length;
        r.resolution = q.resolution;
        r.reduction = QcaDiameterReduction(q);
        r.resolved = QcaMinimumResolved(q);
        r.atLeast = QcaReductionAtLeast(q);
        r.noisy = q.noisy;
        r.minimumError = q.minimumError;
    }
    if (!f.catheterClicks.empty()) {
        CQcaAnalysis run;
        QcaCatheterCalibration c;
        if (run.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, f.catheterClicks.data(),
                                         static_cast<int>(f.catheterClicks.size()), scene.rowSpacing,
                                         scene.columnSpacing) > 0 &&
            CalibrateOnCatheter(run, 6, c))
            r.calibration = c.calibration / kQcaCalibrationScale;
        SetQCACaliber(kQcaNoCalibration); // the process-wide value must not reach the next analysis
    }
    return r;
}

// The analysis's own verdict that the frame is too noisy to measure: Judge accepts it on fluoroscopy frames.
inline bool SaysTooNoisy(const Read& r) {
    return r.noisy;
}
// A verdict that withholds the figures: too noisy, or a minimum too narrow to resolve.
inline bool VerdictSpoke(const Read& r) {
    return r.points > 0 && (r.noisy || !r.resolved);
}

// The truth a case is judged against: the drawn one, or with the reference where the ends are measured,
// the narrowing then running where the diameter lies below that reference.
inline Truth TruthOf(const Case& c, const Phantom& p) {
    Truth t = p.GetTruth();
    if (c.endsReference && t.endsReference > 0) {
        t.reference = t.endsReference;
        t.reduction = 100 * (1 - t.minimum / t.reference);
        constexpr double kStep = 0.005; // mm
        int below = 0;
        for (double s = 0; s <= p.Length(); s += kStep)
            below += p.Diameter(s) < t.reference;
        t.length = below * kStep;
    }
    return t;
}

// The figures as the analysis computed them, whether or not a verdict withholds them, within tolerance.
inline bool FiguresRight(const Case& c, const Truth& t, const Read& r) {
    return r.points > 0 && std::fabs(r.reference - t.reference) <= kDiameterTolerance &&
           std::fabs(r.minimum - t.minimum) <= c.minimumTolerance &&
           std::fabs(r.reduction - t.reduction) <= kReductionTolerance &&
           (c.expect == Expect::Healthy || std::fabs(r.length - t.length) <= kLengthTolerance);
}

struct Verdict {
    bool pass = false;
    std::string why; // empty when it passes
};

inline std::string Describe(const Read& r, const Truth& t) {
    char text[256];
    if (r.points <= 0) {
        std::snprintf(text, sizeof text, "no outline (%d)", r.points);
        return text;
    }
    std::snprintf(
        text, sizeof text,
        "minimum %.2f/%.2f mm, reference %.2f/%.2f mm, reduction %.1f/%.0f %%, length %.1f/%.1f mm, "
        "%s%s (resolution %.2f mm, at least %.0f %%)",
        r.minimum, t.minimum, r.reference, t.reference, r.reduction, t.reduction, r.length, t.length,
        r.resolved ? "resolved" : "not resolved", r.noisy ? ", too noisy" : "", r.resolution, r.atLeast);
    return text;
}

// Fluoroscopy keeps "right, or said", and so does a frame counted fainter than fluoroscopy's faintest.
inline bool JudgedAsFluoroscopy(const Case& c) {
    return c.noise == Noise::Fluoroscopy ||
           (c.noise == Noise::Cine && CountedCnr(c.scene) < kFaintestFluoroscopy);
}

// Figures printed with nothing said that a reader would be misled by: a minimum off by more than 0.3 mm
// or a reduction by more than 10 points.
constexpr double kGrossMinimum = 0.3;  // mm
constexpr double kGrossReduction = 10; // points
inline bool GrossUnsaid(const Case& c, const Truth& t, const Read& r) {
    if (r.points <= 0 || VerdictSpoke(r))
        return false;
    return std::fabs(r.minimum - t.minimum) > kGrossMinimum ||
           std::fabs(r.reduction - t.reduction) > kGrossReduction ||
           (c.expect != Expect::Healthy && std::fabs(r.reference - t.reference) > kGrossMinimum);
}
// "Too narrow" said of a lumen the limit the analysis gives would have measured.
inline bool FalselyNarrow(const Truth& t, const Read& r) {
    return r.points > 0 && !r.resolved && !r.noisy && t.minimum > r.resolution;
}

// The judgement of one read against the drawn truth.
inline Verdict Judge(const Case& c, const Truth& t, const Read& r) {
    const bool fluoroscopy = JudgedAsFluoroscopy(c);
    if (r.points <= 0)
        return {fluoroscopy, fluoroscopy ? "" : "the analysis failed"};
    if (c.silentOnRight && VerdictSpoke(r) && FiguresRight(c, t, r))
        return {false, "said on right figures"};
    // The analysis declines to measure: accepted on fluoroscopy frames only, and never on a healthy vessel
    // whose figures are right.
    if (SaysTooNoisy(r)) {
        if (c.expect == Expect::Healthy && (!fluoroscopy || c.strictVerdicts) && FiguresRight(c, t, r))
            return {false, "said too noisy on right figures"};
        return {fluoroscopy, fluoroscopy ? "" : "said too noisy"};
    }
    std::string why;
    const auto check = [&why](bool ok, const char* what) {
        if (!ok)
            why += why.empty() ? what : std::string(", ") + what;
    };
    check(std::fabs(r.reference - t.reference) <= kDiameterTolerance, "reference");
    // Not resolved: no width is given, and the reduction's lower bound must not claim more than the truth.
    // A healthy vessel given a bound of a stenosis is reported as one.
    const bool declined = !r.resolved && r.atLeast <= t.reduction + kReductionTolerance;
    const bool mayDecline = c.expect == Expect::RightOrUnresolved || c.expect == Expect::Unresolved ||
                            fluoroscopy;
    if (!r.resolved) {
        check(mayDecline, "not resolved");
        check(r.atLeast <= t.reduction + kReductionTolerance, "bound above the truth");
        return {why.empty() && declined, why};
    }
    check(c.expect != Expect::Unresolved, "resolved below the limit");
    check(std::fabs(r.minimum - t.minimum) <= c.minimumTolerance, "minimum");
    check(std::fabs(r.reduction - t.reduction) <= kReductionTolerance, "reduction");
    if (c.expect != Expect::Healthy)
        check(std::fabs(r.length - t.length) <= kLengthTolerance, "length");
    return {why.empty(), why};
}

inline bool CalibrationRight(const Read& r, const Truth& t) {
    return r.calibration > 0 &&
           std::fabs(r.calibration - t.millimetresPerPixel) <= kCalibrationTolerance * t.millimetresPerPixel;
}

// Seeds that must pass when only `used` of a case's seeds are run, in the same proportion.
inline int Required(int mustPass, int seeds, int used) {
    return static_cast<int>(std::lround(static_cast<double>(mustPass) * used / seeds));
}
// Seeds the catheter's calibration must be right in: 9 of 10.
inline int CalibrationRequired(int used) {
    return static_cast<int>(std::lround(0.9 * used));
}

// A case's reads over its seeds: how many pass, how many had their figures within tolerance whatever the
// verdict, how many a verdict withheld, and the errors (read minus truth) of the reads that gave figures.
struct Tally {
    struct Spread {
        int n = 0;
        double sum = 0, squares = 0;
        void Add(double v) {
            ++n;
            sum += v;
            squares += v * v;
        }
        double Mean() const { return n > 0 ? sum / n : 0; }
        double Sd() const {
            return n > 1 ? std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1))) : 0;
        }
    };
    int used = 0, passed = 0, figuresRight = 0, verdicts = 0, noisy = 0, calibrated = 0;
    int grossUnsaid = 0, falselyNarrow = 0;
    Spread minimum, reference, reduction, length;
    // The largest errors (by size, with their signs) of the reads that gave figures.
    double worstMinimum = 0, worstReference = 0, worstReduction = 0, worstLength = 0;
};

// The seed a drawn family's realisation is drawn from: its own, apart from the noise's and the clicks'.
inline uint32_t DrawSeed(const std::string& name, uint32_t seed) {
    uint32_t h = 2166136261u;
    for (const unsigned char ch : name)
        h = (h ^ ch) * 16777619u;
    return h ^ (seed * 0x9E3779B9u + 0x2545F491u);
}

// The case as realisation `seed` meets it: a drawn family's scene drawn for that seed (`what` takes the
// drawing in words), a fixed case as it is.
inline Case Realised(const Case& c, uint32_t seed, std::string* what = nullptr) {
    if (!c.draw)
        return c;
    Phantom::Random r(DrawSeed(c.name, seed));
    Drawn d = c.draw(r);
    Case k = c;
    k.scene = std::move(d.scene);
    if (what)
        *what = std::move(d.what);
    return k;
}

inline void KeepWorst(double& worst, double error) {
    if (std::fabs(error) > std::fabs(worst))
        worst = error;
}

// Runs a case over seeds 1 to `used`, `each` seeing every read (and the case as the seed realised it).
template <typename Each> Tally RunCase(const Case& c, int used, Each&& each) {
    Tally tally;
    tally.used = used;
    std::unique_ptr<Phantom> fixed = c.draw ? nullptr : std::make_unique<Phantom>(c.scene);
    for (int seed = 1; seed <= used; ++seed) {
        const Case k = Realised(c, static_cast<uint32_t>(seed));
        std::unique_ptr<Phantom> drawn = c.draw ? std::make_unique<Phantom>(k.scene) : nullptr;
        const Phantom& phantom = c.draw ? *drawn : *fixed;
        const Truth truth = TruthOf(k, phantom);
        const Frame f = phantom.Draw(static_cast<uint32_t>(seed));
        const Read r = Analyse(k.scene, f);
        const Verdict v = Judge(k, truth, r);
        tally.passed += v.pass;
        tally.figuresRight += FiguresRight(c, truth, r);
        tally.verdicts += VerdictSpoke(r);
        tally.noisy += r.points > 0 && r.noisy;
        tally.calibrated += CalibrationRight(r, truth);
        tally.grossUnsaid += GrossUnsaid(k, truth, r);
        tally.falselyNarrow += FalselyNarrow(truth, r);
        if (r.points > 0) {
            tally.minimum.Add(r.minimum - truth.minimum);
            tally.reference.Add(r.reference - truth.reference);
            tally.reduction.Add(r.reduction - truth.reduction);
            KeepWorst(tally.worstMinimum, r.minimum - truth.minimum);
            KeepWorst(tally.worstReference, r.reference - truth.reference);
            KeepWorst(tally.worstReduction, r.reduction - truth.reduction);
            if (truth.length > 0 && r.length >= 0) {
                tally.length.Add(r.length - truth.length);
                KeepWorst(tally.worstLength, r.length - truth.length);
            }
        }
        each(seed, k, phantom, truth, r, v);
    }
    return tally;
}

// A verdict withholds figures only where they would be wrong: where they are right in 9 of 10 reads, it
// speaks in at most 1 of 10. Fluoroscopy keeps "right, or said", and a lumen near or below the limit may be
// said too narrow.
inline bool VerdictsHold(const Case& c, const Tally& t) {
    if ((JudgedAsFluoroscopy(c) && !c.strictVerdicts) || c.expect == Expect::RightOrUnresolved ||
        c.expect == Expect::Unresolved)
        return true;
    return t.figuresRight * 10 < 9 * t.used || t.verdicts * 10 <= t.used;
}

// The whole judgement of a case: enough reads pass, the catheter calibrates, and no verdict hides figures
// that are right.
inline bool CaseHolds(const Case& c, const Tally& t) {
    return t.passed >= Required(c.mustPass, c.seeds, t.used) &&
           (!c.scene.catheter || t.calibrated >= CalibrationRequired(t.used)) && VerdictsHold(c, t) &&
           (!c.neverGrossUnsaid || (t.grossUnsaid == 0 && t.falselyNarrow == 0));
}

} // namespace cathlab
