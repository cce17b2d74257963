/*
 * Reads machine settings from the registry and keeps them in memory. The filter codes sit in an
 * array under a mutex, filled by ReadFujiFilterSettings; GetFujiFilterSetting just looks there, so
 * the reading must come first. QualityDraw is a separate atomic, loaded on first request, with -1
 * for not yet read.
 */
#include "pixels/FujiSettings.h"

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "dicomlib/CKXRegKey.h"
#include "platform/win32/cp1252_literal.h"

std::atomic<int> QualityDraw{-1};

namespace {

constexpr int kSettingCount = 6;
// Indexed by kind + 2 x purpose.
constexpr const char* kSettingNames[kSettingCount] = {"ScreenMammo", "ScreenConv", "PrintMammo",
                                                      "PrintConv",   "SendMammo",  "SendConv"};

// Loading threads of the viewer and of the controls may ask at the same time.
std::mutex s_settingsLock;
BYTE s_settings[kSettingCount] = {};
bool s_settingsRead = false;

// The caller must hold s_settingsLock. A text that matches no code leaves the entry as it was.
void ReadSettingsFromRegistry() {
    CKXRegKey key((std::string(kProductRegKey) + "\\FujiCR").c_str());
    for (int i = 0; i < kSettingCount; ++i) {
        std::unique_ptr<char[]> text = key.ReadString(kSettingNames[i]);
        if (!text)
            continue;
        for (int code = 0; code < kFujiFilterCodeCount; ++code)
            if (std::strcmp(text.get(), FujiFilterText[code]) == 0)
                s_settings[i] = static_cast<BYTE>(code);
    }
}

} // namespace

// Takes no lock: threads arriving together may each read the registry and store their result.
int ReadQualityDraw() {
    int value = QualityDraw.load();
    if (value != -1)
        return value;
    value = 7;
    try {
        CKXRegKey key((std::string(kProductRegKey) + "\\" + "Générale"_cp1252).c_str());
        std::unique_ptr<char[]> text = key.ReadString("QualityDraw");
        // The first character alone decides: "3x" gives 3, while "9" or an empty text keeps 7.
        if (text && text[0] >= '0' && text[0] <= '6')
            value = text[0] - '0';
    } catch (const std::exception&) {
        // the default stands
    }
    QualityDraw.store(value);
    return value;
}

void ReadFujiFilterSettings() {
    std::lock_guard<std::mutex> lock(s_settingsLock);
    if (s_settingsRead)
        return;
    try {
        ReadSettingsFromRegistry();
    } catch (const std::exception&) {
        // settings not read stay without filter
    }
    // Set after a failure as well, so the registry is not tried again until
    // ForgetPixelRegistrySettings.
    s_settingsRead = true;
}

FujiFilterCode GetFujiFilterSetting(int kind, int purpose) {
    const int index = kind + 2 * purpose;
    // The index is used only past this test. Kind 1 with purpose 1 gives 3, "PrintConv".
    if (kind < 0 || kind > 1 || purpose < 0 || purpose > 2)
        return FUJI_NO_FILTER;
    std::lock_guard<std::mutex> lock(s_settingsLock);
    return static_cast<FujiFilterCode>(s_settings[index]);
}

void ForgetPixelRegistrySettings() {
    std::lock_guard<std::mutex> lock(s_settingsLock);
    std::memset(s_settings, 0, sizeof s_settings);
    s_settingsRead = false;
    QualityDraw.store(-1);
}
