/*
 * Drives a modal dialog from Qt timers, which fire inside the nested loop that is blocking the
 * test. RunModal and the chained Tick calls share one ModalRun through a shared_ptr, so a tick
 * still queued after the loop has returned finds live state and stops at its finished flag. Steps
 * reach the dialog through the mouse and key helpers of ui_test_support.
 */
#include "tests/support/dialog_test_support.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace uitest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);

struct ModalRun {
    std::vector<DialogStep> steps;
    std::size_t next = 0;
    Clock::time_point deadline;
    bool finished = false;
    HWND lastDialog = nullptr;
};

void Tick(const std::shared_ptr<ModalRun>& run) {
    if (run->finished)
        return;
    MSG msg;
    const HWND dialog = ActiveDialog();
    // Wait until the loop has taken everything the last step queued.
    const bool busy = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD) && msg.message != WM_TIMER;
    if (!busy && dialog && run->next < run->steps.size()) {
        run->lastDialog = dialog;
        run->steps[run->next++](dialog);
        // The deadline is renewed once the step has returned, so a slow step does not use up the
        // waiting time of the next one.
        run->deadline = Clock::now() + kPatience;
    } else if (Clock::now() > run->deadline) {
        ADD_FAILURE() << (dialog ? "the dialog is still open after its last step" : "no dialog opened");
        run->finished = true;
        if (dialog)
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return;
    }
    // Pending messages bring the next tick at once; an idle loop is looked at again after 1 ms.
    QTimer::singleShot(busy ? 0 : 1, [run] { Tick(run); });
}

} // namespace

INT_PTR RunModal(const std::function<INT_PTR()>& loop, std::vector<DialogStep> steps) {
    auto run = std::make_shared<ModalRun>();
    run->steps = std::move(steps);
    run->deadline = Clock::now() + kPatience;
    QTimer::singleShot(0, [run] { Tick(run); });
    const INT_PTR result = loop();
    const bool allRun = run->next == run->steps.size();
    run->finished = true;
    // next counts the steps run, so with 2 of 3 run the text says "before step 3 of 3".
    EXPECT_TRUE(allRun) << "the dialog closed before step " << run->next + 1 << " of " << run->steps.size();
    PumpPending(); // lets the last tick go
    return result;
}

HWND ActiveDialog() {
    char name[16];
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
        if (GetClassNameA(hwnd, name, sizeof name) && std::string(name) == WC_DIALOG && IsWindowVisible(hwnd) &&
            IsWindowEnabled(hwnd))
            return hwnd;
    return nullptr;
}

void ClickDlgItem(HWND hDlg, int id) {
    const HWND ctl = GetDlgItem(hDlg, id);
    ASSERT_NE(ctl, nullptr) << "no control " << id;
    RECT r;
    GetClientRect(ctl, &r);
    // Near the left edge, on a check box's box, within any button.
    const int y = (r.bottom - r.top) / 2;
    // A check box 100 wide and 20 high is clicked at (12, 10); a button 16 wide and 40 high at (8,
    // 20), its middle.
    MouseClick(ctl, POINT{std::min((r.right - r.left) / 2, y + 2), y});
}

void PressKey(HWND hDlg, int virtualKey, unsigned keys) {
    HWND target = GetFocus();
    if (!target)
        target = hDlg;
    if (keys & MK_SHIFT)
        KeyPress(target, VK_SHIFT);
    if (keys & MK_CONTROL)
        KeyPress(target, VK_CONTROL);
    if (keys & kAltHeld)
        KeyPress(target, VK_MENU, 0, kAltHeld);
    // The modifiers pressed above go up in reverse order below.
    KeyClick(target, virtualKey, 0, keys);
    if (keys & kAltHeld)
        KeyRelease(target, VK_MENU);
    if (keys & MK_CONTROL)
        KeyRelease(target, VK_CONTROL);
    if (keys & MK_SHIFT)
        KeyRelease(target, VK_SHIFT);
}

int FocusedId(HWND hDlg) {
    const HWND focus = GetFocus();
    // IsChild is false for the dialog itself, so focus on the dialog also gives 0.
    return focus && IsChild(hDlg, focus) ? GetDlgCtrlID(focus) : 0;
}

} // namespace uitest
