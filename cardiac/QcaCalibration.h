#pragma once
// The coronary analysis's calibration: one process-wide value, always in millimetres per pixel x 100000
// (-1: none, the image's pixel spacing is used), whether the container sets it or a calibration run on a
// catheter of known size makes it; and the pixel spacing written into the image file itself.
//
// A calibration run measures the catheter's mean width in pixels. That width is kept apart (for the dialog
// and the container); only its conversion through the catheter's size becomes the calibration, so the next
// analysis never measures with a pixel width taken for a pixel size.
//
// Threads: the value is atomic; the runs and the file rewrite are the controls' (user-interface thread).
#include <cstdint>

class CQcaAnalysis;

constexpr int32_t kQcaNoCalibration = -1;
constexpr double kQcaCalibrationScale = 100000.0;

int32_t GetQCACaliber();
void SetQCACaliber(int32_t value);
// Millimetres per pixel for the next analysis: the value / 100000, or -1 when that is below 0.0001.
float QcaCalibrationMillimetresPerPixel();

// Result of a calibration run on a catheter.
struct QcaCatheterCalibration {
    int32_t meanWidth = kQcaNoCalibration;   // pixels x 100000, truncated
    int32_t calibration = kQcaNoCalibration; // mm per pixel x 100000, as stored
};

// After a run of the analysis along the catheter: the mean of the node widths and, with the catheter's size
// in French units (1 F = 1/3 mm), the calibration, which is stored process-wide. Without nodes, or without
// a catheter size, no calibration is stored (the value becomes -1) and false/the width alone is returned.
bool CalibrateOnCatheter(const CQcaAnalysis& run, int catheterFrench, QcaCatheterCalibration& result);

// Writes the pixel size into the image file: x across (the column spacing), y down (the row spacing), as
// Pixel Spacing row\column, through the dataset's atomic rewrite. 1 when written, 0 with the file as it was.
int CaliberImageFile(const char* path, float x, float y);
