// The pixel pipeline's steps that the dataset library reaches through its hook table, and the table's
// installation as this module starts. Every target that links the pipeline is linked with
// --undefined=galdric_pixel_hooks (pixels/CMakeLists.txt), so the linker always takes this file out of the
// static library, and with it the start-up code that installs the table.
#include "dicomlib/DcmDataPixelHooks.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"

namespace {

const DcmDataPixelHooks kPixelHooks = {
    [](DcmData& d) { return BuildAnnotationTexts(d); },
    [](DcmData& d) {
        SetPlaneFromDataset(d.m_imagePlane, &d); // a dataset without a plane still loads
        return true;
    },
    [](DcmData& d) { return ReadMaskSubtraction(d) == 1; },
    [](DcmData& d) {
        // Never fails: no shutter, or one that cannot be built, shows the image whole.
        PixelsOf(d).ReadDisplayShutters();
        return true;
    },
    [](DcmData& d, const char* uid) { return ChangeTransferSyntax(d, uid); },
    [](DcmData& d, IOD* element) { return PrepareNativePixels(d, element); },
    [](DcmData& d, Buffer& buffer, IOD* element) { return CompressPixelData(d, buffer, element); },
    [](DcmData& d, Buffer& buffer, IOD* element) { return DecompressPixelData(d, buffer, element); },
    [](const DcmData& d, LONG x, LONG y, const char* orientation) {
        return MapPointToOrientation(d, x, y, orientation);
    },
    [](const DcmData& d, const ImageRect& rect, const char* orientation) {
        return MapRectToOrientation(d, rect, orientation);
    },
    [](const DcmData& d) -> std::unique_ptr<DatasetPixels> { return std::make_unique<PixelState>(d); },
};

const bool s_pixelHooksInstalled = (SetDcmDataPixelHooks(kPixelHooks), true);

} // namespace

// The symbol the link option names.
extern "C" void galdric_pixel_hooks() {}
