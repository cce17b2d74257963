// The frame tests' resource module: the series tree's pictures, as the program's table holds them.
#include "platform/ui/resource_module.h"
#include "viewer/browser/TreePictures.h"

namespace {

using platform::res::ModuleResources;
using platform::res::Picture;
using platform::res::PictureKind;

const Picture kPictures[] = {{IDB_TREE_PICTURES, PictureKind::Bitmap, kTreePicturesPng}};
const ModuleResources kResources{"frame_tests", {}, {}, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

} // namespace
