// The viewer program's resource table: the menus of the three languages, the French accelerators and
// document string, the splash and about dialogs and their pictures, and the message box's button texts.
#include <span>
#include <vector>

#include "platform/mfc/afxres.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "viewer/app/resources/resource_ids.h"
#include "viewer/browser/TreePictures.h"
#include "viewer/shell/ExtendedMessageBoxStrings.h"

// Inside the unnamed namespace these declarations would name other objects, local to this source
// file. kPictures is built from them at start-up and the order between source files is not fixed,
// so their definitions have to be constant-initialised.
extern const std::span<const unsigned char> kSplashFrPng;
extern const std::span<const unsigned char> kSplashEnPng;
extern const std::span<const unsigned char> kSplashEsPng;
extern const std::span<const unsigned char> kAboutTilePng;

namespace {

using namespace platform::res;

// MFC reads the parts of a document string by position, split at line breaks: first the window
// title, third the name for a new file, sixth and seventh the registered type's id and name. The
// second, fourth and fifth are empty here, and dropping their line breaks would shift the later
// parts.
constexpr String kOwnStrings[] = {
    {AFX_IDS_APP_TITLE, "Viewer Tarvino"},
    {IDR_MAINFRAME, "Galdric\n\nGaldric\n\n\nGaldric.Document\nGaldric Document"},
    // The English and Spanish templates have no document string.
    {IDR_MAINFRAME_ES, nullptr},
    {IDR_MAINFRAME_EN, nullptr},
};

std::vector<String> AllStrings() {
    std::vector<String> all(std::begin(kOwnStrings), std::end(kOwnStrings));
    all.insert(all.end(), std::begin(kMessageBoxStrings), std::end(kMessageBoxStrings));
    return all;
}
// Objects of one source file are constructed from top to bottom, so this joined list, the menus
// and the other tables must stay above kResources, which is built from them.
const std::vector<String> kStrings = AllStrings();

// One menu structure, three languages.
struct MenuTexts {
    // The tables below fill these members by position. All are plain char pointers, so two swapped
    // texts still compile, and a missing one shifts the rest and leaves the last null.
    const char *file, *print, *exit, *edit, *copy, *view, *statusBar, *toolBar, *measuresBar, *zoomBar,
        *effectsBar, *config, *measures, *cine, *multiMode, *annotations, *display, *examList, *about;
};

// Accented letters are single bytes written as hex escapes. An escape takes in every hex digit
// after it: \xE9tat ends at the t, but an accent before a digit or a letter from a to f needs its
// literal split in two. The text after a tab only shows the shortcut; kFrenchKeys binds the key.
constexpr MenuTexts kFrench{"&Fichier",
                            "&Imprimer\tCtrl+P",
                            "&Quitter",
                            "&Edition",
                            "&Copier\tCtrl+C",
                            "&Affichage",
                            "&Barre d'\xE9tat",
                            "Barre d'&outils",
                            "Barre des &mesures",
                            "Barre du &zoom",
                            "Barre des &effets",
                            "&Configuration",
                            "&Mesures",
                            "Mode &cin\xE9",
                            "&D\xE9pendance",
                            "&Annotations",
                            "&Affichage",
                            "&Liste des examens",
                            "\xC0 &propos de Tarvino..."};
constexpr MenuTexts kEnglish{"&File",
                             "&Print",
                             "E&xit",
                             "&Edit",
                             "&Copy",
                             "&View",
                             "&Status bar",
                             "&Toolbar",
                             "&Measures bar",
                             "&Zoom bar",
                             "&Effects bar",
                             "&Configuration",
                             "&Measures",
                             "&Cine mode",
                             "&Dependence",
                             "&Annotations",
                             "&Display",
                             "&Exam list",
                             "&About Tarvino..."};
constexpr MenuTexts kSpanish{"&Archivo",
                             "&Imprimir",
                             "&Salir",
                             "&Edici\xF3n",
                             "&Copiar",
                             "&Ver",
                             "Barra de &estado",
                             "Barra de &herramientas",
                             "Barra de &medidas",
                             "Barra del &zoom",
                             "Barra de &efectos",
                             "&Configuraci\xF3n",
                             "&Medidas",
                             "Modo &cine",
                             "&Dependencia",
                             "&Anotaciones",
                             "&Visualizaci\xF3n",
                             "&Lista de ex\xE1menes",
                             "&Acerca de Tarvino..."};

// The menu is a flat list whose first number is the depth: an item of depth 1 belongs to the
// nearest popup of depth 0 above it, so moving a line can move it to another menu. Print, the
// separator and exit fall under t.file this way. The exam list is a command on the bar itself.
std::vector<MenuItem> MenuOf(const MenuTexts& t) {
    return {
        {0, MF_POPUP, 0, t.file},
        {1, MF_STRING, ID_FILE_PRINT, t.print},
        {1, MF_SEPARATOR, 0, nullptr},
        {1, MF_STRING, ID_APP_EXIT, t.exit},
        {0, MF_POPUP, 0, t.edit},
        {1, MF_STRING, ID_EDIT_COPY, t.copy},
        {0, MF_POPUP, 0, t.view},
        {1, MF_STRING, ID_VIEW_STATUS_BAR, t.statusBar},
        {1, MF_STRING, ID_VIEW_TOOLBAR, t.toolBar},
        {1, MF_STRING, ID_VIEW_MEASURES_BAR, t.measuresBar},
        {1, MF_STRING, ID_VIEW_ZOOM_BAR, t.zoomBar},
        {1, MF_STRING, ID_VIEW_EFFECTS_BAR, t.effectsBar},
        {0, MF_POPUP, 0, t.config},
        {1, MF_STRING, ID_CONFIG_MEASURES, t.measures},
        {1, MF_STRING, ID_CONFIG_CINE, t.cine},
        {1, MF_STRING, ID_CONFIG_MULTIMODE, t.multiMode},
        {1, MF_STRING, ID_CONFIG_ANNOTATIONS, t.annotations},
        {1, MF_STRING, ID_CONFIG_DISPLAY, t.display},
        {0, MF_STRING, ID_EXAM_LIST, t.examList},
        {0, MF_POPUP, 0, "&?"},
        {1, MF_STRING, ID_APP_ABOUT, t.about},
    };
}
const std::vector<MenuItem> kFrenchMenu = MenuOf(kFrench);
const std::vector<MenuItem> kEnglishMenu = MenuOf(kEnglish);
const std::vector<MenuItem> kSpanishMenu = MenuOf(kSpanish);
// The series tree's menu: its two commands, handled by the tree (the tree opens no menu of its own).
const std::vector<MenuItem> kTreeMenu = {
    {0, MF_POPUP, 0, "menu"},
    {1, MF_STRING, ID_TREE_DELETE, "&Supprimer"},
    {1, MF_STRING, ID_TREE_CLEAR, "&Vider La Liste"},
};
const Menu kMenus[] = {
    {IDR_MAINFRAME, kFrenchMenu},
    {IDR_MAINFRAME_ES, kSpanishMenu},
    {IDR_MAINFRAME_EN, kEnglishMenu},
    {IDR_TREE_MENU, kTreeMenu},
};

// With FVIRTKEY the key is a virtual-key code, not a character. The codes of letters are their
// capitals, so the tables need 'N' and not 'n', whose value 0x6E is the numeric pad's decimal key.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// VK_F1 + 5 is F6 (0x70 + 5 = 0x75), which moves to the next pane, or with Shift to the previous
// one.
constexpr Accel kFrenchKeys[] = {
    {kCtrl, 'N', ID_FILE_NEW},
    {kCtrl, 'O', ID_FILE_OPEN},
    {kCtrl, 'S', ID_FILE_SAVE},
    {kCtrl, 'P', ID_FILE_PRINT},
    {kCtrl, 'Z', ID_EDIT_UNDO},
    {kCtrl, 'X', ID_EDIT_CUT},
    {kCtrl, 'C', ID_EDIT_COPY},
    {kCtrl, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {kCtrl, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY, VK_F1 + 5, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F1 + 5, ID_PREV_PANE},
};
// The English and Spanish frames have only the print key: the print command is greyed in every menu and
// reached by Ctrl+P alone, in each language.
constexpr Accel kPrintKey[] = {{kCtrl, 'P', ID_FILE_PRINT}};
constexpr Accelerators kAccelerators[] = {
    {IDR_MAINFRAME, kFrenchKeys}, {IDR_MAINFRAME_EN, kPrintKey}, {IDR_MAINFRAME_ES, kPrintKey}};

// The splash: a borderless pop-up that paints its own picture; the picture control only holds its place.
constexpr DialogItem kSplashItems[] = {
    {"Static", "", IDC_SPLASH_PICTURE, WS_CHILD | SS_BITMAP, 0, 0, 0, 359, 244},
};

constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
// Positions are in dialog units, where a text line is about 8 high: a height of 26 holds three
// wrapped lines, 10 holds one. Each control ends above the next, the last text at 148 + 26 = 174
// before the button at 180. The button is centred: 102 + 60 / 2 = 132, half the box's width of
// 264.
constexpr DialogItem kAboutItems[] = {
    {"Static", "", IDC_ABOUT_PRODUCT, kText, 0, 12, 10, 240, 10},
    {"Static", "", IDC_ABOUT_BURNT, kText, 0, 12, 24, 240, 10},
    {"Static", "", IDC_ABOUT_COPYRIGHT, kText, 0, 12, 40, 240, 18},
    {"Static", "", IDC_ABOUT_ADDRESS, kText, 0, 12, 62, 240, 26},
    {"Static", "", IDC_ABOUT_WARNING1, kText, 0, 12, 92, 240, 26},
    {"Static", "", IDC_ABOUT_WARNING2, kText, 0, 12, 120, 240, 26},
    {"Static", "", IDC_ABOUT_WARNING3, kText, 0, 12, 148, 240, 26},
    {"Button", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 102, 180, 60, 16},
};

// DS_SETFONT makes the font fields count, and dialog units follow the font, so another font or
// size rescales every control along with its box.
constexpr Dialog kDialogs[] = {
    {IDD_SPLASH, WS_POPUP | DS_SETFONT | DS_CENTER, 0, 0, 0, 359, 244, "", "MS Sans Serif", 8, kSplashItems},
    {IDD_ABOUTBOX, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 264,
     202, "", "MS Sans Serif", 8, kAboutItems},
};

// An id only has to be unique within its kind of resource: 222 is both the French splash picture
// and the Spanish menu, 223 both the splash dialog and the English menu.
const Picture kPictures[] = {
    {IDB_SPLASH_FR, PictureKind::Bitmap, kSplashFrPng},
    {IDB_ABOUT_TILE, PictureKind::Bitmap, kAboutTilePng},
    {IDB_SPLASH_EN, PictureKind::Bitmap, kSplashEnPng},
    {IDB_SPLASH_ES, PictureKind::Bitmap, kSplashEsPng},
    {IDB_TREE_PICTURES, PictureKind::Bitmap, kTreePicturesPng},
};

const ModuleResources kResources{"VIEWER.EXE", kStrings, kMenus, kAccelerators, kDialogs, {}, kPictures};
// Nothing here uses this object by name; constructing it at start-up hands the table over. As it
// is constructed after kResources, it is also destroyed before it.
const platform::ResourceModule s_module(kResources);

} // namespace
