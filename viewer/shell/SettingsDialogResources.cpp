/*
 * Describes seven settings dialogs as constant tables and registers them as one resource module.
 * The style constants are combined into one item table per dialog, kDialogs ties each table to its
 * id, size, caption and font, and SettingsDialogModule registers the whole through kResources and
 * returns the handle. The order of lines in an item table is behaviour, not only layout: it gives
 * the tab order and decides which radio buttons exclude each other.
 */
#include "SettingsDialogResources.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace {

using platform::res::Dialog;
using platform::res::DialogItem;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// Starts a radio group: the group runs from this button to the next control with WS_GROUP. A
// kRadio that follows belongs to it, and checking one clears the others. Only the first is given a
// tab stop here.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
// ES_NUMBER lets only digits be typed, so a minus sign or a decimal point is refused at the
// keyboard.
constexpr DWORD kNumber = kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
// Without UDS_AUTOBUDDY and UDS_SETBUDDYINT the template does not tie the arrows to an edit box;
// the dialog's code has to do that.
constexpr DWORD kSpin = kChild | UDS_ARROWKEYS;
// DS_CENTER centres the window, so the 0, 0 positions in kDialogs do not matter for dialogs with
// this style. DS_SETFONT makes the typeface and point size part of the template.
constexpr DWORD kTool = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER;

// An item gives class, text, id, style, extended style, then x, y, width and height in dialog
// units, which scale with the dialog's font. Accented letters are Windows-1252 bytes. WS_GROUP on
// OK ends the Oui/Non radio group.
constexpr DialogItem kMultiModeItems[] = {
    {"Button", "Appliquer les effets sur toutes les images de la m\xEA" "me s\xE9" "rie ", IDC_MULTI_GROUP, kGroupBox, 0, 7, 6,
     211, 50},
    {"Button", "&Oui", IDC_MULTI_YES, kFirstRadio, 0, 40, 22, 60, 10},
    {"Button", "&Non", IDC_MULTI_NO, kRadio, 0, 40, 38, 60, 10},
    {"Button", "OK", IDOK, kPush | WS_GROUP, 0, 48, 66, 56, 16},
    {"Button", "&Annuler", IDCANCEL, kPush, 0, 120, 66, 56, 16},
};

// The 24 field boxes stand in two columns of twelve, 13 units apart: the left one runs from y 17
// to 17 + 11 * 13 = 160, and the right one starts again at 17. Their ids, in this order, are those
// of kAnnotLevelBoxIds, so a box added or renumbered here must change there too. The first box is
// disabled, so only code can change its mark. The closing buttons have ids of their own instead of
// IDOK and IDCANCEL, so the default handling of those two does not serve them.
constexpr DialogItem kAnnotLevelItems[] = {
    {"Button", "Annotations \xE0" " afficher", IDC_LEVEL_FIELDS, kGroupBox, 0, 7, 4, 218, 196},
    {"Button", "Tarvino 2009", IDC_LEVEL_PRODUCT, kCheck | WS_DISABLED | WS_GROUP, 0, 14, 17, 100, 10},
    {"Button", "Espacement ", 1164, kCheck, 0, 14, 30, 100, 10},
    {"Button", "Constructeur", 1022, kCheck, 0, 14, 43, 100, 10},
    {"Button", "Mod\xE8" "le", 1165, kCheck, 0, 14, 56, 100, 10},
    {"Button", "Study ID", 1028, kCheck, 0, 14, 69, 100, 10},
    {"Button", "Num\xE9" "ro de la s\xE9" "rie ", 1170, kCheck, 0, 14, 82, 100, 10},
    {"Button", "Num\xE9" "ro de l'image ", 1172, kCheck, 0, 14, 95, 100, 10},
    {"Button", "STField", 1171, kCheck, 0, 14, 108, 100, 10},
    {"Button", "SPField", 1173, kCheck, 0, 14, 121, 100, 10},
    {"Button", "KVP_8", 1174, kCheck, 0, 14, 134, 100, 10},
    {"Button", "Convultion kernel", 1175, kCheck, 0, 14, 147, 100, 10},
    {"Button", "Description du study", 1040, kCheck, 0, 14, 160, 100, 10},
    {"Button", "Institution", 1177, kCheck, 0, 120, 17, 100, 10},
    {"Button", "Nom du patient ", 1178, kCheck, 0, 120, 30, 100, 10},
    {"Button", "Sexe", 1043, kCheck, 0, 120, 43, 100, 10},
    {"Button", "Date de l'image ", 1045, kCheck, 0, 120, 56, 100, 10},
    {"Button", "Temps de l'image", 1046, kCheck, 0, 120, 69, 100, 10},
    {"Button", "Windows Center", 1044, kCheck, 0, 120, 82, 100, 10},
    {"Button", "Windows Width", 1051, kCheck, 0, 120, 95, 100, 10},
    {"Button", "Zoom", 1053, kCheck, 0, 120, 108, 100, 10},
    {"Button", "Left_Pos", 1049, kCheck, 0, 120, 121, 100, 10},
    {"Button", "Right_Pos", 1036, kCheck, 0, 120, 134, 100, 10},
    {"Button", "Bottom_Pos", 1054, kCheck, 0, 120, 147, 100, 10},
    {"Button", "Top_Pos", 1050, kCheck, 0, 120, 160, 100, 10},
    {"Button", "&Toutes ", IDC_LEVEL_EVERY, kPush | WS_GROUP, 0, 40, 177, 60, 16},
    {"Button", "&Aucune", IDC_LEVEL_NONE, kPush, 0, 132, 177, 60, 16},
    {"Button", "&Choix d'application", IDC_LEVEL_SCOPE, kGroupBox, 0, 7, 206, 218, 52},
    {"Button", "&Sur toutes les images ", IDC_LEVEL_ALL_IMAGES, kFirstRadio, 0, 14, 220, 200, 10},
    {"Button", "&Uniquement sur la premi\xE8" "re image ", IDC_LEVEL_FIRST_IMAGE, kRadio, 0, 14, 238, 200, 10},
    {"Button", "&Ok", IDC_LEVEL_OK, kPush | WS_GROUP, 0, 40, 270, 60, 16},
    {"Button", "&Annuler", IDC_LEVEL_CANCEL, kPush, 0, 132, 270, 60, 16},
};

// Items with id 0xFFFF share it and cannot be told apart by id, so it suits only controls no code
// looks up. A doubled ampersand shows as one, where a single one would underline the next letter.
// The arrows touch their edit box: 104 + 26 = 130. Ligne and Continu each open a group, so shape
// and line style are chosen independently.
constexpr DialogItem kAnnotItems[] = {
    {"Button", "Affichage des informations  sur les mesures :", 0xFFFF, kGroupBox, 0, 7, 4, 207, 30},
    {"Button", "Afficher les informations directement sur l'image", IDC_ANNOT_SHOW_INFO, kCheck | WS_GROUP, 0, 14,
     17, 195, 10},
    {"Button", "Police && \xE9" "paisseur des mesures :", 0xFFFF, kGroupBox, 0, 7, 38, 207, 62},
    {"Static", "Test police 123456789", IDC_ANNOT_SAMPLE, kLabel, 0, 14, 49, 193, 22},
    {"Static", "", IDC_ANNOT_PREVIEW, kLabel, 0, 14, 74, 86, 22},
    {"Edit", "", IDC_ANNOT_WIDTH, kNumber | WS_GROUP, 0, 104, 78, 26, 13},
    {"msctls_updown32", "Spin1", IDC_ANNOT_WIDTH_SPIN, kSpin, 0, 130, 78, 10, 13},
    {"Button", "Modifier police", IDC_ANNOT_FONT, kPush | WS_GROUP, 0, 146, 77, 62, 14},
    {"Button", "Afficher :", 0xFFFF, kGroupBox, 0, 7, 104, 100, 50},
    {"Button", "Ligne", IDC_ANNOT_LINE, kFirstRadio, 0, 14, 116, 86, 10},
    {"Button", "Rectangle", IDC_ANNOT_RECTANGLE, kRadio, 0, 14, 127, 86, 10},
    {"Button", "Ellipse", IDC_ANNOT_ELLIPSE, kRadio, 0, 14, 138, 86, 10},
    {"Button", "Style :", 0xFFFF, kGroupBox, 0, 114, 104, 100, 50},
    {"Button", "Continu", IDC_ANNOT_SOLID, kFirstRadio, 0, 121, 116, 86, 10},
    {"Button", "Pointill\xE9" "", IDC_ANNOT_DOTS, kRadio, 0, 121, 127, 86, 10},
    {"Button", "Petits traits", IDC_ANNOT_DASHES, kRadio, 0, 121, 138, 86, 10},
    {"Button", "Valider", IDOK, kPush | WS_GROUP | BS_DEFPUSHBUTTON, 0, 52, 157, 54, 14},
    {"Button", "Annuler", IDCANCEL, kPush, 0, 116, 157, 54, 14},
};

// The radio ids (1184, 1085, 1086) are not consecutive, so a range of ids does not describe this
// group; the order of the lines and WS_GROUP on OK do.
constexpr DialogItem kDisplayItems[] = {
    {"Button", "&Choisir le mode d'affichage a appliqu\xE9" " ", IDC_DISPLAY_GROUP, kGroupBox, 0, 7, 5, 184, 58},
    {"Button", "Affichage sans qualit\xE9" "  (rapide)", IDC_DISPLAY_FAST, kFirstRadio, 0, 16, 19, 168, 10},
    {"Button", "Affichage avec qualit\xE9" " (moin rapide)", IDC_DISPLAY_QUALITY, kRadio, 0, 16, 33, 168, 10},
    {"Button", "Affichage automatique (recommand\xE9" ")", IDC_DISPLAY_AUTO, kRadio, 0, 16, 47, 168, 10},
    {"Button", "OK", IDOK, kPush | WS_GROUP | BS_DEFPUSHBUTTON, 0, 40, 71, 54, 16},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 104, 71, 54, 16},
};

// The split in "d\xE9" "filement" is needed: a hex escape takes every hex digit that follows, so
// an unsplit \xE9f would swallow the f. OK is built from WS_CHILD rather than kPush, which leaves
// out WS_VISIBLE, so the button starts hidden.
constexpr DialogItem kCineItems[] = {
    {"Button", "&Sens du d\xE9" "filement des Images ", IDC_CINE_DIRECTION, kGroupBox, 0, 5, 3, 143, 32},
    {"Button", "Ascendant", IDC_CINE_UP, kFirstRadio, 0, 11, 17, 64, 10},
    {"Button", "Descendant  ", IDC_CINE_DOWN, kRadio, 0, 78, 17, 66, 10},
    {"Static", "&Vitesse du d\xE9" "filement des images ", IDC_CINE_SPEED_LABEL, kLabel, 0, 5, 42, 143, 10},
    {"ScrollBar", "", IDC_CINE_SPEED, kChild | WS_TABSTOP | SBS_HORZ, 0, 5, 56, 143, 11},
    {"Button", "OK", IDOK, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 100, 66, 40, 12},
};

// RegletteDlg reaches these three controls by id, so the ids must stay in step with its data
// exchange and its text table.
constexpr DialogItem kRulerItems[] = {
    {"Button", "Vertical", IDC_RULER_VERTICAL, kCheck | WS_GROUP, 0, 6, 4, 68, 10},
    {"Button", "Horizontal", IDC_RULER_HORIZONTAL, kCheck, 0, 6, 16, 68, 10},
    {"Button", "OK", IDOK, kPush | WS_GROUP | BS_DEFPUSHBUTTON, 0, 16, 28, 46, 12},
};

// Each pair of arrows starts where its edit box ends: 58 + 48 = 106 and 186 + 48 = 234. The width
// arrows share id 1014 with those of the measurement dialog, which works because an id need only
// be unique within its own dialog.
constexpr DialogItem kSaveContrastItems[] = {
    {"Static", "Entrer un nom descriptif :", 0xFFFF, kLabel, 0, 12, 10, 150, 10},
    {"Edit", "", IDC_PRESET_NAME, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, 0, 12, 22, 244, 14},
    {"Static", "Largeur :", 0xFFFF, kLabel | WS_GROUP, 0, 12, 52, 44, 10},
    {"Edit", "", IDC_PRESET_WIDTH, kNumber | WS_GROUP, 0, 58, 50, 48, 14},
    {"msctls_updown32", "Spin1", IDC_PRESET_WIDTH_SPIN, kSpin, 0, 106, 50, 10, 14},
    {"Static", "Centre :", 0xFFFF, kLabel | WS_GROUP, 0, 140, 52, 44, 10},
    {"Edit", "", IDC_PRESET_CENTRE, kNumber | WS_GROUP, 0, 186, 50, 48, 14},
    {"msctls_updown32", "Spin1", IDC_PRESET_CENTRE_SPIN, kSpin, 0, 234, 50, 10, 14},
    {"Button", "Enregistrer", IDOK, kPush | WS_GROUP | BS_DEFPUSHBUTTON, 0, 66, 96, 60, 16},
    {"Button", "Annuler", IDCANCEL, kPush, 0, 142, 96, 60, 16},
};

// Width and height must leave room for the lowest item: the annotation level's last buttons end at
// 270 + 16 = 286 of 297. The rulers entry has neither caption nor DS_CENTER, because RegletteDlg
// moves that window itself.
constexpr Dialog kDialogs[] = {
    {IDD_CONFIG_ANNOT_LEVEL, kTool, WS_EX_TOOLWINDOW, 0, 0, 232, 297, "Configuration des Annotations", "MS Sans Serif",
     8, kAnnotLevelItems},
    {IDD_MULTI_MODE, kTool, WS_EX_TOOLWINDOW, 0, 0, 225, 90, "Configuration de la d\xE9" "pendence", "MS Sans Serif", 8,
     kMultiModeItems},
    {IDD_CINE, kTool, WS_EX_TOOLWINDOW | WS_EX_STATICEDGE, 0, 0, 153, 79, "Configuration du mode cin\xE9" "ma",
     "MS Sans Serif", 8, kCineItems},
    {IDD_CONFIG_ANNOT, kTool, 0, 0, 0, 221, 175, "Configuration mesures", "MS Sans Serif", 8, kAnnotItems},
    {IDD_DISPLAY_SETTING, kTool, WS_EX_TOOLWINDOW, 0, 0, 198, 94, "Configuration de l'affichage", "MS Sans Serif", 8,
     kDisplayItems},
    {IDD_RULERS, WS_POPUP | DS_SETFONT, 0, 0, 0, 79, 43, "", "MS Shell Dlg", 8, kRulerItems},
    {IDD_SAVE_CONTRAST, kTool, 0, 0, 0, 268, 126, "Enregistrement du fen\xEA" "trage", "MS Sans Serif", 8,
     kSaveContrastItems},
};

// Only the dialog table is filled. The object has static lifetime, so the address given at
// registration stays valid while the program runs.
const platform::res::ModuleResources kResources{"settings dialogs", {}, {}, {}, kDialogs, {}, {}};

} // namespace

// Entry i is the box for character i of the level text: entry 12 is 1177, the first box of the
// right column. The text has 30 characters, so the last six have no box, and a loop over this
// table must stop at 24.
const int kAnnotLevelBoxIds[24] = {1161, 1164, 1022, 1165, 1028, 1170, 1172, 1171, 1173, 1174, 1175, 1040,
                                   1177, 1178, 1043, 1045, 1046, 1044, 1051, 1053, 1049, 1036, 1054, 1050};

// The local static is initialised by the first call alone, even when threads race for it, so later
// calls return the same handle without registering again.
HINSTANCE SettingsDialogModule() {
    // Registered beside the program's own table: its resource handle must stay its own, or its strings
    // would be looked for here.
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}
