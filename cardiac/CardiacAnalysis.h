#pragma once
// The cardiac analyses each control owns. The ejection-fraction computation comes with the cardiac tools;
// what exists now is the LVA contour input, taken from the analysis point list. The QCA is CQcaAnalysis.
#include <vector>

#include "cardiac/AnalysisPointList.h"
#include "cardiac/QcaAnalysis.h"

// LVA contour entry: off, diastole, systole, done.
enum LvaInputMode : int { kLvaOff = 0, kLvaDiastole = 1, kLvaSystole = 2, kLvaDone = 3 };

class CLvaAnalysis {
public:
    CLvaAnalysis();
    virtual ~CLvaAnalysis();
    CLvaAnalysis(const CLvaAnalysis&) = delete;
    CLvaAnalysis& operator=(const CLvaAnalysis&) = delete;

    // Takes the diastolic (mode 1) or systolic (mode 2) contour from the list, in image coordinates; FALSE,
    // nothing taken, for another mode or 2 points or fewer.
    BOOL SetContour(int mode, const AnalysisPointList& points, int columns);
    const std::vector<CPoint>& GetContour(int mode) const;
    // Forgets the diastolic (1) or systolic (2) contour.
    void ForgetContour(int mode);

private:
    std::vector<CPoint> m_diastole;
    std::vector<CPoint> m_systole;
};
