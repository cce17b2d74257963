#pragma once
// The folder chooser as a person answers it: the folder typed into its edit box, then OK.
#include <string>
#include <vector>

#include "tests/support/dialog_test_support.h"
#include "tests/support/ui_test_support.h"
#include "viewer/shell/CPathDialog.h"

namespace browsertest {

inline std::vector<uitest::DialogStep> ChooseFolderSteps(const std::string& nativeFolder) {
    return {
        [](HWND hDlg) {
            const HWND edit = GetDlgItem(hDlg, CPathDialog::kEditId);
            SetFocus(edit);
            for (int i = GetWindowTextLengthA(edit); i > 0; --i)
                uitest::KeyClick(edit, VK_BACK, '\b');
        },
        [nativeFolder](HWND) {
            for (char c : nativeFolder) {
                const int vk = c == '/' ? VK_OEM_2 : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
                uitest::KeyClick(GetFocus(), vk, c);
            }
        },
        [](HWND hDlg) { uitest::ClickDlgItem(hDlg, IDOK); },
    };
}

} // namespace browsertest
