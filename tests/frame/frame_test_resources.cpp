// The frame tests' resource module: the series tree's pictures, as the program's table holds them, and the
// title and menu of a frame of the program's shape (a popup, the exam list as a command on the bar, then the
// View popup with its toolbar item).
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "tests/frame/FrameTestResources.h"
#include "viewer/browser/TreePictures.h"
#include "viewer/frame/MainFrameIds.h"

namespace {

using platform::res::Menu;
using platform::res::MenuItem;
using platform::res::ModuleResources;
using platform::res::Picture;
using platform::res::PictureKind;
using platform::res::String;

const Picture kPictures[] = {{IDB_TREE_PICTURES, PictureKind::Bitmap, kTreePicturesPng}};
constexpr MenuItem kFrameMenuItems[] = {
    {0, MF_POPUP, 0, "&Fichier"},
    {1, MF_STRING, 57665, "&Quitter"},
    {0, MF_STRING, frame_ids::kExamList, "&Liste des examens"},
    {0, MF_POPUP, 0, "&Affichage"},
    {1, MF_STRING, frame_ids::kViewToolBar, "Barre d'&outils"},
};
constexpr Menu kMenus[] = {{kFrameTestMenu, kFrameMenuItems}};
constexpr String kStrings[] = {{kFrameTestMenu, "Galdric"}}; // the frame's title, as its document string
const ModuleResources kResources{"frame_tests", kStrings, kMenus, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

} // namespace
