// Shows the annotation settings dialog in Spanish at the top-left of the screen and keeps it there until
// killed (at most 30 seconds). Once it has painted, it writes the file named on the command line: one line
// per check, in screen coordinates, that the test runs on the X server's screenshot ("check X Y R,G,B what"
// or "ink WxH+X+Y least what").
#include <string>
#include <vector>

#include "tests/e2e/xvfb_demo_loop.h"
#include "viewer/shell/CConfigannlevel.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace {

std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c));
}

RECT ScreenRect(HWND hDlg, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(hDlg, id), &r);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    gUiLanguage = 3;
    CConfigannlevel dialog;
    if (!dialog.CreateFrom(SettingsDialogModule(), MAKEINTRESOURCE(IDD_CONFIG_ANNOT_LEVEL), nullptr))
        return 3;
    dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(SW_SHOW);

    std::vector<std::string> checks;
    const RECT fields = ScreenRect(dialog.m_hWnd, IDC_LEVEL_FIELDS);
    // A point of the tile's ground, off its diagonal thread (which runs from the client origin).
    POINT origin{0, 0};
    ClientToScreen(dialog.m_hWnd, &origin);
    const int groundY = fields.top + 30;
    int groundX = fields.right + 3;
    groundX +=
        ((CSkinDialog::kTileSize / 2 - (groundX - origin.x) + (groundY - origin.y)) % CSkinDialog::kTileSize +
         CSkinDialog::kTileSize) %
        CSkinDialog::kTileSize;
    checks.push_back("check " + std::to_string(groundX) + " " + std::to_string(groundY) + " " +
                     Rgb(CSkinDialog::kTileColour) + " the dialog's background");
    const RECT ok = ScreenRect(dialog.m_hWnd, IDC_LEVEL_OK);
    checks.push_back("check " + std::to_string(ok.left + 5) + " " + std::to_string(ok.top + 5) + " " +
                     Rgb(CSkinDialog::kButtonFace) + " the face of the colour button Aceptar");
    checks.push_back("ink " + std::to_string(ok.right - ok.left - 8) + "x" +
                     std::to_string(ok.bottom - ok.top - 8) + "+" + std::to_string(ok.left + 4) + "+" +
                     std::to_string(ok.top + 4) + " 15 the text Aceptar");
    const RECT name = ScreenRect(dialog.m_hWnd, 1178);
    checks.push_back("ink " + std::to_string(name.right - name.left - 18) + "x" +
                     std::to_string(name.bottom - name.top) + "+" + std::to_string(name.left + 18) + "+" +
                     std::to_string(name.top) + " 20 the field Nombre del Paciente");

    RunDemoLoop(dialog.m_hWnd, argv[1], checks, std::chrono::milliseconds(800));
    dialog.DestroyWindow();
    return 0;
}
