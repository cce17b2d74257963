// The whole-image load: the file read, its native pixel bytes put in raw frames, the photometric kind
// checked, the stored frames prepared, and the image plane, mask subtraction and shutters built from the
// dataset.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dicomlib/CLogFile.h"
#include "dicomlib/CMemory.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ImageDescription.h"
#include "dicomlib/PixelBlock.h"
#include "dicomlib/cDir.h"
#include "dicomlib/cFMM.h"
#include "pixels/CodecModule.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/NativePixels.h"
#include "pixels/PixelState.h"
#include "pixels/PreparedKind.h"

namespace {

void Progress(ProgressCallback callback, void* datum, int percent) {
    if (callback)
        callback(percent, datum);
}

// The kinds this pipeline prepares. YBR_FULL_422 reads as YBR_FULL (what the codecs deliver once they have
// upsampled it), but native 4:2:2 data holds two samples per pixel and is refused by its own text.
bool IsPreparedKindText(PhotometricCode photometric, const char* text) {
    if (PreparedKindOf(photometric) == PreparedKind::kNone)
        return false;
    return photometric != PHOTOMETRIC_YBR_FULL ||
           (std::strncmp(text, "YBR_FULL_422", 12) != 0 && std::strncmp(text, "YBR_FULL422", 11) != 0);
}

bool IsPreparedKind(const DcmData& d) {
    char text[17];
    dcmtext::CopyText(d.FindElt(tags::kPhotometricInterpretation), text, sizeof text);
    return IsPreparedKindText(d.m_image.photometric, text);
}

const char kRtDoseStorage[] = "1.2.840.10008.5.1.4.1.1.481.2";

// The sample layout of a header against what the pipeline prepares.
bool IsPreparedLayout(const DcmData& d) {
    const ImageDescription image = d.GetImageDescription();
    if (!image.hasRows || !image.hasColumns || !image.hasBitsAllocated || image.rows == 0 ||
        image.columns == 0)
        return true; // missing sizes are a damaged header, not a kind of image
    if (ImageDescription::IsUnshowable(image.Check()))
        return false;
    if (!IsPreparedSampleCount(image.samples))
        return false;
    if (image.bitsAllocated == 32) {
        char sopClass[65];
        dcmtext::CopyText(d.FindElt(tags::kSOPClassUID), sopClass, sizeof sopClass);
        if (std::strcmp(sopClass, kRtDoseStorage) != 0)
            return false;
    } else if (image.bitsAllocated != 8 && image.bitsAllocated != 16) {
        return false;
    }
    if (const IOD* photometric = d.FindElt(tags::kPhotometricInterpretation)) {
        char text[17];
        dcmtext::CopyText(photometric, text, sizeof text);
        return IsPreparedKindText(image.photometric, text);
    }
    return true;
}

// Bytes of raw frames read from the file at a time: a few frames, so the reads stay large and the frames
// made from them are all that grows.
constexpr uint64_t kFramesReadAtOnce = uint64_t{2} << 20;

// The frames of native pixel data left in the file (the Pixel Data store reads them where they lie), read
// and prepared a few at a time into the same raw blocks: a run is never held whole once more beside its
// stored frames, and a dataset sharing its frames with another's (the player beside the control) makes each
// of them only to drop it. One window for the whole image, from every frame, as one preparation of all.
bool PrepareFramesFromFile(DcmData& data, CMemory& native, uint64_t frames) {
    const uint64_t frameBytes = data.m_frameBytes;
    const uint64_t pixels = data.m_pixelsPerFrame;
    const uint64_t batch = std::clamp<uint64_t>(kFramesReadAtOnce / frameBytes, 1, frames);
    CFrameBufferList& raw = data.GetRawFrames();
    raw.Clear();
    for (uint64_t j = 0; j < batch; ++j)
        if (!raw.ReserveToOverwrite(static_cast<int>(j)))
            return false;
    BeginConversionInParts(data);
    bool prepared = true;
    for (uint64_t first = 0; prepared && first < frames; first += batch) {
        const uint64_t count = std::min(batch, frames - first);
        prepared = native.SeekRead(static_cast<uint32_t>(first * frameBytes), 0) != 0;
        for (uint64_t j = 0; prepared && j < count; ++j)
            prepared =
                native.Read(raw.GetFrame(static_cast<int>(j + 1)), static_cast<uint32_t>(frameBytes)) == 1;
        if (!prepared) {
            gLogFile.LOG_fn_Write("erreur lors de la lecture des pixels data 2");
            break;
        }
        prepared = PrepareStoredFrames(data, raw, first * pixels, (first + count) * pixels,
                                       static_cast<uint32_t>(count));
    }
    EndConversionInParts(data, prepared);
    raw.Clear();
    return prepared;
}

// The steps after the stored frames are made: overlay texts, the plane, mask subtraction and shutters.
BYTE* FinishLoad(DcmData& data, ProgressCallback callback, void* datum) {
    if (!BuildAnnotationTexts(data))
        return nullptr;
    PixelsOf(data).SetDisplayReady(1);
    SetPlaneFromDataset(data.m_imagePlane, &data); // an image without a plane still shows
    if (!ReadMaskSubtraction(data))
        return nullptr;
    PixelsOf(data).ReadDisplayShutters();
    Progress(callback, datum, 90);
    return PixelsOf(data).StoredFrames().GetFrame(1);
}

} // namespace

ImageFault DiagnoseImageFile(const char* path) try {
    cDir dir;
    if (!path || !*path || !dir.FileExists(path))
        return ImageFault::kMissing;
    DcmData header;
    cFMM file;
    const int read = header.ReadDicomHeader(path, &file, nullptr, nullptr);
    const XferSyntax& syntax = header.m_srcSyntax;
    if (syntax.GetUID().GetLength() > 0 && !syntax.IsSupported())
        return ImageFault::kUnsupported;
    if (read != 0)
        return IsPreparedLayout(header) ? ImageFault::kDamaged : ImageFault::kUnsupported;
    if (syntax.IsEncapsulated()) {
        const Codecs* codecs = GetCodecs();
        if (!codecs || !codecs->CanDecode(syntax.GetUID().GetText()))
            return ImageFault::kUnsupported;
    }
    return IsPreparedLayout(header) ? ImageFault::kDamaged : ImageFault::kUnsupported;
} catch (...) {
    return ImageFault::kDamaged;
}

BYTE* LoadForDisplay(DcmData& data, const char* path, int inMemory, ProgressCallback callback,
                     void* datum) try {
    data.GetRawFrames().Clear();
    PixelsOf(data).StoredFrames().Clear();
    data.DeleteAllElts();
    PixelsOf(data).FreeWorkBuffers();
    data.SetConversionState(0);
    PixelsOf(data).SetDisplayReady(0);
    data.m_frameLoadingSwitch = 0;
    data.m_framesOnDemandState = -1;
    data.m_currentFrameIndex = 0;
    data.m_currentFrameCount = 0;
    PixelsOf(data).ForgetColourFrameOrder();

    Progress(callback, datum, 10);
    data.m_framesLeftInFile = true;
    const int read = data.LoadFile(path, inMemory != 0, false);
    data.m_framesLeftInFile = false;
    if (read != 1) {
        data.DeleteAllElts();
        return nullptr;
    }
    // The overlay texts tell a reduced companion by the name of the file read.
    std::snprintf(data.m_filePath, sizeof data.m_filePath, "%s", path ? path : "");
    Progress(callback, datum, 50);

    CMemory* native = TakeNativePixelData(data);
    if (!native) {
        data.DeleteAllElts();
        return nullptr;
    }
    Progress(callback, datum, 75);
    // Decoded, the code streams are not read again: they go before the raw frames are made, so a compressed
    // image is never held as code streams, decoded bytes and frames at once.
    CMemory* codeStreams = data.GetOrgPixelMemory();
    if (codeStreams && codeStreams != native && !codeStreams->clear()) {
        data.DeleteAllElts();
        return nullptr;
    }

    // The kind is checked before any frame is made: a refused kind has no frame sizes to make them with.
    if (!IsPreparedKind(data)) {
        data.DeleteAllElts();
        gLogFile.LOG_fn_Write("uniquement images monochrome, PaletteColor et RGB pour le moment");
        return nullptr;
    }

    const uint64_t frames = data.m_framesLoaded;
    const uint64_t total = data.m_totalPixelBytes;
    if (frames == 0 || frames > INT32_MAX || data.m_frameBytes == 0 || total / frames != data.m_frameBytes ||
        data.GetRawFrames().GetBlockSize() != static_cast<int64_t>(data.m_frameBytes) ||
        NativePixelBytes(data, *native) < total) {
        gLogFile.LOG_fn_Write("erreur lors de la lecture des pixels data");
        data.GetRawFrames().Clear();
        data.DeleteAllElts();
        return nullptr;
    }
    // A run the reader left in its file: its frames read and prepared a few at a time.
    if (native->IsFileRegion()) {
        if (!PrepareFramesFromFile(data, *native, frames)) {
            data.GetRawFrames().Clear();
            data.DeleteAllElts();
            return nullptr;
        }
        if (!data.FreePixelData())
            return nullptr;
        return FinishLoad(data, callback, datum);
    }
    // A single frame held in memory becomes the raw frame as it is: no copy, no second block.
    const bool heldInMemory = native->IsMemoryMode() && native->GetData();
    const bool adopted = heldInMemory && frames == 1 &&
                         data.GetRawFrames().AdoptBlock(0, native->GetData(), native->GetCapacity());
    if (adopted)
        native->DetachBlock();
    // Several frames held in memory are read where they lie: frames of their own would cost one more pass
    // over the whole run before the stored frames are made from them.
    const bool lent =
        !adopted && heldInMemory && frames > 1 && data.GetRawFrames().BorrowBlocks(native->GetData(), total);
    for (uint64_t j = 0; !adopted && !lent && j < frames; ++j) {
        // Blocks filled from memory are written whole; those read from a file are cleared first.
        if (!(heldInMemory ? data.GetRawFrames().ReserveToOverwrite(static_cast<int>(j))
                           : data.GetRawFrames().Reserve(static_cast<int>(j)))) {
            data.GetRawFrames().Clear();
            data.DeleteAllElts();
            return nullptr;
        }
    }
    bool filled = adopted || lent;
    if (!filled && native->IsMemoryMode()) {
        filled = native->GetData() != nullptr;
        if (filled)
            data.GetRawFrames().CopyBlocks(native->GetData(), total, 0);
    } else if (!filled) {
        filled = native->SeekRead(0, 0) != 0;
        for (uint64_t j = 0; filled && j < frames; ++j)
            filled = native->Read(data.GetRawFrames().GetFrame(static_cast<int>(j + 1)),
                                  static_cast<uint32_t>(data.m_frameBytes)) == 1;
        if (!filled)
            gLogFile.LOG_fn_Write("erreur lors de la lecture des pixels data 2");
    }
    if (!filled) {
        data.GetRawFrames().Clear();
        data.DeleteAllElts();
        return nullptr;
    }
    // The raw frames hold every pixel byte now: the element's store goes before the stored frames are made,
    // so that a long run is held twice at most, never three times. Lent frames are that store: it goes once
    // the stored frames are made.
    if (!lent && !data.FreePixelData())
        return nullptr;

    // A single grey frame of two-byte samples becomes its stored frame in its own block (they have the same
    // size): no second block is made and filled afresh.
    const bool grey = PreparedKindOf(data.m_image.photometric) == PreparedKind::kGrey;
    bool inPlace = frames == 1 && grey && SamplesFitKind(data.m_image) && data.m_bytesPerSample == 2 &&
                   PixelsOf(data).StoredFrames().IsEmpty() &&
                   PixelsOf(data).StoredFrames().GetBlockSize() == data.GetRawFrames().GetBlockSize();
    if (inPlace) {
        BYTE* block = data.GetRawFrames().ReleaseBlock(0);
        inPlace = PixelsOf(data).StoredFrames().AdoptBlock(0, block, data.m_frameBytes) == 1;
        if (!inPlace && !data.GetRawFrames().AdoptBlock(0, block, data.m_frameBytes))
            std::free(block); // the raw frame is missing then, and the preparation fails
    }
    // The raw frames are cleared once the stored frames are made: each gives its memory back once converted.
    data.GetRawFrames().SetReadOnce(true);
    const bool prepared =
        PrepareStoredFrames(data, inPlace ? PixelsOf(data).StoredFrames() : data.GetRawFrames(), 0,
                            frames * data.m_pixelsPerFrame, static_cast<uint32_t>(frames));
    data.GetRawFrames().Clear();
    if (lent && !data.FreePixelData())
        return nullptr;
    if (!prepared)
        return nullptr;
    return FinishLoad(data, callback, datum);
} catch (...) {
    EndConversionInParts(data, false);
    data.m_framesLeftInFile = false;
    data.GetRawFrames().Clear(); // frames lent by the element's store never outlive this call
    gLogFile.LOG_fn_Write("Exeption catcher dans LoadForDisplay");
    return nullptr;
}

namespace {

// Stored frame 1 to read, or null.
const BYTE* LoadBeside(const char* path, DcmData** slot, int inMemory, ProgressCallback callback, void* datum,
                       int displayFlag, const CFrameBufferList* twin) {
    if (!slot)
        return nullptr;
    if (*slot) {
        (*slot)->DeleteAllElts();
        delete *slot;
        *slot = nullptr;
    }
    DcmData* data = new (std::nothrow) DcmData;
    if (!data)
        return nullptr;
    *slot = data;
    data->m_reducedCompanion = displayFlag;
    CFrameBufferList& stored = PixelsOf(*data).StoredFrames();
    stored.SetTwin(twin);
    const BYTE* first = LoadForDisplay(*data, path, inMemory, callback, datum);
    // The rescale shares its frames as it makes them; the other preparations, and a frame the shutter
    // filled, are shared once made.
    for (uint32_t n = 1; twin && first && n <= stored.GetCount() && n <= uint32_t{INT32_MAX}; ++n)
        stored.ShareFrame(static_cast<int>(n));
    stored.SetTwin(nullptr);
    if (first)
        first = stored.ReadFrame(1);
    std::snprintf(data->m_filePath, sizeof data->m_filePath, "%s", path ? path : "");
    // A run's load frees blocks as large as its file. Freed inside the heap (once freed frames have raised
    // the allocator's threshold for giving blocks their own mapping) they would stay with the process.
    if (data->m_framesLoaded > 1)
        ReleaseFreedPixelBlocks();
    return first;
}

} // namespace

BYTE* LoadDicomImage(const char* path, DcmData** slot, int inMemory, ProgressCallback callback, void* datum,
                     int displayFlag, int /*option*/) try {
    // Nothing is shared without a twin: the frame is the dataset's own to write.
    return LoadBeside(path, slot, inMemory, callback, datum, displayFlag, nullptr)
               ? PixelsOf(**slot).StoredFrames().GetFrame(1)
               : nullptr;
} catch (...) {
    if (slot && *slot)
        PixelsOf(**slot).StoredFrames().SetTwin(nullptr);
    gLogFile.LOG_fn_Write("Exeption catcher dans LoadDicomImage");
    return nullptr;
}

const BYTE* LoadDicomImageBeside(const char* path, DcmData** slot, const CFrameBufferList& shown) try {
    return LoadBeside(path, slot, 1, nullptr, nullptr, 1, &shown);
} catch (...) {
    if (slot && *slot)
        PixelsOf(**slot).StoredFrames().SetTwin(nullptr);
    gLogFile.LOG_fn_Write("Exeption catcher dans LoadDicomImage");
    return nullptr;
}
