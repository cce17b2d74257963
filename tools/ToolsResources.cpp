/*
 * Describes four dialogs and two pictures as constant tables and registers them with the platform
 * as one module. Item tables hang off the rows of kDialogs, and kDialogs and kPictures off
 * kResources, whose address is handed over at the first call of ToolsDialogModule; later calls
 * return the same handle.
 */
#include "tools/ToolsResources.h"

#include <span>

#include "platform/ui/controls.h"
#include "platform/ui/resource_module.h"
#include "tools/CDicomImageInfo.h"
#include "tools/CLoupDlg.h"
#include "tools/CPatientInfoDlg.h"
#include "tools/PartZoomDlg.h"

extern const std::span<const unsigned char> kClose249Png;
extern const std::span<const unsigned char> kPattern253Png;

namespace {

using platform::res::Dialog;
using platform::res::DialogItem;

// Includes WS_VISIBLE, so items that must start hidden spell out WS_CHILD instead.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// Without ES_NUMBER, so the edit also takes a decimal separator, and letters too.
constexpr DWORD kNumber = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kLoupeItems[] = {
    {TRACKBAR_CLASSA, "", CLoupDlg::IDC_ZOOM, kChild | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0, 0, 78, 124,
     12},
};

// Both items start hidden. The slider spans the template's width of 187 and ends at its bottom: 78
// + 12 = 90.
constexpr DialogItem kLocalZoomItems[] = {
    {"Button", "", PartZoomDlg::IDC_CLOSE, WS_CHILD | BS_PUSHBUTTON | BS_FLAT | BS_BITMAP, 0, 0, 0, 10, 10},
    {TRACKBAR_CLASSA, "", PartZoomDlg::IDC_SLIDER, WS_CHILD | TBS_HORZ | TBS_NOTICKS, 0, 0, 78, 187, 12},
};

// The hidden button (340 to 354) lies within the text's 4 to 358, so showing it needs room made
// first. A hex escape swallows any hex digit after it: split the literal when a letter from a to f
// follows.
constexpr DialogItem kHeaderItems[] = {
    {"Edit", "", CDicomImageInfo::IDC_TEXT,
     kChild | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
         ES_AUTOHSCROLL,
     0, 4, 4, 350, 354},
    {"Button", "G\xE9nerer RAW Image", CDicomImageInfo::IDC_RAW, WS_CHILD | BS_PUSHBUTTON, 0, 4, 340, 80, 14},
};

// The hidden comment edit runs from 74 to 98, across the buttons (66 to 80) and past the
// template's height of 86; showing it means moving the buttons and growing the dialog.
constexpr DialogItem kPatientItems[] = {
    {"Static", "Poid (Kg)", static_cast<UINT>(-1), kChild | SS_LEFT, 0, 8, 10, 100, 9},
    {"Edit", "", CPatientInfoDlg::IDC_WEIGHT, kNumber, 0, 112, 8, 60, 12},
    {"Static", "Taille (cm)", static_cast<UINT>(-1), kChild | SS_LEFT, 0, 8, 28, 100, 9},
    {"Edit", "", CPatientInfoDlg::IDC_HEIGHT, kNumber, 0, 112, 26, 60, 12},
    {"Static", "Fr\xE9quence cardiaque (bpm)", static_cast<UINT>(-1), kChild | SS_LEFT, 0, 8, 46, 100, 9},
    {"Edit", "", CPatientInfoDlg::IDC_HEART_RATE, kNumber, 0, 112, 44, 60, 12},
    {"Static", "Commentaire", CPatientInfoDlg::IDC_COMMENT_LABEL, WS_CHILD | SS_LEFT, 0, 8, 64, 100, 9},
    {"Edit", "", CPatientInfoDlg::IDC_COMMENT, WS_CHILD | WS_TABSTOP | WS_BORDER | ES_MULTILINE, 0, 8, 74,
     164, 24},
    {"Button", "OK", IDOK, kPush | BS_DEFPUSHBUTTON, 0, 40, 66, 50, 14},
    {"Button", "Annuler", IDCANCEL, kPush, 0, 96, 66, 50, 14},
};

// Positions and sizes are in dialog units, so changing the font rescales every item.
constexpr Dialog kDialogs[] = {
    {CLoupDlg::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | DS_SETFONT,
     WS_EX_TOOLWINDOW, 0, 0, 124, 90, "Outil Loup :X...", "MS Shell Dlg", 8, kLoupeItems},
    {PartZoomDlg::IDD, WS_CHILD | WS_THICKFRAME | WS_CLIPCHILDREN | DS_SETFONT,
     WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW, 0, 0, 187, 90, "", "MS Shell Dlg", 8, kLocalZoomItems},
    {CDicomImageInfo::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
     WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0, 358, 362, "Information Dicom de l'image...", "MS Shell Dlg", 8,
     kHeaderItems},
    {CPatientInfoDlg::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0,
     0, 180, 86, "Information sur le patient...", "MS Shell Dlg", 8, kPatientItems},
};

const platform::res::Picture kPictures[] = {
    {PartZoomDlg::kClosePicture, platform::res::PictureKind::Bitmap, kClose249Png},
    {kDialogPatternPicture, platform::res::PictureKind::Bitmap, kPattern253Png},
};

const platform::res::ModuleResources kResources{"tools dialogs", {}, {}, {}, kDialogs, {}, kPictures};

} // namespace

HINSTANCE ToolsDialogModule() {
    // The static's initialiser runs once, even with concurrent first callers.
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}
