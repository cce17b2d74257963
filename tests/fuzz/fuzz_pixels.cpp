// libFuzzer target for the whole pixel road: any bytes read as an image file are loaded whole (the viewer's
// road), opened and read frame by frame (the players' and the export's road), and every frame read is made
// into its display buffer. Each step ends without a fault, and a frame it gives holds the dataset's size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/BuildPath.h"

namespace {

using fuzzsupport::Require;

// Frames tried per input: enough for a second frame and a mask, few enough for a fast run.
constexpr int kFramesTried = 3;
// Images larger than this are left to the unit tests: a lying header would only make the run slow.
constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

std::string g_folder;
std::string g_input;

bool Small(const DcmData& data) {
    const uint64_t frames = std::max<int64_t>(data.GetNumberOfFrames(), 1);
    return uint64_t{data.m_rows} * data.m_columns * std::max<uint64_t>(data.m_samplesPerPixel, 1) * frames <=
           kMaxPixels;
}

// A frame's display buffer, and the stored frame it was made from, hold the dataset's frame.
void ShowFrame(DcmData& data, int frame) {
    const BYTE* stored = PixelsOf(data).StoredFrames().GetFrame(frame);
    if (!stored)
        return;
    Require(PixelsOf(data).StoredFrames().GetBlockSize() >= static_cast<int64_t>(data.m_pixelsPerFrame));
    if (PixelsOf(data).GetDisplayBuffer(frame, 1, 0, 0, 0))
        Require(PixelsOf(data).GetDisplay8().size() >= data.m_pixelsPerFrame ||
                !PixelsOf(data).GetDisplay16().empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = fuzzsupport::MakeDictionaryScratchFolder("fuzz_pixels", GALDRIC_DICOM_DIC, gDictionary);
    g_input = winpath::FromNative(g_folder + "/input.dcm");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::WriteInput(g_folder + "/input.dcm", data, size);

    // The header first: the roads below run only for images of a size a fuzzing run can hold.
    CMultiFrameLoader loader;
    if (!loader.OpenFile(g_input.c_str(), nullptr, nullptr) || !Small(*loader.GetDataset()))
        return 0;
    const int frames = std::min(std::max(loader.GetFrameCount(), 1), kFramesTried);
    for (int frame : {2, 1, 3})
        if (frame <= frames && loader.LoadFrame(frame))
            ShowFrame(*loader.GetDataset(), frame);
    loader.Close();

    DcmData* whole = nullptr;
    if (LoadDicomImage(g_input.c_str(), &whole, 1, nullptr, nullptr, 1))
        for (int frame = 1; frame <= frames; ++frame)
            ShowFrame(*whole, frame);
    delete whole;
    return 0;
}
