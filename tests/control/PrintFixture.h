#pragma once
// A display control in its host window, its events recorded, the French language table loaded and every
// message box it shows recorded instead of shown: the print page, hand-over and raster tests.
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/win32/codepage.h"
#include "platform/win32/msgbox.h"
#include "tests/control/EventRecordingFixture.h"

namespace playtest {

inline std::vector<std::string> g_printFixtureBoxes;

class PrintFixture : public EventRecordingFixture {
protected:
    void SetUp() override {
        EventRecordingFixture::SetUp();
        if (HasFatalFailure())
            return;
        gLangFile.Clear();
        ASSERT_EQ(gLangFile.Load((std::string(GALDRIC_RESOURCES_DIR) + "/FrLang.lang").c_str()), 1);
        m_previousBox = platform::SetMessageBoxPresenter(&RecordBox);
        g_printFixtureBoxes.clear();
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previousBox);
        gLangFile.Clear();
        EventRecordingFixture::TearDown();
    }
    // The texts of the message boxes shown since the test began.
    static std::vector<std::string>& Boxes() { return g_printFixtureBoxes; }

private:
    static int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
        g_printFixtureBoxes.push_back(Cp1252ToUtf8(text));
        return IDOK;
    }
    platform::MessageBoxPresenter m_previousBox = nullptr;
};

} // namespace playtest
