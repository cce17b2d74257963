// The whole viewer on the sample disc: the window bar (the preset list, the width and the centre) always
// describes the image of the viewport that has the focus, whatever a person did before, and what is typed or
// chosen there acts on that image with the values shown.
#include "tests/e2e/WholeViewer.h"

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CPreContrast.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

// What a person does, one action a step.
enum class Act {
    Grid,      // a: cells, the grid row's button
    Series,    // a, b, c: patient, study, series, chosen in the tree or the lists
    Exam,      // a, b: patient, study, a double click on the study's row in the lists on screen
    Click,     // a: viewport, a left click on its image
    Width,     // text typed into the width
    Centre,    // text typed into the centre
    Preset,    // text: the preset list's item of that name, reached with the keys
    Drag,      // a: viewport, a right drag on its image
    DragClick, // a right drag on viewport a, then at once a click on viewport b, the others still following
    Next,      // the navigation row's Next
    Last,      // the navigation row's Last
    Cine,      // the automatic cine started by its button, a few images played
    CineEnd,   // the automatic cine's button again: the cine stops
    Manual,    // the manual cine's button (it ends the automatic cine, or starts or stops the manual one)
    Pin,       // a: viewport, a double click on its image (pins or unpins it)
    Distance,  // a: viewport, a line drawn there with the distance tool, then deleted with its key
};

struct Step {
    Act act;
    int a = 0, b = 0, c = 0;
    const char* text = "";
};

// The steps as the table spells them.
Step Cells(int cells) {
    return {Act::Grid, cells};
}
Step SeriesOf(int patient, int study, int series) {
    return {Act::Series, patient, study, series};
}
Step Exam(int patient, int study) {
    return {Act::Exam, patient, study};
}
Step ClickOn(int viewport) {
    return {Act::Click, viewport};
}
Step WidthTyped(const char* text) {
    return {Act::Width, 0, 0, 0, text};
}
Step CentreTyped(const char* text) {
    return {Act::Centre, 0, 0, 0, text};
}
Step PresetChosen(const char* name) {
    return {Act::Preset, 0, 0, 0, name};
}
Step DragOn(int viewport) {
    return {Act::Drag, viewport};
}
Step DragThenClick(int dragged, int clicked) {
    return {Act::DragClick, dragged, clicked};
}
Step NextPage() {
    return {Act::Next};
}
Step LastPage() {
    return {Act::Last};
}
Step CineStarted() {
    return {Act::Cine};
}
Step CineStopped() {
    return {Act::CineEnd};
}
Step ManualCine() {
    return {Act::Manual};
}
Step PinOn(int viewport) {
    return {Act::Pin, viewport};
}
Step LineOn(int viewport) {
    return {Act::Distance, viewport};
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

constexpr POINT kOnImage{60, 60};

std::string WindowText(HWND hwnd) {
    char text[128] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

class WindowBar : public ViewerSuite {
protected:
    static void SetUpTestSuite() { s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR, 1)); }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    static CPreContrast& Bar() { return Frame()->PresetPanel(); }

    // The bar against the focused viewport's image as its overlay shows it: hidden for an image that is not
    // a CT (or no image); otherwise the width and the centre are those in force, the list's first item is the
    // image's own window and the item chosen is the window in force or the user's entry.
    static ::testing::AssertionResult DescribesTheFocusedImage() {
        const int focused = Grid()->m_nFocused;
        CDicomView* view = Viewport(focused);
        if (!view)
            return ::testing::AssertionFailure() << "no viewport " << focused << " has the focus";
        CPreContrast& bar = Bar();
        const bool shown = bar.WidthEdit().IsWindowVisible() && bar.List().IsWindowVisible();
        const std::string shows =
            "viewport " + std::to_string(focused) + " shows \"" + ShownPath(focused) + "\"";
        if (!view->IsImageCT()) {
            if (shown)
                return ::testing::AssertionFailure()
                       << shows << ", no CT, yet the bar shows " << WindowText(bar.WidthEdit().m_hWnd)
                       << " / " << WindowText(bar.CentreEdit().m_hWnd);
            return ::testing::AssertionSuccess();
        }
        if (!shown)
            return ::testing::AssertionFailure() << shows << ", a CT, and the bar is hidden";
        const int width = view->GetCurWidth(), centre = view->GetCurCenter();
        const std::string barWidth = WindowText(bar.WidthEdit().m_hWnd);
        const std::string barCentre = WindowText(bar.CentreEdit().m_hWnd);
        const int chosen = bar.List().GetCurSel();
        CString first, item;
        bar.List().GetLBText(0, first);
        if (chosen >= 0)
            bar.List().GetLBText(chosen, item);
        char own[64];
        std::snprintf(own, sizeof own, "(%d - %d)", int(view->GetOrgWidth()), int(view->GetOrgCenter()));
        auto failure = [&] {
            return ::testing::AssertionFailure()
                   << shows << " at WW " << width << " / WC " << centre << " (its own " << own
                   << "); the bar reads \"" << item.GetString() << "\" " << barWidth << " / " << barCentre
                   << ", its first item \"" << first.GetString() << "\"";
        };
        if (barWidth != std::to_string(width) || barCentre != std::to_string(centre) ||
            first.GetString() != std::string(own))
            return failure();
        if (chosen >= 0 && chosen < bar.GetPresetCount()) {
            const auto& preset = bar.GetPreset(chosen);
            if (preset.width != width || preset.centre != centre)
                return failure() << " (the item chosen is another window)";
        } else if (chosen != bar.GetPresetCount()) {
            return failure() << " (no item chosen)";
        }
        return ::testing::AssertionSuccess();
    }

    // What a step set going has ended: the synchronisation pass it started has applied its changes to the
    // other viewports, and what the pass asked of the frame is done.
    static void Settle() {
        PumpUntil([] { return !Grid()->IsSyncRunning(); }, 5000);
        Pump();
    }

    // Up and to the right: a wider window, lower centre.
    static void RightDrag(HWND control) {
        uitest::MousePress(control, {100, 100}, uitest::Button::Right);
        for (int i = 1; i <= 10; ++i)
            uitest::MouseMove(control, {100 + 6 * i, 100 - 4 * i}, MK_RBUTTON);
        uitest::MouseRelease(control, {160, 60}, uitest::Button::Right);
    }

    static void ClickCentreOf(CWnd& wnd) {
        RECT r{};
        wnd.GetClientRect(&r);
        uitest::MouseClick(wnd.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        Pump();
    }

    // The edit's text replaced as a person does it: a click into it, its end, the old text rubbed out, the
    // new one typed.
    static void Retype(CEdit& edit, const std::string& text) {
        ClickCentreOf(edit);
        uitest::KeyClick(edit.m_hWnd, VK_END);
        for (int i = 0; i < 8; ++i)
            uitest::KeyClick(edit.m_hWnd, VK_BACK, '\b');
        for (char c : text)
            uitest::KeyClick(edit.m_hWnd, 0, c);
        Pump();
    }

    // The list's item of that name chosen with the keys; without a name its first item, the image's own
    // window, with the Home key.
    static ::testing::AssertionResult ChoosePreset(const char* name) {
        CPreContrast& bar = Bar();
        const int wanted = name ? bar.FindPreset(name) : 0;
        if (wanted < 0)
            return ::testing::AssertionFailure() << "no preset \"" << name << "\"";
        // Each choice gives the focus back to the viewports: the list is clicked into again for each key.
        const auto key = [&](int virtualKey) {
            ClickCentreOf(bar.List());
            uitest::KeyClick(bar.List().m_hWnd, VK_ESCAPE); // the drop-down the click opened
            uitest::KeyClick(bar.List().m_hWnd, virtualKey);
            Pump();
        };
        if (!name)
            key(VK_HOME);
        for (int i = 0; i < 40 && bar.GetCurSel() != wanted; ++i)
            key(bar.GetCurSel() > wanted ? VK_UP : VK_DOWN);
        if (bar.GetCurSel() != wanted)
            return ::testing::AssertionFailure() << "the list stays at item " << bar.GetCurSel();
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult PlayCine() {
        ClickButton(Frame()->NavigationBar(), frame_ids::kAutoCine);
        if (!PumpUntil([] { return Grid()->IsCineRunning() != FALSE; }))
            return ::testing::AssertionFailure() << "the cine does not start";
        std::set<std::string> seen;
        PumpUntil([&] {
            seen.insert(ShownPath(0));
            return seen.size() >= 4;
        });
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult CineButton(UINT id) {
        ClickButton(Frame()->NavigationBar(), id);
        if (!PumpUntil([] { return Grid()->IsCineRunning() == FALSE; }))
            return ::testing::AssertionFailure() << "the automatic cine goes on";
        Pump();
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult Do(const Step& step) {
        switch (step.act) {
        case Act::Grid:
            return ChooseGrid(step.a);
        case Act::Series:
            return OpenSeries(step.a, step.b, step.c);
        case Act::Exam:
            return OpenStudy(step.a, step.b);
        case Act::Click: {
            uitest::MouseClick(Viewport(step.a)->m_hWnd, kOnImage);
            if (!PumpUntil([&] { return Grid()->m_nFocused == step.a; }))
                return ::testing::AssertionFailure()
                       << "the click leaves the focus on " << Grid()->m_nFocused;
            return ::testing::AssertionSuccess();
        }
        case Act::Width:
            Retype(Bar().WidthEdit(), step.text);
            return ::testing::AssertionSuccess();
        case Act::Centre:
            Retype(Bar().CentreEdit(), step.text);
            return ::testing::AssertionSuccess();
        case Act::Preset:
            return ChoosePreset(step.text);
        case Act::Drag:
            RightDrag(Viewport(step.a)->m_hWnd);
            Pump();
            return ::testing::AssertionSuccess();
        case Act::DragClick:
            RightDrag(Viewport(step.a)->m_hWnd);
            return Do(ClickOn(step.b));
        case Act::Next:
            ClickButton(Frame()->NavigationBar(), frame_ids::kNextImage);
            return ::testing::AssertionSuccess();
        case Act::Last:
            ClickButton(Frame()->NavigationBar(), frame_ids::kLastImage);
            return ::testing::AssertionSuccess();
        case Act::Cine:
            return PlayCine();
        case Act::CineEnd:
            return CineButton(frame_ids::kAutoCine);
        case Act::Manual:
            return CineButton(frame_ids::kManualCine);
        case Act::Pin: {
            const BOOL locked = Viewport(step.a)->GetLockingStat();
            uitest::MouseDoubleClick(Viewport(step.a)->m_hWnd, kOnImage);
            if (!PumpUntil([&] { return Viewport(step.a)->GetLockingStat() != locked; }))
                return ::testing::AssertionFailure() << "the double click leaves the pin as it was";
            return ::testing::AssertionSuccess();
        }
        case Act::Distance: {
            const HWND control = Viewport(step.a)->m_hWnd;
            ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolDistance);
            uitest::MousePress(control, {70, 70});
            for (int i = 1; i <= 5; ++i)
                uitest::MouseMove(control, {70 + 10 * i, 70 + 8 * i}, MK_LBUTTON);
            uitest::MouseRelease(control, {120, 110});
            Pump();
            if (::testing::AssertionResult deleted = DeleteFromItsMenu(control, {120, 110}); !deleted)
                return deleted;
            // The line finished, the tool's button is up again: the next click selects as before.
            if (Frame()->MeasuresBar().GetToolBarCtrl().IsButtonChecked(int(frame_ids::kCmdToolDistance)))
                return ::testing::AssertionFailure() << "the distance tool stays armed";
            return ::testing::AssertionSuccess();
        }
        }
        return ::testing::AssertionFailure() << "no such step";
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

const char* ActName(Act act) {
    static const char* const kNames[] = {
        "grid",           "series", "exam", "click", "width",    "centre", "preset", "drag",
        "drag and click", "next",   "last", "cine",  "cine end", "manual", "pin",    "distance"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(Act::Distance) + 1);
    return kNames[static_cast<int>(act)];
}

// Each sequence starts from one viewport on the large CT at its own window, the focus on it; after each step
// the bar is read against the focused image.
TEST_F(WindowBar, DescribesTheFocusedImageAfterEachStep) {
    // clang-format off
    const Sequence sequences[] = {
        // The person's road: the viewport chosen goes with the grid change; then the radiograph, the CT again,
        // a width typed and the cine.
        {"a grid change, then another exam",
         {Cells(6), ClickOn(3), Cells(1), Exam(3, 3), Exam(3, 1), WidthTyped("1000"), CineStarted(),
          CineStopped()}},
        {"a grid change from a pinned viewport with its own window",
         {Cells(4), PinOn(3), DragOn(0), ClickOn(3), Cells(1), CentreTyped("90")}},
        {"another series of the exam after a grid change",
         {Cells(6), ClickOn(3), DragOn(3), Cells(1), SeriesOf(3, 1, 2), WidthTyped("700")}},
        {"the automatic cine from a pinned viewport, then the manual cine",
         {Cells(4), PinOn(3), DragOn(0), ClickOn(3), CineStarted(), ManualCine(), ManualCine(),
          WidthTyped("900")}},
        {"pages up to the last, where the chosen viewport empties",
         {Cells(4), ClickOn(3), NextPage(), LastPage(), SeriesOf(3, 1, 2)}},
        {"pins and unpins",
         {Cells(4), ClickOn(2), DragOn(2), PinOn(3), DragOn(3), PinOn(3), ClickOn(1), PinOn(1), NextPage(),
          PinOn(1)}},
        {"window drags, the next viewport chosen at once",
         {Cells(4), ClickOn(3), DragThenClick(3, 1), DragThenClick(1, 2), PinOn(2), DragThenClick(2, 0)}},
        {"presets and typed values",
         {Cells(4), ClickOn(2), PresetChosen("CT Poumon"), ClickOn(1), CentreTyped("60"),
          PresetChosen("CT Abdomen"), Cells(1)}},
        {"a tool after a grid change",
         {Cells(6), ClickOn(3), Cells(1), LineOn(0), SeriesOf(3, 1, 2)}},
    };
    // clang-format on
    int row = 0;
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        ++row;
        ASSERT_TRUE(ChooseGrid(1));
        ASSERT_TRUE(OpenSeries(3, 1, 1));
        ASSERT_TRUE(Do(ClickOn(0)));
        ASSERT_TRUE(ChoosePreset(nullptr));
        Settle();
        ASSERT_TRUE(DescribesTheFocusedImage());
        int n = 0;
        for (const Step& step : sequence.steps) {
            ++n;
            ASSERT_TRUE(Do(step)) << "step " << n << " (" << ActName(step.act) << ")";
            // While the automatic cine runs the bar is locked and read back only when it stops.
            if (step.act == Act::Cine)
                continue;
            Settle();
            EXPECT_TRUE(DescribesTheFocusedImage()) << "after step " << n << " (" << ActName(step.act) << ")";
            if (step.act == Act::Width || step.act == Act::Centre) {
                const std::string typed = step.text;
                CDicomView* focused = Viewport(Grid()->m_nFocused);
                const int value = step.act == Act::Width ? focused->GetCurWidth() : focused->GetCurCenter();
                EXPECT_EQ(std::to_string(value), typed) << "what is typed acts on the focused image";
            }
        }
        uitest::GrabToPng(Frame()->m_hWnd, "whole_viewer_window_bar_" + std::to_string(row));
        // Nothing pinned is carried into the next sequence.
        for (int v = 0; v < Grid()->GetViewportCount(); ++v) {
            if (Viewport(v)->GetLockingStat()) {
                ASSERT_TRUE(Do(PinOn(v)));
            }
        }
    }
}

} // namespace
} // namespace wholeviewer
