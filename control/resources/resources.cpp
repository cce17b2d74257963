// The display control's resource table: its cursors, the empty control's background and the loading
// spinner, all drawn at build time (draw_control_pictures).
#include <span>

#include "control/resources/resource_ids.h"
#include "platform/ui/menus.h"
#include "platform/win32/cp1252_literal.h"

extern const std::span<const unsigned char> kCursor194Png;
extern const std::span<const unsigned char> kCursor195Png;
extern const std::span<const unsigned char> kCursor197Png;
extern const std::span<const unsigned char> kCursor200Png;
extern const std::span<const unsigned char> kCursor202Png;
extern const std::span<const unsigned char> kCursor204Png;
extern const std::span<const unsigned char> kCursor206Png;
extern const std::span<const unsigned char> kCursor207Png;
extern const std::span<const unsigned char> kCursor209Png;
extern const std::span<const unsigned char> kCursor212Png;
extern const std::span<const unsigned char> kCursor254Png;
extern const std::span<const unsigned char> kCursor256Png;
extern const std::span<const unsigned char> kCursor261Png;
extern const std::span<const unsigned char> kBackground247Png;
extern const std::span<const unsigned char> kSpinner231Png;
extern const std::span<const unsigned char> kSpinner232Png;
extern const std::span<const unsigned char> kSpinner233Png;
extern const std::span<const unsigned char> kSpinner234Png;
extern const std::span<const unsigned char> kSpinner235Png;
extern const std::span<const unsigned char> kSpinner236Png;
extern const std::span<const unsigned char> kSpinner237Png;
extern const std::span<const unsigned char> kSpinner238Png;

namespace {

using platform::res::MenuItem;

// The context menu in French, as the control ships it; the language table replaces most captions.
constexpr UINT kPopup = MF_POPUP;
constexpr UINT kSep = MF_SEPARATOR;
const MenuItem kContextMenuItems[] = {
    {0, kPopup, 0, "menu"},
    {1, MF_STRING, 32802, "Charger image pour impression"},
    {1, MF_STRING, 32854, "Additionner image"},
    {1, MF_STRING, 32856, "Mode de la vue topologique"},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "&Zoom "},
    {2, MF_STRING, 32768, "Arrière "_cp1252},
    {2, MF_STRING, 32769, "Avant"},
    {1, MF_STRING, 32777, "&Annuler Zoom"},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "&Miroir"},
    {2, MF_STRING, 32770, "Miroir horizontal"},
    {2, MF_STRING, 32779, "Miroir vertical"},
    {1, kPopup, 0, "&Rotation "},
    {2, MF_STRING, 32772, "Rotation 90° gauche "_cp1252},
    {2, MF_STRING, 32773, "Rotation 90° droite"_cp1252},
    {1, MF_STRING, 32774, "Inverser image "},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32798, "&Play"},
    {1, MF_STRING, 32799, "Créer la &vidéo"_cp1252},
    {1, kSep, 0, nullptr},
    {1, kPopup, 0, "Créer annotation"_cp1252},
    {2, MF_STRING, 32782, "&Texte"},
    {2, MF_STRING, 32790, "Flèche"_cp1252},
    {2, MF_STRING, 32775, "&Ligne"},
    {2, MF_STRING, 32780, "&Rectangle"},
    {2, MF_STRING, 32784, "&Ellipse"},
    {2, MF_STRING, 32800, "Angle"},
    {2, MF_STRING, 32781, "&Form libre"},
    {2, MF_STRING, 32836, "Zoom local"},
    {2, MF_STRING, 32837, "Angle Cobb"},
    {2, MF_STRING, 32845, "Distance Lignes Parallèles"_cp1252},
    {1, MF_STRING, 32786, "&Supprimer annotation"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32869, "Image de références"_cp1252},
    {1, MF_STRING, 32788, "Exporter JPG"},
    {1, MF_STRING, 32792, "Outil Loupe"},
    {1, MF_STRING, 32803, "Supprimer image"},
    {1, MF_STRING, 32811, "Annuler Shutter"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32796, "A propos"},
    {1, MF_STRING, 32812, "Décaler les images"_cp1252},
    {1, kPopup, 0, "Echelle de l'impression"},
    {2, MF_STRING, 32832, "400 %"},
    {2, MF_STRING, 32823, "200 %"},
    {2, MF_STRING, 32824, "150 %"},
    {2, MF_STRING, 32822, "100 %  -   taille réelle"_cp1252},
    {2, MF_STRING, 32826, "80 %"},
    {2, MF_STRING, 32827, "60 %"},
    {2, MF_STRING, 32828, "50 %"},
    {2, MF_STRING, 32829, "40 %"},
    {2, MF_STRING, 32830, "20%"},
    {2, MF_STRING, 32831, "10 %"},
    {2, MF_STRING, 32834, "Ajustement Automatique"},
    {1, MF_STRING, 32816, "Inversion"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32820, "&Etendre la série"_cp1252},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32839, "Information Dicom de l'image"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32849, "Volume 3D..."},
    {1, kPopup, 0, "Afficher la réglette"_cp1252},
    {2, MF_STRING, 32853, "Vertical"},
    {2, MF_STRING, 32855, "Horizontal"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32859, "Couper"},
    {1, MF_STRING, 32862, "Copier"},
    {1, MF_STRING, 32861, "Coller"},
    {1, kPopup, 0, "Series"},
    {2, MF_STRING, 32865, "SerieNum"},
    {1, kPopup, 0, "Examen"},
    {2, MF_STRING, 32867, "ExamenNum"},
    {0, kPopup, 0, "COLOR"},
    {1, MF_STRING, 32795, "Supprimer"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32804, "Appliquer Shutter"},
    {1, kSep, 0, nullptr},
    {1, MF_STRING, 32789, "Choisir une couleur"},
    {1, MF_STRING, 32791, "Modifier le texte"},
    {1, MF_STRING, 32840, "Cacher mesure"},
    {1, MF_STRING, 32842, "Afficher mesure"},
    {1, MF_STRING, 32844, "Copier"},
    {1, MF_STRING, 32858, "Calibrer"},
};
const platform::res::Menu kMenus[] = {{IDR_MORVANE_CONTEXT, kContextMenuItems}};

} // namespace

const platform::res::ModuleResources& MorvaneResourceTable() {
    using platform::res::Picture;
    using platform::res::PictureKind;
    constexpr PictureKind kCursor = PictureKind::Cursor;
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
    static const platform::res::ModuleResources table{"Morvane_R.ocx", {}, kMenus, {}, {}, {}, pictures};
    return table;
}
