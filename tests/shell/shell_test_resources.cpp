/*
 * Gives the shell tests their resources by building one static module object from a table that
 * ties picture ids to PNG bytes, together with the message box strings. Nothing here is called:
 * both constants are set up in order before the module that takes them.
 */
#include "tests/shell/shell_test_resources.h"

#include <span>

#include "platform/ui/resource_module.h"
#include "viewer/shell/ExtendedMessageBoxStrings.h"

// The extern is needed: a const at namespace scope otherwise has internal linkage and would want
// its own initializer here.
extern const std::span<const unsigned char> kTbNormalPng;
extern const std::span<const unsigned char> kTbDisabledPng;
extern const std::span<const unsigned char> kTbHotPng;
extern const std::span<const unsigned char> kTbCheckedPng;
extern const std::span<const unsigned char> kTbPressedPng;
extern const std::span<const unsigned char> kTbBackgroundPng;
extern const std::span<const unsigned char> kTbNormal2xPng;
extern const std::span<const unsigned char> kTbBackground2xPng;

namespace {

using platform::res::ModuleResources;
using platform::res::Picture;
using platform::res::PictureKind;

const Picture kPictures[] = {
    {IDB_TB_NORMAL, PictureKind::Bitmap, kTbNormalPng},
    {IDB_TB_DISABLED, PictureKind::Bitmap, kTbDisabledPng},
    {IDB_TB_HOT, PictureKind::Bitmap, kTbHotPng},
    {IDB_TB_CHECKED, PictureKind::Bitmap, kTbCheckedPng},
    {IDB_TB_PRESSED, PictureKind::Bitmap, kTbPressedPng},
    {IDB_TB_BACKGROUND, PictureKind::Bitmap, kTbBackgroundPng},
    {IDB_TB_NORMAL_2X, PictureKind::Bitmap, kTbNormal2xPng},
    {IDB_TB_BACKGROUND_2X, PictureKind::Bitmap, kTbBackground2xPng},
};

const ModuleResources kResources{"shell_tests", kMessageBoxStrings, {}, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

} // namespace
