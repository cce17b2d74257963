#pragma once
// The ids of the display control's own resources, and its resource table.
#include "platform/ui/resource_table.h"
#include "platform/win32/wintypes.h"

// Cursors: the arrow, the pan hand, the two-button zoom, the print layout drag and the image scroll, then
// the cursors of the measuring and drawing tools.
enum : UINT {
    IDC_MORVANE_ARROW = 197,
    IDC_MORVANE_PAN = 195,
    IDC_MORVANE_ZOOM2 = 254,
    IDC_MORVANE_PRINTDRAG = 256,
    IDC_MORVANE_SCROLL = 261,
    IDC_MORVANE_CROSS = 194,
    IDC_MORVANE_CROSS_CIRCLE = 206,
    IDC_MORVANE_CROSS_SQUARE = 200,
    IDC_MORVANE_CROSS_ANGLE = 202,
    IDC_MORVANE_CROSS_DIAMOND = 204,
    IDC_MORVANE_CROSS_PLUS = 212,
    IDC_MORVANE_PEN = 207,
    IDC_MORVANE_PEN_PLUS = 209,
};

// Pictures: the background of an empty control and the loading spinner's eight phases (231 to 238).
enum : UINT {
    IDB_MORVANE_BACKGROUND = 247,
    IDB_MORVANE_SPINNER_FIRST = 231,
};

// The context menu of a viewport: popup 0 the image's menu, popup 1 the menu of a selected annotation.
enum : UINT {
    IDR_MORVANE_CONTEXT = 189,
};

// The table the module registers when it starts (made at first use, so that it never depends on the order
// in which the module's static objects are built).
const platform::res::ModuleResources& MorvaneResourceTable();
