// CDIBWrapper: life, the bitmap header, attaching datasets and raw pictures, frames and window.
#include "pixels/CDIBWrapper.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "pixels/BitmapRows.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "pixels/PreparedKind.h"
#include "pixels/StoredImageOrientation.h"
#include "pixels/WindowKernels.h"

namespace {

// 16-bit grey data is shown through an 8-bit display buffer: up to 16 bits count as 8.
int HeaderBitCount(const DcmData& d) {
    // One 2-byte grey sample gives 16 bits and so a depth of 8; three 1-byte samples give 24.
    const int bytes =
        HasThreeByteStoredPixels(d.m_image.photometric) ? 3 : int{d.m_image.samples} * d.m_bytesPerSample;
    const int bits = 8 * bytes;
    return bits <= 16 ? 8 : bits;
}

int ColourTableEntries(int bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 16:
        return 3;
    default:
        return 0;
    }
}

int ClampToInt(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

} // namespace

CDIBWrapper& GetPreparationBitmap() {
    // C++ initialises a function-local static once even when several threads make the first call
    // together.
    static CDIBWrapper bitmap;
    return bitmap;
}

CDIBWrapper::CDIBWrapper() {
    Reset();
    // The member default is FALSE and Reset does not touch this flag, so the value set here
    // survives later resets.
    m_buildGdiplusOnAttach = TRUE;
}

CDIBWrapper::~CDIBWrapper() {
    // Runs before the members are destroyed, so the GDI+ bitmap is gone before an owned dataset
    // takes the pixels below it away.
    Reset();
    DeleteGdiplusBitmap();
}

void CDIBWrapper::Reset() {
    if (m_dibSection) {
        DeleteObject(m_dibSection);
        m_dibSection = nullptr;
    }
    std::memset(&m_info, 0, sizeof m_info);
    // Drawing is ended while the DrawDib handle still exists; the close follows.
    EndDraw();
    if (m_drawDib) {
        DrawDibClose(m_drawDib);
        m_drawDib = nullptr;
    }
    m_lastDestWidth = m_lastDestHeight = 0;
    // No real source rectangle has its right and bottom edges at -1, so this stands for "nothing
    // prepared yet".
    m_lastSource = RECT{0, 0, -1, -1};
    m_drawDibPrepared = FALSE;
    m_colourCount = 0;
    m_sizeBits = m_sizeBytes = 0;
    m_padded = FALSE;
    m_paddedSize = m_paddedStride = 0;
    m_rememberedCenter = m_rememberedWidth = -1;
    m_orientation.Set("LTRB");
    m_pending.Set(kNoPendingState);
    m_bits = nullptr;
    DeleteGdiplusBitmap();
}

BOOL CDIBWrapper::SetUseDrawDib(BOOL on) {
    // Reduced to exactly TRUE or FALSE, so that another nonzero value compares equal to a TRUE
    // already set.
    on = on ? TRUE : FALSE;
    if (on == m_useDrawDib)
        return 1;
    if (!on) {
        EndDraw();
        if (m_drawDib)
            DrawDibClose(m_drawDib);
        m_drawDib = nullptr;
        m_drawDibPrepared = FALSE;
    }
    m_useDrawDib = on;
    return 1;
}

int CDIBWrapper::StoredBytesPerPixel(const DcmData& data) {
    return StoredFrameBytesPerPixel(data);
}

bool CDIBWrapper::IsColourPicture() const {
    // Goes by the header, not the dataset: a cleared header has depth 0 and counts as not colour.
    return m_info.header.biBitCount >= 24;
}

bool CDIBWrapper::BuildHeader(int width, int height, int bitCount) {
    // Everything is cleared before the checks, so a refused picture leaves biSize 0, which
    // BitsAreLive reads as nothing to paint.
    std::memset(&m_info, 0, sizeof m_info);
    m_sizeBits = m_sizeBytes = 0;
    m_padded = FALSE;
    m_paddedSize = m_paddedStride = 0;
    m_colourCount = 0;
    if (width <= 0 || height == 0 || bitCount <= 0)
        return false;
    const uint64_t w = static_cast<uint64_t>(width);
    // A negative height marks a top-down bitmap. It is negated in 64 bits because the smallest int
    // has no positive counterpart in 32.
    const uint64_t h = height < 0 ? uint64_t(-int64_t{height}) : uint64_t(height);
    // Rows are rounded up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes for 15 bytes of pixels.
    const uint64_t stride = (w * uint64_t(bitCount) + 31) / 32 * 4;
    const uint64_t padded = stride * h;
    const uint64_t bits = w * h * uint64_t(bitCount);
    // This limit also keeps the casts to int in BuildDisplayBuffer and to DWORD below free of
    // loss.
    if (padded > kMaxPictureBytes)
        return false;

    BITMAPINFOHEADER& b = m_info.header;
    b.biSize = sizeof(BITMAPINFOHEADER);
    b.biWidth = width;
    b.biHeight = height;
    b.biPlanes = 1;
    b.biBitCount = static_cast<WORD>(bitCount);
    b.biCompression = BI_RGB;
    b.biSizeImage = static_cast<DWORD>(padded);
    m_colourCount = ColourTableEntries(bitCount);
    // Entry i is grey level i, so a display byte is directly the brightness shown.
    if (bitCount == 8)
        for (int i = 0; i < 256; ++i)
            m_info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};

    m_sizeBits = bits;
    m_sizeBytes = bits / 8;
    // Sizes compared in bytes: a 3-pixel 8-bit row takes 3 bytes and is padded to 4.
    if (padded > m_sizeBytes) {
        m_padded = TRUE;
        m_paddedSize = padded;
        m_paddedStride = stride;
        // From here the sizes include the padding: 5 x 2 pixels at 24 bits go from 30 to 32 bytes.
        m_sizeBytes = padded;
        m_sizeBits = padded * 8;
    }
    return true;
}

BYTE* CDIBWrapper::BuildDisplayBuffer(int frameNumber, int windowChoice) {
    if (!m_data)
        return nullptr;
    DcmData& d = *m_data;
    // The header describes the picture as the dataset now is; a buffer of other dimensions is not ours.
    if (d.m_columns != m_info.header.biWidth || d.m_rows != m_info.header.biHeight)
        return nullptr;
    // The stored frame has to be in its final row order and orientation before display bytes are
    // derived from it.
    if (!PrepareFrame(frameNumber))
        return nullptr;
    PixelState& pixels = Pixels();
    BYTE* buffer =
        pixels.GetDisplayBuffer(frameNumber, windowChoice, m_padded ? static_cast<int>(m_paddedStride) : 0,
                                m_padded ? static_cast<int>(m_paddedSize) : 0, m_padded ? 1 : 0);
    // Only the 8-bit buffer is shown, and only when it holds the whole picture.
    const std::span<const BYTE> display8 = pixels.GetDisplay8();
    if (!buffer || buffer != display8.data() || display8.size() < m_info.header.biSizeImage)
        return nullptr;
    // The GDI+ bitmap lies over these bytes, so new content at the same address needs no new
    // bitmap; a different address does.
    if (buffer != m_bits)
        m_gdiplusCurrent = FALSE;
    m_bits = buffer;
    // Read after the buffer call, because that call may itself advance the generation.
    m_bitsGeneration = pixels.GetDisplayGeneration();
    return buffer;
}

bool CDIBWrapper::BitsAreLive() {
    if (!m_bits || !m_info.header.biSize)
        return false;
    if (!m_data)
        return true; // a raw picture's own section
    const DcmData& d = *m_data;
    // Nothing has written the display buffer since these bits were made from it.
    if (m_bitsGeneration == Pixels().GetDisplayGeneration() && d.m_columns == m_info.header.biWidth &&
        d.m_rows == m_info.header.biHeight)
        return true;
    // Another user of the dataset turned it or windowed its buffer again: the picture is the dataset's as it
    // is, and so are the view's letters.
    m_bits = nullptr;
    DeleteGdiplusBitmap();
    ClearPrepared();
    const char* state = Pixels().GetOrientation();
    // Compared before m_orientation is overwritten; afterwards a turn made by another view could
    // no longer be noticed.
    const bool turned = std::strcmp(m_orientation.GetText(), state) != 0;
    m_orientation.Set(state);
    const bool rebuilt = RebuildBitmap() && m_bits;
    // Done even when the rebuild failed, since the dataset is already turned. Null means that no
    // texts were handed in and only the linked ones follow.
    if (turned)
        SyncLabels(nullptr);
    return rebuilt;
}

BOOL CDIBWrapper::Attach(DcmData* data, int windowChoice) {
    if (!data)
        return 0;
    // Borrowed; a dataset owned before is deleted, unless it is this one again.
    if (m_ownedData.get() != data)
        m_ownedData.reset();
    return AttachDataset(data, windowChoice);
}

BOOL CDIBWrapper::AttachOwned(std::unique_ptr<DcmData> data, int windowChoice) {
    // Taken before the move below, which leaves data empty.
    DcmData* shown = data.get();
    if (!shown)
        return 0;
    if (m_ownedData.get() != shown)
        m_ownedData = std::move(data);
    return AttachDataset(shown, windowChoice);
}

BOOL CDIBWrapper::AttachDataset(DcmData* data, int windowChoice) {
    // Set first because Pixels() and BuildDisplayBuffer go through it. It stays set when a later
    // step returns 0, so a non-null GetDataset does not prove that there are bits.
    m_data = data;
    m_currentFrame = 1;
    m_multiFrame = data->GetNumberOfFrames() > 1 ? TRUE : FALSE;
    m_orientation.Set(PixelsOf(*data).GetOrientation());
    // The bits of the previous picture are dropped before any step that can fail, so a failed
    // attach cannot go on showing them.
    m_bits = nullptr;
    DeleteGdiplusBitmap();
    ClearPrepared();

    const int bitCount = HeaderBitCount(*data);
    // Only frames already loaded are converted here; later ones get their turn in PrepareFrame
    // when shown. The INT32_MAX bound keeps the cast of n to int valid and the loop finite.
    if (m_useDrawDib && bitCount == 24)
        for (uint32_t n = 1; n <= PixelsOf(*data).StoredFrames().GetCount() && n <= uint32_t{INT32_MAX}; ++n)
            if (IsStoredFrameLoaded(*data, static_cast<int>(n)))
                PutStoredFrameInBitmapOrder(*data, static_cast<int>(n));
    if (!BuildHeader(data->m_columns, data->m_rows, bitCount))
        return 0;
    if (!BuildDisplayBuffer(1, windowChoice))
        return 0;
    if (m_buildGdiplusOnAttach && !MakeGdiplusBitmap())
        return 0;
    return 1;
}

BOOL CDIBWrapper::RebuildBitmap() {
    if (!m_data)
        return 0;
    DcmData& d = *m_data;
    // A depth already in the header is kept. After a reset or a refused header it is 0 and is
    // worked out from the dataset again.
    const int bitCount = m_info.header.biBitCount ? m_info.header.biBitCount : HeaderBitCount(d);
    if (!BuildHeader(d.m_columns, d.m_rows, bitCount)) {
        m_bits = nullptr;
        DeleteGdiplusBitmap();
        return 0;
    }
    const int frame = m_multiFrame ? m_currentFrame : 1;
    // Window choice 0 keeps the window now set instead of returning to the file's.
    if (!BuildDisplayBuffer(frame, 0)) {
        // The old bits no longer match the header.
        m_bits = nullptr;
        DeleteGdiplusBitmap();
        return 0;
    }
    ClearPrepared();
    return MakeGdiplusBitmap() ? 1 : 0;
}

BOOL CDIBWrapper::SetRawImage(CDC* dc, int width, int height, const BYTE* pixels, int bitsPerPixel) {
    if (!pixels)
        return 0;
    // An owned dataset is deleted here, before the pixels are read, so the caller's block must not
    // lie inside it. The null m_data then marks a raw picture for BitsAreLive.
    m_ownedData.reset();
    m_data = nullptr;
    Reset();
    // A top-down (negative) height would make the copy size negative; pictures are bottom-up here.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 ||
        (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return 0;
    if (!BuildHeader(width, height, bitsPerPixel))
        return 0;

    void* sectionBits = nullptr;
    // With no file mapping passed, the system allocates the pixel memory and frees it when Reset
    // deletes the section.
    m_dibSection =
        CreateDIBSection(dc ? dc->GetSafeHdc() : nullptr, reinterpret_cast<const BITMAPINFO*>(&m_info),
                         DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!m_dibSection || !sectionBits) {
        m_dibSection = nullptr;
        return 0;
    }
    // Source rows are packed and section rows are aligned: at width 5 and 24 bits, reading
    // advances by 15 bytes and writing by 16.
    const uint64_t rowBytes = uint64_t(width) * uint64_t(bitsPerPixel) / 8;
    const uint64_t stride = (uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32 * 4;
    BYTE* out = static_cast<BYTE*>(sectionBits);
    for (uint64_t r = 0; r < uint64_t(height); ++r)
        std::memcpy(out + r * stride, pixels + r * rowBytes, rowBytes);
    // GDI may batch calls; the flush completes pending ones before the section's bits are used
    // directly.
    GdiFlush();
    m_bits = out;
    m_gdiplusCurrent = FALSE;
    return 1;
}

void CDIBWrapper::PrepareColourFrame(int frameNumber, DcmData* data) {
    // Of this object only m_useDrawDib is read, and the work is done on the dataset passed in.
    // That lets the shared preparation bitmap serve several threads, so no other member should be
    // written here.
    if (!data || !m_useDrawDib || frameNumber <= 1 || StoredBytesPerPixel(*data) != 3)
        return;
    // Either condition is enough: a display window that is the identity or has width 0, or a file
    // that gives neither centre nor width.
    const bool identity =
        (PixelsOf(*data).GetDisplayCenter() == 127 && PixelsOf(*data).GetDisplayWidth() == 255) ||
        PixelsOf(*data).GetDisplayWidth() == 0;
    const bool noFileWindow =
        data->m_fileWindowCenterValue == DcmData::kUnset && data->m_fileWindowWidthValue == DcmData::kUnset;
    if (identity || noFileWindow)
        PutStoredFrameInBitmapOrder(*data, frameNumber);
}

BOOL CDIBWrapper::SetFrame(int frameNumber) {
    if (!m_data || !m_multiFrame || frameNumber == m_currentFrame)
        return 0;
    // The frame number changes only after the buffer was obtained, so number and bits stay in step
    // on failure.
    if (!BuildDisplayBuffer(frameNumber, 0))
        return 0;
    m_currentFrame = frameNumber;
    return 1;
}

BOOL CDIBWrapper::RefreshFrame(int frameNumber) {
    if (!m_data || IsColourPicture() || StoredBytesPerPixel(*m_data) != 2)
        return 0;
    // Unlike in SetFrame, the number is taken before the build and its outcome is not reported: 1
    // says only that the dataset holds 2-byte grey pixels.
    m_currentFrame = frameNumber;
    BuildDisplayBuffer(m_multiFrame ? frameNumber : 1, 0);
    return 1;
}

int CDIBWrapper::GetWindowWidth() const {
    return m_data ? Pixels().GetDisplayWidth() : 0;
}

int CDIBWrapper::GetWindowCenter() const {
    return m_data ? Pixels().GetDisplayCenter() : 0;
}

void CDIBWrapper::SetWindowWidth(int width) {
    // Centre and width are stored as a pair, so the other value is read back and passed along
    // unchanged.
    if (m_data)
        Pixels().SetDisplayWindow(Pixels().GetDisplayCenter(), width);
}

void CDIBWrapper::SetWindowCenter(int centre) {
    if (m_data)
        Pixels().SetDisplayWindow(centre, Pixels().GetDisplayWidth());
}

void CDIBWrapper::SetWindowLevel(int width, int centre) {
    if (!m_data || (Pixels().GetDisplayWidth() == width && Pixels().GetDisplayCenter() == centre))
        return;
    // The argument order turns round here: SetDisplayWindow takes the centre first, SetWindowLevel
    // the width.
    Pixels().SetDisplayWindow(centre, width);
    BuildDisplayBuffer(m_multiFrame ? m_currentFrame : 1, 0);
}

BOOL CDIBWrapper::DragWindowLevel(int x0, int y0, int x1, int y1, int frameNumber) {
    if (!m_data)
        return 0;
    DcmData& d = *m_data;
    PixelState& pixels = Pixels();
    // An original width of 4096 gives a step of 4, so dragging 10 pixels to the right widens the
    // window by 40. Below 2000 the step is 1.
    const int64_t step = d.m_fileWindowWidth / 1000 >= 1 ? d.m_fileWindowWidth / 1000 : 1;
    // Summed in 64 bits and then clamped, so an extreme drag stops at the int limits instead of
    // wrapping round.
    const int centre = ClampToInt(int64_t{pixels.GetDisplayCenter()} + (int64_t{y1} - y0) * step);
    int width = ClampToInt(int64_t{pixels.GetDisplayWidth()} + (int64_t{x1} - x0) * step);
    if (width < 3)
        width = 3;
    // Tested after the lower limit is applied: dragging further left at width 3 without vertical
    // movement counts as no change and costs no rebuild.
    if (centre == pixels.GetDisplayCenter() && width == pixels.GetDisplayWidth())
        return 0;
    pixels.SetDisplayWindow(centre, width);
    m_currentFrame = frameNumber;
    BuildDisplayBuffer(m_multiFrame ? frameNumber : 1, 0);
    ClearPrepared();
    return 1;
}

void CDIBWrapper::ResetWindowLevel() {
    if (!m_data)
        return;
    DcmData& d = *m_data;
    PixelState& pixels = Pixels();
    if (HasFileWindow(d)) {
        pixels.SetDisplayWindow(TruncatedWindowValue(d.m_fileWindowCenterValue),
                                TruncatedWindowValue(d.m_fileWindowWidthValue));
    } else if (d.m_fileWindowCenter == DcmData::kUnset && d.m_fileWindowWidth == DcmData::kUnset) {
        // This branch records the window on screen and leaves it as it is; the other two replace
        // it.
        d.KeepShownWindowAsFileWindow(pixels.GetDisplayCenter(), pixels.GetDisplayWidth());
    } else {
        pixels.SetDisplayWindow(d.m_fileWindowCenter, d.m_fileWindowWidth);
    }
    // Read back from the pixel state, so the remembered pair is the window in force after
    // whichever branch ran.
    m_rememberedCenter = pixels.GetDisplayCenter();
    m_rememberedWidth = pixels.GetDisplayWidth();
}

int CDIBWrapper::Invert() {
    if (!m_data)
        return 0;
    // Checked before the flag changes: a buffer made again here is made with the flag as it was.
    const bool live = BitsAreLive();
    PixelState& pixels = Pixels();
    pixels.SetInvert(!pixels.GetInvert());
    // The flag stays toggled even without bits to complement, so a buffer built later is made with
    // the new setting.
    if (!live)
        return 0;
    // The bits are the display buffer: complemented there, and still this bitmap's.
    const uint64_t count = pixels.ComplementDisplay8(m_info.header.biSizeImage);
    // The new generation is adopted because this write was our own; otherwise BitsAreLive could
    // take it for another view's and rebuild.
    m_bitsGeneration = pixels.GetDisplayGeneration();
    return static_cast<int>(count);
}

void CDIBWrapper::FlipRows(BYTE* pixels, int width, int rows, int bytesPerPixel) {
    // Tested while still signed: a negative int cast to uint64_t would become a huge count. A null
    // block is left to FlipPixelRows.
    if (width <= 0 || rows <= 0 || bytesPerPixel <= 0)
        return;
    FlipPixelRows(pixels, uint64_t(width), uint64_t(rows), uint64_t(bytesPerPixel));
}
