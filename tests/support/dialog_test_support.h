#pragma once
// Test support for dialogs: a modal dialog driven from inside its own nested loop, step by step, through
// the input a person would give it (clicks on its controls, keys to the focus).
#include <functional>
#include <vector>

#include "platform/ui/dialogs.h"
#include "tests/support/ui_test_support.h"

namespace uitest {

using DialogStep = std::function<void(HWND hDlg)>;

// Runs loop() (DoModal, DialogBoxParam...) and, each time its nested loop has dispatched everything the
// previous step caused and waits again, the next step with the dialog it opened. Returns what loop()
// returns. A dialog that does not open in 5 s, or is still open 5 s after the last step, fails the test
// and is cancelled (WM_COMMAND IDCANCEL).
INT_PTR RunModal(const std::function<INT_PTR()>& loop, std::vector<DialogStep> steps);
// The thread's newest visible and enabled top-level dialog, or nullptr.
HWND ActiveDialog();
// A left click on the dialog's control, near its left edge (on a check box's box).
void ClickDlgItem(HWND hDlg, int id);
// A key pressed and released on the window that has the focus (the dialog when none has); MK_SHIFT and
// MK_CONTROL are held around it as keys of their own.
void PressKey(HWND hDlg, int virtualKey, unsigned keys = 0);
// The id of the dialog's control that has the focus, 0 for none.
int FocusedId(HWND hDlg);

} // namespace uitest
