#pragma once
// The correction of 8-bit display samples for a monitor that is not calibrated to the DICOM grayscale
// display function, switched by the machine's registry value "DicomPart14CalibratedMonitor".
#include "pixels/ImageView.h"

// Index: the windowed 8-bit value; entry: the value to show on an uncalibrated monitor.
extern const BYTE MonitorCorrectionTable[256];

// 1 when the monitor is calibrated, 0 when not. The value "DicomPart14CalibratedMonitor" of
// "SOFTWARE\Q7M\TARVINO1.0\Générale" is read the first time only: exactly "0" means not calibrated; any
// other text, an empty or missing value, or a failed read means calibrated.
int ReadMonitorCalibration();

// Forgets what was read, so the next call reads the registry again; for tests that relocate the registry.
void ForgetMonitorCalibration();

// Replaces every sample of an 8-bit view (not the samples beyond its width) by its table entry.
void ApplyMonitorCorrection(const ImageView& view);
