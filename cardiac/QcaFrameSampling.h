#pragma once
// The frame read between its pixels: cubic convolution of the stored samples, and the profiles across a
// vessel that the tracking and the widths' fits are made of.
#include <cstdint>
#include <vector>

// A frame the analysis reads (borrowed): columns x rows samples, mirrored rows, rows `rowScale` column
// pixels apart.
struct QcaFrameView {
    const int16_t* samples = nullptr;
    int columns = 0;
    int rows = 0;
    double rowScale = 1.0;
};

// The cubic convolution's four weights (a = -0.5) at fraction f of a pixel, for the samples one before to
// two after.
inline void QcaCubicWeights(double f, double w[4]) {
    const double f2 = f * f, f3 = f2 * f;
    w[0] = -0.5 * f3 + f2 - 0.5 * f;
    w[1] = 1.5 * f3 - 2.5 * f2 + 1;
    w[2] = -1.5 * f3 + 2 * f2 + 0.5 * f;
    w[3] = 0.5 * f3 - 0.5 * f2;
}

// The frame at (x, y) by cubic convolution (a = -0.5): linear interpolation would make a profile's slope a
// staircase whose steps pull every border onto the pixel grid. Beyond the frame's sides the side's samples
// repeat. False for a position that is not finite, or an empty frame.
bool QcaSampleAt(const QcaFrameView& frame, double x, double y, double& value);

// The profile through (mx, my) along the unit direction (ex, ey) (column pixels, rows scaled), `half`
// samples each side `step` apart, each the mean of `lines` lines each side `lineSpacing` apart up and down
// the vessel. False when a position cannot be read.
bool QcaSampleProfile(const QcaFrameView& frame, double mx, double my, double ex, double ey, int half,
                      double step, int lines, double lineSpacing, std::vector<double>& values);
