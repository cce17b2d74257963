// DcmData: the frames of a multi-frame file loaded one at a time, in any order, from the file the header was
// read from, kept open. Native frames lie one after the other from the first pixel byte; encapsulated frames
// are taken from the fragment table walked once when loading starts, which checked every offset and length
// against the file.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/cFMM.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/EncapsulatedPixels.h"
#include "pixels/FrameLimits.h"
#include "pixels/NativePixels.h"
#include "pixels/PixelState.h"

namespace {

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

void LogFrame(const char* format, int frameNumber) {
    char line[128];
    std::snprintf(line, sizeof line, format, frameNumber);
    Log(line);
}

void Progress(ProgressCallback callback, void* datum, int percent) {
    if (callback)
        callback(percent, datum);
}

// The file is given back closed and without its memory image; the caller still owns the object.
void CloseFile(cFMM* file) {
    if (!file)
        return;
    file->Close();
    file->ReleaseImage();
}

// The fragment list of an encapsulated Pixel Data element loaded frame by frame: the offset table, one item
// per frame (its length that of the frame's code stream while the store holds it, else 0), the delimiter.
bool MakeFrameItems(IOD& pixels, const std::vector<BYTE>& table, uint64_t frames) {
    IOD* head = codecdata::NewItem(itemtag::kItem, static_cast<DWORD>(table.size()));
    if (!head)
        return false;
    head->m_value.reset(new (std::nothrow) BYTE[table.size() + 2]());
    if (!head->m_value) {
        delete head;
        return false;
    }
    head->m_valueCapacity = table.size() + 2;
    if (!table.empty())
        std::memcpy(head->m_value.get(), table.data(), table.size());
    IOD* last = head;
    for (uint64_t i = 0; i <= frames; ++i) {
        IOD* item = codecdata::NewItem(i < frames ? itemtag::kItem : itemtag::kSequenceDelimiter, 0);
        if (!item) {
            IOD::DeleteChain(head);
            return false;
        }
        last->m_next = item;
        last = item;
    }
    IOD::DeleteChain(pixels.m_fragments);
    pixels.m_fragments = head;
    return true;
}

// The item of frame n (from 1) in that list.
IOD* FrameItem(const IOD& pixels, int frameNumber) {
    IOD* item = pixels.m_fragments ? pixels.m_fragments->m_next : nullptr;
    for (int k = 1; item && k < frameNumber; ++k)
        item = item->m_next;
    return item && item->m_element == itemtag::kItem ? item : nullptr;
}

} // namespace

bool PrepareFrameLoading(DcmData& data, cFMM* file, ProgressCallback /*callback*/, void* /*datum*/) try {
    if (data.m_frameLoadingSwitch || !data.m_frameLoaded.empty()) {
        Log("avant de lire le premier frame");
        return false;
    }
    // Palette images are always loaded whole.
    if (data.m_photometric == PHOTOMETRIC_PALETTE_COLOR) {
        data.DeleteAllElts();
        return false;
    }
    cQuickRead* image = file ? file->GetImage() : nullptr;
    if (!image || !image->m_data) {
        Log("error in reading Tag And Length 0");
        return false;
    }
    const uint64_t frames = data.m_framesInFile > 0 ? static_cast<uint64_t>(data.m_framesInFile) : 1;
    if (data.m_frameBytes == 0 ||
        data.GetRawFrames().GetBlockSize() != static_cast<int64_t>(data.m_frameBytes) ||
        frames > FramesTheFileCanHold(data) || frames > uint64_t{INT_MAX}) {
        Log("nombre de frames ou taille des frames incompatible avec le fichier");
        CloseFile(file);
        return false;
    }

    FileImageSource source(*file);
    ReadContext context;
    context.SetSyntax(data.m_srcSyntax);
    data.DeleteElt(tags::kPixelData); // a header read anew starts without pixel data
    IOD* pixels = nullptr;
    if (!source.SeekTo(image->m_position) || !data.ReadTagAndLength(source, context, pixels) ||
        !pixels->IsPixelData()) {
        if (pixels)
            data.RemoveLastElt();
        Log("error in reading Tag And Length 0");
        CloseFile(file);
        return false;
    }

    if (data.m_srcSyntax.IsEncapsulated()) {
        if (pixels->m_length != IOD::kUndefinedLength) {
            Log("this pixel data length should be 0xFFFFFFFF !!!");
            CloseFile(file);
            return false;
        }
        // Names the store every frame's code stream passes through; logs a missing SOP Instance UID.
        if (!data.PreparePixelStore(pixels, 0, "we can not alloc memory for pixel data 1")) {
            CloseFile(file);
            return false;
        }
        FragmentWalk walk;
        walk.frames = frames;
        FragmentTable table;
        const FragmentTable::End end = WalkFragments(source, context, walk, table);
        if (end == FragmentTable::End::BadTable || end == FragmentTable::End::TableBeyond ||
            table.offsetTable.size() % 4 != 0) {
            Log("encapsulated pixel data: the basic offset table cannot be read");
            CloseFile(file);
            return false;
        }
        if (table.frameStarts.size() != frames) {
            Log("encapsulated pixel data: the fragments cannot be matched to the frames");
            return false;
        }
        if (!MakeFrameItems(*pixels, table.offsetTable, frames))
            return false;
        data.m_frameTable = std::move(table);
    } else {
        if (pixels->m_length == IOD::kUndefinedLength) {
            Log("Impossible de lire correctement les pixels datas, fichier mal ecrit");
            CloseFile(file);
            return false;
        }
        data.m_firstFramePosition = static_cast<DWORD>(source.Tell());
    }

    // Frames are read where they lie in the file: of its memory image only the header stays.
    file->TrimImage(image->m_position);
    data.GetRawFrames().Clear();
    // The one raw block each frame is read or decoded into whole before it is converted (a frame that does
    // not fill it is never converted), so it is not cleared first.
    if (!data.GetRawFrames().ReserveToOverwrite(0))
        return false;
    data.m_frameLoaded.assign(static_cast<std::size_t>(frames), 0);
    // Frame-by-frame mode: the codecs decode the current frame's code stream only.
    data.m_framesOnDemandState = 1;
    data.m_currentFrameIndex = -1;
    data.m_currentFrameCount = 0;
    return true;
} catch (...) {
    Log("Exeption catcher dans PrepareFrameLoading");
    return false;
}

int LoadFrame(DcmData& data, int frameNumber, cFMM* file, ProgressCallback callback, void* datum,
              int /*atPixelData*/) try {
    // An image prepared whole holds every frame it has.
    if (data.m_frameLoaded.empty() && PixelsOf(data).GetDisplayReady())
        return frameNumber >= 1 && frameNumber <= data.GetNumberOfFrames() &&
                       PixelsOf(data).StoredFrames().ReadFrame(frameNumber)
                   ? 1
                   : 0;
    if (data.m_frameLoaded.empty() && !PrepareFrameLoading(data, file, callback, datum))
        return 0;
    if (frameNumber < 1 || static_cast<uint64_t>(frameNumber) > data.m_frameLoaded.size())
        return 0;
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    if (data.m_frameLoaded[index])
        return 1;
    data.m_currentFrameIndex = frameNumber - 1;

    cQuickRead* image = file ? file->GetImage() : nullptr;
    IOD* pixels = data.FindPixelData();
    BYTE* raw = data.GetRawFrames().GetFrame(1);
    if (!image || !image->m_data || !pixels || !raw) {
        LogFrame("frame %d : le fichier n'est plus ouvert", frameNumber);
        return 0;
    }
    const uint64_t fileSize = image->m_fileSize;
    FileImageSource source(*file);

    if (data.m_srcSyntax.IsEncapsulated()) {
        // The frame's fragments, each checked against the file when the table was made.
        std::size_t firstFragment = 0, lastFragment = 0;
        if (!data.m_frameTable.FrameFragments(index, firstFragment, lastFragment)) {
            LogFrame("frame %d : fragment hors du fichier", frameNumber);
            return 0;
        }
        const uint64_t total = data.m_frameTable.FrameBytes(index);
        if (total == 0 || total >= DcmData::kMemoryImageLimit) {
            LogFrame("frame %d : aucun fragment", frameNumber);
            return 0;
        }
        CMemory* store = data.PreparePixelStore(pixels, total, "we can not alloc memory for pixel data 3");
        if (!store)
            return 0;
        for (std::size_t k = firstFragment; k < lastFragment; ++k) {
            const FragmentTable::Fragment& fragment = data.m_frameTable.fragments[k];
            if (!source.SeekTo(fragment.position) || !source.CopyTo(*store, fragment.length)) {
                CloseFile(file);
                return 4;
            }
        }
        // The store holds this frame's code stream alone, as the one fragment of the frame's item.
        for (IOD* item = pixels->m_fragments ? pixels->m_fragments->m_next : nullptr; item;
             item = item->m_next) {
            item->m_length = item->m_lengthAsRead = 0;
            item->m_fragmentOffset = item->m_fragmentLength = 0;
        }
        IOD* item = FrameItem(*pixels, frameNumber);
        if (!item)
            return 0;
        item->m_length = item->m_lengthAsRead = static_cast<DWORD>(total);
        item->m_fragmentLength = static_cast<int32_t>(total);
        data.m_framesOnDemandState = 1;

        CMemory* native = TakeNativePixelData(data);
        if (!native)
            return 0;
        // The decoder sets the sample size of what it wrote, which may not be the one the header gave and the
        // frame's block was made for: such a frame is refused, never copied past its block.
        if (data.GetRawFrames().GetBlockSize() != static_cast<int64_t>(data.m_frameBytes)) {
            LogFrame("frame %d : les pixels decodes n'ont pas la taille annoncee par l'en-tete", frameNumber);
            return 0;
        }
        if (native->GetLength() < data.m_frameBytes)
            return 0;
        if (native->IsMemoryMode()) {
            if (!native->GetData())
                return 0;
            std::memcpy(raw, native->GetData(), data.m_frameBytes);
        } else if (!native->SeekRead(0, 0) || !native->Read(raw, static_cast<uint32_t>(data.m_frameBytes))) {
            return 0;
        }
    } else {
        const uint64_t offset = uint64_t{index} * data.m_frameBytes;
        const uint64_t at = uint64_t{data.m_firstFramePosition} + offset;
        if (offset + data.m_frameBytes > pixels->m_length || at + data.m_frameBytes > fileSize) {
            LogFrame("frame %d : hors des pixels data du fichier", frameNumber);
            return 0;
        }
        if (!source.SeekTo(at) || !source.Read(raw, data.m_frameBytes)) {
            CloseFile(file);
            return 4;
        }
        // OW is held little endian whatever the source.
        if (pixels->m_vr == VR_OW && data.m_srcSyntax.GetByteOrder() == XferSyntax::BigEndian)
            for (uint64_t i = 0; i + 1 < data.m_frameBytes; i += 2)
                std::swap(raw[i], raw[i + 1]);
    }

    Progress(callback, datum, 75);
    const uint64_t pixelCount = uint64_t{data.m_rows} * data.m_columns;
    if (!PrepareStoredFrames(data, data.GetRawFrames(), pixelCount * index, pixelCount * (index + 1), 1))
        return 0;
    ++data.m_currentFrameCount;
    data.m_frameLoadingSwitch = 1;
    PixelsOf(data).SetDisplayReady(1);
    data.m_frameLoaded[index] = 1;
    if (static_cast<uint64_t>(data.m_currentFrameCount) == data.m_frameLoaded.size()) {
        // Every frame is here: the file and the pixel data are no longer needed.
        data.GetRawFrames().Clear();
        const bool freed = data.FreePixelData();
        CloseFile(file);
        if (!freed)
            return 0;
    }
    Progress(callback, datum, 90);
    return 1;
} catch (...) {
    Log("Exeption catcher dans LoadFrame");
    return 0;
}
