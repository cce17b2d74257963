#pragma once
// The coronary analysis's calibration: one process-wide value that the container reads and sets, and beside
// it the millimetres per pixel the analysis measures with (-1: none, the image's pixel spacing is used).
//
// The value has two meanings, as the container expects them: millimetres per pixel x 100000 when the
// container sets it, the catheter's mean width in pixels x 100000 right after a calibration run. The
// analysis never reads the value itself: a width taken for a pixel size would make a 2 mm catheter measure
// 40 mm. A container's value becomes the analysis's size at once; a run's width becomes one only through the
// catheter's size, when the control knows it.
//
// Threads: the value and the size change together, atomically; the runs and the file rewrite are the
// controls' (user-interface thread).
#include <cstdint>

class CQcaAnalysis;

constexpr int32_t kQcaNoCalibration = -1;
constexpr double kQcaCalibrationScale = 100000.0;

// The container's view: the value last set or measured, -1 without one.
int32_t GetQCACaliber();
// A container's value, millimetres per pixel x 100000; the analysis measures with it from now on.
void SetQCACaliber(int32_t value);
// Millimetres per pixel for the next analysis, -1 when none is known (a container's value below 0.0001 mm,
// a run without a catheter size): the image's pixel spacing is then used.
float QcaCalibrationMillimetresPerPixel();

// Result of a calibration run on a catheter.
struct QcaCatheterCalibration {
    int32_t meanWidth = kQcaNoCalibration;   // pixels x 100000, truncated
    int32_t calibration = kQcaNoCalibration; // mm per pixel x 100000 from the catheter size, -1 without
};

// After a run of the analysis along the catheter: the mean of the node widths becomes the container's value
// and, with the catheter's size in French units (1 F = 1/3 mm), the analysis's millimetres per pixel.
// Without nodes (or with no width among them) the value becomes -1 and false is returned; without a catheter
// size the width alone is stored (the analysis then uses the image's spacing) and false is returned.
bool CalibrateOnCatheter(const CQcaAnalysis& run, int catheterFrench, QcaCatheterCalibration& result);

// Writes the pixel size into the image file: x across (the column spacing), y down (the row spacing), as
// Pixel Spacing row\column, through the dataset's atomic rewrite. 1 when written, 0 with the file as it was.
int CaliberImageFile(const char* path, float x, float y);
