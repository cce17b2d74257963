#pragma once
// The one whole-image load of the viewer, the display control, the multi-frame loader and the exporters.
#include "dicomlib/DcmData.h"
#include "dicomlib/ProgressCallback.h"

// Replaces the dataset in *slot (emptied and deleted) with a new one, stores displayFlag in it as the
// reduced-companion mark (callers pass 1), reads the file into it (DcmData::LoadForDisplay) and records the
// path (499 characters at most). Stored frame 1, or null; the new dataset stays in the slot either way and
// belongs to the caller. `option` is the viewer's trailing argument: no value changes the load (it passes 0).
BYTE* LoadDicomImage(const char* path, DcmData** slot, int inMemory, ProgressCallback callback, void* datum,
                     int displayFlag, int option = 0);
