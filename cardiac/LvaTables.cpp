// The normal range of the centreline wall motion, chord by chord, and its five segments.
#include "cardiac/CardiacAnalysis.h"

const LvaSegment kLvaSegments[kLvaSegmentCount] = {
    {"1 - Anterobasal", 7, 19},      {"2 - Anterolateral", 20, 32}, {"3 - Apex", 33, 52},
    {"4 - Diaphragmatique", 53, 72}, {"5 - Posterobasal", 73, 93},
};

// Chords 0-6, 94 and 95-99 lie outside the segments and are never classified.
const int kLvaNormalLower[100] = {
    128, 128, 128, 128, 128, 128, 128,                                           // 0-6
    128, 135, 140, 144, 146, 148, 148, 147, 144, 143, 140, 139, 137,             // 7-19
    134, 131, 129, 127, 125, 122, 119, 117, 114, 112, 109, 107, 104,             // 20-32
    101, 99,  97,  95,  92,  90,  89,  87,  86,  85,                             // 33-42
    87,  89,  91,  95,  97,  102, 105, 107, 109, 111,                            // 43-52
    113, 115, 116, 115, 116, 115, 113, 110, 107, 106,                            // 53-62
    103, 101, 99,  97,  96,  96,  97,  98,  99,  101,                            // 63-72
    104, 106, 109, 113, 118, 120, 117, 112, 101, 89,  76,  63,  51,  40, 36, 38, // 73-88
    43,  57,  74,  90,  92,                                                      // 89-93
    92,                                                                          // 94
    85,  85,  85,  85,  85,                                                      // 95-99
};

const int kLvaNormalUpper[100] = {
    238, 238, 238, 238, 238, 238, 238,                                              // 0-6
    238, 248, 255, 255, 258, 257, 254, 252, 250, 246, 243, 239, 236,                // 7-19
    231, 227, 224, 221, 218, 216, 213, 211, 207, 203, 199, 195, 191,                // 20-32
    187, 183, 178, 174, 170, 165, 162, 158, 156, 158,                               // 33-42
    165, 176, 184, 195, 204, 213, 219, 222, 220, 214,                               // 43-52
    209, 205, 202, 199, 197, 195, 193, 193, 194, 195,                               // 53-62
    196, 197, 197, 198, 199, 199, 199, 198, 197, 197,                               // 63-72
    198, 199, 200, 201, 199, 200, 202, 205, 208, 211, 212, 208, 191, 183, 181, 183, // 73-88
    184, 188, 195, 204, 206,                                                        // 89-93
    207,                                                                            // 94
    201, 201, 201, 201, 201,                                                        // 95-99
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
