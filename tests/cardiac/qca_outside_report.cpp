// The stenosis analysis measured on frames drawn with physics of their own (OutsideAngio.h), as an outside
// reviewer measures it: per case, over seeded noise realisations and clicks, how often its figures are right
// and nothing hides them, how often a verdict withholds them and whether rightly, and the errors per figure.
// A measuring program, not a test: nothing is tuned against it.
//
//   qca_outside_report [filter] [realisations]     filter: part of a case's name; "check": the generator's
//                                                  own checks
//   OUTSIDE_VERBOSE=1: every run's figures and verdicts; OUTSIDE_PICTURES=<folder>: each case's first frame
//   written there as a PGM picture, the clicks marked.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaReport.h"
#include "tests/cardiac/OutsideAngio.h"

using namespace outside;

namespace {

// Limits are inclusive: Errors::Within compares with <=, so an error of exactly 0.2 mm still
// counts as right. The same three values are printed in the report's heading.
constexpr double kDiameterTolerance = 0.2; // mm
constexpr double kReductionTolerance = 5;  // points
constexpr double kLengthTolerance = 1.0;   // mm

// One row of the report: what is drawn, how it is imaged and stored, and how it is clicked. The
// name also does work: it is what the filter matches, what seeds the noise and clicks, and what
// names the picture file.
struct Case {
    std::string name;
    std::string note;
    Scene scene;
    Chain chain;
    Exposure exposure;
    Storage storage;
    double sx = 0.2, sy = 0.2;          // column and row spacing, mm
    double field = 48;                  // mm each way
    // A value of 3 adds the middle click; ClickPlaces gives two clicks for any other number.
    int clicks = 2;                     // 3: one more at the lesion
    // The bounds of a uniform draw made separately for each side, so clickNear must not exceed
    // clickFar. With 3 and 5 the two outer clicks land 3 to 5 mm outside the shoulders, at unequal
    // distances.
    double clickNear = 3, clickFar = 5; // mm beyond the lesion's shoulders
};

// --- the cases ---------------------------------------------------------------------------------------------

Case Straight(const std::string& name, double diameter, double depth, NoiseKind noise) {
    // The other builders start from here, so whatever they leave unset keeps the defaults of Case
    // and of its scene, chain, exposure and storage.
    Case c;
    c.name = name;
    c.scene.reference = diameter;
    c.scene.lesion.depth = depth;
    c.exposure.noise = noise;
    return c;
}

// The lesion's depth is fixed at 0.5, so these cases differ in the branch and the vessel's
// diameter and not in severity.
Case WithBranch(const std::string& name, double diameter, double width, double angle, double gap,
                bool proximal, NoiseKind noise) {
    Case c = Straight(name, diameter, 0.5, noise);
    Branch b;
    b.width = width;
    b.angle = angle;
    b.gap = gap;
    b.proximal = proximal;
    c.scene.branches.push_back(b);
    return c;
}

// Diameter 2.5, depth 0.6 and correlated noise are fixed here, so radius, sweep and number of
// clicks are what vary. The sweep may be negative, as in the r20 case.
Case OnArc(const std::string& name, double radius, double sweep, int clicks) {
    Case c = Straight(name, 2.5, 0.6, NoiseKind::Correlated);
    c.scene.arcRadius = radius;
    c.scene.arcSweep = sweep;
    c.clicks = clicks;
    return c;
}

// A straight 3.0 mm, 50% vessel whose storage alone is varied. A maskAmount of 0 goes with the
// cases that name no mask.
Case Stored(const std::string& name, Table table, int bits, double radius, double amount, NoiseKind noise) {
    Case c = Straight(name, 3.0, 0.5, noise);
    c.storage.table = table;
    c.storage.bits = bits;
    // A Gamma table gets 1/2.2 here. Cases meant as a square root must overwrite it with 0.5 after
    // the call, as sqrt10 and fluoro sqrt8 do.
    c.storage.gamma = table == Table::Gamma ? 1 / 2.2 : 0.5;
    c.storage.maskRadius = radius;
    c.storage.maskAmount = amount;
    return c;
}

// Renaming a case changes its seed, and with it all its clicks and noise, so its figures are no
// longer comparable with earlier runs. A renamed case that is also in the blurred list must be
// renamed there too, or it silently loses its blurred twin.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(Straight("straight 3.0 50% white", 3.0, 0.5, NoiseKind::White));
    cases.push_back(Straight("straight 3.0 50% corr", 3.0, 0.5, NoiseKind::Correlated));

    cases.push_back(WithBranch("branch 2.0@-40 prox 2 white", 3.0, 2.0, -40, 2, true, NoiseKind::White));
    cases.push_back(WithBranch("branch 2.0@-40 prox 2 corr", 3.0, 2.0, -40, 2, true, NoiseKind::Correlated));
    // The same with the clicks beyond the branch's ostium: what the clicks' place adds.
    for (NoiseKind noise : {NoiseKind::White, NoiseKind::Correlated}) {
        Case c = WithBranch(noise == NoiseKind::White ? "branch 2.0@-40 prox 2 white clicks 7-9"
                                                      : "branch 2.0@-40 prox 2 corr clicks 7-9",
                            3.0, 2.0, -40, 2, true, noise);
        c.clickNear = 7;
        c.clickFar = 9;
        cases.push_back(c);
    }
    // The family: width, angle, side, gap and place varied, and the chain with them.
    cases.push_back(
        WithBranch("branch v3.0 1.5@+30 prox 1 corr", 3.0, 1.5, 30, 1, true, NoiseKind::Correlated));
    {
        Case c =
            WithBranch("branch v3.5 2.5@+70 prox 3 corr ring", 3.5, 2.5, 70, 3, true, NoiseKind::Correlated);
        c.chain.focalRing = 0.15;
        cases.push_back(c);
    }
    cases.push_back(
        WithBranch("branch v2.5 2.0@-60 dist 1 corr", 2.5, 2.0, -60, 1, false, NoiseKind::Correlated));
    {
        Case c = WithBranch("branch v3.0 2.5@-30 dist 2 white", 3.0, 2.5, -30, 2, false, NoiseKind::White);
        c.chain.glareWeight = 0.10;
        c.chain.scatterShare = 0.4;
        cases.push_back(c);
    }
    cases.push_back(WithBranch("branch v3.5 1.5@+50 dist 3 white", 3.5, 1.5, 50, 3, false, NoiseKind::White));
    cases.push_back(WithBranch("branch v2.5 2.0@+40 prox 1 white", 2.5, 2.0, 40, 1, true, NoiseKind::White));
    {
        Case c = WithBranch("branch v3.0 2.0@-50 dist 2 corr 0.2x0.25", 3.0, 2.0, -50, 2, false,
                            NoiseKind::Correlated);
        // Rows and columns now differ in spacing: the 48 mm field becomes 240 columns by 192 rows,
        // which shows up any mix-up of the two spacings.
        c.sy = 0.25;
        cases.push_back(c);
    }
    {
        Case c = WithBranch("branch v3.0 2.0@+40 prox 2 corr glare5", 3.0, 2.0, 40, 2, true,
                            NoiseKind::Correlated);
        c.chain.glareWeight = 0.05;
        c.chain.scatterShare = 0.2;
        cases.push_back(c);
    }

    cases.push_back(OnArc("arc r15 90deg 2.5 60% 2 clicks", 15, 90, 2));
    cases.push_back(OnArc("arc r15 90deg 2.5 60% 3 clicks mid on lesion", 15, 90, 3));
    cases.push_back(OnArc("arc r20 -90deg 2.5 60% 2 clicks", 20, -90, 2));
    cases.push_back(OnArc("arc r25 90deg 2.5 60% 3 clicks mid on lesion", 25, 90, 3));

    cases.push_back(Stored("log8 white", Table::Log, 8, 0, 0, NoiseKind::White));
    cases.push_back(Stored("log8 mask r2 a1.5 white", Table::Log, 8, 2, 1.5, NoiseKind::White));
    cases.push_back(Stored("log8 mask r4 a0.5 white", Table::Log, 8, 4, 0.5, NoiseKind::White));
    cases.push_back(Stored("log8 mask r3 a1.0 corr", Table::Log, 8, 3, 1.0, NoiseKind::Correlated));
    cases.push_back(Stored("gamma8 mask r3 a1.0 white", Table::Gamma, 8, 3, 1.0, NoiseKind::White));
    cases.push_back(Stored("sqrt10 white", Table::Gamma, 10, 0, 0, NoiseKind::White));
    // Replaces the 1/2.2 that Stored gave the Gamma table, making this one a square root.
    cases.back().storage.gamma = 0.5;
    cases.push_back(Stored("log8 mask r4 a0.5 steps only", Table::Log, 8, 4, 0.5, NoiseKind::None));
    cases.push_back(Stored("log8 steps only", Table::Log, 8, 0, 0, NoiseKind::None));
    cases.push_back(Stored("gamma8 mask r2 a1.5 steps only", Table::Gamma, 8, 2, 1.5, NoiseKind::None));

    {
        Case c = Straight("cine12 3000ph 2.5 70% corr", 2.5, 0.7, NoiseKind::Correlated);
        c.exposure.photons = 3000;
        cases.push_back(c);
    }
    {
        Case c = Stored("fluoro sqrt8 250ph 3.0 50% corr", Table::Gamma, 8, 0, 0, NoiseKind::Correlated);
        c.storage.gamma = 0.5;
        c.exposure.photons = 250;
        cases.push_back(c);
    }
    {
        Case c = Straight("2.0 50% 250ph corr", 2.0, 0.5, NoiseKind::Correlated);
        c.exposure.photons = 250;
        cases.push_back(c);
    }
    {
        Case c = Straight("vee 3.0 50% flanks 2 corr", 3.0, 0.5, NoiseKind::Correlated);
        c.scene.lesion.shape = LesionShape::Vee;
        c.scene.lesion.flank = 2.0;
        cases.push_back(c);
    }
    {
        Case c = Straight("eccentric 3.0 50% corr", 3.0, 0.5, NoiseKind::Correlated);
        c.scene.lesion.eccentric = 1.0;
        cases.push_back(c);
    }
    {
        Case c = Straight("rib across 3.0 50% corr", 3.0, 0.5, NoiseKind::Correlated);
        c.scene.rib.present = true;
        c.scene.rib.offset = 0.5;
        cases.push_back(c);
    }
    {
        Case c = Straight("turned 90 0.15x0.2 3.0 50% white", 3.0, 0.5, NoiseKind::White);
        // Unequal spacings together with a quarter turn: 320 columns by 240 rows are drawn, and
        // the turn exchanges the two directions.
        c.sx = 0.15;
        c.storage.turn = 90;
        cases.push_back(c);
    }
    {
        Case c = Straight("turned 180 0.3 3.0 50% corr", 3.0, 0.5, NoiseKind::Correlated);
        c.sx = c.sy = 0.3;
        c.storage.turn = 180;
        // At 0.3 mm the larger field keeps the frame at 200 pixels each way; 48 mm would give 160.
        c.field = 60;
        cases.push_back(c);
    }
    // Counting noise passed through the detector's blur, its variance not restored.
    const std::vector<std::string> blurred{
        "straight 3.0 50% corr",  "branch 2.0@-40 prox 2 corr", "arc r15 90deg 2.5 60% 2 clicks",
        "log8 mask r3 a1.0 corr", "cine12 3000ph 2.5 70% corr", "fluoro sqrt8 250ph 3.0 50% corr"};
    // The count is taken before the loop, because the loop appends to the same vector and would
    // otherwise visit its own additions.
    const size_t correlated = cases.size();
    for (size_t i = 0; i < correlated; ++i) {
        if (std::find(blurred.begin(), blurred.end(), cases[i].name) == blurred.end())
            continue;
        // A copy, not a reference: push_back below may reallocate the vector and leave a reference
        // dangling.
        Case c = cases[i];
        // The arc case has no "corr" in its name and gets the word appended instead. Either way
        // the new name gives a new seed, so a blurred case has other clicks than its correlated
        // twin and the two are not paired run by run.
        const size_t at = c.name.find("corr");
        if (at != std::string::npos)
            c.name.replace(at, 4, "blurred");
        else
            c.name += " blurred";
        c.exposure.noise = NoiseKind::Blurred;
        cases.push_back(c);
    }
    return cases;
}

// --- one run -----------------------------------------------------------------------------------------------

struct Reading {
    // Starts true and is cleared once an outline has been found; until then the result and the
    // verdicts hold no measurement.
    bool failed = true;
    QcaResult result;
    double reduction = 0;
    bool noisy = false, unresolved = false, noLength = false;
    // Any one verdict withholds the whole run, even when the other figures are good.
    bool Hidden() const { return noisy || unresolved || noLength; }
};

// Runs the analysis once, in the order it needs: outline first, then ComputeResults, then
// GetResult. A count of zero or less from the outline step ends it early with a Reading marked as
// failed.
Reading Analyse(const Frame& f, const std::vector<Pixel>& clicks) {
    std::vector<CPoint> points;
    for (const Pixel& p : clicks)
        points.emplace_back(p.x, p.y);
    CQcaAnalysis qca;
    Reading r;
    // The row spacing goes before the column spacing, the reverse of the sx, sy order used
    // elsewhere in this program. Swapping them would go unnoticed in cases with square pixels.
    const int outline =
        qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, points.data(),
                                     static_cast<int>(points.size()), f.rowSpacing, f.columnSpacing);
    if (outline <= 0)
        return r;
    qca.ComputeResults();
    r.failed = false;
    r.result = qca.GetResult();
    r.reduction = QcaDiameterReduction(r.result);
    r.noisy = r.result.noisy;
    r.unresolved = !QcaMinimumResolved(r.result);
    // A negative length is how the result says that no length was found.
    r.noLength = r.result.length < 0;
    return r;
}

// Signed differences, measured minus drawn, so a positive error means the analysis reads too
// large.
struct Errors {
    double reference = 0, minimum = 0, reduction = 0, length = 0;
    bool Within() const {
        return std::fabs(reference) <= kDiameterTolerance && std::fabs(minimum) <= kDiameterTolerance &&
               std::fabs(reduction) <= kReductionTolerance && std::fabs(length) <= kLengthTolerance;
    }
};

Errors ErrorsOf(const Reading& r, const Truth& t) {
    Errors e;
    e.reference = r.result.reference - t.reference;
    e.minimum = r.result.minimum - t.minimum;
    e.reduction = r.reduction - t.reduction;
    // A missing length becomes an error so large that Within fails. A run without a length is
    // therefore counted as rightly withheld, whatever its other figures; RunCase keeps the
    // placeholder out of the length tally.
    e.length = r.noLength ? 1e9 : r.result.length - t.length;
    return e;
}

// Mean, spread and the worst (largest in size, with its sign).
struct Tally {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Mean() const {
        double s = 0;
        for (double v : values)
            s += v;
        return values.empty() ? 0 : s / values.size();
    }
    // The sample standard deviation, dividing by n - 1; one value has no spread and gives 0.
    double Spread() const {
        if (values.size() < 2)
            return 0;
        const double m = Mean();
        double s = 0;
        for (double v : values)
            s += (v - m) * (v - m);
        return std::sqrt(s / (values.size() - 1));
    }
    // Taken about zero, not about the mean, so a constant bias counts too. Errors of 0.1 and 0.3
    // give an RMS of 0.224 but a spread of 0.141.
    double Rms() const {
        double s = 0;
        for (double v : values)
            s += v * v;
        return values.empty() ? 0 : std::sqrt(s / values.size());
    }
    // Of values equal in size the first one stays, since the comparison is strict; an empty tally
    // gives 0.
    double Worst() const {
        double w = 0;
        for (double v : values)
            if (std::fabs(v) > std::fabs(w))
                w = v;
        return w;
    }
    // "mean (spread) [worst]", `decimals` after the point.
    std::string Text(int decimals) const {
        if (values.empty())
            return "-";
        char buf[96];
        std::snprintf(buf, sizeof buf, "%+.*f (%.*f) [%+.*f]", decimals, Mean(), decimals, Spread(), decimals,
                      Worst());
        return buf;
    }
};

// Each run ends in exactly one of right, wrongUnsaid, withheldRightly, withheldWrongly or failed,
// so these five add up to runs. The noisy, unresolved and noLength counts may overlap, and
// severeUnsaid is a part of wrongUnsaid because its limits are wider than the tolerances.
struct CaseOutcome {
    int runs = 0, right = 0, failed = 0;
    int withheldRightly = 0, withheldWrongly = 0;
    int noisy = 0, unresolved = 0, noLength = 0;
    int wrongUnsaid = 0, severeUnsaid = 0, tooNarrowOfWider = 0;
    Tally reference, minimum, reduction, length, minimumNoiseFree, stated;
    Tally resolution;
};

// Places along the vessel in mm, from proximal to distal. The outer two are random, while a middle
// click sits exactly on the lesion. The draws advance the generator that later makes the noise, so
// adding or reordering one changes the frames as well.
std::vector<double> ClickPlaces(const Vessel& v, const Case& c, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> beyond(c.clickNear, c.clickFar);
    std::vector<double> at{v.ProximalShoulder() - beyond(rng)};
    if (c.clicks == 3)
        at.push_back(v.LesionAt());
    at.push_back(v.DistalShoulder() + beyond(rng));
    return at;
}

// Mixes the name byte by byte in wrapping 64-bit arithmetic. The same name gives the same seed
// with any standard library, which std::hash does not promise.
uint64_t SeedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The first realisation's frame as a PGM picture (8 bits, top row last as stored), its clicks marked white.
void WritePicture(const Frame& f, const std::vector<Pixel>& clicks, const std::string& path) {
    // Binary mode matters: text mode on Windows would expand bytes of value 10 and corrupt the
    // picture.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    // Each picture is stretched between its own darkest and brightest value, so greys cannot be
    // compared between cases. With values from 100 to 300, a pixel of 200 becomes 127.
    const auto [lo, hi] = std::minmax_element(f.stored.begin(), f.stored.end());
    std::vector<unsigned char> grey(f.stored.size());
    // The floor of 1 avoids a division by zero on a uniform frame, which comes out black.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<unsigned char>(255.0 * (f.stored[i] - *lo) / std::max(1, *hi - *lo));
    // Clicks are marked after the scaling, so they do not affect the range; one outside the frame
    // is skipped rather than written out of bounds.
    for (const Pixel& p : clicks)
        if (p.x >= 0 && p.y >= 0 && p.x < f.columns && p.y < f.rows)
            grey[static_cast<size_t>(p.y) * f.columns + p.x] = 255;
    std::fprintf(out, "P5\n%d %d\n255\n", f.columns, f.rows);
    // PGM expects the top row first, so the rows are written from the last stored one down to row
    // 0.
    for (int y = f.rows - 1; y >= 0; --y)
        std::fwrite(&grey[static_cast<size_t>(y) * f.columns], 1, f.columns, out);
    std::fclose(out);
}

std::string FileName(std::string name) {
    // The cast is needed because isalnum is undefined for negative char values. Signs and spaces
    // alike become underscores, so two names differing only in + and - would share one file.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Empty means no pictures. The folder must already exist: WritePicture does not create it and
// returns silently when a file can't be opened.
std::string g_picturePath;
bool g_verbose = false; // every run's figures and verdicts // set: the first realisation's frame of each case
                        // run is written there

CaseOutcome RunCase(const Case& c, int realisations, Truth& truth) {
    // Rounded, not truncated, because a quotient such as 48 / 0.15 may come out just below the
    // whole number and lose a column.
    const int columns = static_cast<int>(std::lround(c.field / c.sx));
    const int rows = static_cast<int>(std::lround(c.field / c.sy));
    // Taken from the rounded pixel counts rather than from the field, so the vessel stays centred
    // when the field is not a whole number of pixels.
    const Vec centre{columns * c.sx / 2, rows * c.sy / 2};
    const Vessel vessel(c.scene, centre);
    // The truth comes from the geometry as drawn and is shared by all the runs; the caller's copy
    // is filled before the first of them.
    truth = DrawnTruth(vessel, c.scene.hasLesion);
    // Rendered once per case: the realisations differ in clicks and noise, not in the underlying
    // picture.
    const MeanFrame mean =
        RenderMean(vessel, c.scene, c.chain, columns, rows, c.sx, c.sy, centre, c.exposure.photons);
    // Derived from the mean frame, so all realisations share one grey scale and noise cannot shift
    // it from run to run.
    const Window window = StorageWindow(mean, c.storage, c.exposure);
    Exposure quiet = c.exposure;
    quiet.noise = NoiseKind::None;
    std::mt19937_64 unused(0);
    // Takes the same path through Realise, Store and Turn as the noisy frames, so that the noise
    // is the one difference between them.
    const Frame noiseFree =
        Turn(Store(Realise(mean, quiet, unused), mean, c.storage, window), c.storage.turn);

    CaseOutcome out;
    for (int k = 0; k < realisations; ++k) {
        // The seed depends on the case's name and the run's number alone. Run 3 is therefore the
        // same whatever the filter, and asking for more realisations leaves the earlier ones
        // unchanged.
        std::mt19937_64 rng(SeedOf(c.name) + 7919ull * k);
        // Clicks are drawn before the noise from the same generator; exchanging the two would
        // change both. They are placed on the frame as drawn and then turned by the same angle as
        // the picture, or they would miss the vessel.
        std::vector<Pixel> clicks = Clicks(vessel, ClickPlaces(vessel, c, rng), c.sx, c.sy, rng);
        for (Pixel& p : clicks)
            p = TurnPixel(p, columns, rows, c.storage.turn);
        // Without noise the runs differ only in where the clicks fall.
        const Frame frame =
            c.exposure.noise == NoiseKind::None
                ? noiseFree
                : Turn(Store(Realise(mean, c.exposure, rng), mean, c.storage, window), c.storage.turn);
        if (k == 0 && !g_picturePath.empty())
            WritePicture(frame, clicks, g_picturePath + "/" + FileName(c.name) + ".pgm");
        const Reading r = Analyse(frame, clicks);
        // The same clicks on the noise-free frame separate the errors that noise causes from those
        // of the method and the clicks' place. This reading is tallied even if the noisy one
        // fails, so the two minimum columns may rest on different numbers of runs.
        const Reading quietReading = Analyse(noiseFree, clicks);
        ++out.runs;
        if (!quietReading.failed)
            out.minimumNoiseFree.Add(quietReading.result.minimum - truth.minimum);
        if (r.failed) {
            ++out.failed;
            continue;
        }
        const Errors e = ErrorsOf(r, truth);
        if (g_verbose)
            std::printf(
                "  %s #%d: reference %.3f minimum %.3f (stated +/- %.3f, limit %.3f) reduction %.1f length "
                "%.2f%s%s%s\n",
                c.name.c_str(), k, r.result.reference, r.result.minimum, r.result.minimumError,
                r.result.resolution, r.reduction, r.result.length, r.noisy ? " [too noisy]" : "",
                r.unresolved ? " [too narrow]" : "", r.noLength ? " [no length]" : "");
        out.reference.Add(e.reference);
        out.minimum.Add(e.minimum);
        out.reduction.Add(e.reduction);
        if (!r.noLength)
            out.length.Add(e.length);
        // Zero or negative is not taken as a stated error; this also keeps the mean that RatioText
        // divides by above zero.
        if (r.result.minimumError > 0)
            out.stated.Add(r.result.minimumError);
        if (r.result.resolution > 0)
            out.resolution.Add(r.result.resolution);
        out.noisy += r.noisy;
        out.unresolved += r.unresolved;
        out.noLength += r.noLength;
        const bool within = e.Within();
        // Counts verdicts of "too narrow" on a lumen drawn wider than the limit the analysis gave.
        // It is independent of the split below: such a run may still be rightly withheld because
        // another figure was off.
        if (r.unresolved && truth.minimum > r.result.resolution)
            ++out.tooNarrowOfWider;
        if (!r.Hidden()) {
            out.right += within;
            out.wrongUnsaid += !within;
            // Either limit is enough. A minimum off by 0.35 mm is severe; one off by 0.25 mm is
            // merely wrong, unless the reduction is off by more than 10 points.
            out.severeUnsaid += std::fabs(e.minimum) > 0.3 || std::fabs(e.reduction) > 10;
        } else {
            // Rightly withheld: what was hidden was off, or the lumen is truly below the limit said.
            const bool narrowTruly = r.unresolved && truth.minimum < r.result.resolution;
            // With a drawn minimum of 0.6 mm and a stated limit of 0.8 mm, "too narrow" is right
            // even if all the figures are within tolerance. "Too noisy" alone on figures within
            // tolerance counts as wrongly withheld.
            if (!within || narrowTruly)
                ++out.withheldRightly;
            else
                ++out.withheldWrongly;
        }
    }
    return out;
}

// Compares the errors made with the error the analysis states for itself: near 1 the statement is
// fair, above 1 it is too small. An RMS of 0.12 mm against a stated mean of 0.10 gives 1.20. An
// RMS ratio well above the SD ratio points to a bias rather than to scatter.
std::string RatioText(const CaseOutcome& o) {
    if (o.stated.values.empty() || o.minimum.values.empty())
        return "-";
    char buf[64];
    const double stated = o.stated.Mean();
    std::snprintf(buf, sizeof buf, "%.2f / %.2f (%.3f)", o.minimum.Rms() / stated,
                  o.minimum.Spread() / stated, stated);
    return buf;
}

void PrintCase(const Case& c, const Truth& t, const CaseOutcome& o) {
    char truth[96];
    std::snprintf(truth, sizeof truth, "%.2f / %.2f / %.1f / %.2f", t.reference, t.minimum, t.reduction,
                  t.length);
    char verdicts[128];
    // The bracketed counts can add up to more than the total before them, since one run may carry
    // several verdicts.
    std::snprintf(verdicts, sizeof verdicts,
                  "%d (%d rightly, %d wrongly) [noisy %d, narrow %d, no length %d]",
                  o.withheldRightly + o.withheldWrongly, o.withheldRightly, o.withheldWrongly, o.noisy,
                  o.unresolved, o.noLength);
    // The thirteen columns must stay in step with the header row printed in main.
    std::printf("| %s | %s | %d/%d | %s | %d (%d severe) | %d | %s | %s | %s | %s | %s | %s | %d |\n",
                c.name.c_str(), truth, o.right, o.runs, verdicts, o.wrongUnsaid, o.severeUnsaid, o.failed,
                o.reference.Text(2).c_str(), o.minimum.Text(2).c_str(), o.minimumNoiseFree.Text(2).c_str(),
                o.reduction.Text(1).c_str(), o.length.Text(2).c_str(), RatioText(o).c_str(),
                o.tooNarrowOfWider);
    // Flushed per case, so finished rows appear while a long report is still running, even when it
    // is redirected to a file.
    std::fflush(stdout);
}

// --- the generator's own checks ----------------------------------------------------------------------------

// The drawn lumen's area from the frame's line integrals, before any blur: the sum of -ln(T / T_background)
// over the pixels of a stretch of straight vessel, over mu and the stretch's length, is the lumen's area
// pi D^2 / 4; and the largest pixel's -ln / mu is the chord through the middle.
void CheckIntegration(double sx, double sy, double heading) {
    Scene scene;
    // No lesion and no taper: the formula for the area needs one constant diameter along the whole
    // stretch.
    scene.hasLesion = false;
    scene.taper = 0;
    scene.heading = heading;
    const double field = 40;
    const int columns = static_cast<int>(std::lround(field / sx)),
              rows = static_cast<int>(std::lround(field / sy));
    const Vec centre{columns * sx / 2, rows * sy / 2};
    const Vessel v(scene, centre);
    const int fw = columns * kSuper, fh = rows * kSuper;
    const std::vector<double> fine =
        Transmission(v, fw, fh, sx / kSuper, sy / kSuper, centre, scene.mu, false);
    std::vector<double> pixel(static_cast<size_t>(columns) * rows, 0.0);
    // Transmission is averaged over the kSuper by kSuper samples before the logarithm is taken, as
    // a detector pixel would average it. The logarithm of a mean gives a slightly smaller value
    // than the mean of the logarithms, so pixels on the vessel's edge pull the area a little low.
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            pixel[static_cast<size_t>(y / kSuper) * columns + x / kSuper] +=
                fine[static_cast<size_t>(y) * fw + x] / (kSuper * kSuper);
    // A stretch of 10 mm around the middle of the vessel, keeping its ends out of the sum.
    const double s0 = v.LesionAt() - 5, s1 = v.LesionAt() + 5;
    double sum = 0, deepest = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            double s = 0, n = 0, along = 0;
            // Gives the pixel centre's place s along the vessel's line; the other two outputs are
            // not needed here.
            v.Line().Foot({(x + 0.5) * sx, (y + 0.5) * sy}, s, n, along);
            const double a = -std::log(pixel[static_cast<size_t>(y) * columns + x]);
            // Searched over the whole frame, not just the stretch that is summed.
            deepest = std::max(deepest, a);
            if (s >= s0 && s < s1)
                sum += a * sx * sy;
        }
    // Dividing by mu turns the sum into a volume in cubic mm, and dividing by the length into an
    // area. A 3 mm lumen should give 7.069 square mm, which the print turns back into a diameter.
    const double area = sum / scene.mu / (s1 - s0);
    std::printf(
        "integration %.2fx%.2f mm at %.0f deg: drawn 3.000 mm, from area %.4f mm, deepest chord %.4f mm\n",
        sx, sy, heading, std::sqrt(4 * area / kPi), deepest / scene.mu);
}

// The noise per pixel on a flat field: its SD against sqrt(photons + electronic^2), and the neighbours'
// correlation.
void CheckNoise(NoiseKind kind, double photons) {
    const int n = 128;
    MeanFrame m{n, n, 0.2, 0.2, std::vector<double>(static_cast<size_t>(n) * n, photons), {}};
    Exposure e;
    e.photons = photons;
    e.noise = kind;
    // A fixed seed, so the printed figures repeat from one run to the next.
    std::mt19937_64 rng(42);
    const std::vector<double> c = Realise(m, e, rng);
    double s2 = 0, lag = 0;
    int count = 0;
    // The margin of 4 pixels leaves out the border, where a blur lacks neighbours, and keeps x + 1
    // inside the row.
    for (int y = 4; y < n - 4; ++y)
        for (int x = 4; x < n - 4; ++x) {
            const double a = c[static_cast<size_t>(y) * n + x] - photons;
            // Deviations are taken from the known mean, not the sample's, so a shift in level
            // would show up as a larger SD.
            s2 += a * a;
            lag += a * (c[static_cast<size_t>(y) * n + x + 1] - photons);
            ++count;
        }
    // With an electronic share of 0.25 and 4000 photons this is sqrt(4000 + 250) = 65.2. The
    // neighbour correlation should be near 0 for white noise; a 1-2-1 blur by itself gives 4/6 =
    // 0.667.
    const double stated = std::sqrt(photons + std::pow(e.electronic * std::sqrt(photons), 2));
    std::printf("noise %s at %.0f photons: SD %.2f, stated %.2f, neighbour correlation %.3f\n",
                kind == NoiseKind::White ? "white" : "correlated", photons, std::sqrt(s2 / count), stated,
                lag / s2);
}

// The analysis on a flat, uniform vessel through the default chain without noise, straight and on an arc.
void CheckFlatVessel(double radius) {
    // A radius of 0 means a straight vessel. Reference and minimum should both come out near 3.00
    // mm, so a gap between them is an error of the imaging chain or the analysis and not of noise.
    Case c = Straight(radius > 0 ? "flat arc" : "flat straight", 3.0, 0, NoiseKind::None);
    c.scene.hasLesion = false;
    c.scene.taper = 0;
    c.scene.arcRadius = radius;
    const int columns = static_cast<int>(std::lround(c.field / c.sx));
    // One count serves both directions, which holds because the default spacings are equal.
    const Vec centre{columns * c.sx / 2, columns * c.sy / 2};
    const Vessel v(c.scene, centre);
    const MeanFrame mean = RenderMean(v, c.scene, c.chain, columns, columns, c.sx, c.sy, centre, 4000);
    const Window w = StorageWindow(mean, c.storage, c.exposure);
    std::mt19937_64 rng(1);
    // The mean counts are stored directly, without Realise and without a turn, so the clicks need
    // no turning either.
    const Frame f = Store(mean.counts, mean, c.storage, w);
    const std::vector<Pixel> clicks = Clicks(v, {v.LesionAt() - 6, v.LesionAt() + 6}, c.sx, c.sy, rng);
    const Reading r = Analyse(f, clicks);
    // After FAILED the figures are just the empty result's initial values. The 20 mm in the text
    // is fixed and fits the radius that Checks passes.
    std::printf("flat 3.00 mm vessel%s, noise-free: %s reference %.3f, minimum %.3f, length %.2f\n",
                radius > 0 ? " on an arc of 20 mm" : "", r.failed ? "FAILED" : "", r.result.reference,
                r.result.minimum, r.result.length);
}

// Prints figures beside their expected values and judges nothing; the reader has to compare them.
void Checks() {
    CheckIntegration(0.2, 0.2, 23);
    CheckIntegration(0.3, 0.3, 45);
    CheckIntegration(0.15, 0.25, 67);
    CheckNoise(NoiseKind::White, 4000);
    CheckNoise(NoiseKind::Correlated, 4000);
    CheckNoise(NoiseKind::White, 250);
    CheckFlatVessel(0);
    CheckFlatVessel(20);
}

} // namespace

int main(int argc, char** argv) {
    const std::string filter = argc > 1 ? argv[1] : "";
    // Text that is not a number reads as 0 and is raised to 1; without the argument there are 10
    // realisations.
    const int realisations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    if (const char* pictures = std::getenv("OUTSIDE_PICTURES"))
        g_picturePath = pictures;
    // Being set is enough: a value of 0 turns the output on as well.
    g_verbose = std::getenv("OUTSIDE_VERBOSE") != nullptr;
    // Needs the exact word, unlike the other filters, which match any part of a name.
    if (filter == "check") {
        Checks();
        return 0;
    }
    std::printf(
        "Tolerance: diameters %.1f mm, reduction %.0f points, length %.0f mm. Truth: reference / minimum / "
        "reduction / length (shoulder to shoulder). Errors: mean (spread) [worst].\n\n",
        kDiameterTolerance, kReductionTolerance, kLengthTolerance);
    std::printf(
        "Noise: white = Poisson counts; corr = the counts' noise blurred by a 1-2-1 kernel each way, its "
        "variance per pixel restored; blurred = the same blur, variance not restored (low-frequency noise "
        "as the stated photons). Electronic noise 0.25 of the median pixel's photon noise in all.\n"
        "right: all four figures within tolerance and no verdict. withheld: \"too noisy\", \"too narrow\" "
        "or no length; rightly when a hidden figure was out of tolerance (or the lumen truly below the "
        "limit said). wrong unsaid: out of tolerance with no verdict (severe: minimum > 0.3 mm or "
        "reduction > 10 points). Errors over every run that gave figures, hidden or not.\n\n");
    std::printf(
        "| case | truth | right | withheld | wrong unsaid | failed | reference | minimum | minimum "
        "noise-free | reduction | length | minimum RMS/stated, SD/stated (stated) | \"too narrow\" of a "
        "wider lumen |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (const Case& c : Cases()) {
        // The match is case-sensitive. The filter "corr" leaves out the blurred twins, since their
        // names no longer contain it; "blurred" selects just those.
        if (!filter.empty() && c.name.find(filter) == std::string::npos)
            continue;
        Truth t;
        const CaseOutcome o = RunCase(c, realisations, t);
        PrintCase(c, t, o);
    }
    return 0;
}
