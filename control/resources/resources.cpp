// The display control's resource table: its cursors, the empty control's background and the loading
// spinner, all drawn at build time (draw_control_pictures).
#include <span>

#include "control/resources/resource_ids.h"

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
    static const platform::res::ModuleResources table{"Morvane_R.ocx", {}, {}, {}, {}, {}, pictures};
    return table;
}
