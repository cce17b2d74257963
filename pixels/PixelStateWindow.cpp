// PixelState: the display buffers of monochrome frames (the window chosen for a frame, the kernel arguments,
// the monitor correction) and the release of the work buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/DisplayBufferLayout.h"
#include "pixels/MonitorCorrection.h"
#include "pixels/PixelState.h"
#include "pixels/WindowKernels.h"

namespace {

// Turns a stored grey frame into display samples. GetDisplayBuffer records the layout, sizes one
// of two member vectors, picks the window and returns a pointer into that vector, which dangles
// once the vector is resized or freed. ApplyWindowInto runs the kernel for it and for ApplyWindow,
// which windows again into the vector already held and so relies on the layout recorded earlier.
// Colour frames branch off to their own functions. m_displayGeneration goes up wherever the grey
// path refills or frees the vectors.
bool IsMonochrome(PhotometricCode code) {
    return code == PHOTOMETRIC_MONOCHROME1 || code == PHOTOMETRIC_MONOCHROME2;
}

// A stored frame of the dataset as a view; empty when the list's blocks cannot hold a frame.
ConstImageView StoredView(const DcmData& d, const CFrameBufferList& frames, const BYTE* frame) {
    // Checked while still signed: a negative block size cast to uint64_t would become a huge byte
    // count and defeat the size check.
    const int64_t block = frames.GetBlockSize();
    if (!frame || block <= 0)
        return {};
    return ConstImageView::Make(SampleFormat::S16, d.m_columns, d.m_rows, d.m_columns, frame,
                                static_cast<uint64_t>(block));
}

// Swapping with a temporary gives the storage back at once; clear() would keep the capacity
// allocated.
template <class Vector> void FreeVector(Vector& v) {
    Vector().swap(v);
}

} // namespace

// The byte count comes from the vector's real size, not from the layout: 1000 WORDs give 2000
// bytes. The view points into the vector, so it must be made again after any resize.
ImageView PixelState::DisplayView(bool deep, uint32_t columns, uint32_t rows, uint64_t stride) {
    return deep ? ImageView::Make(SampleFormat::U16, columns, rows, stride,
                                  reinterpret_cast<BYTE*>(m_display16.data()),
                                  uint64_t{m_display16.size()} * sizeof(WORD))
                : ImageView::Make(SampleFormat::U8, columns, rows, stride, m_display8.data(),
                                  m_display8.size());
}

// Null means no buffer, yet members may have changed by then: the layout is recorded before the
// depth and the frames are checked. A grey window that merely fails to apply still returns the
// buffer.
BYTE* PixelState::GetDisplayBuffer(int frameNumber, int useFileWindow, int rowStride, int paddedSize,
                                   int paddedFlag) {
    try {
        if (!IsMonochrome(m_data.m_photometric)) {
            const BYTE* frame = m_storedFrames.ReadFrame(frameNumber);
            if (!frame)
                return nullptr;
            // Centre 127 with width 255 counts as the neutral colour window, and width 0 as no
            // window: 127/255 and 100/0 are copied, 100/255 is windowed.
            if ((m_displayCenter != 127 || m_displayWidth != 255) && m_displayWidth != 0)
                return WindowColourFrame(frame, rowStride, paddedSize, paddedFlag);
            return CopyColourFrame(frame, rowStride, paddedSize, paddedFlag);
        }

        DisplayLayout layout;
        if (!MakeDisplayLayout(rowStride, paddedSize, paddedFlag, m_data.m_rows, m_data.m_columns, layout))
            return nullptr;
        // ApplyWindow later rebuilds its stride from these recorded values.
        RecordDisplayLayout(layout.paddedFlag, layout.rowStride, layout.paddedSize);
        if (m_displayDepth < 8 || m_displayDepth > 16) {
            FreeVector(m_display8);
            FreeVector(m_display16);
            ++m_displayGeneration;
            return nullptr;
        }
        const bool deep = m_displayDepth > 8;

        // A frame not loaded (on demand, released) or a mask number beyond the frames gives no buffer.
        const BYTE* frame = m_storedFrames.ReadFrame(frameNumber);
        if (!StoredView(m_data, m_storedFrames, frame).IsValid())
            return nullptr;
        const MaskSubtractionEntry* entry = GetSubtractionEntry(m_data, frameNumber);
        const BYTE* mask = nullptr;
        if (entry) {
            // Mask frames count from 1. A lower number becomes a null mask and ends the call
            // before the display vectors are touched.
            mask = entry->m_maskFrame >= 1 ? m_storedFrames.ReadFrame(entry->m_maskFrame) : nullptr;
            if (!StoredView(m_data, m_storedFrames, mask).IsValid())
                return nullptr;
        }
        // Read before HoldDisplaySamples can change the size. If 100 samples were held and the
        // vector grows to 150, a failed window clears from index 100 on.
        const std::size_t held = deep ? m_display16.size() : m_display8.size();
        ++m_displayGeneration;
        if (deep ? !HoldDisplaySamples(m_display16, layout) : !HoldDisplaySamples(m_display8, layout))
            return nullptr;
        // The kernel writes into the buffer handed to it, laid out as just recorded.
        const ImageView output = DisplayView(deep, m_data.m_columns, m_data.m_rows, layout.stride);

        const bool fileWindow = useFileWindow && HasFileWindow(m_data);
        bool windowed = false;
        if (entry) {
            // The subtraction is always windowed around 0.
            const int mode = entry->m_shift1 == 0.0f && entry->m_shift2 == 0.0f
                                 ? WINDOW_MODE_SUBTRACTION
                                 : WINDOW_MODE_SHIFTED_SUBTRACTION;
            const double width = fileWindow ? m_data.m_fileWindowWidthValue : m_displayWidth;
            windowed = ApplyWindowInto(output, nullptr, 0.0, width, frame, mask, mode, entry->m_shift1,
                                       entry->m_shift2);
            if (fileWindow) {
                m_displayCenter = TruncatedWindowValue(m_data.m_fileWindowCenterValue);
                m_displayWidth = TruncatedWindowValue(m_data.m_fileWindowWidthValue);
            }
        } else if (fileWindow) {
            // With the high bit offset the centre moves down by 32768, so a file centre of 33000
            // becomes 232. m_displayCenter is set from the moved value, so a later call without
            // the file window stays on the same scale.
            const double centre = m_data.m_fileWindowCenterValue - (m_data.m_highBitOffset ? 32768.0 : 0.0);
            windowed = ApplyWindowInto(output, frame, centre, m_data.m_fileWindowWidthValue, nullptr, nullptr,
                                       WINDOW_MODE_PLAIN_FILE, 0.0f, 0.0f);
            m_displayCenter = TruncatedWindowValue(centre);
            m_displayWidth = TruncatedWindowValue(m_data.m_fileWindowWidthValue);
        } else {
            windowed = ApplyWindowInto(output, frame, m_displayCenter, m_displayWidth, nullptr, nullptr,
                                       WINDOW_MODE_PLAIN, 0.0f, 0.0f);
        }
        // A window that could not be applied wrote nothing: what the buffer gained shows black.
        if (!windowed) {
            if (deep)
                ClearDisplaySamplesFrom(m_display16, held);
            else
                ClearDisplaySamplesFrom(m_display8, held);
        }
        return deep ? reinterpret_cast<BYTE*>(m_display16.data()) : m_display8.data();
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans GetDisplayBuffer");
        return nullptr;
    }
}

bool PixelState::ApplyWindow(const BYTE* source, double centre, double width, const BYTE* live,
                             const BYTE* mask, int mode, float shift1, float shift2) {
    const bool deep = m_displayDepth > 8;
    // A negative stride would turn into an enormous unsigned one in the cast below.
    if (m_paddedFlag && m_rowStride <= 0)
        return false;
    const uint64_t stride = m_paddedFlag ? static_cast<uint64_t>(m_rowStride) : m_data.m_columns;
    ++m_displayGeneration;
    return ApplyWindowInto(DisplayView(deep, m_data.m_columns, m_data.m_rows, stride), source, centre, width,
                           live, mask, mode, shift1, shift2);
}

// The output must have been made for the current m_displayDepth, which is read again here.
// Exceptions end here as false, so GetDisplayBuffer can still return its buffer.
bool PixelState::ApplyWindowInto(const ImageView& output, const BYTE* source, double centre, double width,
                                 const BYTE* live, const BYTE* mask, int mode, float shift1, float shift2) {
    try {
        // Only an exact zero width stops here; a negative one goes on to ComputeWindowBounds,
        // which may refuse it.
        if (width == 0.0 || !IsMonochrome(m_data.m_photometric))
            return false;
        const int depth = m_displayDepth;
        WindowBounds bounds;
        if (depth < 1 || !ComputeWindowBounds(centre, width, depth, bounds))
            return false;
        const bool deep = depth > 8;
        const uint32_t rows = m_data.m_rows;
        const uint32_t columns = m_data.m_columns;

        WindowKernelArgs args;
        // Only the views the mode uses are filled, which is why callers pass null for the others.
        if (mode == WINDOW_MODE_SUBTRACTION || mode == WINDOW_MODE_SHIFTED_SUBTRACTION) {
            args.live = StoredView(m_data, m_storedFrames, live);
            args.mask = StoredView(m_data, m_storedFrames, mask);
        } else {
            args.source = StoredView(m_data, m_storedFrames, source);
        }
        args.upper = bounds.upper;
        args.lower = bounds.lower;
        args.slope = bounds.slope;
        // Widened before multiplying: 70000 x 70000 is 4.9 billion, more than 32 bits hold.
        args.pixelCount = uint64_t{rows} * columns;
        args.rows = rows;
        args.columns = columns;
        args.rowStride = output.Stride();
        args.mode = mode;
        args.output = output;
        // A mask that no longer matches the frame is not applied rather than read past its end.
        if (m_shutterPresent && m_shutterMask.size() >= args.pixelCount) {
            args.shutterMask = ConstImageView::Make(SampleFormat::U8, columns, rows, columns,
                                                    m_shutterMask.data(), m_shutterMask.size());
            args.shutterFlag = 1;
        }
        // Up to depth 8 the samples are bytes and the kernel is told 8; depth 12 is passed as 12.
        args.outputDepth = deep ? depth : 8;
        args.shift1 = shift1;
        args.shift2 = shift2;
        args.highBitOffset = m_data.m_highBitOffset;
        // MONOCHROME1 shows its lowest values white, so it is inverted unless m_invert is set;
        // MONOCHROME2 is inverted only when it is set.
        args.inverted = m_data.m_photometric == PHOTOMETRIC_MONOCHROME1 ? !m_invert : m_invert != 0;
        if (!RunWindowKernel(args))
            return false;

        // The correction changes the finished 8-bit samples in place, so it must follow the
        // kernel. The calibration is read only when the first two tests pass.
        if (!deep && !m_data.m_printMark && ReadMonitorCalibration() == 0)
            ApplyMonitorCorrection(args.output);
        return true;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans ApplyWindow");
        return false;
    }
}

// Pointers returned earlier by GetDisplayBuffer dangle after this. The recorded layout stays, but
// ApplyWindow has no samples to write to until GetDisplayBuffer sizes a vector again.
int PixelState::FreeDisplayBuffers() {
    ++m_displayGeneration;
    FreeVector(m_display8);
    FreeVector(m_display16);
    return 1;
}

// Stored frames and the shutter mask are kept, so GetDisplayBuffer can build the picture again.
int PixelState::FreeWorkBuffers() {
    ++m_displayGeneration;
    FreeVector(m_display8);
    FreeVector(m_display16);
    FreeVector(m_overlayBuffer);
    FreeVector(m_annotationImage);
    return 1;
}
