#pragma once
// Families of catheterisation-laboratory frames whose geometry, storage and noise are drawn anew for each
// realisation, from a seed of its own (DrawSeed), within the ranges a cath lab meets: side branches beside a
// lesion, lesions on tight arcs, frames stored through a logarithm or gamma table to 8 bits with or without
// edge enhancement, cine and fluoroscopy counted faint. The analysis is judged on what a drawing varies,
// not on fixed rows it could be tuned to; each realisation's truth comes from its own drawing.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cardiac/CathLabCases.h"

namespace cathlab {

namespace drawn {

inline double Between(Phantom::Random& r, double low, double high) {
    return low + (high - low) * r.Uniform();
}
inline int Side(Phantom::Random& r) {
    return (r.Raw() & 1) ? 1 : -1;
}
inline bool Chance(Phantom::Random& r, double p) {
    return r.Uniform() < p;
}

// Appends a formatted piece of the drawing's description.
template <typename... Args> void Say(std::string& what, const char* format, Args... args) {
    char text[160];
    if constexpr (sizeof...(Args) == 0)
        std::snprintf(text, sizeof text, "%s", format);
    else
        std::snprintf(text, sizeof text, format, args...);
    if (!what.empty())
        what += ", ";
    what += text;
}

// A lesion of `low` to `high` percent at `at`: a plateau whose floor is 1 to 3 mm long between flanks of 1 to
// 2 mm (in `plateaus` of the drawings), or a V whose flanks are 1.5 to 2.5 mm; smooth flanks.
inline Lesion DrawLesion(Phantom::Random& r, double low, double high, double at, std::string& what,
                         double plateaus = 0.7) {
    Lesion l;
    l.at = at;
    l.reduction = Between(r, low, high);
    if (Chance(r, plateaus)) {
        l.shape = LesionShape::Plateau;
        l.flank = Between(r, 1.0, 2.0);
        l.length = Between(r, 1.0, 3.0) + 2 * l.flank;
        Say(what, "plateau %.0f%% of %.1f mm (flanks %.1f mm) at %.1f mm", l.reduction, l.length, l.flank,
            at);
    } else {
        l.shape = LesionShape::V;
        l.flank = Between(r, 1.5, 2.5);
        Say(what, "V %.0f%% (flanks %.1f mm) at %.1f mm", l.reduction, l.flank, at);
    }
    return l;
}

// The lesion's half-length along the vessel.
inline double HalfLength(const Lesion& l) {
    return l.shape == LesionShape::Plateau ? l.length / 2 : l.flank;
}

// Photon noise at `photons` a pixel, white or blurred a pixel by the detector after the counting.
inline void DrawNoise(Phantom::Random& r, Scene& s, double photons, bool detector, std::string& what) {
    s.photons = photons;
    s.detectorBlur = detector ? 1.0 : 0.0;
    Say(what, "%s noise at %.0f photons", detector ? "detector" : "white", photons);
    (void)r;
}

// The photons a pixel to count so that, once the detector's blur of `blur` pixels has spread the counts,
// each pixel is as noisy as `photons` counted alone: the blur divides the variance by the sum of its
// kernel's squared weights, each way.
inline double PhotonsKeptThroughTheBlur(double photons, double blur) {
    double squares = 0;
    for (const double k : Phantom::GaussianKernel(blur))
        squares += k * k;
    return photons * squares * squares;
}

// Photon noise at `photons` a pixel spread by a detector's blur of `leastBlur` to 1 pixel after the counting,
// each pixel kept as noisy as `photons` counted alone: at the vessel's scale the noise is several times the
// white noise of those photons, as on a detector whose pixels share their charge.
inline void DrawKeptNoise(Phantom::Random& r, Scene& s, double photons, std::string& what,
                          double leastBlur = 0.7) {
    s.detectorBlur = Between(r, leastBlur, 1.0);
    s.photons = PhotonsKeptThroughTheBlur(photons, s.detectorBlur);
    Say(what, "detector noise at %.0f photons a pixel, spread %.2f px", photons, s.detectorBlur);
}

// A straight 30 mm segment of a vessel 2.5 to 3.5 mm wide at any heading, 0.2 mm pixels.
inline Drawn StraightVessel(Phantom::Random& r) {
    Drawn d;
    Scene& s = d.scene;
    s.pieces = {Piece{30}};
    s.heading = Between(r, 0, 180);
    s.proximal = s.distal = Between(r, 2.5, 3.5);
    s.rowSpacing = s.columnSpacing = 0.2;
    Say(d.what, "%.2f mm vessel at %.0f deg", s.proximal, s.heading);
    return d;
}

// A straight 30 mm segment of a vessel 2.5 to 3.5 mm wide at any heading, 0.2 mm pixels, a lesion of 40 to
// 65 % in its middle third, and a side branch 1.5 to 2.5 mm wide (no wider than the vessel) leaving at 30 to
// 70 degrees on either side, its nearer wall 1 to 3 mm before or past the lesion's shoulder.
inline Drawn BranchBesideALesion(Phantom::Random& r) {
    Drawn d = StraightVessel(r);
    Scene& s = d.scene;
    s.lesion = DrawLesion(r, 40, 65, Between(r, 12, 18), d.what);
    Branch b;
    b.diameter = Between(r, 1.5, std::min(2.5, s.proximal));
    b.angle = Between(r, 30, 70);
    b.side = Side(r);
    b.gap = Between(r, 1, 3);
    b.distal = Chance(r, 0.5);
    s.branches = {b};
    Say(d.what, "branch %.1f mm at %s%.0f deg %.1f mm %s", b.diameter, b.side > 0 ? "+" : "-", b.angle, b.gap,
        b.distal ? "past" : "before");
    return d;
}

// The same lesion with a branch whose ostium flares by 15 to 35 %, clicked as a person clicks beside a
// lesion: 3 to 5 mm outside each of its ends, so that a click lands on or beside the branch's ostium.
inline Drawn BranchAtTheClicks(Phantom::Random& r) {
    Drawn d = BranchBesideALesion(r);
    Scene& s = d.scene;
    s.branches.front().flare = Between(r, 0.15, 0.35);
    s.clickBefore = Between(r, 3, 5);
    s.clickPast = Between(r, 3, 5);
    Say(d.what, "ostium flared %.0f%%, clicks %.1f mm before and %.1f mm past the lesion",
        100 * s.branches.front().flare, s.clickBefore, s.clickPast);
    return d;
}

// The same lesion and branch, its ostium unflared, clicked 3 to 5 mm outside the lesion's ends: a click lands
// on or beside the ostium, or past it on the branch's side of the vessel.
inline Drawn BranchNearTheClicks(Phantom::Random& r) {
    Drawn d = BranchBesideALesion(r);
    Scene& s = d.scene;
    s.clickBefore = Between(r, 3, 5);
    s.clickPast = Between(r, 3, 5);
    Say(d.what, "clicks %.1f mm before and %.1f mm past the lesion", s.clickBefore, s.clickPast);
    return d;
}

// 5 mm straight, an arc of radius 15 to 30 mm turning 60 to 120 degrees either way, 5 mm straight; a
// vessel 2.5 to 3.0 mm wide at 0.15 or 0.2 mm pixels with a lesion of 50 to 70 % about the arc's middle;
// clicked at both ends, and in two frames of three once more: on the arc away from the lesion, or on the
// lesion itself.
inline Drawn LesionOnAnArcOf(Phantom::Random& r, double plateaus) {
    Drawn d;
    Scene& s = d.scene;
    const double radius = Between(r, 15, 30), turn = Between(r, 60, 120);
    const double length = radius * turn * kPi / 180;
    const int way = Side(r);
    s.pieces = {Piece{5}, Piece{length, radius, way}, Piece{5}};
    s.heading = Between(r, 0, 360);
    s.proximal = s.distal = Between(r, 2.5, 3.0);
    s.rowSpacing = s.columnSpacing = Chance(r, 0.5) ? 0.15 : 0.2;
    Say(d.what, "arc of %.0f mm over %.0f deg turning %s, %.2f mm vessel, %.2f mm pixels", radius, turn,
        way > 0 ? "left" : "right", s.proximal, s.columnSpacing);
    s.lesion = DrawLesion(r, 50, 70, 5 + length / 2 + Between(r, -2, 2), d.what, plateaus);
    const double clicks = r.Uniform();
    if (clicks < 1.0 / 3) {
        s.middleClick = s.lesion.at + Between(r, -0.5, 0.5);
        Say(d.what, "middle click on the lesion at %.1f mm", s.middleClick);
    } else if (clicks < 2.0 / 3) {
        const double share = Chance(r, 0.5) ? Between(r, 0.1, 0.25) : Between(r, 0.75, 0.9);
        s.middleClick = 5 + share * length;
        Say(d.what, "middle click at %.1f mm", s.middleClick);
    }
    return d;
}
inline Drawn LesionOnAnArc(Phantom::Random& r) {
    return LesionOnAnArcOf(r, 0.7);
}

// A lesion of 50 to 70 %, a V in two drawings of three, on a straight vessel or on an arc as drawn there,
// crossed by a rib's band 1.5 to 6 mm wide at 30 to 60 degrees either way, one of its edges within 1 mm of
// the lesion's middle: the band's step in the background runs under the borders about the tip.
inline Drawn RibBandAcrossALesion(Phantom::Random& r) {
    constexpr double kPlateaus = 1.0 / 3;
    Drawn d;
    if (Chance(r, 0.5)) {
        d = LesionOnAnArcOf(r, kPlateaus);
    } else {
        d = StraightVessel(r);
        d.scene.lesion = DrawLesion(r, 50, 70, Between(r, 13, 17), d.what, kPlateaus);
    }
    Scene& s = d.scene;
    // In half the drawings the vessel starts along the pixels' rows or columns, where the pixels leave its
    // widths quietest.
    if (Chance(r, 0.5)) {
        s.heading = 90 * std::floor(Between(r, 0, 4));
        Say(d.what, "turned to %.0f deg", s.heading);
    }
    s.rib.width = Between(r, 1.5, 6);
    s.rib.angle = Side(r) * Between(r, 30, 60);
    s.rib.at = s.lesion.at + Side(r) * (s.rib.width / 2 + Between(r, -1, 1));
    Say(d.what, "rib band %.1f mm at %+.0f deg at %.1f mm", s.rib.width, s.rib.angle, s.rib.at);
    return d;
}

// A plateau of 50 to 70 % (a floor of 1 to 3 mm between flanks of 1 to 2 mm) in the middle of an arc of
// radius 15 to 30 mm turning either way over 20 mm between 5 mm straight pieces, on a vessel 2.5 to 3.0 mm
// wide at 0.2 mm pixels; clicked at both ends, or once more on the arc away from the lesion; its noise
// spread by the detector with each pixel as noisy as 1,500 to 4,000 photons counted alone. Straightened,
// the same vessel, lesion, noise and clicks on a straight line.
inline Drawn LesionOnAnArcUnderKeptNoise(Phantom::Random& r) {
    Drawn d;
    Scene& s = d.scene;
    const double radius = Between(r, 15, 30);
    const int way = Side(r);
    s.pieces = {Piece{5}, Piece{20, radius, way}, Piece{5}};
    s.heading = Between(r, 0, 360);
    s.proximal = s.distal = Between(r, 2.5, 3.0);
    Say(d.what, "arc of %.0f mm turning %s, %.2f mm vessel", radius, way > 0 ? "left" : "right", s.proximal);
    s.lesion.shape = LesionShape::Plateau;
    s.lesion.at = 15;
    s.lesion.reduction = Between(r, 50, 70);
    s.lesion.flank = Between(r, 1.0, 2.0);
    s.lesion.length = Between(r, 1.0, 3.0) + 2 * s.lesion.flank;
    Say(d.what, "plateau %.0f%% of %.1f mm (flanks %.1f mm)", s.lesion.reduction, s.lesion.length,
        s.lesion.flank);
    if (Chance(r, 0.5)) {
        s.middleClick = Chance(r, 0.5) ? Between(r, 7, 10) : Between(r, 20, 23);
        Say(d.what, "middle click at %.1f mm", s.middleClick);
    }
    DrawKeptNoise(r, s, Between(r, 1500, 4000), d.what);
    return d;
}

// The same, its middle click (if any) moved onto the lesion's floor, within half a millimetre of its middle:
// the tracking and the fits about the click meet the faint tip there.
inline Drawn LesionOnAnArcClickedOnItsFloor(Phantom::Random& r) {
    Drawn d = LesionOnAnArcUnderKeptNoise(r);
    d.scene.middleClick = d.scene.lesion.at + Between(r, -0.5, 0.5);
    Say(d.what, "middle click on the lesion at %.1f mm instead", d.scene.middleClick);
    return d;
}

inline Scene Straightened(Scene s) {
    double length = 0;
    for (const Piece& piece : s.pieces)
        length += piece.length;
    s.pieces = {Piece{length}};
    return s;
}

// A 30 mm segment of a vessel 2.5 to 3.5 mm wide with a lesion of 40 to 70 %, stored as cath-lab cine is:
// through a logarithm (storing attenuations of 1.5 to 3 as 0) or a gamma table (0.4 to 0.7) to 8 bits, the
// open field at 75 to 90 % of the range, and in two frames of three edge-enhanced by an unsharp mask of 2 to
// 4 pixels added back 0.5 to 1.5 times.
inline Drawn StoredThroughATable(Phantom::Random& r) {
    Drawn d;
    Scene& s = d.scene;
    s.pieces = {Piece{30}};
    s.heading = Between(r, 0, 180);
    s.proximal = s.distal = Between(r, 2.5, 3.5);
    s.rowSpacing = s.columnSpacing = 0.2;
    Say(d.what, "%.2f mm vessel", s.proximal);
    s.lesion = DrawLesion(r, 40, 70, Between(r, 13, 17), d.what);
    s.bits = 8;
    s.level = Between(r, 0.75, 0.9);
    if (Chance(r, 0.5)) {
        s.storage = Storage::Log;
        s.logDepth = Between(r, 1.5, 3.0);
        Say(d.what, "log table of depth %.2f", s.logDepth);
    } else {
        s.storage = Storage::Gamma;
        s.gamma = Between(r, 0.4, 0.7);
        Say(d.what, "gamma table %.2f", s.gamma);
    }
    Say(d.what, "level %.2f", s.level);
    if (Chance(r, 2.0 / 3)) {
        s.unsharpRadius = Between(r, 2, 4);
        s.unsharpAmount = Between(r, 0.5, 1.5);
        Say(d.what, "unsharp mask %.1f px x %.2f", s.unsharpRadius, s.unsharpAmount);
    }
    return d;
}

// Fluoroscopy: a 30 mm segment of a vessel 2.5 to 3.5 mm wide with a lesion of 40 to 60 %, stored to 8 bits
// through a square-root table or a logarithm (storing attenuations of 1.5 to 3 as 0), each pixel as noisy
// as 250 photons, that noise spread over its neighbours by a detector's blur of 0.7 to 1 pixel.
inline Drawn FaintFluoroscopyThroughATable(Phantom::Random& r) {
    Drawn d = StraightVessel(r);
    Scene& s = d.scene;
    s.lesion = DrawLesion(r, 40, 60, Between(r, 13, 17), d.what);
    s.bits = 8;
    s.level = Between(r, 0.75, 0.9);
    if (Chance(r, 0.5)) {
        s.storage = Storage::Gamma;
        s.gamma = 0.5;
        Say(d.what, "square-root table");
    } else {
        s.storage = Storage::Log;
        s.logDepth = Between(r, 1.5, 3.0);
        Say(d.what, "log table of depth %.2f", s.logDepth);
    }
    s.detectorBlur = Between(r, 0.7, 1.0);
    s.photons = PhotonsKeptThroughTheBlur(250, s.detectorBlur);
    Say(d.what, "level %.2f, 250 photons' noise a pixel spread by a detector blur of %.2f px", s.level,
        s.detectorBlur);
    return d;
}

// A straight vessel with a lesion of 40 to 70 %, counted at 1,000 to 4,000 photons a pixel and blurred by
// the detector over 0.5 to 1.5 pixels after the counting, or in half the frames each pixel kept as noisy as
// 3,000 to 8,000 photons through a blur of 0.5 to 1 pixel, which leaves far more of the noise at the
// vessel's scale: the widths' noise is shared over more or fewer neighbouring profiles, and the lowest
// width's error must follow it.
inline Drawn CorrelatedNoiseOfAnyLength(Phantom::Random& r) {
    Drawn d = StraightVessel(r);
    Scene& s = d.scene;
    s.lesion = DrawLesion(r, 40, 70, Between(r, 13, 17), d.what);
    if (Chance(r, 0.5)) {
        const double kept = Between(r, 3000, 8000);
        s.detectorBlur = Between(r, 0.5, 1.0);
        s.photons = PhotonsKeptThroughTheBlur(kept, s.detectorBlur);
        Say(d.what, "%.0f photons' noise a pixel kept through a detector blur of %.2f px", kept,
            s.detectorBlur);
    } else {
        s.photons = Between(r, 1000, 4000);
        s.detectorBlur = Between(r, 0.5, 1.5);
        Say(d.what, "%.0f photons blurred %.2f px by the detector", s.photons, s.detectorBlur);
    }
    return d;
}

// The scene `draw` draws under the detector's correlation, each pixel's noise kept as white noise's at
// 4,000 photons: what the fits' residuals show of the noise is least, and a border's course strays most.
inline SceneDraw NoiseKeptThroughTheBlur(SceneDraw draw) {
    return [draw = std::move(draw)](Phantom::Random& r) {
        Drawn d = draw(r);
        DrawKeptNoise(r, d.scene, kWhitePhotons, d.what, 0.6);
        return d;
    };
}

// A case of `seeds` realisations drawn by `draw`, `mustPass` of them right.
inline Case Family(std::string name, SceneDraw draw, Noise noise, int mustPass, int seeds = 10) {
    Case c;
    c.name = std::move(name);
    c.draw = std::move(draw);
    c.noise = noise;
    c.seeds = seeds;
    c.mustPass = mustPass;
    c.neverGrossUnsaid = true;
    return c;
}

} // namespace drawn

// The drawn families, each at ten realisations.
inline std::vector<Case> DrawnCases() {
    using namespace drawn;
    std::vector<Case> t;
    const auto noisy = [](SceneDraw draw, double low, double high, int detector) {
        // detector: 0 white, 1 blurred by the detector, -1 either, drawn.
        return [draw = std::move(draw), low, high, detector](Phantom::Random& r) {
            Drawn d = draw(r);
            const bool blurred = detector < 0 ? Chance(r, 0.5) : detector > 0;
            DrawNoise(r, d.scene, low == high ? low : Between(r, low, high), blurred, d.what);
            return d;
        };
    };
    const Noise C = Noise::Cine;
    t.push_back(Family("drawn: side branch beside a lesion", BranchBesideALesion, Noise::Free, 9));
    t.push_back(Family("drawn: side branch beside a lesion, white noise",
                       noisy(BranchBesideALesion, kWhitePhotons, kWhitePhotons, 0), C, 8));
    t.push_back(Family("drawn: side branch beside a lesion, detector noise",
                       noisy(BranchBesideALesion, kWhitePhotons, kWhitePhotons, 1), C, 9));
    t.push_back(
        Family("drawn: side branch at the clicks beside a lesion", BranchAtTheClicks, Noise::Free, 9));
    t.push_back(Family("drawn: side branch at the clicks beside a lesion, white noise",
                       noisy(BranchAtTheClicks, kWhitePhotons, kWhitePhotons, 0), C, 8));
    t.push_back(Family("drawn: side branch at the clicks beside a lesion, detector noise",
                       noisy(BranchAtTheClicks, kWhitePhotons, kWhitePhotons, 1), C, 9));
    t.push_back(
        Family("drawn: lesion under noise correlated over any length", CorrelatedNoiseOfAnyLength, C, 9));
    t.push_back(Family("drawn: side branch beside a lesion, correlated noise",
                       NoiseKeptThroughTheBlur(BranchBesideALesion), C, 9));
    t.push_back(Family("drawn: side branch at the clicks beside a lesion, correlated noise",
                       NoiseKeptThroughTheBlur(BranchAtTheClicks), C, 9));
    t.push_back(Family("drawn: side branch near the clicks beside a lesion, white noise",
                       noisy(BranchNearTheClicks, kWhitePhotons, kWhitePhotons, 0), C, 8));
    t.push_back(Family("drawn: lesion on an arc", LesionOnAnArc, Noise::Free, 9));
    t.push_back(Family("drawn: lesion on an arc, white noise",
                       noisy(LesionOnAnArc, kWhitePhotons, kWhitePhotons, 0), C, 9));
    t.push_back(Family("drawn: lesion on an arc, detector noise",
                       noisy(LesionOnAnArc, kWhitePhotons, kWhitePhotons, 1), C, 9));
    {
        Case quiet = Family("drawn: stored through a table to 8 bits, only its steps as noise",
                            StoredThroughATable, Noise::Free, 10);
        quiet.silentOnRight = true;
        t.push_back(quiet);
    }
    t.push_back(Family("drawn: stored through a table to 8 bits, photon noise",
                       noisy(StoredThroughATable, 2000, 6000, -1), C, 9));
    // Cine kept to 12 bits at 3,000 photons a pixel; fluoroscopy to 8 bits at 250, fainter than its faintest
    // on a 3 mm vessel: right, or said, in 9 of 10 as cine.
    t.push_back(Family(
        "drawn: cine 12-bit at 3,000 photons, detector noise",
        [](Phantom::Random& r) {
            Drawn d;
            Scene& s = d.scene;
            s.pieces = {Piece{30}};
            s.heading = Between(r, 0, 180);
            s.proximal = s.distal = Between(r, 2.5, 3.0);
            s.rowSpacing = s.columnSpacing = Chance(r, 0.5) ? 0.15 : 0.2;
            Say(d.what, "%.2f mm vessel, %.2f mm pixels", s.proximal, s.columnSpacing);
            s.lesion = DrawLesion(r, 60, 75, Between(r, 13, 17), d.what);
            s.bits = 12;
            DrawNoise(r, s, 3000, true, d.what);
            return d;
        },
        C, 9));
    {
        Case fluoroscopy = Family(
            "drawn: fluoroscopy 8-bit at 250 photons, detector noise",
            [](Phantom::Random& r) {
                Drawn d;
                Scene& s = d.scene;
                s.pieces = {Piece{30}};
                s.heading = Between(r, 0, 180);
                s.proximal = s.distal = 3.0;
                Say(d.what, "3.00 mm vessel");
                s.lesion = DrawLesion(r, 40, 60, Between(r, 13, 17), d.what);
                s.bits = 8;
                DrawNoise(r, s, 250, true, d.what);
                return d;
            },
            Noise::Fluoroscopy, 9);
        t.push_back(fluoroscopy);
    }
    // Fluoroscopy as faint, its pixels' noise kept through the detector's blur, stored through a table:
    // right, or said, in 9 of 10.
    t.push_back(Family("drawn: fluoroscopy 8-bit through a table at 250 photons' noise, detector noise",
                       FaintFluoroscopyThroughATable, Noise::Fluoroscopy, 9));
    // A rib's band across the lesion, its edge near the tip or along the vessel on an arc.
    t.push_back(Family(
        "drawn: rib band across a lesion",
        [](Phantom::Random& r) {
            Drawn d = RibBandAcrossALesion(r);
            DrawNoise(r, d.scene, kWhitePhotons, Chance(r, 0.5), d.what);
            return d;
        },
        C, 9));
    return t;
}

// Drawn families the analysis does not yet read right in 9 of 10: the report judges them, the accuracy test
// does not yet.
inline std::vector<Case> DrawnCasesToMend() {
    using namespace drawn;
    const auto kept = [](SceneDraw draw, double low, double high) {
        return [draw = std::move(draw), low, high](Phantom::Random& r) {
            Drawn d = draw(r);
            DrawKeptNoise(r, d.scene, low == high ? low : Between(r, low, high), d.what);
            return d;
        };
    };
    // Noise spread by the detector with each pixel as noisy as its own counts: the lowest width's spread and
    // the verdicts on it.
    return {Family("drawn: lesion on an arc, detector noise kept a pixel",
                   kept(LesionOnAnArc, kWhitePhotons, kWhitePhotons), Noise::Cine, 18, 20),
            Family("drawn: stored through a table to 8 bits, detector noise kept a pixel",
                   kept(StoredThroughATable, 2000, 6000), Noise::Cine, 18, 20),
            // An unflared ostium near a click under correlated noise: in some frames the reference takes in
            // the ostium and the length runs on into the branch, said too noisy.
            Family("drawn: side branch near the clicks beside a lesion, correlated noise",
                   NoiseKeptThroughTheBlur(BranchNearTheClicks), Noise::Cine, 9)};
}

} // namespace cathlab
