// The normal range of the centreline wall motion, chord by chord, and its five segments.
#include "cardiac/CardiacAnalysis.h"

const LvaSegment kLvaSegments[kLvaSegmentCount] = {
    {"1 - Anterobasal", 7, 19},      {"2 - Anterolateral", 20, 32}, {"3 - Apex", 33, 52},
    {"4 - Diaphragmatique", 53, 72}, {"5 - Posterobasal", 73, 93},
};

int ClassifyChord(int chord, float lengthMm) {
    if (chord < 0 || chord >= 100)
        return 0;
    // The bounds in the single precision the lengths are kept in: a chord of exactly the lower bound is
    // normal.
    const float lower = static_cast<float>(kLvaNormalLower[chord] * kLvaTableUnit);
    const float upper = static_cast<float>(kLvaNormalUpper[chord] * kLvaTableUnit);
    if (lengthMm < lower)
        return -1;
    if (lengthMm > upper)
        return 1;
    return 0;
}
