#pragma once
// The background around a vessel levelled in two dimensions: a bone's band or the diaphragm's edge crossing
// the vessel obliquely steps the background inside a profile where no line across it can follow, and leads
// the profile's fit (and the centreline drawn through the fits) astray.
#include <cstdint>
#include <vector>

struct QcaCentrePoint {
    double x = 0, y = 0;   // pixels, mirrored rows
    double ex = 0, ey = 0; // unit direction across the vessel, column pixels (rows scaled)
};

// `samples`: columns x rows. Around the centreline, out to `reach` column pixels, the background is measured
// outside the vessel (farther than `radius` from the centreline) on a few pixels' scale and, under the
// vessel, carried in along the band's edges (or the direction in which both sides agree best). About the
// places where the background departs from a plane through the region on both sides of the vessel (a band
// crossing it), it is taken out where it departs by more than its noise and the plane put in its place,
// multiplicatively on a frame of intensities (all positive), additively otherwise. False, with `levelled`
// untouched, when no band crosses: an edge beside the vessel, or a vessel leaving it, is left to the
// profiles' own fit.
bool LevelBackground(const int16_t* samples, int columns, int rows, double rowScale,
                     const std::vector<QcaCentrePoint>& centreline, double radius, double reach,
                     std::vector<int16_t>& levelled);
