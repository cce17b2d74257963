#pragma once
// The steps of LevelBackground (QcaBackground.cpp), which it runs in this order: a first look along both
// sides of the vessel for a band crossing it; the box of pixels the profiles reach into about the crossing,
// with the frame's values there (their logarithms on a frame of intensities) and the vessel's mask; the
// background outside the vessel, the plane through it and its noise; the zone where a band crosses the
// vessel; the background carried in under the vessel along the band's edges; the frame levelled there.
// Each step takes what it needs and gives back what it found, so that it can be tested alone.
//
// Positions are in pixels with mirrored rows; distances in column pixels (rows scaled by `rowScale`).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cardiac/QcaBackground.h"

// The centreline taken straight on past both ends by `length` pixels: the vessel goes on past the segment.
std::vector<QcaCentrePoint> QcaProlongedCourse(const std::vector<QcaCentrePoint>& centreline, double rowScale,
                                               double length);

// A first look, cheap enough for every frame: the background along both sides of the vessel, as far out as
// the directions carry, point by point. A band crossing the vessel leaves both sides' backgrounds off a
// straight trend near one place: the first and last such places of the course, or false for none.
bool QcaBandMayCross(const int16_t* samples, int columns, int rows, double rowScale,
                     const std::vector<QcaCentrePoint>& course, double radius, int& first, int& last);

// The vessel's run (unit vectors, column pixels) at each point of the course, over the chord of a few
// radii: the tracked course can bend where a band's edge crosses it, and a direction is judged against the
// vessel, not against the bend.
void QcaVesselRun(const std::vector<QcaCentrePoint>& course, double radius, double rowScale,
                  std::vector<double>& runX, std::vector<double>& runY);

// The course about the crossing places from `first` to `last`: as far as a band's zone, the windows about it
// and the directions carry.
std::vector<QcaCentrePoint> QcaCourseAboutCrossing(const std::vector<QcaCentrePoint>& course, int first,
                                                   int last, double radius, double reach);

// The pixels the levelling reads and writes: a box of the frame (its corner c0, r0 and size w x h) and,
// row by row, the span of columns [spanFrom, spanTo] within `margin` of the course. Box coordinates.
struct QcaLevelRegion {
    int c0 = 0, r0 = 0, w = 0, h = 0;
    double margin = 0;
    std::vector<int> spanFrom, spanTo;
    std::size_t Index(int c, int r) const { return static_cast<std::size_t>(r) * w + c; }
    bool InSpan(int c, int r) const {
        return c >= spanFrom[static_cast<std::size_t>(r)] && c <= spanTo[static_cast<std::size_t>(r)];
    }
};

// The region within `margin` of the course, held in the frame; false when it is too small for the windows.
bool QcaReachedRegion(const std::vector<QcaCentrePoint>& course, double margin, double rowScale, int columns,
                      int rows, QcaLevelRegion& region);

// The frame's values in the region's spans (NaN elsewhere): their logarithms where every one is above zero
// (intensities, which bone lowers by a factor), the values themselves otherwise; and the values' mean.
struct QcaRegionValues {
    bool logarithm = false;
    std::vector<double> value;
    double mean = 0;
};
QcaRegionValues QcaValuesOf(const int16_t* samples, int columns, const QcaLevelRegion& region);

// The vessel: the region's pixels within `radius` of the course, each with the square of its distance to
// the nearest course point and that point's index.
struct QcaVesselMask {
    std::vector<float> distance; // squared; infinite beyond radius + 1
    std::vector<int> nearest;    // -1 where not near
    float inside = 0;            // radius squared
    bool In(std::size_t k) const { return distance[k] <= inside; }
};
QcaVesselMask QcaMaskVessel(const std::vector<QcaCentrePoint>& course, double radius, double rowScale,
                            const QcaLevelRegion& region);

// Outside the vessel, the background: the mean of the background values in a small window about each pixel
// of the spans (NaN where too few, and under the vessel).
std::vector<double> QcaBackgroundOutside(const QcaLevelRegion& region, const QcaRegionValues& values,
                                         const QcaVesselMask& vessel);

// A plane over the region: b0 + b1 (c - mc) + b2 (r - mr), box coordinates.
struct QcaPlane {
    double b[3] = {0, 0, 0};
    double mc = 0, mr = 0;
    double At(double c, double r) const { return b[0] + b[1] * (c - mc) + b[2] * (r - mr); }
};

// The plane through the region's background and the background's noise: the plane's slopes from the slopes
// between windows that share no pixel (an edge between them is rare), its level from the pixels, so that
// bone covering less than half of the region leaves it where soft tissue is; the noise from the
// differences of such windows; then the plane fitted again to the background within the noise of it. False
// where too little background is seen.
struct QcaBackgroundPlane {
    QcaPlane plane;
    double noise = 0;
};
bool QcaFitBackgroundPlane(const QcaLevelRegion& region, const std::vector<double>& background,
                           bool logarithm, double mean, QcaBackgroundPlane& fitted);

// The background pixels departing from the plane by more than a few noise levels; false where no more of
// them depart than the noise alone makes: nothing is levelled there.
bool QcaDeparting(const QcaLevelRegion& region, const std::vector<double>& background,
                  const QcaBackgroundPlane& fitted, std::vector<char>& departs);

// Where a band of bone crosses the vessel: both sides of the vessel's run departing from the plane beyond
// the noise there, and the pixels within the region's margin of such places (empty for none: the
// diaphragm's edge beside the vessel, or a vessel leaving it, departs on one side only). `departs` marks the
// background pixels departing from the plane.
std::vector<char> QcaCrossingZone(const std::vector<QcaCentrePoint>& course, const std::vector<double>& runX,
                                  const std::vector<double>& runY, double radius, double rowScale,
                                  const QcaLevelRegion& region, const std::vector<double>& background,
                                  const std::vector<char>& departs);

// Under the vessel in the zone, the background carried in across it from both sides: along the band's edges
// where they run one way clearly and both sides agree there, else along the direction at least 30 degrees
// from the vessel's run in which they agree best. NaN elsewhere.
std::vector<double> QcaCarryUnderVessel(const QcaLevelRegion& region, const QcaRegionValues& values,
                                        const QcaVesselMask& vessel, const std::vector<double>& background,
                                        const std::vector<char>& departs, const std::vector<char>& zone,
                                        const std::vector<double>& runX, const std::vector<double>& runY,
                                        const QcaBackgroundPlane& fitted, double radius, double rowScale);

// Where the background's departures from the plane in the zone run along straight edges one way (a band of
// bone, the diaphragm's edge), they are a function of the distance across those edges alone, read here off
// the background pixels beside the course and clear of the vessel's blurred tail (their medians every
// quarter pixel across the edges): that function holds under the vessel too, however the edges run against
// it, even along it, and keeps an edge's blurred profile that a window's mean smooths. The edges must cross
// the course and show their step on both sides of it; a strip read on one side only counts within the levels
// both sides read. Not valid where the departures are more than the edges and the noise.
struct QcaBandProfile {
    bool valid = false;
    double nx = 0, ny = 0;         // unit normal to the edges, column pixels (rows scaled)
    double from = 0, bin = 0.25;   // distance of the first bin's middle, and the bins' width
    std::vector<double> departure; // each bin's median departure from the plane; NaN where none was read
    // The departure at box pixel (c, r), between the bins; NaN where a bin about it was not read.
    double At(double c, double r, double rowScale) const;
};
QcaBandProfile QcaBandAcross(const QcaLevelRegion& region, const QcaRegionValues& values,
                             const std::vector<QcaCentrePoint>& course, const std::vector<double>& runX,
                             const std::vector<double>& runY, double radius, const std::vector<char>& zone,
                             const QcaPlane& plane, double rowScale);

// The frame with the zone's pixels levelled where the background departs from the plane beyond its noise:
// the departure taken out and the plane put in its place (multiplied out of intensities), coming in whole
// over a few noise levels.
std::vector<int16_t> QcaLevelledFrame(const int16_t* samples, int columns, int rows,
                                      const QcaLevelRegion& region, const QcaRegionValues& values,
                                      const std::vector<double>& background, const std::vector<char>& zone,
                                      const QcaBackgroundPlane& fitted);
