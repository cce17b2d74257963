// The display control's resource table: its cursors, the empty control's background and the loading
// spinner, all drawn at build time (draw_control_pictures).
#include <span>

#include "control/resources/resource_ids.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/window_types.h"
#include "platform/win32/cp1252_literal.h"

// The spans are only declared here, and the `extern` is needed because a `const` at namespace
// scope would otherwise be private to its own source file. The number in each name is the id the
// picture gets in the table below: 194 is IDC_MORVANE_CROSS, 206 is IDC_MORVANE_CROSS_CIRCLE. A
// span holds just a pointer and a length, so the bytes behind it must live as long as the table is
// used.
extern const std::span<const unsigned char> kCursor194Png;
extern const std::span<const unsigned char> kCursor195Png;
extern const std::span<const unsigned char> kCursor197Png;
extern const std::span<const unsigned char> kCursor200Png;
extern const std::span<const unsigned char> kCursor202Png;
extern const std::span<const unsigned char> kCursor204Png;
extern const std::span<const unsigned char> kCursor206Png;
// The two pens, 207 and 209, share the hot spot (2, 29), near the left edge and 29 rows down, so
// both must keep the nib at the same pixel when they are redrawn.
extern const std::span<const unsigned char> kCursor207Png;
extern const std::span<const unsigned char> kCursor209Png;
extern const std::span<const unsigned char> kCursor212Png;
extern const std::span<const unsigned char> kCursor254Png;
extern const std::span<const unsigned char> kCursor256Png;
extern const std::span<const unsigned char> kCursor261Png;
// The background is a bitmap, not a cursor, so its row in the table gives no hot spot.
extern const std::span<const unsigned char> kBackground247Png;
// The spinner's phases need consecutive ids, because the table computes them from the first:
// IDB_MORVANE_SPINNER_FIRST + 7 is 231 + 7 = 238, which is paired with kSpinner238Png.
extern const std::span<const unsigned char> kSpinner231Png;
extern const std::span<const unsigned char> kSpinner232Png;
extern const std::span<const unsigned char> kSpinner233Png;
extern const std::span<const unsigned char> kSpinner234Png;
extern const std::span<const unsigned char> kSpinner235Png;
extern const std::span<const unsigned char> kSpinner236Png;
extern const std::span<const unsigned char> kSpinner237Png;
extern const std::span<const unsigned char> kSpinner238Png;

namespace {

using enum morvane::Command;

using platform::res::MenuItem;

// The context menu in French, as the control ships it; the language table replaces most captions.
constexpr UINT kPopup = MF_POPUP;
// Separator rows carry command 0 and a null caption.
constexpr UINT kSep = MF_SEPARATOR;
// A tree written as a flat list, whose first column is the depth. A kPopup row opens a submenu
// that holds the following deeper rows, until the depth falls back. So "&Zoom " at depth 1 owns
// the two rows at depth 2, and kCmdUndoZoom, at depth 1 again, belongs to the image's menu. Moving
// a row can therefore change its parent. Popup rows have command 0, since they open a menu and
// send nothing. Captions with accented letters or a degree sign need the _cp1252 suffix; plain
// ASCII ones are the same bytes in either encoding.
const MenuItem kContextMenuItems[] = {
    {0, kPopup, 0, "menu"},
    {1, MF_STRING, kCmdLoadImageForPrint, "Charger image pour impression"},
    {1, MF_STRING, kCmdAddImage, "Additionner image"},
    {1, MF_STRING, kCmdTopologicalView, "Mode de la vue topologique"},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "&Zoom "},
    {2, MF_STRING, kCmdZoomOut, "Arrière "_cp1252},
    {2, MF_STRING, kCmdZoomIn, "Avant"},
    {1, MF_STRING, kCmdUndoZoom, "&Annuler Zoom"},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "&Miroir"},
    {2, MF_STRING, kCmdMirrorHorizontal, "Miroir horizontal"},
    {2, MF_STRING, kCmdMirrorVertical, "Miroir vertical"},
    {1, kPopup, 0, "&Rotation "},
    {2, MF_STRING, kCmdRotateLeft, "Rotation 90° gauche "_cp1252},
    {2, MF_STRING, kCmdRotateRight, "Rotation 90° droite"_cp1252},
    {1, MF_STRING, kCmdInvertImage, "Inverser image "},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdLaunchPlayer, "&Play"},
    {1, MF_STRING, kCmdCreateVideo, "Créer la &vidéo"_cp1252},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "Créer annotation"_cp1252},
    {2, MF_STRING, kCmdToolText, "&Texte"},
    {2, MF_STRING, kCmdToolArrow, "Flèche"_cp1252},
    {2, MF_STRING, kCmdToolLine, "&Ligne"},
    {2, MF_STRING, kCmdToolRectangle, "&Rectangle"},
    {2, MF_STRING, kCmdToolEllipse, "&Ellipse"},
    {2, MF_STRING, kCmdToolAngle, "Angle"},
    {2, MF_STRING, kCmdToolFreehand, "&Form libre"},
    {2, MF_STRING, kCmdToolLocalZoom, "Zoom local"},
    {2, MF_STRING, kCmdToolCobbAngle, "Angle Cobb"},
    {2, MF_STRING, kCmdToolParallelLines, "Distance Lignes Parallèles"_cp1252},
    {1, MF_STRING, kCmdDeleteAnnotation, "&Supprimer annotation"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdReferenceImage, "Image de références"_cp1252},
    {1, MF_STRING, kCmdExportJpeg, "Exporter JPG"},
    {1, MF_STRING, kCmdLoupe, "Outil Loupe"},
    {1, MF_STRING, kCmdDeletePrintImage, "Supprimer image"},
    {1, MF_STRING, kCmdRemoveShutter, "Annuler Shutter"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdAbout, "A propos"},
    {1, MF_STRING, kCmdShiftImages, "Décaler les images"_cp1252},
    {1, kPopup, 0, "Echelle de l'impression"},
    {2, MF_STRING, kCmdScale400, "400 %"},
    {2, MF_STRING, kCmdScale200, "200 %"},
    {2, MF_STRING, kCmdScale150, "150 %"},
    {2, MF_STRING, kCmdScale100, "100 %  -   taille réelle"_cp1252},
    {2, MF_STRING, kCmdScale80, "80 %"},
    {2, MF_STRING, kCmdScale60, "60 %"},
    {2, MF_STRING, kCmdScale50, "50 %"},
    {2, MF_STRING, kCmdScale40, "40 %"},
    {2, MF_STRING, kCmdScale20, "20%"},
    {2, MF_STRING, kCmdScale10, "10 %"},
    {2, MF_STRING, kCmdScaleAuto, "Ajustement Automatique"},
    {1, MF_STRING, kCmdPrintInvert, "Inversion"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdExtendSeries, "&Etendre la série"_cp1252},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdDicomInfo, "Information Dicom de l'image"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdVolume3D, "Volume 3D..."},
    {1, kPopup, 0, "Afficher la réglette"_cp1252},
    {2, MF_STRING, kCmdRulerVertical, "Vertical"},
    {2, MF_STRING, kCmdRulerHorizontal, "Horizontal"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdCut, "Couper"},
    {1, MF_STRING, kCmdCopy, "Copier"},
    {1, MF_STRING, kCmdPaste, "Coller"},
    {1, kPopup, 0, "Series"},
    {2, MF_STRING, kCmdSeriesPlaceholder, "SerieNum"},
    {1, kPopup, 0, "Examen"},
    {2, MF_STRING, kCmdStudyPlaceholder, "ExamenNum"},
    {0, kPopup, 0, "COLOR"},
    {1, MF_STRING, kCmdDeleteObject, "Supprimer"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdApplyShutter, "Appliquer Shutter"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, kCmdChooseColour, "Choisir une couleur"},
    {1, MF_STRING, kCmdEditText, "Modifier le texte"},
    {1, MF_STRING, kCmdHideMeasure, "Cacher mesure"},
    {1, MF_STRING, kCmdShowMeasure, "Afficher mesure"},
    {1, MF_STRING, kCmdCopyRegion, "Copier"},
    {1, MF_STRING, kCmdCalibrate, "Calibrer"},
};
// Both popups sit under the one id, 189, and are told apart by position: "menu" is 0 and "COLOR"
// is 1. A new row at depth 0 placed before "COLOR" would shift it to 2.
const platform::res::Menu kMenus[] = {{IDR_MORVANE_CONTEXT, kContextMenuItems}};

// Each row carries its own id, so the gaps between 1, 6 and 185 do no harm.
const platform::res::String kStrings[] = {
    {IDS_MORVANE_NAME, "MorvaneControl"},
    {IDS_MORVANE_PPG_NAME, "Morvane Property Page"},
    {IDS_MORVANE_PPG_CAPTION, "General"},
};

// The property page has nothing to set.
const platform::res::Dialog kDialogs[] = {
    {IDD_PROPPAGE_MORVANE, WS_CHILD | DS_SETFONT, 0, 0, 0, 250, 62, "", "MS Sans Serif", 8, {}},
};

} // namespace

// Both local statics are built during the first call, the pictures before the table that refers to
// them. C++ runs this initialisation once even when several threads arrive together, and later
// calls return the same object.
const platform::res::ModuleResources& MorvaneResourceTable() {
    using platform::res::Picture;
    using platform::res::PictureKind;
    // A cursor row ends with its hot spot, x then y, the pixel that counts as the pointer's
    // position. It belongs to the drawing: if the lens of cursor 254 moved within its picture,
    // (11, 11) would have to move with it, or clicks would land beside the point shown.
    constexpr PictureKind kCursor = PictureKind::Cursor;
    // Bitmap rows stop after the picture, which leaves the hot spot members to their defaults.
    constexpr PictureKind kBitmap = PictureKind::Bitmap;
    // Hot spots: the arrow's tip, the lens's centre, the pens' nibs, the centre of the others.
    static const Picture pictures[] = {
        {IDC_MORVANE_ARROW, kCursor, kCursor197Png, 1, 1},
        {IDC_MORVANE_PAN, kCursor, kCursor195Png, 16, 16},
        {IDC_MORVANE_ZOOM2, kCursor, kCursor254Png, 11, 11},
        {IDC_MORVANE_PRINTDRAG, kCursor, kCursor256Png, 16, 16},
        {IDC_MORVANE_SCROLL, kCursor, kCursor261Png, 16, 16},
        {IDC_MORVANE_CROSS, kCursor, kCursor194Png, 16, 16},
        {IDC_MORVANE_CROSS_CIRCLE, kCursor, kCursor206Png, 16, 16},
        {IDC_MORVANE_CROSS_SQUARE, kCursor, kCursor200Png, 16, 16},
        {IDC_MORVANE_CROSS_ANGLE, kCursor, kCursor202Png, 16, 16},
        {IDC_MORVANE_CROSS_DIAMOND, kCursor, kCursor204Png, 16, 16},
        {IDC_MORVANE_CROSS_PLUS, kCursor, kCursor212Png, 16, 16},
        {IDC_MORVANE_PEN, kCursor, kCursor207Png, 2, 29},
        {IDC_MORVANE_PEN_PLUS, kCursor, kCursor209Png, 2, 29},
        {IDB_MORVANE_BACKGROUND, kBitmap, kBackground247Png},
        {IDB_MORVANE_SPINNER_FIRST + 0, kBitmap, kSpinner231Png},
        {IDB_MORVANE_SPINNER_FIRST + 1, kBitmap, kSpinner232Png},
        {IDB_MORVANE_SPINNER_FIRST + 2, kBitmap, kSpinner233Png},
        {IDB_MORVANE_SPINNER_FIRST + 3, kBitmap, kSpinner234Png},
        {IDB_MORVANE_SPINNER_FIRST + 4, kBitmap, kSpinner235Png},
        {IDB_MORVANE_SPINNER_FIRST + 5, kBitmap, kSpinner236Png},
        {IDB_MORVANE_SPINNER_FIRST + 6, kBitmap, kSpinner237Png},
        {IDB_MORVANE_SPINNER_FIRST + 7, kBitmap, kSpinner238Png},
    };
    // The initialiser goes by position: module name, strings, menus, an empty list, dialogs,
    // another empty list, pictures. The two empty braces must stay, as they keep the dialogs and
    // the pictures in their own places.
    static const platform::res::ModuleResources table{"Morvane_R.ocx", kStrings, kMenus,  {},
                                                      kDialogs,        {},       pictures};
    // Returning a reference is sound because the table is static and outlives the call.
    return table;
}
