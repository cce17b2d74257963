#include "ViewerSettingsValues.h"

UiLanguage gUiLanguage = 1;
CSettings* gSettings = nullptr;
char gAnnotLevel[kAnnotLevelChars + 1] = "111111111111111111111111111111";
char gAnnotLevelOff[kAnnotLevelChars + 1] = "000000000000000000000000000000";
int gAnnotApplyChoice = 22019; // the id of the "all images" radio button: reads as all
int gMultiMode = 1;
std::atomic<int> gCineSpeed{50};
int gCineDirection = 0;
int gRulerVertical = 0;
int gRulerHorizontal = 0;
ViewportCalls gViewportCalls;
