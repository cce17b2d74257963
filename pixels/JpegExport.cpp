// One frame of a DICOM file exported as a JPEG file: the file read into a dataset of its own, the frame (and
// its mask frame) loaded on demand, the display buffer built as the image first shows, made RGB top row first
// and handed to the JPEG writer.
#include "pixels/JpegExport.h"
#include "pixels/DcmDataPipeline.h"

#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/cFMM.h"
#include "pixels/BitmapRows.h"
#include "pixels/CodecLock.h"
#include "pixels/CodecModule.h"
#include "pixels/PixelState.h"
#include "pixels/StoredImageOrientation.h"
#include "platform/win32/output_file.h"

namespace {

constexpr int kQuality = 90;

struct DatasetDeleter {
    void operator()(DcmData* data) const {
        if (!data)
            return;
        data->DeleteAllElts();
        delete data;
    }
};
using DatasetPtr = std::unique_ptr<DcmData, DatasetDeleter>;

bool IsMonochrome(const DcmData& data) {
    return data.m_photometric == PHOTOMETRIC_MONOCHROME1 || data.m_photometric == PHOTOMETRIC_MONOCHROME2;
}

// The frame, then the mask frame a subtracted frame of a multi-frame image names (one mask, not several).
bool LoadFrames(DcmData& data, cFMM& file, int frame) {
    if (LoadFrame(data, frame, &file, nullptr, nullptr, 1) != 1)
        return false;
    const MaskSubtractionEntry* entry = GetSubtractionEntry(data, frame);
    return !entry || LoadFrame(data, entry->m_maskFrame, &file, nullptr, nullptr, 1) == 1;
}

// The picture of the frame as the JPEG file takes it: R, G, B, top row first. The monitor correction of this
// workstation stays out of it, as it does for printing: the file is the same on any machine.
bool BuildPicture(DcmData& data, int frame, std::vector<BYTE>& rgb) {
    data.m_printMark = 1;
    const BYTE* display = PixelsOf(data).GetDisplayBuffer(frame, 1, 0, 0, 0);
    const uint64_t columns = data.m_columns;
    const uint64_t rows = data.m_rows;
    const uint64_t pixels = columns * rows;
    const bool grey = IsMonochrome(data);
    const std::span<const BYTE> display8 = PixelsOf(data).GetDisplay8();
    if (!display || display != display8.data() || pixels == 0 || display8.size() < pixels * (grey ? 1 : 3))
        return false;
    rgb.resize(pixels * 3);

    if (!grey) {
        // Colour frames are prepared top row first in R, G, B; a frame the preparation has already put in
        // bitmap order (bottom row first, B, G, R) is brought back.
        std::memcpy(rgb.data(), display, rgb.size());
        if (IsStoredFrameInBitmapOrder(data, frame))
            ConvertColourRows(rgb.data(), columns, rows, 3);
        return true;
    }

    // Grey display buffers hold the bottom row first.
    for (uint64_t r = 0; r < rows; ++r) {
        const BYTE* in = display + (rows - 1 - r) * columns;
        BYTE* out = rgb.data() + r * columns * 3;
        for (uint64_t c = 0; c < columns; ++c, out += 3)
            out[0] = out[1] = out[2] = in[c];
    }
    return true;
}

int Export(const char* dicomPath, const char* jpegPath, WORD frame) {
    if (!dicomPath || !*dicomPath || !jpegPath || !*jpegPath || frame == 0)
        return 0;
    std::vector<BYTE> rgb;
    WORD columns = 0, rows = 0;
    {
        auto file = std::make_unique<cFMM>();
        DcmData* read = nullptr;
        const bool loaded = LoadDicomFile(dicomPath, read, file.get(), nullptr, nullptr);
        DatasetPtr data(read);
        if (!loaded || !LoadFrames(*data, *file, frame))
            return 0;
        file->Close();
        file.reset();
        if (!BuildPicture(*data, frame, rgb))
            return 0;
        columns = data->m_columns;
        rows = data->m_rows;
    }
    std::string why;
    const Codecs* codecs = GetCodecs(&why);
    if (!codecs) {
        gLogFile.LOG_fn_Write(("error in exporting the jpeg file: no codecs, " + why).c_str());
        return 0;
    }
    const int written =
        codecs->table->writeJpegFile(rgb.data(), jpegPath, columns, rows, PHOTOMETRIC_RGB, kQuality, 8, 3);
    if (!written)
        gLogFile.LOG_fn_Write("error in exporting the jpeg file");
    return written;
}

// The writer's error of this thread is cleared before each export (without codecs there is none), and the
// thread's last output failure with it: after a failed export it is the target's, or none.
void ClearWriteError() {
    winfile::ClearLastOutputFailure();
    if (const Codecs* codecs = GetCodecs())
        codecs->table->clearJpegWriteError();
}

} // namespace

int JpegExportWriteError() {
    const Codecs* codecs = GetCodecs();
    return codecs ? codecs->table->jpegWriteError() : 0;
}

int ExportDicomToJpeg(const char* dicomPath, const char* jpegPath, WORD frame) {
    ClearWriteError();
    try {
        // Recursive: the decode of an encapsulated frame takes the same lock again on this thread.
        CSingleLock lock(&sl_jpeg_compression, TRUE);
        return Export(dicomPath, jpegPath, frame);
    } catch (const std::exception&) {
        gLogFile.LOG_fn_Write("Exeption catcher dans ExportDicomToJpeg");
        return 0;
    }
}
