// The viewer's application as VIEWER.EXE runs it, on a real X server, waiting for a person's double-click:
// once its main window has painted, it writes where the CT series' row of the list is on the screen
// (<ready file>.row: "X Y"); the double-click arrives through the X server; once the first image is on
// screen it writes the ready file with the checks of the first viewport's pixels in screen coordinates
// ("near X Y R,G,B tolerance what"). The environment is VIEWER.EXE's, plus GALDRIC_PROBE_PROGRAM, the
// program's folder (native), and GALDRIC_DEMO_READY, the ready file. With GALDRIC_DEMO_GRID=20 it opens
// the large CT instead, asks for a click on the grid row's 20 button (<ready file>.grid: "X Y") and checks
// the twenty viewports. With GALDRIC_DEMO_MENU=1 it then asks for a right click at the first viewport's
// centre (<ready file>.menu: "X Y") and writes the ready file once the viewport's context menu shows, with
// the ink of its captions to check; the menu stays open for the screenshot.
// With GALDRIC_DEMO_LOCALIZER=1 it asks for the double-click on the large CT's coronal
// localizer (series 3 of its study) and checks that its own pixels show where the first axial slice cuts it,
// with no line drawn over them.
// With GALDRIC_DEMO_LOUPE=1 it asks for a click on the zoom bar's loupe button (<ready file>.loupe: "X Y"),
// then for a drag of the loupe, which opens over the CT's centre, onto the bone insert (<ready file>.drag:
// "X1 Y1 X2 Y2"); a person's End key on the loupe's slider then takes the zoom to the slider's end, and the
// checks are the bone magnified at the loupe's centre and the water left in the viewport.
// With GALDRIC_DEMO_HEADER=1 it asks for a right click on the CT's viewport, a click on the menu's
// "Information Dicom de l'image", the pointer moved over the viewer beside the dialog and Escape typed; the
// dialog must close (the checks are those of the first viewport). With GALDRIC_DEMO_LOCALZOOM=1 (on a disc
// whose annotations give the CT's first slice a local zoom round the bone insert) it asks, step by step
// (<ready file>.step<n>), for a person's drag of the local zoom window that shows with the image, a move into
// its bottom band and a click on its slider; the checks are the bone magnified in the window and the water
// left in the viewport.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/win32/paths.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/ui_test_support.h"
#include "viewer/app/CViewerApp.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/view/CImageView.h"

namespace {

constexpr int kModalityColumn = 1;
constexpr int kSeriesNumberColumn = 2;
constexpr int kImagesColumn = 3;

// Written whole or not at all: the script reads it as soon as it exists.
bool WriteFile(const std::string& path, const std::vector<std::string>& lines) {
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f)
        return false;
    for (const std::string& line : lines)
        std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    return !ec;
}

// Painted, and given time to reach the X server.
void WaitUntilPainted() {
    uitest::PumpUntil([] { return AllTopLevelsPainted(); }, 10000);
    uitest::PumpUntil([] { return false; }, 500);
}

class OpenDemoApp : public CViewerApp {
public:
    BOOL InitInstance() override {
        const char* readyFile = std::getenv("GALDRIC_DEMO_READY");
        if (!readyFile || !*readyFile || !CViewerApp::InitInstance())
            return FALSE;
        const std::string ready = readyFile;
        const char* grid = std::getenv("GALDRIC_DEMO_GRID");
        const bool twenty = grid && std::string(grid) == "20";
        const char* localizerMode = std::getenv("GALDRIC_DEMO_LOCALIZER");
        const bool localizer = localizerMode && std::string(localizerMode) == "1";
        WaitUntilPainted();
        // For the 20-viewport grid and the localizer, the study of the large CT is chosen first (a click on
        // its row), so that every viewport has a slice.
        if ((twenty || localizer) && !ChooseStudyOfLongCt())
            return FALSE;
        POINT row{};
        if (!FindRow("CT", row, localizer ? "3" : nullptr))
            return FALSE;
        if (!WriteFile(ready + ".row", {std::to_string(row.x) + " " + std::to_string(row.y)}))
            return FALSE;
        // The double-click comes from outside; the viewer layout then shows the series' first page.
        uitest::PumpUntil(
            [] {
                CDicomView* first = gImageView ? gImageView->GetViewport(0) : nullptr;
                return gViewerLayoutActive && first && first->m_pDataset;
            },
            20000);
        WaitUntilPainted();
        CDicomView* first = gImageView ? gImageView->GetViewport(0) : nullptr;
        if (!first || !first->m_pDataset)
            return FALSE; // no ready file: the script reports that nothing was shown
        if (twenty)
            return ShowTwentyViewports(ready);
        if (const char* menu = std::getenv("GALDRIC_DEMO_MENU"); menu && std::string(menu) == "1")
            return ShowContextMenu(*first, ready);
        if (const char* loupe = std::getenv("GALDRIC_DEMO_LOUPE"); loupe && std::string(loupe) == "1")
            return UseLoupe(*first, ready);
        if (const char* zoom = std::getenv("GALDRIC_DEMO_LOCALZOOM"); zoom && std::string(zoom) == "1")
            return UseLocalZoom(*first, ready);
        if (const char* header = std::getenv("GALDRIC_DEMO_HEADER"); header && std::string(header) == "1")
            return CloseHeaderByEscape(*first, ready);
        WriteFile(ready, localizer ? LocalizerChecks(*first) : Checks(*first));
        return TRUE;
    }

protected:
    std::string GetProgramFolder() override {
        const char* folder = std::getenv("GALDRIC_PROBE_PROGRAM");
        return folder && *folder ? winpath::FromNative(folder) : CViewerApp::GetProgramFolder();
    }

private:
    // Clicks the flat study list's row of the study whose CT has at least 20 images.
    static bool ChooseStudyOfLongCt() {
        CListStudyRoot* studies = gListStudyRoot[kListLayout];
        CListSerie* series = gListSerie[kListLayout];
        if (!studies || !series)
            return false;
        CListCtrl& rows = studies->GetListCtrl();
        for (int i = 0; i < rows.GetItemCount(); ++i) {
            rows.EnsureVisible(i, FALSE);
            uitest::PumpPending();
            RECT r{};
            rows.GetItemRect(i, &r, LVIR_BOUNDS);
            uitest::MouseClick(rows.m_hWnd, POINT{r.left + 10, (r.top + r.bottom) / 2});
            uitest::PumpUntil([] { return false; }, 100);
            CListCtrl& list = series->GetListCtrl();
            for (int j = 0; j < list.GetItemCount(); ++j)
                if (std::string(list.GetItemText(j, kModalityColumn)) == "CT" &&
                    std::atoi(list.GetItemText(j, kImagesColumn)) >= 20) {
                    WaitUntilPainted();
                    return true;
                }
        }
        return false;
    }

    // Writes the screen point of the toolbar's button into the file that asks the script for a click there.
    static bool AskForClick(CImageToolBar& bar, UINT command, const std::string& file) {
        RECT button{};
        bar.GetItemRect(bar.CommandToIndex(command), &button);
        POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        bar.ClientToScreen(&at);
        return WriteFile(file, {std::to_string(at.x) + " " + std::to_string(at.y)});
    }

    // Asks for a click on the grid row's 20 button (<ready>.grid: "X Y"), waits for the twenty viewports
    // to show their slices, and writes the ready file: each viewport's centre, the water of the slice.
    static BOOL ShowTwentyViewports(const std::string& ready) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame || !AskForClick(frame->GridBar(), frame_ids::kGrid20, ready + ".grid"))
            return FALSE;
        const auto allShown = [] {
            if (!gImageView || gImageView->GetViewportCount() != 20)
                return false;
            for (int i = 0; i < 20; ++i) {
                CDicomView* view = gImageView->GetViewport(i);
                if (!view || !view->m_pDataset)
                    return false;
            }
            return true;
        };
        uitest::PumpUntil(allShown, 30000);
        if (!allShown())
            return FALSE;
        WaitUntilPainted();
        std::vector<std::string> lines;
        for (int i : {0, 4, 10, 15, 19}) {
            CDicomView* view = gImageView->GetViewport(i);
            RECT client{};
            view->GetClientRect(&client);
            POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
            view->ClientToScreen(&centre);
            lines.push_back("near " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                            " 102,102,102 6 the water at the centre of viewport " + std::to_string(i));
        }
        WriteFile(ready, lines);
        return TRUE;
    }

    // Asks for a right click at the viewport's centre and, once its menu shows with the image's items, writes
    // the ready file: the menu's captions hold ink. The menu stays open until the script ends the program.
    static BOOL ShowContextMenu(CDicomView& viewport, const std::string& ready) {
        RECT client{};
        viewport.GetClientRect(&client);
        POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        viewport.ClientToScreen(&centre);
        uitest::WhenMenuShown([ready](const std::vector<std::string>& captions, RECT r) {
            if (std::find(captions.begin(), captions.end(), "Information Dicom de l'image") == captions.end())
                return; // no ready file: the script reports that the menu was not the image's
            const int w = r.right - r.left, h = r.bottom - r.top;
            WriteFile(ready,
                      {"ink " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(r.left) +
                       "+" + std::to_string(r.top) + " 300 the menu's captions"});
        });
        if (!WriteFile(ready + ".menu", {std::to_string(centre.x) + " " + std::to_string(centre.y)}))
            return FALSE;
        // The right click comes from outside; the menu's own loop runs inside the control's handler.
        uitest::PumpUntil([] { return false; }, 60000);
        return TRUE;
    }

    // The loupe window as it opens without stored settings: its caption shows the total zoom 1.
    static HWND FindLoupe() {
        HWND found = FindWindowA(nullptr, "Zoom  1.00");
        return found && IsWindowVisible(found) ? found : nullptr;
    }

    // Whether the window left the place it had, dragged by a person; the drag ended (the mouse let go).
    static bool WaitUntilMoved(HWND hwnd, RECT before) {
        const auto moved = [hwnd, before] {
            RECT now{};
            GetWindowRect(hwnd, &now);
            return now.left != before.left || now.top != before.top;
        };
        uitest::PumpUntil(moved, 20000);
        uitest::PumpUntil([] { return GetCapture() == nullptr; }, 5000);
        return moved();
    }

    static POINT ClientCentreOnScreen(HWND hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        ClientToScreen(hwnd, &centre);
        return centre;
    }

    // The loupe from the zoom bar's button, dragged by a person onto the bone insert and zoomed to the
    // slider's end; the ready file checks the bone magnified at the loupe's centre (the slider takes the
    // bottom of its client area, so the centre is measured above it) and the water left in the viewport.
    static BOOL UseLoupe(CDicomView& viewport, const std::string& ready) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame || !AskForClick(frame->ZoomBar(), frame_ids::kLoupe, ready + ".loupe"))
            return FALSE;
        uitest::PumpUntil([] { return FindLoupe() != nullptr; }, 20000);
        const HWND loupe = FindLoupe();
        if (!loupe)
            return FALSE; // no ready file: the script reports that the loupe never showed
        WaitUntilPainted();
        RECT client{};
        viewport.GetClientRect(&client);
        const double zoom = std::min(client.right - client.left, client.bottom - client.top) / 128.0;
        const POINT viewCentre = ClientCentreOnScreen(viewport.m_hWnd);
        const POINT from = ClientCentreOnScreen(loupe);
        const POINT bone{viewCentre.x + static_cast<LONG>(std::lround(24 * zoom)), viewCentre.y};
        RECT before{};
        GetWindowRect(loupe, &before);
        if (!WriteFile(ready + ".drag", {std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                                         std::to_string(bone.x) + " " + std::to_string(bone.y)}))
            return FALSE;
        const bool moved = WaitUntilMoved(loupe, before);
        HWND slider = nullptr;
        for (HWND child = GetWindow(loupe, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            slider = child;
        if (!moved || !slider)
            return FALSE;
        SetFocus(slider);
        uitest::KeyClick(slider, VK_END);
        WaitUntilPainted();
        RECT lens{};
        GetClientRect(loupe, &lens);
        POINT centre{(lens.left + lens.right) / 2, (lens.bottom - 20) / 2};
        ClientToScreen(loupe, &centre);
        WriteFile(ready, {"near " + std::to_string(centre.x) + " " + std::to_string(centre.y) +
                              " 255,255,255 6 the bone insert magnified at the loupe's centre",
                          "near " + std::to_string(viewCentre.x) + " " + std::to_string(viewCentre.y) +
                              " 102,102,102 6 the water left at the viewport's centre"});
        uitest::GrabToPng(loupe, "loupe_over_ct");
        return TRUE;
    }

    // Asks the script for step n of a person's gesture (<ready>.step<n>: "click X Y", "rclick X Y", "move X Y"
    // or "drag X1 Y1 X2 Y2").
    static bool AskForStep(const std::string& ready, int n, const std::string& action,
                           std::initializer_list<POINT> points) {
        std::string line = action;
        for (const POINT& p : points)
            line += " " + std::to_string(p.x) + " " + std::to_string(p.y);
        return WriteFile(ready + ".step" + std::to_string(n), {line});
    }

    // The header dialog opened from the viewport's menu by a person's clicks; the pointer then left over the
    // viewer beside it, and Escape typed. Without a window manager the keyboard types into the window under
    // the pointer unless the program gives it to the dialog; the dialog must close. The checks are the CT
    // in the viewport once it has. The menu and the dialog run loops of their own: the steps are asked from
    // inside them, by a timer.
    struct HeaderRun {
        std::string ready;
        HWND header = nullptr;
        bool closed = false;
    };
    static inline HeaderRun* s_header = nullptr;

    static void CALLBACK HeaderTick(HWND, UINT, UINT_PTR id, DWORD) {
        HeaderRun& run = *s_header;
        if (!run.header) {
            run.header = uitest::ActiveDialog();
            if (!run.header)
                return;
            // Over the viewer's tree, left of the dialog.
            RECT dialog{}, frame{};
            GetWindowRect(run.header, &dialog);
            GetWindowRect(AfxGetMainWnd()->GetSafeHwnd(), &frame);
            const POINT beside{(frame.left + dialog.left) / 2, (dialog.top + dialog.bottom) / 2};
            AskForStep(run.ready, 3, "move", {beside});
            AskForStep(run.ready, 4, "key Escape", {});
            return;
        }
        if (!IsWindow(run.header) || !IsWindowVisible(run.header)) {
            run.closed = true;
            KillTimer(nullptr, id);
        }
    }

    static BOOL CloseHeaderByEscape(CDicomView& viewport, const std::string& ready) {
        HeaderRun run{ready};
        s_header = &run;
        uitest::WhenMenuShown(
            [&](const std::vector<std::string>&, RECT) {
                RECT item{};
                if (uitest::ShownMenuItem("Information Dicom de l'image", item))
                    AskForStep(ready, 2, "click",
                               {POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}});
            },
            30000);
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, HeaderTick);
        if (!AskForStep(ready, 1, "rclick", {ClientCentreOnScreen(viewport.m_hWnd)}))
            return FALSE;
        uitest::PumpUntil([&] { return run.closed; }, 60000);
        KillTimer(nullptr, timer);
        s_header = nullptr;
        if (!run.closed) {
            std::fprintf(stderr, "the header dialog did not open and close on Escape\n");
            return FALSE;
        }
        WaitUntilPainted();
        return WriteFile(ready, Checks(viewport)) ? TRUE : FALSE;
    }

    // The local zoom window of the control, once it shows: its one visible child window with a trackbar.
    static HWND FindLocalZoom(HWND control) {
        for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && GetDlgItem(child, 63))
                return child;
        return nullptr;
    }

    // The disc's annotations of the CT's first slice hold a local zoom of the square round the bone insert
    // (76, 52)-(100, 76): its window shows over the viewport with the image. A person drags it to the
    // viewport's lower left and clicks its slider once right of its thumb (a page up from magnification 2). The
    // ready file checks the bone magnified in the window and the water left at the viewport's centre.
    static BOOL UseLocalZoom(CDicomView& viewport, const std::string& ready) {
        const HWND control = viewport.m_hWnd;
        RECT client{};
        viewport.GetClientRect(&client);
        const double zoom = std::min(client.right - client.left, client.bottom - client.top) / 128.0;
        const POINT viewCentre = ClientCentreOnScreen(control);
        uitest::PumpUntil([&] { return FindLocalZoom(control) != nullptr; }, 20000);
        const HWND window = FindLocalZoom(control);
        if (!window)
            return FALSE;
        WaitUntilPainted();
        RECT before{};
        GetWindowRect(window, &before);
        const POINT grip = ClientCentreOnScreen(window);
        const POINT place{viewCentre.x - static_cast<LONG>(std::lround(40 * zoom)),
                          viewCentre.y + static_cast<LONG>(std::lround(24 * zoom))};
        if (!AskForStep(ready, 1, "drag", {grip, place}))
            return FALSE;
        if (!WaitUntilMoved(window, before)) {
            std::fprintf(stderr, "the local zoom window did not move from %d,%d\n", int(before.left), int(before.top));
            return FALSE;
        }
        WaitUntilPainted();
        // The pointer into the bottom band shows the slider; a click right of its thumb raises the zoom.
        RECT inside{};
        GetClientRect(window, &inside);
        POINT band{10, inside.bottom - 10};
        ClientToScreen(window, &band);
        const HWND slider = GetDlgItem(window, 63);
        if (!AskForStep(ready, 2, "move", {band}))
            return FALSE;
        uitest::PumpUntil([slider] { return IsWindowVisible(slider) != FALSE; }, 20000);
        RECT track{};
        GetWindowRect(slider, &track);
        if (!AskForStep(ready, 3, "click", {POINT{track.right - 6, (track.top + track.bottom) / 2}}))
            return FALSE;
        uitest::PumpUntil([slider] { return SendMessageA(slider, TBM_GETPOS, 0, 0) != 200; }, 20000);
        const double magnification = static_cast<double>(SendMessageA(slider, TBM_GETPOS, 0, 0)) / 100.0;
        if (magnification <= 2.0)
            return FALSE;
        // The slider hides again once the pointer left it; the window shows the bone, from the marked
        // square's corner (76, 52) at the new magnification times the viewport's zoom.
        uitest::PumpUntil([slider] { return !IsWindowVisible(slider); }, 5000);
        WaitUntilPainted();
        POINT bone{static_cast<LONG>(std::lround((88 - 76) * magnification * zoom)),
                   static_cast<LONG>(std::lround((64 - 52) * magnification * zoom))};
        ClientToScreen(window, &bone);
        WriteFile(ready, {"near " + std::to_string(bone.x) + " " + std::to_string(bone.y) +
                              " 255,255,255 6 the bone insert magnified in the local zoom window",
                          "near " + std::to_string(viewCentre.x) + " " + std::to_string(viewCentre.y) +
                              " 102,102,102 6 the water left at the viewport's centre"});
        uitest::GrabToPng(control, "local_zoom_over_ct");
        return TRUE;
    }

    // The screen point of the list layout's first series row of that modality (and series number, when
    // given).
    static bool FindRow(const char* modality, POINT& at, const char* seriesNumber = nullptr) {
        CListSerie* list = gListSerie[kListLayout];
        if (!list)
            return false;
        CListCtrl& rows = list->GetListCtrl();
        for (int i = 0; i < rows.GetItemCount(); ++i) {
            if (std::string(rows.GetItemText(i, kModalityColumn)) != modality)
                continue;
            if (seriesNumber &&
                std::atoi(rows.GetItemText(i, kSeriesNumberColumn)) != std::atoi(seriesNumber))
                continue;
            RECT r{};
            rows.GetItemRect(i, &r, LVIR_BOUNDS);
            at = POINT{r.left + 20, (r.top + r.bottom) / 2};
            rows.ClientToScreen(&at);
            return true;
        }
        return false;
    }

    // The first slice fitted to the viewport and centred (zoom within 1% of the viewport's smaller side over
    // 128 pixels), at the file's window (centre 40, width 400): water (0 HU) 102, fat (-100 HU) 38, bone white,
    // the first slice's marker (100 HU) 166, the air pocket and the air inside the ring black. Each probe lies well
    // inside its shape.
    static std::vector<std::string> Checks(CDicomView& viewport) {
        RECT client{};
        viewport.GetClientRect(&client);
        POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        viewport.ClientToScreen(&centre);
        const double zoom = std::min(client.right - client.left, client.bottom - client.top) / 128.0;
        struct Probe {
            int x, y, grey;
            const char* what;
        };
        const Probe probes[] = {{64, 64, 102, "water at the centre"}, {88, 64, 255, "the bone insert"},
                                {40, 64, 166, "the slice marker"},    {64, 36, 0, "the air pocket"},
                                {64, 7, 0, "the air inside the ring"}, {64, 110, 38, "the fat ring"}};
        std::vector<std::string> lines;
        for (const Probe& p : probes) {
            const long x = centre.x + std::lround((p.x - 64) * zoom);
            const long y = centre.y + std::lround((p.y - 64) * zoom);
            const std::string grey = std::to_string(p.grey);
            lines.push_back("near " + std::to_string(x) + " " + std::to_string(y) + " " + grey + "," + grey + "," +
                            grey + " 4 " + p.what);
        }
        return lines;
    }

    // The large CT's coronal localizer (512 x 256) fitted to the viewport and centred: the first axial slice
    // cuts it along row 227, whose pixels show that slice's middle row, water (102) and the bone insert
    // (white), with no line drawn at their top; three rows above, between the first two slices, water
    // again; above the stack, air.
    static std::vector<std::string> LocalizerChecks(CDicomView& viewport) {
        RECT client{};
        viewport.GetClientRect(&client);
        const double width = client.right - client.left, height = client.bottom - client.top;
        const double zoom = std::min(width / 512.0, height / 256.0);
        POINT corner{static_cast<LONG>((width - 512 * zoom) / 2),
                     static_cast<LONG>((height - 256 * zoom) / 2)};
        viewport.ClientToScreen(&corner);
        const std::string water = std::to_string(corner.x + std::lround(256.5 * zoom));
        const std::string bone = std::to_string(corner.x + std::lround(352.5 * zoom));
        const std::string row = std::to_string(corner.y + static_cast<long>(std::trunc(zoom * 227)));
        return {"near " + water + " " + row + " 102,102,102 6 slice 1's row: water, no line over it",
                "near " + bone + " " + row + " 255,255,255 4 slice 1's row: bone, no line over it",
                "near " + water + " " + std::to_string(corner.y + std::lround(224.5 * zoom)) +
                    " 102,102,102 6 water between slices 1 and 2",
                "near " + water + " " + std::to_string(corner.y + std::lround(10 * zoom)) +
                    " 0,0,0 2 air above the stack"};
    }
};

OpenDemoApp theApp;

} // namespace

int main(int argc, char** argv) {
    std::string commandLine = CViewerApp::CommandLineOf(argc, argv);
    return AfxWinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
