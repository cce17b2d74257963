#include "pixels/StoredImageOrientation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pixels/BitmapRows.h"
#include "pixels/CBuffer.h"
#include "pixels/PixelState.h"

namespace {

bool IsTurn(ViewStep step) {
    return step == VIEW_ROTATE_LEFT || step == VIEW_ROTATE_RIGHT;
}

bool SameState(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Width and height of a frame whose pixels are in `state`.
void FrameSize(const DcmData& d, const char* state, uint64_t& width, uint64_t& height) {
    const bool swapped = IsQuarterTurnedState(state) != IsQuarterTurnedState(PixelsOf(d).GetOrientation());
    width = swapped ? d.m_rows : d.m_columns;
    height = swapped ? d.m_columns : d.m_rows;
}

// The block of frame n when it holds width x height pixels of bpp bytes.
BYTE* FrameBlock(DcmData& d, int frameNumber, uint64_t width, uint64_t height, int bpp) {
    BYTE* frame = PixelsOf(d).StoredFrames().GetFrame(frameNumber);
    const int64_t block = PixelsOf(d).StoredFrames().GetBlockSize();
    if (!frame || block <= 0 || width == 0 || height == 0 || bpp <= 0)
        return nullptr;
    return width * height * uint64_t(bpp) <= uint64_t(block) ? frame : nullptr;
}

BOOL RunStep(CBuffer& buffer, ViewStep step) {
    switch (step) {
    case VIEW_FLIP_VERTICAL:
        return buffer.FlipVertical();
    case VIEW_FLIP_HORIZONTAL:
        return buffer.FlipHorizontal();
    case VIEW_ROTATE_LEFT:
        return buffer.RotateLeft();
    case VIEW_ROTATE_RIGHT:
        return buffer.RotateRight();
    }
    return FALSE;
}

// One step on frame n of width x height pixels (updated for a turn).
bool StepFrame(DcmData& d, int frameNumber, ViewStep step, uint64_t& width, uint64_t& height) {
    const int bpp = StoredFrameBytesPerPixel(d);
    BYTE* frame = FrameBlock(d, frameNumber, width, height, bpp);
    if (!frame)
        return false;
    // Rows counted from the top turn the other way round in memory.
    ViewStep memoryStep = step;
    if (bpp == 3 && !IsStoredFrameInBitmapOrder(d, frameNumber) && IsTurn(step))
        memoryStep = step == VIEW_ROTATE_LEFT ? VIEW_ROTATE_RIGHT : VIEW_ROTATE_LEFT;
    CBuffer buffer(frame, bpp, static_cast<int>(width), static_cast<int>(height));
    if (!RunStep(buffer, memoryStep))
        return false;
    std::memcpy(frame, buffer.GetResult(), buffer.GetSize());
    if (IsTurn(step))
        std::swap(width, height);
    return true;
}

// A frame not loaded when the image turns is recorded as coming from the file. It comes in the file's
// layout ("LTRB"), but a grey frame's rows are put bottom-up by the preparation with the image's rows and
// columns as they are when it is loaded, which are those of the next step: every step brings the loaded
// frames into step first.
constexpr const char* kFromFile = "FILE";

bool ComesFromFile(const DcmData& d, int frameNumber) {
    return SameState(PixelsOf(d).GetFrameOrientation(frameNumber), kFromFile);
}

} // namespace

int StoredFrameBytesPerPixel(const DcmData& data) {
    switch (data.m_photometric) {
    case PHOTOMETRIC_PALETTE_COLOR:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YBR_FULL:
    case PHOTOMETRIC_YBR_RCT:
    case PHOTOMETRIC_YBR_ICT:
        return 3;
    case PHOTOMETRIC_MONOCHROME1:
    case PHOTOMETRIC_MONOCHROME2:
        return data.m_samplesPerPixel == 1 ? 2 : 0;
    default:
        return 0;
    }
}

bool IsStoredFrameLoaded(const DcmData& data, int frameNumber) {
    if (frameNumber < 1 || !PixelsOf(data).StoredFrames().ReadFrame(frameNumber))
        return false;
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    return data.m_frameLoaded.empty() || (index < data.m_frameLoaded.size() && data.m_frameLoaded[index]);
}

OrientationState StoredFrameOrientation(const DcmData& data, int frameNumber) {
    if (ComesFromFile(data, frameNumber))
        return OrientationState("LTRB");
    const OrientationState recorded = PixelsOf(data).GetFrameOrientation(frameNumber);
    return recorded.GetText()[0] ? recorded : OrientationState(PixelsOf(data).GetOrientation());
}

bool ForgetStoredFrameLayout(DcmData& data, int frameNumber) {
    if (frameNumber < 1)
        return false;
    PixelState& state = PixelsOf(data);
    if (state.IsColourFrameInBitmapOrder(frameNumber))
        state.MarkColourFrameInBitmapOrder(frameNumber, false);
    return state.SetFrameOrientation(frameNumber, kFromFile);
}

bool IsStoredFrameInBitmapOrder(const DcmData& data, int frameNumber) {
    return PixelsOf(data).IsColourFrameInBitmapOrder(frameNumber);
}

bool PutStoredFrameInBitmapOrder(DcmData& data, int frameNumber) {
    if (StoredFrameBytesPerPixel(data) != 3)
        return true;
    if (frameNumber < 1)
        return false;
    if (IsStoredFrameInBitmapOrder(data, frameNumber))
        return true;
    uint64_t width = 0, height = 0;
    FrameSize(data, StoredFrameOrientation(data, frameNumber), width, height);
    BYTE* frame = FrameBlock(data, frameNumber, width, height, 3);
    if (!frame)
        return false;
    // The record is made before the rows change, so that a frame converted is always marked.
    PixelState& state = PixelsOf(data);
    if (!state.MarkColourFrameInBitmapOrder(frameNumber, false))
        return false;
    ConvertColourRows(frame, width, height, 3);
    return state.MarkColourFrameInBitmapOrder(frameNumber, true);
}

bool BringStoredFrameIntoStep(DcmData& data, int frameNumber) {
    OrientationState state = StoredFrameOrientation(data, frameNumber);
    uint64_t width = 0, height = 0;
    FrameSize(data, state, width, height);
    if (ComesFromFile(data, frameNumber)) {
        if (!IsStoredFrameLoaded(data, frameNumber))
            return true; // still to come
        if (StoredFrameBytesPerPixel(data) == 2 && width != data.m_columns) {
            BYTE* frame = FrameBlock(data, frameNumber, width, height, 2);
            if (!frame)
                return false;
            // Rows put bottom-up with the turned image's sizes: back to the file's order, then bottom-up.
            FlipPixelRows(frame, data.m_columns, data.m_rows, 2);
            FlipPixelRows(frame, width, height, 2);
        }
        if (!PixelsOf(data).SetFrameOrientation(frameNumber, "LTRB"))
            return false;
    }
    if (SameState(state, PixelsOf(data).GetOrientation()))
        return PixelsOf(data).SetFrameOrientation(frameNumber, "");
    if (!IsKnownOrientationState(state) || !IsKnownOrientationState(PixelsOf(data).GetOrientation()))
        return false;
    ViewStep steps[4];
    int count = 0;
    ViewStep some[2];
    const int back = OrientationTransformSteps(OrientationStateToTransform(state, false), some);
    for (int i = 0; i < back; ++i)
        steps[count++] = some[i];
    const int forth =
        OrientationTransformSteps(OrientationStateToTransform(PixelsOf(data).GetOrientation(), true), some);
    for (int i = 0; i < forth; ++i)
        steps[count++] = some[i];
    char letters[5];
    std::memcpy(letters, state.GetText(), sizeof letters);
    for (int i = 0; i < count; ++i) {
        if (!StepFrame(data, frameNumber, steps[i], width, height)) {
            // Part way: the frame is in the state reached so far.
            PixelsOf(data).SetFrameOrientation(frameNumber, letters);
            return false;
        }
        ApplyViewStepToLetters(letters, steps[i]);
    }
    return PixelsOf(data).SetFrameOrientation(frameNumber, "");
}

bool StoredImageStep(DcmData& data, ViewStep step, bool bitmapOrder) {
    const int bpp = StoredFrameBytesPerPixel(data);
    const uint64_t pixels = uint64_t{data.m_rows} * data.m_columns;
    if (bpp == 0 || pixels == 0 || !IsKnownOrientationState(PixelsOf(data).GetOrientation()))
        return false;
    const uint32_t count = std::min<uint32_t>(PixelsOf(data).StoredFrames().GetCount(), INT32_MAX);
    // Positions that may be loaded later keep a record of the layout they will come in.
    const std::size_t positions = std::max<std::size_t>(count, data.m_frameLoaded.size());
    if (!PixelsOf(data).ReserveFrameOrientations(positions))
        return false;

    for (uint32_t n = 1; n <= count; ++n) {
        const int frame = static_cast<int>(n);
        if (!IsStoredFrameLoaded(data, frame))
            continue;
        if (bitmapOrder)
            PutStoredFrameInBitmapOrder(data, frame);
        if (!BringStoredFrameIntoStep(data, frame))
            return false;
    }

    // The mask is turned aside and put back once the frames are done, so a failure leaves it aligned.
    std::unique_ptr<CBuffer> mask;
    if (PixelsOf(data).GetShutterPresent() && PixelsOf(data).GetShutterMask().size() == pixels) {
        mask =
            std::make_unique<CBuffer>(PixelsOf(data).GetShutterMask().data(), 1, data.m_columns, data.m_rows);
        if (!RunStep(*mask, step))
            return false;
    }

    char before[5];
    std::memcpy(before, PixelsOf(data).GetOrientation(), sizeof before);
    bool any = false;
    for (uint32_t n = 1; n <= count; ++n) {
        const int frame = static_cast<int>(n);
        if (!IsStoredFrameLoaded(data, frame))
            continue;
        uint64_t width = data.m_columns, height = data.m_rows;
        if (StepFrame(data, frame, step, width, height)) {
            any = true;
        } else if (!any) {
            return false; // nothing changed yet
        } else {
            PixelsOf(data).SetFrameOrientation(frame, before);
        }
    }
    if (!any)
        return false;

    if (mask)
        PixelsOf(data).SetShutterMask(
            std::vector<BYTE>(mask->GetResult(), mask->GetResult() + mask->GetSize()));
    char after[5];
    std::memcpy(after, before, sizeof after);
    ApplyViewStepToLetters(after, step);
    PixelsOf(data).SetOrientation(after);
    if (IsTurn(step))
        std::swap(data.m_rows, data.m_columns);
    for (std::size_t i = 0; i < positions; ++i)
        if (!IsStoredFrameLoaded(data, static_cast<int>(i + 1)))
            PixelsOf(data).SetFrameOrientation(static_cast<int>(i + 1), kFromFile);
    return true;
}
