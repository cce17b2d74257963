#include "cardiac/QcaCalibration.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"

namespace {

// What the container reads, and the size the analysis measures with: one never stands for the other.
// Aligned to its size, so that the pair is loaded and stored lock-free.
struct alignas(8) QcaCalibrationState {
    int32_t value = kQcaNoCalibration;
    float millimetresPerPixel = -1.0f;
};

std::atomic<QcaCalibrationState> QcaCalibration{QcaCalibrationState{}};

void Store(int32_t value, float millimetresPerPixel) {
    QcaCalibration.store(QcaCalibrationState{value, millimetresPerPixel});
}

} // namespace

int32_t GetQCACaliber() {
    return QcaCalibration.load().value;
}

void SetQCACaliber(int32_t value) {
    const double mm = value / kQcaCalibrationScale;
    Store(value, mm < 0.0001 ? -1.0f : static_cast<float>(mm));
}

float QcaCalibrationMillimetresPerPixel() {
    return QcaCalibration.load().millimetresPerPixel;
}

bool CalibrateOnCatheter(const CQcaAnalysis& run, int catheterFrench, QcaCatheterCalibration& result) {
    result = QcaCatheterCalibration{};
    SetQCACaliber(kQcaNoCalibration);
    const std::vector<AnalysisNode>& nodes = run.GetNodes();
    if (nodes.empty()) {
        gLogFile.LOG_fn_Write("Calibrage impossible, essayez de nouveau avec d'autres points ou autre frame");
        return false;
    }
    double sum = 0;
    for (const AnalysisNode& node : nodes)
        sum += node.diameter;
    const double mean = sum / static_cast<double>(nodes.size());
    // No node that found the catheter: a width of 0 is no calibration.
    if (!(mean > 0)) {
        gLogFile.LOG_fn_Write("Calibrage impossible, essayez de nouveau avec d'autres points ou autre frame");
        return false;
    }
    result.meanWidth = static_cast<int32_t>(std::min(mean * kQcaCalibrationScale, 2.0e9));
    if (catheterFrench <= 0) {
        // The width alone: its size in millimetres is the container's to give.
        Store(result.meanWidth, -1.0f);
        return false;
    }
    const double mmPerPixel = catheterFrench / 3.0 / mean;
    result.calibration = static_cast<int32_t>(std::min(mmPerPixel * kQcaCalibrationScale, 2.0e9));
    Store(result.meanWidth, static_cast<float>(mmPerPixel));
    return true;
}

int CaliberImageFile(const char* path, float x, float y) {
    DcmData data;
    if (data.Calibrate(path, y, x) == 1)
        return 1;
    gLogFile.LOG_fn_Write("Impossible de sauvegarder la calibration dans l'image d'origine");
    return 0;
}
