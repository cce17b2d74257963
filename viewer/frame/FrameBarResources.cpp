/*
 * Builds the tables of the four tool rows and of their pictures, and registers both as one
 * resource module the first time the module is asked for. The button lists feed kToolBars and the
 * picture spans feed kPictures, and FrameBarModule hands the two tables over together.
 * MeasuresBarPictures and ZoomBarPictures return ids only, not pictures, so an id written in
 * kMeasures or kZoom needs an entry in kPictures as well.
 */
#include "FrameBarResources.h"

#include <span>

#include "viewer/frame/MainFrameIds.h"

// The extern is needed: a const object at namespace scope is otherwise local to its own source
// file, and the picture data could not be linked from here.
#define FRAME_PICTURE(symbol) extern const std::span<const unsigned char> symbol;
FRAME_PICTURE(kFrameBackgroundPng)
FRAME_PICTURE(kFrameGridNormalPng)
FRAME_PICTURE(kFrameNavigationNormalPng)
FRAME_PICTURE(kFrameNavigationHotPng)
FRAME_PICTURE(kFrameNavigationCheckedPng)
FRAME_PICTURE(kFrameMeasuresNormalPng)
FRAME_PICTURE(kFrameMeasuresHotPng)
FRAME_PICTURE(kFrameMeasuresCheckedPng)
FRAME_PICTURE(kFrameMeasuresPressedPng)
FRAME_PICTURE(kFrameZoomNormalPng)
FRAME_PICTURE(kFrameZoomHotPng)
FRAME_PICTURE(kFrameZoomCheckedPng)
FRAME_PICTURE(kFrameZoomPressedPng)
#undef FRAME_PICTURE

namespace {

using namespace frame_ids;
using platform::res::ModuleResources;
using platform::res::Picture;
using platform::res::PictureKind;
using platform::res::ToolBar;

// The ids run without a gap from kGrid1 (32960) to kGrid20 (32967), one for each cell count from 1
// to 20 listed with those constants.
const WORD kGridButtons[] = {32960, 32961, 32962, 32963, 32964, 32965, 32966, 32967};
// The order is that of the row, not of the id values. The last two entries are the hidden commands
// and still take a position in the list.
const WORD kNavigationButtons[] = {kFirstImage, kPreviousImage, kNextImage, kLastImage, kManualCine,
                                   kAutoCine,   kTextOverlay,   kCopy,      kPresetPlace, kNavigationSpare};
const WORD kMeasuresButtons[] = {kCmdToolArrow,    kCmdToolText,      kCmdToolDistance, kCmdToolRectangle,
                                 kCmdToolEllipse,  kCmdToolFreehand,  kCmdToolAngle,    kCmdToolCobbAngle,
                                 kCmdToolDistanceLines, kUndoAll,  kCmdToolSelectPart};
const WORD kZoomButtons[] = {kZoomIn,        kUndoZoom,    kZoomOut,   kLoupe,  kFlipVertical,
                             kFlipHorizontal, kRotateRight, kRotateLeft, kInvert, kRulers};

// Each row's resource id is used again in kPictures for the row's normal picture, so the button
// list and its bitmap are found under the same number.
const ToolBar kToolBars[] = {
    {kGridBarResource, 38, 28, kGridButtons},
    {kNavigationBarResource, 38, 28, kNavigationButtons},
    {kMeasuresBarResource, 55, 50, kMeasuresButtons},
    {kZoomBarResource, 55, 50, kZoomButtons},
};

// Every language's ids of the measures and zoom rows name the same pictures: pictograms, read in any
// language. A greyed button shows the row's normal picture.
const BarPictureIds kMeasures[3] = {
    {307, 307, 304, 305, 306}, {228, 228, 229, 226, 227}, {238, 238, 239, 236, 237}};
// The columns follow BarPictureIds: normal, disabled, hot, checked, pressed. Language 2 takes the
// second set, where 232 serves both normal and disabled, 234 is hot, 230 checked and 231 pressed.
const BarPictureIds kZoom[3] = {
    {317, 317, 311, 315, 316}, {232, 232, 234, 230, 231}, {242, 242, 243, 240, 241}};

// Several ids may name one picture: 307, 228, 238 and kMeasuresBarResource share
// kFrameMeasuresNormalPng. A span only refers to its bytes, so a further id costs a table entry
// and no second copy of the picture.
const Picture kPictures[] = {
    {kBarBackground, PictureKind::Bitmap, kFrameBackgroundPng},
    {kGridBarResource, PictureKind::Bitmap, kFrameGridNormalPng},
    {251, PictureKind::Bitmap, kFrameGridNormalPng},
    {kNavigationBarResource, PictureKind::Bitmap, kFrameNavigationNormalPng},
    {246, PictureKind::Bitmap, kFrameNavigationNormalPng},
    {247, PictureKind::Bitmap, kFrameNavigationHotPng},
    {248, PictureKind::Bitmap, kFrameNavigationCheckedPng},
    {kMeasuresBarResource, PictureKind::Bitmap, kFrameMeasuresNormalPng},
    {307, PictureKind::Bitmap, kFrameMeasuresNormalPng},
    {304, PictureKind::Bitmap, kFrameMeasuresHotPng},
    {305, PictureKind::Bitmap, kFrameMeasuresCheckedPng},
    {306, PictureKind::Bitmap, kFrameMeasuresPressedPng},
    {228, PictureKind::Bitmap, kFrameMeasuresNormalPng},
    {229, PictureKind::Bitmap, kFrameMeasuresHotPng},
    {226, PictureKind::Bitmap, kFrameMeasuresCheckedPng},
    {227, PictureKind::Bitmap, kFrameMeasuresPressedPng},
    {238, PictureKind::Bitmap, kFrameMeasuresNormalPng},
    {239, PictureKind::Bitmap, kFrameMeasuresHotPng},
    {236, PictureKind::Bitmap, kFrameMeasuresCheckedPng},
    {237, PictureKind::Bitmap, kFrameMeasuresPressedPng},
    {kZoomBarResource, PictureKind::Bitmap, kFrameZoomNormalPng},
    {317, PictureKind::Bitmap, kFrameZoomNormalPng},
    {311, PictureKind::Bitmap, kFrameZoomHotPng},
    {315, PictureKind::Bitmap, kFrameZoomCheckedPng},
    {316, PictureKind::Bitmap, kFrameZoomPressedPng},
    {232, PictureKind::Bitmap, kFrameZoomNormalPng},
    {234, PictureKind::Bitmap, kFrameZoomHotPng},
    {230, PictureKind::Bitmap, kFrameZoomCheckedPng},
    {231, PictureKind::Bitmap, kFrameZoomPressedPng},
    {242, PictureKind::Bitmap, kFrameZoomNormalPng},
    {243, PictureKind::Bitmap, kFrameZoomHotPng},
    {240, PictureKind::Bitmap, kFrameZoomCheckedPng},
    {241, PictureKind::Bitmap, kFrameZoomPressedPng},
};

// Languages 2 and 3 give 1 and 2; any other value, negative ones included, gives 0, so the result
// stays inside the three sets of kMeasures and kZoom.
int LanguageIndex(int language) {
    return language == 2 ? 1 : language == 3 ? 2 : 0;
}

} // namespace

// Both locals are static, so registration happens once however often this is called, and the
// resources object whose address is registered outlives the call.
HINSTANCE FrameBarModule() {
    // Registered beside the program's own table, whose resource handle stays its own.
    static const ModuleResources resources{"frame_bars", {}, {}, {}, {}, kToolBars, kPictures};
    static const HINSTANCE module = platform::RegisterResourceModule(&resources);
    return module;
}

BarPictureIds MeasuresBarPictures(int language) {
    return kMeasures[LanguageIndex(language)];
}

BarPictureIds ZoomBarPictures(int language) {
    return kZoom[LanguageIndex(language)];
}
