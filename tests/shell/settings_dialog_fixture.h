#pragma once
// What the tests of the viewer's settings dialogs and preset panel share: a settings store in a temporary
// folder standing for the viewer's, the process-wide values reset, the viewport calls and message boxes
// recorded, and checks that every text fits its control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/shell/CSettings.h"

namespace shelltest {

struct ViewportCall {
    std::string name;
    std::vector<int> values;
    std::string text;
    bool operator==(const ViewportCall&) const = default;
};

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The store's sections as one text, to compare before and after a dialog.
    std::string SettingsText() const;

    TempDir m_dir;
    std::unique_ptr<CSettings> m_settings;
    static std::vector<ViewportCall> s_calls;
    static std::vector<std::string> s_boxes;
    static int s_boxAnswer;
};

// Every control's text fits its control at the dialog's font; the caption fits the dialog. Failures name
// the control and the sizes.
::testing::AssertionResult TextsFit(HWND hDlg);
std::string ItemText(HWND hDlg, int id);

} // namespace shelltest
