#pragma once
// The whole viewer in the test's own process: the application started on a disc as VIEWER.EXE starts it
// (InitInstance, then its message loop pumped by the test), its real lists, tree, frame, grid and display
// controls, driven through injected input only. One start per suite; the settings, registry and named
// objects of the run live in a temporary folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/winuser.h"

class CDicomView;
class CImageView;
class CListTree;
class CMainFrame;
class CViewerApp;
class CImageToolBar;
class TempDir;

namespace wholeviewer {

// A grabbed picture of a window, read at window coordinates.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // 0x00BBGGRR, row by row

    DWORD At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? CLR_INVALID
                                                           : pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// A grey level: the mean of the three components.
int Grey(DWORD colour);

// Where the image's pixels land in a viewport's window when the control shows the whole image fitted and
// centred (no zoom step, no pan), as the control lays it out.
struct ImageMapping {
    double scale = 1;
    double left = 0; // window coordinates of the image's top-left corner
    double top = 0;

    POINT At(double x, double y) const {
        return POINT{static_cast<LONG>(left + (x + 0.5) * scale), static_cast<LONG>(top + (y + 0.5) * scale)};
    }
};

// What a suite sets before the viewer starts.
struct StartOptions {
    std::string
        programFolder;  // native path of the program folder on the disc (PELLIX): the disc is its parent
    int multiMode = 0;  // the settings' multi-mode switch
    int cineSpeed = 50; // images per second of the automatic cine (20-100)
    // The language list's code ("FR", "ENG", "ESP"); empty keeps the disc's. Another code runs the viewer
    // from a program folder of its own (the disc's files, its own Language.lang) on the same disc.
    std::string language;

    // The viewer of the disc whose root is `disc` (its program folder PELLIX), the rest as above.
    static StartOptions OnDisc(const std::string& disc, int multiMode = 0) {
        StartOptions options;
        options.programFolder = disc + "/PELLIX";
        options.multiMode = multiMode;
        return options;
    }
};

class ViewerSuite : public ::testing::Test {
public:
    // Starts the viewer (once for the suite); false with the reason when it cannot start.
    static ::testing::AssertionResult StartViewer(const StartOptions& options);
    // Closes the main window as a person does (its close box, until it is gone), pumps out the loop and
    // ends the application as AfxWinMain would.
    static void StopViewer();

    static CViewerApp* App();
    static CMainFrame* Frame();
    // The viewport grid of the viewer layout, once made.
    static CImageView* Grid();
    static CListTree* Tree();
    static CDicomView* Viewport(int viewport);

    // Dispatches what the thread's queue holds as the application's loop does (the application's filter
    // first), and the loop's idle work once it is empty.
    static void Pump();
    // Pumps until the condition holds (true) or the time runs out (the condition's last value).
    static bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

    // The series of the disc's DICOM/P<patient>/ST<study>/SE<series> folder, chosen as a person does: in
    // the viewer layout a click on its item in the tree when the tree holds it; else, from the lists (the
    // viewer layout left by its close box first), a click on the study (on the patient first where the
    // lists show patients) and a double-click on the series. True once the viewer layout shows the series in
    // viewport 0.
    static ::testing::AssertionResult OpenSeries(int patient, int study, int series);
    // The study (its first series) chosen as a person does from the lists of the layout on screen, the viewer
    // layout's own lists included: a click on its patient where the lists show patients, a double click on
    // the study. True once viewport 0 shows an image of the study.
    static ::testing::AssertionResult OpenStudy(int patient, int study);
    // The folder part of a file ID every image of that series starts with ("DICOM\P1\ST1\SE1\").
    static std::string SeriesFolder(int patient, int study, int series);
    // The file shown in the viewport (its path as the viewer keeps it), or "".
    static std::string ShownPath(int viewport);
    // True when the viewport shows image number `image` (1-based file ID IM<image>) of the series.
    static bool Shows(int viewport, int patient, int study, int series, int image);

    // The annotation under the pointer deleted as a person does: "Supprimer" of the menu of a right click at
    // `at`, where the pointer rests.
    static ::testing::AssertionResult DeleteFromItsMenu(HWND control, POINT at);
    // Clicks a tool button as a person does.
    static void ClickButton(CImageToolBar& bar, UINT id);
    // The grid made of `count` viewports through the grid toolbar.
    static ::testing::AssertionResult ChooseGrid(int count);

    // The viewport's window grabbed (painted first); saved as <name>.png in the build's artifact folder when
    // a name is given.
    static Picture Grab(int viewport, const std::string& name = {});
    // The layout of an image of the given size fitted in the viewport.
    static ImageMapping MappingOf(int viewport, int imageWidth, int imageHeight);

protected:
    static inline CViewerApp* s_app = nullptr;
    static inline TempDir* s_tmp = nullptr;
    static inline bool s_quit = false;
};

} // namespace wholeviewer
