#pragma once
// The pixel state of one dataset: its stored frames, the display buffers with their layout and window, the
// inversion, the OrientationState of the stored image and of each frame, the display shutter and its mask.
// The dataset holds it (DcmData::GetPixels) and the pipeline reaches it through PixelsOf; only its members
// write it. It reads the dataset's image attributes (rows, columns, photometric kind, file window) and never
// writes them.
//
// The display buffers belong to the state; every write of them (a window applied, a colour frame copied,
// buffers freed) advances the display generation, so a display bitmap over them knows when its bits are no
// longer the picture it made.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dicomlib/CFrameBufferList.h"
#include "dicomlib/DatasetPixels.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/OrientationState.h"
#include "dicomlib/ShutterKind.h"
#include "dicomlib/UninitializedAllocator.h"

struct DisplayLayout;
#include "pixels/ImageView.h"
#include "platform/win32/wintypes.h"

class PixelState final : public DatasetPixels {
public:
    explicit PixelState(const DcmData& data) : m_data(data) {}
    ~PixelState() override = default;

    // ---- DatasetPixels
    void Clear() override;
    void SizeStoredFrames(int64_t blockSize) override { m_storedFrames.SetBlockSize(blockSize); }
    void DropShutter(bool withGeometry) override;
    void SetRectangularShutter(int32_t left, int32_t right, int32_t top, int32_t bottom) override;
    void SetCircularShutter(int32_t centreX, int32_t centreY, int32_t radius) override;
    void SetPolygonalShutter(std::vector<ShutterVertex> vertices) override;
    // The display window and depth, the orientation and the prepared flag; the display buffers freed and
    // their layout forgotten; with withFirstFrame the stored frames a copy of the other's frame 1 (none when
    // it has none).
    void CopyViewStateFrom(const DatasetPixels& from, bool withFirstFrame) override;

    // ---- stored frames: frames after photometric conversion and rescale. The preparation steps, the
    // turns and the frame loaders write their blocks through the list.
    CFrameBufferList& StoredFrames() { return m_storedFrames; }
    const CFrameBufferList& StoredFrames() const { return m_storedFrames; }
    // The frames held are prepared for display.
    int32_t GetDisplayReady() const { return m_displayReady; }
    void SetDisplayReady(int32_t ready) { m_displayReady = ready; }
    // Colour stored frame n (from 1) is in bitmap order: a frame is prepared in file order and turned at
    // most once. Marking grows the record; false when out of memory.
    bool IsColourFrameInBitmapOrder(int frameNumber) const;
    bool MarkColourFrameInBitmapOrder(int frameNumber, bool inOrder);
    void ForgetColourFrameOrder() { m_colourFrameInBitmapOrder.clear(); }

    // ---- display buffers (PixelStateWindow.cpp, PixelStateColourWindow.cpp)
    // The display buffer of stored frame n (from 1): colour bytes for colour images, else the window (the
    // file's when useFileWindow is set and the file has one, else the display window; subtraction around 0
    // for a subtracted frame) applied into the 8-bit buffer (output depth 8) or the 16-bit buffer (9 to
    // 16). With paddedFlag the rows lie rowStride samples apart in a buffer of paddedSize samples. Null for
    // a missing frame or mask frame, a layout that cannot hold the frame, or an output depth outside 8 to 16
    // (both buffers are then freed). A buffer grows when a call needs more.
    BYTE* GetDisplayBuffer(int frameNumber, int useFileWindow, int rowStride, int paddedSize, int paddedFlag);
    // Applies a window to stored frames (blocks of the stored frames): `source` in the plain modes (-1,
    // 255), live - mask in the subtraction modes (1 unshifted, 0 shifted by shift1 columns and shift2 rows),
    // into the display buffer of the output depth laid out as the last GetDisplayBuffer recorded; then the
    // monitor correction. True when a kernel ran; false for a width of 0, a colour image, or frames or a
    // buffer that do not hold the frame.
    bool ApplyWindow(const BYTE* source, double centre, double width, const BYTE* live, const BYTE* mask,
                     int mode, float shift1, float shift2);
    // A colour stored frame copied (complemented when inverted) into the 8-bit buffer, or mapped through the
    // 256-entry table of the display window; null when the frame or the layout cannot hold the image.
    BYTE* CopyColourFrame(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag);
    BYTE* WindowColourFrame(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag);
    // Frees both display buffers, the overlay work buffer and the annotation image; 1.
    int FreeWorkBuffers();
    // Frees both display buffers alone (the next display windows the frame again); 1.
    int FreeDisplayBuffers();
    // The first `count` bytes of the 8-bit buffer complemented (an inversion shown without windowing again);
    // the bytes complemented, 0 when the buffer is shorter.
    uint64_t ComplementDisplay8(uint64_t count);
    // Advances with every write of a display buffer.
    uint64_t GetDisplayGeneration() const { return m_displayGeneration; }
    // The row layout of the display buffers, as the last display-buffer call asked for it: padded or not,
    // the samples from one row to the next and the buffer's samples (0, -1 and -1 until a call records one;
    // 0 for the last two when unpadded).
    void RecordDisplayLayout(int32_t paddedFlag, int32_t rowStride, int32_t paddedSize) {
        m_paddedFlag = paddedFlag;
        m_rowStride = rowStride;
        m_paddedSize = paddedSize;
    }
    int32_t GetPaddedFlag() const { return m_paddedFlag; }
    int32_t GetRowStride() const { return m_rowStride; }
    int32_t GetPaddedSize() const { return m_paddedSize; }
    // The display window (127 and 255 until one is chosen), which GetDisplayBuffer applies without the file
    // window; the overlay texts show it.
    int32_t GetDisplayCenter() const { return m_displayCenter; }
    int32_t GetDisplayWidth() const { return m_displayWidth; }
    void SetDisplayWindow(int32_t centre, int32_t width) {
        m_displayCenter = centre;
        m_displayWidth = width;
    }
    // Bits of a windowed grey sample: 8, or 9 to 16 into the 16-bit buffer.
    BYTE GetDisplayDepth() const { return m_displayDepth; }
    void SetDisplayDepth(BYTE depth) { m_displayDepth = depth; }
    // The display buffers as the last display-buffer call left them: 8-bit grey or colour bytes, 16-bit
    // windowed samples; empty once freed. A view lasts until the next call.
    std::span<const BYTE> GetDisplay8() const { return m_display8; }
    std::span<const WORD> GetDisplay16() const { return m_display16; }

    // ---- inversion and orientation
    int32_t GetInvert() const { return m_invert; }
    void SetInvert(int32_t invert) { m_invert = invert; }
    // The OrientationState of the stored image, "LTRB" until it is turned.
    const char* GetOrientation() const { return m_orientation; }
    void SetOrientation(const char* state);
    // The OrientationState of stored frames, by position, whose pixels are not in the image's orientation;
    // "FILE" for a frame not loaded when the image was last turned or mirrored, which comes as the file lays
    // it out. An empty state, or a position past the end, is in the image's orientation. The display bitmap
    // brings a frame to it before it shows or turns it, so every frame of a turned multi-frame image is shown
    // turned.
    // The state recorded for stored frame n (from 1); an empty state for a frame in the image's orientation.
    OrientationState GetFrameOrientation(int frameNumber) const;
    // Records the state of stored frame n (an empty one: in the image's orientation), the positions before
    // it recorded empty. False for a frame number below 1 or no memory for the record.
    bool SetFrameOrientation(int frameNumber, const char* state);
    // A record (empty) for every position up to `positions`; false when out of memory.
    bool ReserveFrameOrientations(std::size_t positions);

    // ---- display shutter (PixelStateShutters.cpp)
    // Reads the Display Shutter module of a monochrome image into the shutter geometry, builds the mask and
    // fills the hidden pixels of stored frame 1. 2 when a mask was built, else 1.
    int ReadDisplayShutters();
    BYTE GetShutterPresent() const { return m_shutterPresent; }
    BYTE GetShutterKind() const { return m_shutterKind; } // ShutterKind
    int32_t GetShutterLeft() const { return m_shutterLeft; }
    int32_t GetShutterRight() const { return m_shutterRight; }
    int32_t GetShutterTop() const { return m_shutterTop; }
    int32_t GetShutterBottom() const { return m_shutterBottom; }
    int32_t GetShutterCenterX() const { return m_shutterCenterX; }
    int32_t GetShutterCenterY() const { return m_shutterCenterY; }
    int32_t GetShutterRadius() const { return m_shutterRadius; }
    const std::vector<ShutterVertex>& GetShutterPolygon() const { return m_shutterPolygon; }
    // One byte per pixel of the stored image (rows as stored), 0 where the shutter hides it; empty when no
    // mask was built.
    const std::vector<BYTE>& GetShutterMask() const { return m_shutterMask; }
    // Replaces the mask by one of rows x columns bytes (the mask turned with the image); false, nothing
    // changed, for another size.
    bool SetShutterMask(std::vector<BYTE> mask);

private:
    // The colour frame's layout checked, recorded and held by the 8-bit buffer, whose start it returns (null
    // when the frame or the layout cannot hold the image); rowBytes set.
    BYTE* BeginColourDisplay(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag,
                             DisplayLayout& layout, uint64_t& rowBytes);
    // Tests reach the buffers directly to set up the stale bytes the members guard against.
    friend struct DcmDataTestAccess;

    // The window into `output`, a view of one of the display buffers.
    bool ApplyWindowInto(const ImageView& output, const BYTE* source, double centre, double width,
                         const BYTE* live, const BYTE* mask, int mode, float shift1, float shift2);
    // A view of the 16-bit (deep) or the 8-bit display buffer, rows `stride` samples apart; empty when the
    // buffer cannot hold them.
    ImageView DisplayView(bool deep, uint32_t columns, uint32_t rows, uint64_t stride);
    void ResetDisplay();

    const DcmData& m_data; // the dataset that holds this state

    CFrameBufferList m_storedFrames;
    int32_t m_displayReady = 0;
    std::vector<BYTE> m_colourFrameInBitmapOrder; // one flag per colour stored frame

    // Display buffers grow unset: the window writes them.
    std::vector<BYTE, UninitializedAllocator<BYTE>> m_display8;
    std::vector<WORD, UninitializedAllocator<WORD>> m_display16;
    std::vector<BYTE> m_overlayBuffer;
    std::vector<BYTE> m_annotationImage;
    uint64_t m_displayGeneration = 0;
    int32_t m_paddedFlag = 0;
    int32_t m_rowStride = -1;
    int32_t m_paddedSize = -1;
    int32_t m_displayCenter = 127;
    int32_t m_displayWidth = 255;
    BYTE m_displayDepth = 8;

    int32_t m_invert = 0;
    char m_orientation[5] = {'L', 'T', 'R', 'B', '\0'}; // OrientationState of the stored image
    std::vector<OrientationState> m_frameOrientation;   // by stored position

    BYTE m_shutterPresent = 0;
    BYTE m_shutterKind = 0; // ShutterKind: 0 none, 1 rectangular, 2 circular, 3 polygonal
    int32_t m_shutterLeft = 0;
    int32_t m_shutterRight = 0;
    int32_t m_shutterTop = 0;
    int32_t m_shutterBottom = 0;
    int32_t m_shutterCenterX = 0;
    int32_t m_shutterCenterY = 0;
    int32_t m_shutterRadius = 0;
    std::vector<ShutterVertex> m_shutterPolygon;
    std::vector<BYTE> m_shutterMask; // one byte per pixel, 0 hidden
};

// The pixel state of a dataset; every dataset has one in a program that links the pipeline.
inline PixelState& PixelsOf(DcmData& data) {
    return static_cast<PixelState&>(*data.GetPixels());
}
inline const PixelState& PixelsOf(const DcmData& data) {
    return static_cast<const PixelState&>(*data.GetPixels());
}
