#pragma once
// The normal range of the centreline wall motion, chord by chord, in table units of 0.07418 mm, and the
// schema's scale: what the analysis classifies with and what the schema's background picture (bitmap 245,
// drawn at build time) shows. Plain data: the picture's drawing program reads it too.

inline constexpr double kLvaTableUnit = 0.07418;
// The schema: 544 pixels across for the 101 chords, 337 down for 25 mm of motion.
inline constexpr int kLvaSchemaWidth = 544;
inline constexpr int kLvaSchemaHeight = 337;
inline constexpr double kLvaSchemaMm = 25.0;

// Chords 0-6, 94 and 95-99 lie outside the segments and are never classified.
inline constexpr int kLvaNormalLower[100] = {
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

inline constexpr int kLvaNormalUpper[100] = {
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

// The schema's point of chord i (0 to 100) for a length in mm: a length of 0 or below lies on the bottom
// line.
inline void LvaSchemaPoint(int i, double lengthMm, double& x, double& y) {
    x = i * kLvaSchemaWidth / 101 + 1;
    const double h = kLvaSchemaHeight;
    y = lengthMm <= 0 ? h - 1 : h - (lengthMm * h / kLvaSchemaMm + 1);
}
