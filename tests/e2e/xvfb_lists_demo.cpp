// Shows a modeless dialog holding a toolbar, a tree view and a list view at the top-left of the screen, and keeps it there until killed (at most 30 seconds). Once it has painted, it writes the file
// named on the command line: one line per check, in screen coordinates, that the test runs on the X
// server's screenshot ("check X Y R,G,B what" or "ink WxH+X+Y least what").
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/listview.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/input.h"
#include "platform/ui/treeview.h"
#include "platform/ui/winuser.h"
#include "tests/e2e/xvfb_demo_loop.h"

namespace {

// Everything is left to the dialog manager.
INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// An empty captioned dialog; its controls are made below, in pixels, so the checks know where they are.
const platform::res::Dialog kDialog{1, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 300, 180,
                                    "Galdric lists", "MS Sans Serif", 8, {}};

// The id travels in the menu parameter, which a child window takes as its identifier. x and y are
// pixels in the parent's client area.
HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Three 16 x 16 pictures on the classic grey: red, green and blue squares.
HBITMAP Strip() {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so row 0 in the loop below is the
    // top one. 48 is three pictures of 16 side by side.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 48, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // At 32 bits a pixel is one DWORD and a row is exactly 48 of them, with no padding. The value
    // reads 0x00RRGGBB, the reverse of a COLORREF. Each square covers pixels 3 to 12 of its
    // picture: x = 20 gives 20 % 16 = 4, inside the square, and 20 / 16 = 1, the green one.
    auto* p = static_cast<DWORD*>(bits);
    const DWORD colours[] = {0x00FF0000, 0x0000A000, 0x000000FF};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            p[y * 48 + x] = (x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 13) ? colours[x / 16] : 0x00C0C0C0;
    // The caller owns the bitmap; main deletes it after the message loop.
    return bitmap;
}

std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

POINT Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    // The template has no WS_VISIBLE, so the dialog stays hidden while it is filled, until
    // ShowWindow below.
    const HWND top = CreateDialogIndirectParamA(nullptr, &kDialog, nullptr, DialogProc, 0);
    if (!top)
        return 3;
    // The template's size is in dialog units; this sets the whole window, caption included, in
    // pixels with its corner at the screen's origin.
    SetWindowPos(top, nullptr, 0, 0, 460, 300, SWP_NOZORDER | SWP_NOACTIVATE);

    // Without these two CCS styles the toolbar would size and place itself along its parent's
    // edge, ignoring the rectangle given here.
    const HWND bar = Child(TOOLBARCLASSNAMEA, TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 460, 28, top, 1);
    SendMessageA(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
    HBITMAP strip = Strip();
    // With a null instance the second member is read as a bitmap handle, not as a resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(strip)};
    SendMessageA(bar, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add));
    TBBUTTON buttons[4] = {};
    const int commands[] = {100, 0, 101, 102};
    // Command 0 marks the separator, which uses up an item index but no picture: items 0, 2 and 3
    // get pictures 0, 1 and 2.
    for (int i = 0, image = 0; i < 4; ++i) {
        buttons[i].idCommand = commands[i];
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = commands[i] ? TBSTYLE_BUTTON : TBSTYLE_SEP;
        buttons[i].iBitmap = commands[i] ? image++ : 0;
    }
    SendMessageA(bar, TB_ADDBUTTONSA, 4, reinterpret_cast<LPARAM>(buttons));

    const HWND tree = Child(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 5, 35, 170, 250, top, 2);
    TVINSERTSTRUCTA insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.hParent = TVI_ROOT;
    insert.item.pszText = const_cast<LPSTR>("DOE^JOHN");
    // The handle returned becomes the parent of the next insertion, which nests patient, study and
    // series.
    insert.hParent = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.item.pszText = const_cast<LPSTR>("20100102 - (Chest)");
    insert.hParent = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.item.pszText = const_cast<LPSTR>("Serie n\xB0 - 1");
    const auto series = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // Selecting an item under collapsed parents expands them, so the series is on view when its
    // rectangle is asked for below.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(series));

    const HWND list = Child(WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 180, 35, 270, 250, top, 3);
    // Full row select carries the highlight across the Date column, where the check on the
    // selected row looks.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char* captions[] = {"Nom patient", "Date"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPSTR>(captions[c]);
        column.cx = c == 0 ? 140 : 110;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const char* rows[][2] = {{"DOE^JOHN", "01/02/2010"}, {"ROE^JANE", "15/01/2011"}};
    for (int r = 0; r < 2; ++r) {
        // A fresh item for each row keeps iSubItem at 0 for the insertion, which creates the row;
        // only then can the second column's text be set.
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<LPSTR>(rows[r][0]);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<LPSTR>(rows[r][1]);
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
    LVITEMA state{};
    // The mask names the bits to change. Only row 1 is selected, so row 0 keeps its plain
    // background for the ink check.
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    ShowWindow(top, SW_SHOW);

    // What must be on the screen, in screen coordinates.
    std::vector<std::string> checks;
    RECT r{};
    SendMessageA(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT p = Screen(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    checks.push_back("check " + std::to_string(p.x) + " " + std::to_string(p.y) + " 255,0,0 toolbar button 1");
    // Item 3 is the third button, since the separator is item 1; its picture is the blue square.
    SendMessageA(bar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    p = Screen(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    checks.push_back("check " + std::to_string(p.x) + " " + std::to_string(p.y) + " 0,0,255 toolbar button 3");
    // On entry the left field says which rectangle is wanted, and the answer overwrites it, so it
    // is set again before the next request.
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // The columns are 140 and 110 wide, so the row ends at 250 and the point lies at 230, 90
    // pixels into the Date column.
    p = Screen(list, r.right - 20, (r.top + r.bottom) / 2);
    checks.push_back("check " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + Rgb(GetSysColor(COLOR_HIGHLIGHT)) +
                     " the selected row of the list");
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    p = Screen(list, r.left, r.top);
    // 130 pixels stay inside the 140 of the first column, clear of the second column's text.
    checks.push_back("ink 130x" + std::to_string(r.bottom - r.top) + "+" + std::to_string(p.x) + "+" + std::to_string(p.y) +
                     " 20 the text of the list's first row");
    // The message reads the item's handle from the start of the rectangle it fills. A handle can
    // be wider than the left field, so its bytes are copied in. TRUE then asks for the text's
    // rectangle alone, not the whole line.
    std::memcpy(&r, &series, sizeof series);
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    p = Screen(tree, r.left + 3, (r.top + r.bottom) / 2);
    checks.push_back("check " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + Rgb(GetSysColor(COLOR_HIGHLIGHT)) +
                     " the selected series of the tree");
    // The insertion structure only lends its parent field here, to hold the first root item, the
    // patient.
    insert.hParent = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    std::memcpy(&r, &insert.hParent, sizeof insert.hParent);
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    p = Screen(tree, r.left, r.top);
    checks.push_back("ink " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                     std::to_string(p.x) + "+" + std::to_string(p.y) + " 15 the patient's name in the tree");

    // The coordinates were worked out beforehand, so the checks hold only while the window stays
    // where it is.
    RunDemoLoop(top, argv[1], checks, std::chrono::milliseconds(800));
    DeleteObject(strip);
    return 0;
}
