#pragma once
// The one whole-image load of the viewer, the display control, the multi-frame loader and the exporters.
#include "dicomlib/DcmData.h"
#include "dicomlib/ProgressCallback.h"

// Replaces the dataset in *slot (emptied and deleted) with a new one, stores displayFlag in it as the
// reduced-companion mark (callers pass 1), reads the file into it (LoadForDisplay) and records the
// path (499 characters at most). Stored frame 1, or null; the new dataset stays in the slot either way and
// belongs to the caller. `option` is the viewer's trailing argument: no value changes the load (it passes 0).
BYTE* LoadDicomImage(const char* path, DcmData** slot, int inMemory, ProgressCallback callback, void* datum,
                     int displayFlag, int option = 0);

// As LoadDicomImage (in memory, display flag 1) for a file whose frames `shown` already holds as read from
// the same file: each stored frame equal to the same frame of `shown` is held once for both (the file is
// read all the same; a frame that differs, turned or filled since, stays the new dataset's own). `shown`
// is only read, and must not change during the call. Stored frame 1, to read, or null.
const BYTE* LoadDicomImageBeside(const char* path, DcmData** slot, const CFrameBufferList& shown);

// Why a file cannot be shown, as the person who asked for it is told.
enum class ImageFault {
    kNone,
    kMissing,     // no such file
    kUnsupported, // a transfer syntax no decoder here reads, or samples the pipeline does not prepare
    kDamaged,     // anything else: a cut or malformed file, pixel data that does not decode
};

// Looks at a file the load refused once more, header only: missing when it does not exist; unsupported for
// a transfer syntax that no decoder here reads (deflate, RLE, JPEG-LS...), no Pixel Data ahead, or samples of
// other than 8 or 16 bits (32 for RT doses), other than 1 or 3 samples, or of a photometric kind that is not
// prepared (native YBR_FULL_422 among them); damaged otherwise. Takes the codec lock for a moment.
ImageFault DiagnoseImageFile(const char* path);
