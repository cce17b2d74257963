#pragma once
// The ids of the viewer program's own resources.
#include "platform/win32/wintypes.h"

// Document templates, by language: menu, accelerators and document string share the id.
enum : UINT {
    IDR_MAINFRAME = 128,    // French
    IDR_MAINFRAME_ES = 222, // Spanish
    IDR_MAINFRAME_EN = 223, // English
};

// The series tree's menu and its commands.
enum : UINT {
    IDR_TREE_MENU = 135,
    ID_TREE_DELETE = 32774,
    ID_TREE_CLEAR = 32776,
};

// Dialogs.
enum : UINT {
    IDD_ABOUTBOX = 129,
    IDD_SPLASH = 223,
};

// Pictures: the splash in French, English and Spanish, and the about box's background tile.
enum : UINT {
    IDB_SPLASH_FR = 222,
    IDB_ABOUT_TILE = 252,
    IDB_SPLASH_EN = 253,
    IDB_SPLASH_ES = 254,
};

// Controls of the splash and the about box.
enum : int {
    IDC_SPLASH_PICTURE = 1000,
    IDC_ABOUT_PRODUCT = 1006,
    IDC_ABOUT_COPYRIGHT = 1007,
    IDC_ABOUT_BURNT = 1008,
    IDC_ABOUT_ADDRESS = 1187,
    IDC_ABOUT_WARNING1 = 1194,
    IDC_ABOUT_WARNING2 = 1195,
    IDC_ABOUT_WARNING3 = 1196,
};

// Menu commands the frame carries out.
enum : UINT {
    ID_VIEW_MEASURES_BAR = 33082,
    ID_VIEW_ZOOM_BAR = 33083,
    ID_VIEW_EFFECTS_BAR = 33084,
    ID_CONFIG_MEASURES = 32983,
    ID_CONFIG_CINE = 32915,
    ID_CONFIG_MULTIMODE = 32917,
    ID_CONFIG_ANNOTATIONS = 32916,
    ID_CONFIG_DISPLAY = 32970,
    ID_EXAM_LIST = 61452,
};
