// Opening a series as a person does, on the whole viewer in this process (its lists, frame, tree, grid and
// real display controls, started on the generated disc): from the lists, a double-click on the row of the
// 512 x 512 CT series, injected through the window system's own input path, to its first image painted in
// the viewer layout, the switch from the lists to the viewer layout included. Every timed double-click starts
// from the lists (the viewer layout's close box goes back to them, untimed). The very first double-click of
// the program, which makes the viewer layout's grid and display controls, is timed once before the runs and
// printed beside the median of the runs and the goal (150 ms).
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/WholeViewer.h"
#include "tests/support/BuildPath.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/frame/CMainFrame.h"

#include "bench/BenchSupport.h"
#include "bench/WholeViewerBench.h"

namespace {

using wholeviewer::ViewerSuite;
using Clock = std::chrono::steady_clock;

// The disc's 30-slice CT: patient 3, study 1, series 1.
constexpr int kPatient = 3, kStudy = 1, kSeries = 1;
constexpr double kGoalMs = 150;
const char kUidRoot[] = "1.2.826.0.1.3680043.10.5417";
const char kName[] = "DoubleClickToFirstImage";
// The name the library reports the runs under: their processor time is the process's.
const char kReported[] = "DoubleClickToFirstImage/process_time";

std::string Number(int n) {
    return std::to_string(n);
}

// The centre of the first cell of the row whose column holds the text, made visible; false when no row does.
bool RowPoint(CListEditView* list, int column, const std::string& text, POINT& at) {
    if (!list || !list->m_hWnd)
        return false;
    CListCtrl& ctrl = list->GetListCtrl();
    for (int row = 0; row < ctrl.GetItemCount(); ++row) {
        if (std::string(ctrl.GetItemText(row, column).GetString()) != text)
            continue;
        ctrl.EnsureVisible(row, FALSE);
        RECT r{};
        ctrl.GetItemRect(row, &r, LVIR_BOUNDS);
        at = POINT{r.left + 10, (r.top + r.bottom) / 2};
        return true;
    }
    return false;
}

bool ClickRow(CListEditView* list, int column, const std::string& text) {
    POINT at{};
    if (!RowPoint(list, column, text, at))
        return false;
    uitest::MouseClick(list->m_hWnd, at);
    ViewerSuite::Pump();
    return true;
}

// The lists show the CT's study, its series listed; the viewer layout is left by its close box first.
bool ListsShowTheStudy() {
    if (gViewerLayoutActive.load()) {
        uitest::PressCloseBox(ViewerSuite::Frame()->m_hWnd);
        if (!ViewerSuite::PumpUntil([] { return !gViewerLayoutActive.load(); }))
            return false;
    }
    const std::string studyUid = std::string(kUidRoot) + ".1." + Number(kPatient) + "." + Number(kStudy);
    char patientId[16];
    std::snprintf(patientId, sizeof patientId, "GALD%04d", kPatient);
    CListPatient* patients = gListPatient[kListLayout];
    if (patients && patients->m_hWnd && ::IsWindowVisible(patients->m_hWnd))
        return ClickRow(patients, 0, patientId) && ClickRow(gListStudy[kListLayout], 1, studyUid);
    return ClickRow(gListStudyRoot[kListLayout], 10, studyUid);
}

// A double-click on the series' row (its first click selects it, as a person's does) until the viewer layout
// shows the series' first image, painted; milliseconds, or a negative value when it did not.
double DoubleClickToFirstImage() {
    const std::string seriesUid =
        std::string(kUidRoot) + ".2." + Number(kPatient) + "." + Number(kStudy) + "." + Number(kSeries);
    const std::string folder = ViewerSuite::SeriesFolder(kPatient, kStudy, kSeries);
    CListSerie* list = gListSerie[kListLayout];
    POINT at{};
    if (!RowPoint(list, 4, seriesUid, at))
        return -1;
    const Clock::time_point start = Clock::now();
    uitest::MouseClick(list->m_hWnd, at);
    uitest::MouseDoubleClick(list->m_hWnd, at);
    const bool shown = ViewerSuite::PumpUntil([&] {
        return gViewerLayoutActive.load() && ViewerSuite::ShownPath(0).find(folder) != std::string::npos;
    });
    ViewerSuite::Pump(); // what the viewports painted is presented
    const Clock::time_point end = Clock::now();
    return shown ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

void BM_DoubleClickToFirstImage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = ListsShowTheStudy();
        state.ResumeTiming();
        if (!ready || DoubleClickToFirstImage() < 0) {
            state.SkipWithError("the CT series could not be opened from the lists");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!bench::StartViewerOnDisc(GALDRIC_DISC_DIR))
        return 1;
    const double first = ListsShowTheStudy() ? DoubleClickToFirstImage() : -1;
    benchmark::RegisterBenchmark(kName, BM_DoubleClickToFirstImage)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    bench::RatioReporter reporter;
    const bool ran = bench::Run(argc, argv, reporter);
    if (ran) {
        std::printf(
            "\ndouble-click on the CT series in the lists to its first image painted, the switch to the "
            "viewer layout included (goal: under %.0f ms)\n",
            kGoalMs);
        if (first >= 0)
            std::printf("first of the program (the viewer layout made): %.1f ms, %.2f x the goal\n", first,
                        first / kGoalMs);
        else
            std::printf("first of the program: the series could not be opened\n");
        const double median = reporter.Median(kReported) * 1e3;
        if (median > 0)
            std::printf("runs, median:                              %.1f ms, %.2f x the goal\n", median,
                        median / kGoalMs);
    }
    ViewerSuite::StopViewer();
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
