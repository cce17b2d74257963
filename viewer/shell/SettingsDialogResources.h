#pragma once
// The templates of the viewer's settings dialogs (French texts, as the dialogs' resources hold them), in a
// resource module of their own.
#include "platform/ui/resource_module.h"

enum : UINT {
    IDD_CONFIG_ANNOT_LEVEL = 202,
    IDD_MULTI_MODE = 203,
    IDD_CINE = 209,
    IDD_CONFIG_ANNOT = 219,
    IDD_DISPLAY_SETTING = 221,
    IDD_RULERS = 255,
    IDD_SAVE_CONTRAST = 257,
};

// Multi-mode.
enum : int { IDC_MULTI_GROUP = 1190, IDC_MULTI_YES = 8021, IDC_MULTI_NO = 8022 };
// Annotation level.
enum : int {
    IDC_LEVEL_FIELDS = 1188,
    IDC_LEVEL_SCOPE = 1189,
    IDC_LEVEL_ALL_IMAGES = 22019,
    IDC_LEVEL_FIRST_IMAGE = 22018,
    IDC_LEVEL_EVERY = 1168,
    IDC_LEVEL_NONE = 1167,
    IDC_LEVEL_OK = 1163,
    IDC_LEVEL_CANCEL = 1181,
    IDC_LEVEL_PRODUCT = 1161,
};
// The field box of each character of the annotation level, 0 to 23.
extern const int kAnnotLevelBoxIds[24];
// Measurement drawing.
enum : int {
    IDC_ANNOT_SHOW_INFO = 1150,
    IDC_ANNOT_SAMPLE = 1151,
    IDC_ANNOT_FONT = 1152,
    IDC_ANNOT_PREVIEW = 1153,
    IDC_ANNOT_WIDTH = 1154,
    IDC_ANNOT_WIDTH_SPIN = 1014,
    IDC_ANNOT_LINE = 1155,
    IDC_ANNOT_RECTANGLE = 1156,
    IDC_ANNOT_ELLIPSE = 1157,
    IDC_ANNOT_SOLID = 1158,
    IDC_ANNOT_DOTS = 1159,
    IDC_ANNOT_DASHES = 1160,
};
// Display quality.
enum : int { IDC_DISPLAY_GROUP = 1193, IDC_DISPLAY_FAST = 1184, IDC_DISPLAY_QUALITY = 1085, IDC_DISPLAY_AUTO = 1086 };
// Cine.
enum : int {
    IDC_CINE_DIRECTION = 1191,
    IDC_CINE_UP = 1131,
    IDC_CINE_DOWN = 1132,
    IDC_CINE_SPEED_LABEL = 1192,
    IDC_CINE_SPEED = 1127,
};
// Rulers.
enum : int { IDC_RULER_VERTICAL = 1197, IDC_RULER_HORIZONTAL = 1198 };
// Saving a window preset.
enum : int {
    IDC_PRESET_NAME = 1002,
    IDC_PRESET_WIDTH = 1149,
    IDC_PRESET_WIDTH_SPIN = 1014,
    IDC_PRESET_CENTRE = 1183,
    IDC_PRESET_CENTRE_SPIN = 1015,
};

// The module that holds the templates, registered on first use.
HINSTANCE SettingsDialogModule();
