// PixelState: its life with the dataset, the view state copied between datasets, orientations and the
// shutter set in memory.
#include "pixels/PixelState.h"

#include <cstring>
#include <exception>
#include <utility>

namespace {

// Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
template <class Vector> void FreeVector(Vector& v) {
    Vector().swap(v);
}

} // namespace

// The generation goes up and is not reset, so a bitmap made over the freed buffers can tell they
// are gone. Window, depth and inversion survive this call.
void PixelState::ResetDisplay() {
    FreeVector(m_display8);
    FreeVector(m_display16);
    FreeVector(m_overlayBuffer);
    FreeVector(m_annotationImage);
    ++m_displayGeneration;
    m_paddedFlag = 0;
    m_rowStride = -1;
    m_paddedSize = -1;
}

void PixelState::Clear() {
    m_storedFrames.Clear();
    ResetDisplay();
    m_displayCenter = 127;
    m_displayWidth = 255;
    m_displayDepth = 8;
    m_invert = 0;
    std::memcpy(m_orientation, "LTRB", 5);
    FreeVector(m_frameOrientation);
    FreeVector(m_colourFrameInBitmapOrder);
    m_displayReady = 0;
    m_shutterPresent = m_shutterKind = SHUTTER_NONE;
    FreeVector(m_shutterPolygon);
    FreeVector(m_shutterMask);
}

void PixelState::CopyViewStateFrom(const DatasetPixels& other, bool withFirstFrame) {
    const auto& from = static_cast<const PixelState&>(other);
    // A copy onto itself would free its own display buffers and reinitialise the stored frames
    // before frame 1 is read from them.
    if (&from == this)
        return;
    m_displayReady = from.m_displayReady;
    m_displayCenter = from.m_displayCenter;
    m_displayWidth = from.m_displayWidth;
    std::memcpy(m_orientation, from.m_orientation, sizeof m_orientation);
    // The copy gets no display buffer: the host windows it when it shows it.
    ResetDisplay();
    if (!withFirstFrame)
        return;
    m_storedFrames.Init();
    const BYTE* frame = from.m_storedFrames.ReadFrame(1);
    const int64_t size = from.m_storedFrames.GetBlockSize();
    if (!frame || size <= 0)
        return;
    m_storedFrames.SetBlockSize(size);
    m_storedFrames.CopyBlocks(frame, static_cast<uint64_t>(size), 0);
}

bool PixelState::IsColourFrameInBitmapOrder(int frameNumber) const {
    // Frame 0 wraps to a huge index, so the number itself is tested before the index is used. A
    // frame beyond the record counts as not yet in bitmap order.
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    return frameNumber >= 1 && index < m_colourFrameInBitmapOrder.size() && m_colourFrameInBitmapOrder[index];
}

bool PixelState::MarkColourFrameInBitmapOrder(int frameNumber, bool inOrder) try {
    if (frameNumber < 1)
        return false;
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    // Marking frame 3 on an empty record makes three entries, with 0 for frames 1 and 2; a failed
    // allocation ends as false.
    if (m_colourFrameInBitmapOrder.size() <= index)
        m_colourFrameInBitmapOrder.resize(index + 1, 0);
    m_colourFrameInBitmapOrder[index] = inOrder ? 1 : 0;
    return true;
} catch (const std::exception&) {
    return false;
}

// The bytes are taken in one run, row padding included. A value of 10 becomes 245 and a second
// call restores it. m_invert is not touched, so the caller keeps it in step.
uint64_t PixelState::ComplementDisplay8(uint64_t count) {
    if (count > m_display8.size())
        return 0;
    for (uint64_t i = 0; i < count; ++i)
        m_display8[i] = static_cast<BYTE>(~m_display8[i]);
    ++m_displayGeneration;
    return count;
}

void PixelState::SetOrientation(const char* state) {
    if (!state)
        return;
    std::strncpy(m_orientation, state, sizeof m_orientation - 1);
    // strncpy writes no terminator when the text has four or more letters; longer text is cut to
    // four.
    m_orientation[sizeof m_orientation - 1] = '\0';
}

OrientationState PixelState::GetFrameOrientation(int frameNumber) const {
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    return frameNumber >= 1 && index < m_frameOrientation.size() ? m_frameOrientation[index]
                                                                 : OrientationState("");
}

bool PixelState::SetFrameOrientation(int frameNumber, const char* state) {
    if (frameNumber < 1)
        return false;
    const std::size_t index = static_cast<std::size_t>(frameNumber) - 1;
    if (index >= m_frameOrientation.size()) {
        // A position past the end already means the image's orientation, so success is reported
        // without growing the record.
        if (!state || !state[0])
            return true;
        if (!ReserveFrameOrientations(index + 1))
            return false;
    }
    m_frameOrientation[index].Set(state);
    return true;
}

// The record grows but does not shrink here; after reserving ahead, SetFrameOrientation calls
// within that range need no resize that could fail.
bool PixelState::ReserveFrameOrientations(std::size_t positions) try {
    if (m_frameOrientation.size() < positions)
        m_frameOrientation.resize(positions, OrientationState(""));
    return true;
} catch (const std::exception&) {
    return false;
}

bool PixelState::SetShutterMask(std::vector<BYTE> mask) {
    // Only the product is compared: 400 x 512 and 512 x 400 both give 204800, so the caller
    // answers for the row order.
    if (mask.size() != uint64_t{m_data.m_rows} * m_data.m_columns)
        return false;
    m_shutterMask = std::move(mask);
    return true;
}

void PixelState::DropShutter(bool withGeometry) {
    m_shutterKind = SHUTTER_NONE;
    m_shutterPresent = 0;
    // Without withGeometry the mask and polygon stay readable although the kind is none.
    if (!withGeometry)
        return;
    FreeVector(m_shutterMask);
    FreeVector(m_shutterPolygon);
}

// Like the other two shape setters, this changes geometry and kind only; the present flag and the
// mask stay as they were.
void PixelState::SetRectangularShutter(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    m_shutterLeft = left;
    m_shutterRight = right;
    m_shutterTop = top;
    m_shutterBottom = bottom;
    m_shutterKind = SHUTTER_RECTANGULAR;
}

void PixelState::SetCircularShutter(int32_t centreX, int32_t centreY, int32_t radius) {
    m_shutterCenterX = centreX;
    m_shutterCenterY = centreY;
    m_shutterRadius = radius;
    m_shutterKind = SHUTTER_CIRCULAR;
}

void PixelState::SetPolygonalShutter(std::vector<ShutterVertex> vertices) {
    m_shutterPolygon.swap(vertices);
    m_shutterKind = SHUTTER_POLYGONAL;
}
