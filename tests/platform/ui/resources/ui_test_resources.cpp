// A second resource table of the window tests, with a handle of its own (the binary's module table is the
// frame tests'): a toolbar with its strip and the strings of its commands and panes.
#include <span>

#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "tests/platform/ui/resources/ui_test_ids.h"

extern const std::span<const unsigned char> kUiToolbarPng;

namespace {

using namespace platform::res;

// Prompt, then '\n' and the tooltip; the play command has no tooltip part.
constexpr String kStrings[] = {
    {ID_UI_COPY, "Copy the image to the clipboard\nCopy"},
    {ID_UI_ZOOM, "Zoom in\nZoom"},
    {ID_UI_PLAY, "Play the series"},
    {ID_UI_PANE_MODE, "Lecture"},
    {ID_UI_PANE_ZOOM, "Zoom 100 %"},
};
constexpr WORD kToolbarCommands[] = {ID_UI_COPY, 0, ID_UI_ZOOM, ID_UI_PLAY};
constexpr ToolBar kToolBars[] = {{IDR_UI_TOOLBAR, 16, 16, kToolbarCommands}};
const Picture kPictures[] = {{IDR_UI_TOOLBAR, PictureKind::Bitmap, kUiToolbarPng}};

const ModuleResources kResources{"platform_ui_bars", kStrings, {}, {}, {}, kToolBars, kPictures};

} // namespace

HINSTANCE UiBarResources() {
    static const HINSTANCE handle = platform::RegisterResourceModule(&kResources);
    return handle;
}
