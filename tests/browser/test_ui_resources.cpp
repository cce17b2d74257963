// The browser UI tests' resource module: the series tree's pictures, as the program's table holds them.
#include "platform/ui/resource_module.h"
#include "viewer/browser/TreePictures.h"

namespace {

const platform::res::Picture kPictures[] = {
    {IDB_TREE_PICTURES, platform::res::PictureKind::Bitmap, kTreePicturesPng}};
const platform::res::ModuleResources kResources{"browser_ui_tests", {}, {}, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

} // namespace
