#pragma once
// The viewer's process-wide settings values that its dialogs edit, and the calls those dialogs make into the
// viewport grid. The grid installs its calls when it exists; until then (and in tests) they may be empty.
#include <atomic>
#include <functional>

#include "platform/gdi/gdi_types.h"
#include "platform/mfc/CFont.h"
#include "viewer/shell/CSettings.h"
#include "viewer/shell/UiLanguage.h"

// The settings store over "KXSettings.ini"; null when it could not be made.
extern CSettings* gSettings;

constexpr int kAnnotLevelChars = 30;
// Character i ('0' or '1') switches overlay text field i.
extern char gAnnotLevel[kAnnotLevelChars + 1];
extern char gAnnotLevelOff[kAnnotLevelChars + 1];
// 1: the chosen fields on the first viewport only; any other value: on all viewports.
extern int gAnnotApplyChoice;
extern int gMultiMode;
// Read by the cine worker while the settings dialog changes it.
extern std::atomic<int> gCineSpeed;
constexpr int kCineSpeedMin = 20;
constexpr int kCineSpeedMax = 100;
extern int gCineDirection;
extern int gRulerVertical;
extern int gRulerHorizontal;

// The viewport grid's operations the settings dialogs and the preset panel call.
struct ViewportCalls {
    std::function<void(const char* level, const char* levelOff, int applyChoice)> ApplyAnnotateLevel;
    std::function<void(int showInfo, CFont* font, COLORREF colour, int penStyle, int penWidth)>
        UpdateAnnotParamsOnAll;
    std::function<void(int code)> SetDisplaySetting;
    std::function<void(int width, int centre, int index)> ApplyContrast;
};
extern ViewportCalls gViewportCalls;
