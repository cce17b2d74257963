#pragma once
// The vessel's course between two clicks as the path of least cost through the frame, each pixel costing
// less the more it stands out of its surroundings as the vessel does at the clicks. Stepping straight at
// the next click leaves a tight bend's narrowing, where the edges are faint and noisy, for the bend's
// inside; the course runs through the lumen however faint, as long as it is darker than the background.
#include <cstdint>
#include <vector>

struct QcaPoint {
    double x = 0, y = 0; // pixels, mirrored rows
};

// How the vessel stands out of its surroundings at its clicks: darker (`sign` 1) or brighter (-1), by
// `contrast` (the mean of both clicks', in the frame's values).
struct QcaVesselContrast {
    double sign = 1;
    double contrast = 0;
};

// Whether both clicks lie on one vessel `width` column pixels wide: each stands out of its surroundings the
// same way, and neither by far less than the other (a click beside the vessel stands out little, if at
// all). `found`, when given, takes the vessel's contrast there.
bool QcaClicksOnVessel(const int16_t* samples, int columns, int rows, double rowScale, QcaPoint a, QcaPoint b,
                       double width, QcaVesselContrast* found = nullptr);

// `samples`: columns x rows; the path searched within [left, right) x [top, bottom); `width`: the vessel's
// width in column pixels; distances in column pixels (rows scaled by `rowScale`). The course from `a` to
// `b`, about a pixel between points, smoothed over half the vessel's width; empty when a click lies outside
// the search or the clicks are not on one vessel.
std::vector<QcaPoint> QcaDarkestCourse(const int16_t* samples, int columns, int rows, double rowScale,
                                       int left, int top, int right, int bottom, QcaPoint a, QcaPoint b,
                                       double width);
