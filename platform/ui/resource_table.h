#pragma once
// What a module's resources are: tables written in C++ by the module (dialog templates in dialog units,
// menus, accelerators, strings, toolbar button lists) and pictures embedded from PNG files at build time.
// Each module registers its one ModuleResources (platform/ui/resource_module.h); the Load calls find a
// resource by id through the module's handle. Texts are Windows-1252.
#include <cstddef>
#include <span>

#include "platform/win32/wintypes.h"

namespace platform::res {

// A null text marks a string the module knows it lacks: LoadString finds nothing there, as for an id it has
// no entry for, but without a log line.
struct String {
    UINT id;
    const char* text;
};

// A menu as a flat list: an item of level n + 1 belongs to the nearest MF_POPUP item of level n above it.
// flags: MF_STRING, MF_SEPARATOR or MF_POPUP, with MF_CHECKED, MF_GRAYED, MF_DISABLED.
struct MenuItem {
    int level;
    UINT flags;
    UINT id;
    const char* text;
};

struct Menu {
    UINT id;
    std::span<const MenuItem> items;
};

// One key of an accelerator table, as ACCEL holds it: FVIRTKEY, FSHIFT, FCONTROL, FALT; key is a VK_ code
// with FVIRTKEY, else a character.
struct Accel {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct Accelerators {
    UINT id;
    std::span<const Accel> entries;
};

// A control of a dialog template. Positions and sizes are in dialog units. className is the window class
// ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", or a registered one).
struct DialogItem {
    const char* className;
    const char* text;
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct Dialog {
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    const char* fontName; // with DS_SETFONT in style
    WORD pointSize;
    std::span<const DialogItem> items;
};

// A toolbar: the bitmap of the same id holds the button pictures side by side, each width x height; the
// commands of the buttons in order, 0 for a separator.
struct ToolBar {
    UINT id;
    WORD width;
    WORD height;
    std::span<const WORD> commands;
};

enum class PictureKind { Bitmap, Cursor, Icon };

// A picture as the PNG file's bytes. A cursor's hot spot is (hotX, hotY).
struct Picture {
    UINT id;
    PictureKind kind;
    std::span<const unsigned char> png; // as galdric_embed_pictures stores it (runs of pixels), or a PNG
    short hotX = 0, hotY = 0;
};

struct ModuleResources {
    const char* moduleName; // as the module's file is named ("VIEWER.EXE")
    std::span<const String> strings;
    std::span<const Menu> menus;
    std::span<const Accelerators> accelerators;
    std::span<const Dialog> dialogs;
    std::span<const ToolBar> toolBars;
    std::span<const Picture> pictures;
};

} // namespace platform::res
