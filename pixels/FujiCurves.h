#pragma once
// The contrast curves of the Fuji CR processing and the filter codes chosen per machine in the registry.
// Each curve maps an 8-bit level of the stored range to a level falling from 255 at index 0 to 0 at the
// high end.
#include "platform/win32/wintypes.h"

// One byte per setting; the registry holds the French texts of FujiFilterText.
enum FujiFilterCode : BYTE {
    FUJI_NO_FILTER = 0,     // "Aucun filtre"
    FUJI_SCREEN_NORMAL = 1, // "Ecran normal": MammoNormalCurve or ConvNormalCurve
    FUJI_SCREEN_HR = 2,     // "Ecran HR": HighResolutionCurve
    FUJI_PRINT = 3,         // "Fuji print filtre": HighResolutionCurve as well
    FUJI_LOG = 4,           // "Log filtre": the logarithmic curve
};

inline constexpr int kFujiFilterCodeCount = 5;
// The registry text of each code, indexed by FujiFilterCode.
extern const char* const FujiFilterText[kFujiFilterCodeCount];

extern const BYTE MammoNormalCurve[256];
extern const BYTE ConvNormalCurve[256];
extern const BYTE HighResolutionCurve[256];
