// Centreline wall motion of the left ventricle.
#include "cardiac/CardiacAnalysis.h"
#include "cardiac/LvaHost.h"
#include "cardiac/LvaRegion.h"

int CLvaAnalysis::DrawShema(LvaHost&, int&, int&) {
    DropPictures();
    return Fail(kLvaNoPicture);
}

int CLvaAnalysis::ComputeWallMotion(HDC, HDC, int) {
    return Fail(kLvaNoCentreline);
}

int CLvaAnalysis::FindBaseEnds(CPoint&, CPoint&, CPoint&, CPoint&) {
    return Fail(kLvaNoBase);
}

int CLvaAnalysis::FindCentrelinePoint(int, AnalysisNode&, const LvaRegion&, const LvaRegion&, CPoint,
                                      CPoint) {
    return 0;
}

float CLvaAnalysis::MeasureChord(AnalysisNode&, const LvaRegion&, const LvaRegion&, double, double, int) {
    return 0;
}
