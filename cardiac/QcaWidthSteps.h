#pragma once
// The steps of the widths' measurement along a tracked vessel, which CQcaAnalysis::MeasureWidths runs in
// this order: the profiles placed along the centreline and fitted a first time; the healthy vessel found;
// the blur, the vessel's kind and the frame's scale chosen on it; every profile fitted with them; the widths
// smoothed as much as the healthy vessel's noise asks; the lowest width; the verdicts on what the noise
// leaves measurable. Each step takes what it needs and gives back what it found, so that it can be tested
// and replaced alone.
//
// Positions are in pixels with mirrored rows; widths and distances across the vessel in column pixels (rows
// scaled by the frame's rowScale). Profiles, called stations, lie kQcaStationStep apart along the vessel.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cardiac/QcaBackground.h"
#include "cardiac/QcaFrameSampling.h"
#include "cardiac/QcaProfileFit.h"

constexpr double kQcaStationStep = 1.0;   // column pixels between profiles along the vessel
constexpr double kQcaSampleStep = 0.5;    // pixels between samples across it
constexpr int kQcaProfileLines = 2;       // lines each side of the profile's own, averaged against the noise
constexpr double kQcaLineSpacing = 0.5;   // pixels
constexpr double kQcaMinimumContrast = 4; // a tube's darkness over its standard error, to count as seen
constexpr double kQcaNearLimit = 2;       // lumens narrower than this many resolution limits are near it
constexpr double kQcaCurveScale = 4.0;    // pixels: the centreline is smoothed over this scale

// One profile across the vessel.
struct QcaStation {
    QcaCentrePoint at;           // its middle and direction across the vessel
    std::vector<double> samples; // the frame across, once sampled; empty when it could not be read
    bool sampled = false;
    double sigma = 0; // the blur along this profile, column pixels
    QcaProfileFit fit;
    double width = 0; // smoothed, column pixels; 0: none
};

// A tube fitted where its darkness is at least kQcaMinimumContrast standard errors.
inline bool QcaSeen(const QcaStation& st) {
    return st.fit.valid && st.fit.contrast >= kQcaMinimumContrast;
}

// The size of the fourth difference of five widths one station apart: a narrowing's smooth flanks leave it
// near zero, the widths' noise does not.
inline double QcaFourthDifference(double a, double b, double c, double d, double e) {
    return std::fabs(a - 4 * b + 6 * c - 4 * d + e);
}

// How the frame pictures the vessel: a round or an even tube, on the frame's values or their logarithm.
struct QcaWidthModel {
    QcaVesselKind kind = QcaVesselKind::Round;
    bool logarithm = false;
};

// What the fits of one vessel's profiles share.
struct QcaProfileSetting {
    QcaFrameView frame;    // levelled about the vessel where a band crosses it
    int half = 0;          // samples each side of the middle, kQcaSampleStep apart
    double expected = 0;   // the tracked width, column pixels
    double widthLimit = 0; // the widest width a fit may take
};

// ---- Placing and fitting the profiles (QcaWidthFits.cpp) ----

// How far from a profile's middle a fit may place the tube's centre (pixels).
inline double QcaCentreRange(const QcaProfileSetting& setting) {
    return std::max(2.0, 0.4 * setting.expected);
}

// A profile's values on the logarithm's scale; false when one is not positive (no intensity).
bool QcaLogarithmOf(const std::vector<double>& samples, std::vector<double>& into);

// The stations every kQcaStationStep along the curve through points (x, y) at arc lengths s, smoothed by a
// local quadratic fit over `scale` pixels: a curve's bend is kept, a point's jitter is not. The stations'
// profiles are to be sampled afresh.
void QcaPlaceStations(std::vector<QcaStation>& stations, const std::vector<double>& s,
                      const std::vector<double>& x, const std::vector<double>& y, double scale,
                      double rowScale);

// The station's profile, sampled on first use, fitted with `model` and the blur `sigma` (pixels, taken
// along the profile in column pixels), going on from `start` when given. With `steps`, steps of the
// background that explain far more than the noise are fitted with the tube. A width held at the search's
// bound is no fit.
void QcaFitStation(const QcaProfileSetting& setting, QcaStation& st, QcaWidthModel model, double sigma,
                   const QcaProfileFit* start, bool steps = false);

// Every `stride`-th station, each fit going on from the one before; where the width changes fast, or no
// vessel is seen from there, the station is fitted afresh and the better fit kept. The stations go in runs
// of a fixed length, each run begun afresh, the runs on several threads: the fits are the same whatever the
// number of threads.
void QcaFitAlong(const QcaProfileSetting& setting, std::vector<QcaStation>& stations, QcaWidthModel model,
                 double sigma, int stride, bool steps = false);

// The first look, with a typical blur, every kQcaFirstStride stations: where the vessel runs. Its fitted
// centres then make the centreline the stations are placed on again. The first look's fits come back.
constexpr int kQcaFirstStride = 3;
constexpr double kQcaFirstSigma = 1.0;
std::vector<QcaProfileFit> QcaFirstLook(const QcaProfileSetting& setting, std::vector<QcaStation>& stations);

// ---- The healthy vessel (QcaWidthSmoothing.cpp) ----

// The healthy vessel: the stations the blur, kind and scale are measured on (ascending), and the stretches
// whose widths' scatter tells the noise, each walked from `from` to `to` (either way, both included).
struct QcaHealthyVessel {
    struct Stretch {
        int from = 0, to = 0;
    };
    std::vector<int> stations;
    std::vector<Stretch> stretches;
};

// The healthy vessel of a segment of `count` stations: its ends, where the person clicked on it.
QcaHealthyVessel QcaFindHealthyVessel(int count);

// The healthy vessel found on the widths of every `stride`-th station (0 where no vessel was seen): at each
// end, the stretch nearest the click where the widths stay steady about a level near the widest steady one
// of that half, no longer than the fixed end it replaces. A lesion near a click, or fits gone astray there,
// are left out; an end without such a stretch keeps its fixed one.
QcaHealthyVessel QcaFindHealthyVessel(const std::vector<double>& widths, int stride, int count);

// The stations beside a side branch's ostium, from the widths fitted with the healthy `level` (column
// pixels): where one border stands out of its straight course by a widening while the other keeps its
// course, profiles at a click whose borders both stand out, the flare about them where one border still
// strays alone, and the few profiles between an ostium and a click. A widening is a share of the level and
// beyond the widths' own scatter; one between narrowed stations is a lesion's fits gone astray, and no flare
// runs into a narrowing (QcaSideBranches.cpp).
std::vector<bool> QcaBesideBranches(const std::vector<QcaStation>& stations, double level, double rowScale);

// The healthy vessel with the stations beside a branch kept out: each end's stretch from its first unmarked
// station after the click to the next marked one; an end left without a stretch of a few stations is
// dropped. Unchanged where no station of it is marked.
QcaHealthyVessel QcaKeepOutBranches(const QcaHealthyVessel& healthy, const std::vector<bool>& branch);

// The seen fits' widths on the healthy vessel's stations, in their order.
std::vector<double> QcaHealthyWidths(const std::vector<QcaStation>& stations,
                                     const QcaHealthyVessel& healthy);

// ---- The blur, kind and scale (QcaWidthFits.cpp) ----

// The model, with how much of the healthy profiles its best blur leaves unexplained (an even tube's
// weighed against its weaker evidence): the least is chosen.
struct QcaModelTried {
    QcaWidthModel model;
    double unexplained = HUGE_VAL;
};
struct QcaModelChoice {
    QcaWidthModel model;
    double sigma = 0; // column pixels
    double unexplained = HUGE_VAL;
    std::vector<QcaModelTried> tried;
};

// The blur, kind and scale whose fits leave the least of the healthy profiles unexplained, counted on the
// frame's own values: a golden-section search of the blur for each model, then further on the best one.
// `firstLook` holds the first look's fits every kQcaFirstStride stations; `positive`: the frame holds
// intensities (all above zero), whose logarithm may be fitted; `unmasked`: the frame's unsharp mask was
// undone, and each search's least is taken between its points. The healthy stations keep their last fits.
QcaModelChoice QcaChooseModel(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                              const QcaHealthyVessel& healthy, const std::vector<QcaProfileFit>& firstLook,
                              bool positive, bool unmasked = false);

// ---- Edge enhancement (QcaUnsharpMask.cpp) ----

// An unsharp mask the frame was stored through, v + amount (v - G * v), G a Gaussian of `radius` pixels.
struct QcaUnsharpMask {
    double radius = 0;
    double amount = 0; // 0: none found
};

// A blur of `sigma` pixels, isotropic on the frame's pixels, along the station's profile in column pixels.
double QcaAlongProfile(const QcaStation& st, double sigma, double rowScale);

// The mask the healthy profiles show on the stored frame, read across the healthy stations and fitted with
// the chosen kind (the stations' last fits the starts): where the fits on the chosen scale at the chosen
// blur leave an overshoot along the borders that a mask explains in every profile alike, the chain's blur
// and the mask's radius are searched together on the values or their `logarithm`, and its amount is the
// profiles' median.
QcaUnsharpMask QcaMeasureUnsharpMask(const QcaFrameView& stored, const QcaProfileSetting& setting,
                                     const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                     const QcaModelChoice& choice, bool logarithm);

// The frame with the mask undone about the stations' profiles (`half` samples each side), in `into`, and
// the view of it in `undone`: the same frame scaled by a power of two to keep the undoing's fractions.
// False, and nothing changed, where there is nothing to undo.
bool QcaUndoUnsharpMask(const QcaFrameView& frame, const QcaUnsharpMask& mask,
                        const std::vector<QcaStation>& stations, int half, std::vector<int16_t>& into,
                        QcaFrameView& undone);

// Every station fitted with the chosen model and blur, background steps included; on the logarithm's scale
// each width is then freed of the bias the logarithm of a blurred picture gives a tube of its width.
void QcaFitProfiles(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                    const QcaModelChoice& choice, const QcaHealthyVessel& healthy);

// The width a fit on the logarithm reads on the exact picture of a tube of `width`, `darkness` (per pixel of
// path, or across an even tube) and blur `sigma`, less that width: the logarithm of a blurred picture is not
// the blurred logarithm.
double QcaBeerBias(QcaVesselKind kind, double darkness, double sigma, double width, int half, double step,
                   double widthLimit);

// ---- Smoothing (QcaWidthSmoothing.cpp) ----

// The mean of the seen widths within `h` stations of station j; 0 with none.
double QcaSmoothedWidth(const std::vector<QcaStation>& stations, int j, int h);

// The scatter of the widths smoothed over `h` stations each side along the healthy stretches, once a
// straight line (a taper) is taken out of each; HUGE_VAL where no stretch holds three widths.
double QcaHealthyScatter(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy, int h);

// The shortest smoothing (stations each side) that brings the healthy scatter under its target share of
// the reference, within the longest allowed, and the scatter it leaves.
struct QcaSmoothing {
    int half = 0;
    double spread = HUGE_VAL;
    double target = 0; // the scatter aimed at
};
QcaSmoothing QcaChooseSmoothing(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                double reference);

// Every station's width, its seen neighbours' within `h` stations averaged: those beside a branch
// (`besideBranch`) with each other only, as the vessel's own with each other.
void QcaSmoothWidths(std::vector<QcaStation>& stations, int h, const std::vector<bool>& besideBranch = {});

// The station of the smallest width (the first of equal ones), passing over those marked `besideBranch`;
// -1 without a width.
int QcaNarrowestStation(const std::vector<QcaStation>& stations, const std::vector<bool>& besideBranch = {});

// The widths' noise per station near the narrowest, from the healthy vessel's scatter scaled by how much
// rougher the widths run near it than there, and how many neighbouring stations share their noise.
struct QcaWidthNoise {
    double perStation = 0;
    double shared = 1;  // stations that count as one independent width
    double healthy = 0; // the healthy widths' own scatter per station
};
QcaWidthNoise QcaMeasureWidthNoise(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                   int narrowest, int around);

// ---- The lowest width (QcaLowestWidth.cpp) ----

// Column pixels: what the edge model misses of the frame without its noise (a blur, a profile, a storage
// table or a mask not quite as modelled, the pixel grid's phase), as one error. Read on noise-free frames of
// many chains, the minimum's error ran about this share of a pixel in a typical case, and neither what the
// profiles' fits leave unexplained nor how far the kinds and blurs the model choice weighed disagree told
// its size. The minimum's printed error holds it beside the noise's (CQcaAnalysis::ComputeResults).
constexpr double kQcaEdgeModelError = 0.09;

// A parabola seen through the blur along the vessel fitted to widths w at stations j about `narrowest`:
// its lowest point, width and error, or, where the noise could make its curvature, the mean of a floor. If
// `corners` (the widths are quiet enough to tell the shapes apart), a tip flatter than the parabola (a short
// floor) is read with a quartic term, and a sharp tip as a corner, each seen through the blur, where they
// explain the widths far better (a corner, to within their noise); a flatter tip keeps the parabola's error.
struct QcaLowestFit {
    bool valid = false;
    double at = 0; // station, to a fraction
    double width = 0;
    double error = 0;
    double curvature = 0; // of the tip's parabola, per station squared
    double slope = 0;     // a sharp tip's: its flanks' lesser rise per station; 0: the parabola's tip
    bool flat = false;    // no tip: the mean of a floor
};
QcaLowestFit QcaFitLowestWidth(const std::vector<double>& j, const std::vector<double>& w, int narrowest,
                               double blur, double noise, bool corners = true);

// The widths from `from` to `to` of the seen stations refitted on the logarithm with the tube's darkness
// known, each going on from its own free fit; left 0 where no tube of that darkness fits.
void QcaKnownDarknessWidths(const QcaProfileSetting& setting, const std::vector<QcaStation>& stations,
                            int from, int to, QcaVesselKind kind, double darkness,
                            std::vector<double>& widths);

// The lowest width near the narrowest smoothed station: a parabola fitted to the widths around it (on the
// logarithm with the healthy vessel's darkness where that scale explains the healthy vessel about as well),
// over twice the stations where a shallow tip's curvature hides in the noise; a floor's mean over its whole
// length, the tip the noise dug into a floor taken back to it. The station
// found takes the lowest width; widths within its error before it are the same width, the first of them the
// minimum. `around`: the stations each side refitted with the known darkness. The station and the lowest
// width's error (HUGE_VAL: none measured) come back.
struct QcaLowest {
    int station = -1;
    double error = HUGE_VAL;
    // The noise's part of the error stated with the lowest width, matching its spread: a healthy vessel's
    // lowest width is no surer than the mean of the widths its fit began from; and what the error of a
    // darkness every width was fitted with moves them all by, which no mean over stations lessens, is added
    // in quadrature. Whether the printed figures are too uncertain is judged on it; the lumen's own verdicts
    // keep `error`, against which their margins are set.
    double stated = HUGE_VAL;
};
QcaLowest QcaMeasureLowestWidth(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                                const QcaModelChoice& choice, const QcaHealthyVessel& healthy,
                                const QcaWidthNoise& noise, int narrowest, double reference, int around);

// ---- The verdicts (QcaWidthVerdicts.cpp) ----

// Fewer than half the healthy vessel's stations saw a tube: the frame's noise hides the vessel.
bool QcaHealthyUnseen(std::size_t seen, std::size_t stations);
// The healthy vessel's profiles are too faint against their noise for a fit to tell its width from its
// darkness: the widths read wide or narrow together, beyond what their scatter shows. Where the frame was
// blurred by `afterNoise` frame pixels after its noise, the noise is counted as the white noise it was
// blurred from: the blur keeps its power at the vessel's scale.
bool QcaHealthyTooFaint(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                        QcaVesselKind kind, double afterNoise, double rowScale);
// By how much the noise of one sample of the station's profile understates the white noise that holds as
// much at the vessel's scale, through a Gaussian blur of `afterNoise` frame pixels after it: 1 without one.
// Such a blur smooths the noise from sample to sample, and the fit's residuals take it for less.
double QcaNoiseUnderstated(const QcaStation& st, double afterNoise, double rowScale);

// The Gaussian blur (pixels) the frame went through after its noise, as a detector spreads its counts: the
// correlation it leaves between neighbouring pixels of the background, read on the second differences at
// one and two pixels of the pixels `clear` to `clear` + 8 column pixels each side of the stations' middles;
// 0 for white noise (a correlation within two of its sampling errors of none), where no noise is seen, or
// where the correlation is of shapes (wider than any detector's blur).
double QcaBlurAfterNoise(const QcaFrameView& frame, const std::vector<QcaStation>& stations, double clear);

// The minimum's verdict: the lowest width and its station, whether the noise hides it, and the narrowest
// width the blur lets a fit tell there (column pixels). A blur after the noise (`afterNoise`, column pixels
// along the lowest width's profile) spreads the noise with the picture, so the fit of the whole profile,
// which models it, loses no more of the borders to it than the noise had left: the limit is set by the blur
// before the noise. A lumen below that limit is judged by whether a lumen at the limit would have been seen,
// or by the cross-section its darkness adds up to against the healthy vessel's, looked for within `around`
// stations of the lowest (`half`: a profile's samples each side). Near the limit, the lowest width is doubted
// where the cross-section at its own station says it is surely narrower. `healthyHidden`: the healthy
// vessel's own verdict (unseen or too faint), which a lumen surely below the limit overrides.
struct QcaMinimumVerdict {
    double width = 0;
    int station = -1;
    double blur = 0;  // the blur the picture met before its noise, column pixels
    double limit = 0; // that many kResolvableSigmas of it
    bool noisy = false;
};
QcaMinimumVerdict QcaJudgeMinimum(const std::vector<QcaStation>& stations, const QcaModelChoice& choice,
                                  const QcaHealthyVessel& healthy, const QcaLowest& lowest,
                                  bool healthyHidden, double reference, int half, int around,
                                  double afterNoise = 0);

// The reference's error (column pixels): the reference is the mean of the widths its end nodes read, at
// `ends[e]` stations of each end e, each smoothed over `h` stations each side. Their noise is the healthy
// vessel's, shared between neighbours; and an end that reads wider than the healthy vessel beside it is no
// vessel's width (fits gone astray, a profile across a branch): the excess is an error too.
double QcaReferenceError(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                         const std::vector<int> (&ends)[2], const QcaWidthNoise& noise, int h);

// Whether printed figures with these errors (column pixels, `mmPerPixel` the calibration) could be wrong for
// a reader: the reference's or the minimum's interval of two errors wider than a diameter's tolerance, or
// the reduction's wider than its points; or one profile's width (`profileError`), which a narrowing's tip
// is read from, that uncertain. A minimum below the limit is not printed, only a bound on the reduction
// from the reference: the reference's error alone counts then.
bool QcaFiguresUncertain(double minimum, double minimumError, double reference, double referenceError,
                         double profileError, double mmPerPixel, bool minimumShown);
