// The launcher program's resource table: its title and class name, its icons and the menu of its class
// (never shown: the window is hidden).
#include <span>

#include "launcher/Launcher.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/win32/cp1252_literal.h"

extern const std::span<const unsigned char> kKitoluIconPng;
extern const std::span<const unsigned char> kSmallIconPng;

namespace {

using namespace platform::res;

constexpr String kStrings[] = {
    {IDS_APP_TITLE, "Kitolu"},
    {IDC_KITOLU, "KITOLU"},
};

const MenuItem kMenuItems[] = {
    {0, MF_POPUP, 0, "&Fichier"},
    {1, MF_STRING, IDM_EXIT, "&Quitter"},
    {1, MF_STRING, IDM_ABOUT, "&À propos de ..."_cp1252},
};
const Menu kMenus[] = {{IDC_KITOLU, kMenuItems}};

const Picture kPictures[] = {
    {IDI_KITOLU, PictureKind::Icon, kKitoluIconPng},
    {IDI_SMALL, PictureKind::Icon, kSmallIconPng},
};

const ModuleResources kResources{"Start", kStrings, kMenus, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

} // namespace
