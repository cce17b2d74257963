#pragma once
// The video export's work apart from its dialog: the frame rate a file asks for, the description of the
// sizes a compressor takes, the output name, and the generation of the AVI file from a multi-frame file.
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/vfw/vfw.h"
#include "tools/CAviWriter.h"

class CMultiFrameLoader;
class DcmData;

// The rate of the video: with a Frame Increment Pointer naming Frame Time, 1000 / Frame Time frames per
// second truncated, or for a Frame Time above a second one frame every Frame Time (to the millisecond, as
// a reduced fraction, at most 2^31 - 1 seconds); naming another element, the Recommended Display Frame Rate
// truncated, else 25; without the pointer, 30. A value that gives no rate (a Frame Time of 0 or without a
// value; a rate of 0 or without a value) gives 25 where the file asked for one.
VideoRate VideoFrameRate(const DcmData& data);

// The output name: ".avi" appended unless the name holds "avi" (in any case) somewhere.
CString VideoFileName(const CString& path);

// The lines that describe the sizes and depths a compressor takes, probed with `accepts` (the compressor's
// compress query for a 40-byte, one-plane, uncompressed input format), in the interface language (1 French,
// 2 English, 3 Spanish; French for any other code).
std::vector<std::string>
DescribeSupportedFormats(const std::function<bool(const BITMAPINFOHEADER&)>& accepts, int language = 1);

// The uncompressed 24-bit input format of a frame of width x height.
BITMAPINFOHEADER VideoInputFormat(int width, int height);

struct VideoGeneration {
    // Frame size, multiples of 4.
    int width = 0;
    int height = 0;
    // 0 to 10000, for a compressor that takes a quality; else 0.
    DWORD quality = 0;
    // Called on the calling thread once a frame is written, with the frames done (1, 2, ... in turn); false
    // stops the generation as failed.
    std::function<bool(int)> progress;
};

// Writes every frame of the loader's file through the writer, whose file name, compressor and frame rate are
// set: the file is opened, each frame rendered with the file's window (and its mask subtracted), made 24-bit
// and resized to the frame size, compressed as a key frame and written (on a thread of the export's own,
// while the calling thread renders the next frames); then the file is finished and put in place. True only
// when every frame of the file is in the finished file; otherwise no file is left and an existing file of the
// name is unchanged.
bool GenerateVideo(CMultiFrameLoader& loader, CAviWriter& writer, const VideoGeneration& settings);
