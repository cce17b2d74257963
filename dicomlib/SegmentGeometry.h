#pragma once
// Point geometry of the measurement engine's hit tests.

// Euclidean distance between two integer points. Computed in double, so no coordinate overflows.
double SegmentLength(int x1, int y1, int x2, int y2);
// |SegmentLength(a, p) + SegmentLength(b, p) - SegmentLength(a, b)|: 0 when p lies on the segment ab,
// growing as p moves away from it. Callers compare it with a tolerance.
double SegmentDeviation(int ax, int ay, int bx, int by, int px, int py);
