#pragma once
// The export the video benchmark times: the 300-frame 512 x 512 run written as a Motion-JPEG AVI file at
// quality 8500, which our compressor codes at quantiser 6.
#include <string>

#include "bench/BenchSupport.h"
#include "pixels/CMultiFrameLoader.h"
#include "platform/vfw/vfw.h"
#include "tools/CAviWriter.h"
#include "tools/VideoGeneration.h"

namespace bench {

inline constexpr DWORD kVideoQuality = 8500;
inline constexpr int kVideoQuantiser = 6;
inline constexpr int kVideoSide = 512;

inline const std::string& VideoRun() {
    static const std::string path = File(kRun300);
    return path;
}

// One export of the run into `output` (a program path); false when it failed.
inline bool ExportRun(const std::string& output) {
    CMultiFrameLoader loader;
    HIC hic = ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS);
    if (!hic || !loader.OpenFile(VideoRun().c_str(), nullptr, nullptr)) {
        if (hic)
            ICClose(hic);
        return false;
    }
    CAviWriter writer;
    writer.SetFileName(output.c_str());
    writer.SetCompressor(hic);
    writer.SetFrameRate(VideoFrameRate(*loader.GetDataset()));
    VideoGeneration settings;
    settings.width = kVideoSide;
    settings.height = kVideoSide;
    settings.quality = kVideoQuality;
    const bool done = GenerateVideo(loader, writer, settings);
    ICClose(hic);
    return done;
}

} // namespace bench
