// The frame's settings: the cine values kept within the cine dialog's range, the annotation level taken
// only from '0' and '1', defaults written back; and a start without stored presets says why it stops.
#include <fstream>
#include <iterator>
#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/win32/msgbox.h"
#include "tests/frame/FrameFixture.h"
#include "viewer/shell/CSettings.h"
#include "tests/support/BuildPath.h"

namespace frametest {
namespace {

// These tests construct a frame but never create its window, over an INI file in a folder of their
// own. gSettings points at the object m_settings owns, so the two have to change together.
class FrameSettings : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<CSettings>((m_tmp / "KXSettings.ini").c_str());
        gSettings = m_settings.get();
        // The rows with nothing stored expect these values to survive loading and to be written to
        // the file.
        gCineSpeed = 50;
        gCineDirection = 0;
        gAnnotApplyChoice = 22019;
    }
    // Runs before the members are destroyed, so the global never points at a deleted settings
    // object.
    void TearDown() override { gSettings = nullptr; }

    // Declared before m_settings and therefore destroyed after it, so the folder outlasts the
    // object that uses its file.
    TempDir m_tmp;
    std::unique_ptr<CSettings> m_settings;
};

// Speed is held to 20..100, so 19 becomes 20 and 150 becomes 100, and text that is no number also
// ends at 20. A direction other than 0 or 1, such as 7 or -3, becomes 0.
TEST_F(FrameSettings, CineValuesAreKeptWithinTheDialogsRange) {
    const struct {
        const char* speed; // nullptr: missing
        const char* direction;
        int wantSpeed;
        int wantDirection;
    } cases[] = {
        {nullptr, nullptr, 50, 0}, {"0", "0", 20, 0},   {"abc", "1", 20, 1},
        {"150", "7", 100, 0},      {"60", "1", 60, 1}, {"19", "-3", 20, 0},
    };
    // The rows share one INI file, so the row with missing values has to come first, before
    // another has stored any.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.speed ? c.speed : "(missing)"));
        m_settings = std::make_unique<CSettings>((m_tmp / "KXSettings.ini").c_str());
        // Set again because the assignment above deleted the object it pointed to.
        gSettings = m_settings.get();
        gCineSpeed = 50;
        gCineDirection = 0;
        if (c.speed) {
            m_settings->SetString("Mode Cin\xE9" " Settings", "Vitesse du defilement des Images", c.speed);
            m_settings->SetString("Mode Cin\xE9" " Settings", "Sens du defilement des Images", c.direction);
        }
        // Making the frame is enough to load the values. With no window to delete it, it is
        // deleted directly.
        delete new CMainFrame;
        EXPECT_EQ(gCineSpeed, c.wantSpeed);
        EXPECT_EQ(gCineDirection, c.wantDirection);
        if (!c.speed) {
            EXPECT_EQ(m_settings->GetString("Mode Cin\xE9" " Settings", "Vitesse du defilement des Images"), "50");
            EXPECT_EQ(m_settings->GetString("Mode Cin\xE9" " Settings", "Sens du defilement des Images"), "0");
        }
    }
}

// Each position is judged alone: "x0?0" becomes "1010", as anything but '0' turns into '1'.
// Missing positions are filled with '1' and a longer string is cut.
TEST_F(FrameSettings, AnnotationLevelTakesOnlyZerosAndOnes) {
    const std::string ones(kAnnotLevelChars, '1');
    const struct {
        const char* stored; // nullptr: missing
        // The literal lengths 26 and 30 rely on kAnnotLevelChars being 30.
        std::string want;
    } cases[] = {
        {nullptr, ones},
        {"0101", "0101" + std::string(26, '1')},
        {"x0?0", "1010" + std::string(26, '1')},
        {"000000000000000000000000000000000000", std::string(30, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "(missing)"));
        m_settings = std::make_unique<CSettings>((m_tmp / "KXSettings.ini").c_str());
        gSettings = m_settings.get();
        if (c.stored)
            m_settings->SetString("Niveau d'annotation", "Valeurs", c.stored);
        CMainFrame frame;
        // Unlike the cine values, the level is loaded by an explicit call.
        frame.LoadAnnotationLevel();
        EXPECT_EQ(std::string(gAnnotLevel), c.want);
        EXPECT_EQ(std::string(gAnnotLevelOff), std::string(kAnnotLevelChars, '0'));
        if (!c.stored) {
            EXPECT_EQ(m_settings->GetString("Niveau d'annotation", "Valeurs"), ones);
            // The value SetUp put in gAnnotApplyChoice, written back along with the default level.
            EXPECT_EQ(m_settings->GetString("Niveau d'annotation", "type d'application du choix"), "22019");
        }
    }
}

// RecordMessage has no object to store into, so the texts go into a global that each row empties
// first.
std::vector<std::string> g_messages;
int RecordMessage(HWND, LPCSTR text, LPCSTR, UINT) {
    g_messages.emplace_back(text);
    // Answers at once, so no message box waits for a person.
    return IDOK;
}

// Without a stored preset the frame is not made, and says why in the interface's language: no presets file,
// or one that is there but holds no preset.
TEST(FramePresets, WithoutStoredPresetsTheFrameSaysWhyAndIsNotMade) {
    // Read as binary so that the language file's bytes arrive unchanged.
    std::ifstream in(std::string(GALDRIC_SOURCE_DIR) + "/resources/FrLang.lang", std::ios::binary);
    const std::string french((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(gLangFile.LoadFromMemory(french.data(), french.size()), 1);
    // A well-formed file that declares zero presets, as opposed to no file at all.
    std::string noPreset;
    CIniFileReader::AppendSection(noPreset, "CountVal");
    CIniFileReader::AppendValue(noPreset, "CountVal", "0");
    const struct {
        const char* name;
        const std::string* presets; // the bytes of "Fenetrage.ini"; null: no such file
        const char* key;
    } rows[] = {
        {"no presets file", nullptr, "MsgGaldric_PresetsNotFound"},
        {"a presets file without a preset", &noPreset, "MsgGaldric_PresetsDamaged"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A new folder for each row, so a presets file from one row cannot be found by another.
        TempDir tmp;
        tmp.RelocatePlatformFolders();
        tmp.MakeCurrent();
        if (r.presets)
            tmp.Write("Fenetrage.ini", *r.presets);
        cDCMDir dir;
        gDicomDirPatients = dir.LoadDicomDir(GALDRIC_DISC_DIR);
        g_messages.clear();
        const platform::MessageBoxPresenter previous = platform::SetMessageBoxPresenter(RecordMessage);
        auto* frame = new CMainFrame;
        CCreateContext context;
        const BOOL made = frame->Create(nullptr, "Galdric", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600),
                                        nullptr, nullptr, 0, &context);
        // Pumped while RecordMessage is still in place, so a message box raised by a pending
        // message is caught too.
        uitest::PumpPending();
        // Put back before the checks, because a failed ASSERT_EQ leaves the test at once.
        platform::SetMessageBoxPresenter(previous);
        gDicomDirPatients = nullptr;
        EXPECT_FALSE(made);
        // Must stop the test on failure, since the next lines read g_messages[0].
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], static_cast<const char*>(gLangFile.GetText(r.key)));
        EXPECT_NE(g_messages[0].find("Fenetrage.ini"), std::string::npos);
        // A frame that could not be made must not remain reachable through the global.
        EXPECT_EQ(gMainFrame, nullptr);
    }
}

} // namespace
} // namespace frametest
