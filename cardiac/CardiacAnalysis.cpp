#include "cardiac/CardiacAnalysis.h"

CLvaAnalysis::CLvaAnalysis() = default;

CLvaAnalysis::~CLvaAnalysis() = default;

BOOL CLvaAnalysis::SetContour(int mode, const AnalysisPointList& points, int columns) {
    if ((mode != kLvaDiastole && mode != kLvaSystole) || points.GetCount() <= 2)
        return FALSE;
    std::vector<CPoint>& contour = mode == kLvaDiastole ? m_diastole : m_systole;
    contour.clear();
    for (int i = 0; i < points.GetCount(); ++i)
        contour.push_back(points.GetImagePoint(i, columns));
    return TRUE;
}

const std::vector<CPoint>& CLvaAnalysis::GetContour(int mode) const {
    return mode == kLvaSystole ? m_systole : m_diastole;
}

void CLvaAnalysis::ForgetContour(int mode) {
    if (mode == kLvaDiastole)
        m_diastole.clear();
    else if (mode == kLvaSystole)
        m_systole.clear();
}
