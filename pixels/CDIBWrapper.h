#pragma once
// The display bitmap: the display buffer of one frame of a dataset as a Windows device-independent bitmap
// (header, grey colour table for 8 bits, bottom-up rows padded to 4 bytes), painted through DrawDib or GDI+,
// and the view transforms of the picture. Turns and mirrors change the dataset's stored frames, shutter
// mask, rows, columns and OrientationState, so they last as long as the dataset; every loaded frame is
// turned with the first, and a frame loaded later is brought into step before it is shown or turned.
//
// The wrapper takes no lock: its owner serialises every call (the image engine under its engine lock).
// The bits are the display buffer of the dataset's pixel state (or the DIB section of a raw picture) and are
// never freed here. The bitmap keeps the display generation its bits were made at: once anything else has
// written the buffer (another view of the same dataset), the bits are made again before they are shown.
#include <cstdint>
#include <memory>

#include "dicomlib/DcmData.h"
#include "dicomlib/OrientationState.h"
#include "pixels/AnnotationLayerTransforms.h"
#include "pixels/OrientationTransform.h"
#include "pixels/PixelState.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/drawdib.h"
#include "platform/gdi/gdiplus.h"
#include "platform/mfc/CDC.h"

class CTextManager;

class CDIBWrapper {
public:
    // "IIII": no pending state.
    static constexpr const char* kNoPendingState = "IIII";
    // The largest picture whose sizes the display buffer calls can carry (32-bit signed sizes).
    static constexpr uint64_t kMaxPictureBytes = 0x7FFFFFFF;

    CDIBWrapper();
    virtual ~CDIBWrapper();
    CDIBWrapper(const CDIBWrapper&) = delete;
    CDIBWrapper& operator=(const CDIBWrapper&) = delete;

    // ---- life
    // Deletes the DIB section, clears the bitmap information, ends and closes DrawDib, forgets the last
    // destination and source, the sizes and padding; remembered window -1, state "LTRB", no pending state.
    // The bits are forgotten and the GDI+ bitmap over them deleted, so nothing can draw pixels that are
    // gone; the dataset and the flags stay.
    void Reset();
    // Switching off closes DrawDib; the same value again does nothing. 1.
    BOOL SetUseDrawDib(BOOL on);
    BOOL GetUseDrawDib() const { return m_useDrawDib; }
    // Forgets what DrawDib was prepared for and that the GDI+ bitmap is current: both are made again at the
    // next paint.
    void ClearPrepared();
    // The view's overlay texts, whose orientation letters this bitmap puts in step with the pixels wherever
    // it turns them without being handed the texts: a pending view applied without a text manager (the
    // orientation carried over to a new image), the orientation reset, and a dataset turned by another
    // view. A left/right letter that does not follow the pixels is a patient-safety fault, so the owner links
    // its texts once instead of remembering to do so after every such call. The four single steps leave the
    // letters to their caller (TransformOrientationLabels). Borrowed: the owner unlinks (null) before the
    // texts go.
    void SetTextManager(CTextManager* texts) { m_textManager = texts; }
    CTextManager* GetTextManager() const { return m_textManager; }

    // ---- pictures
    // Borrows the dataset and shows frame 1: colour frames put in bitmap order (each frame once), the header,
    // the display buffer (windowChoice is GetDisplayBuffer's use-file-window flag), the GDI+ bitmap, the
    // current state from the dataset. 0 for a null dataset, a picture too large for the display buffer or no
    // display buffer (the wrapper then has no bits), or when the GDI+ bitmap cannot be made.
    BOOL Attach(DcmData* data, int windowChoice);
    // The same with a dataset the wrapper takes: it deletes it when it is destroyed, given raw pixels or
    // attached to another dataset (a borrowed attach of this same dataset keeps it).
    BOOL AttachOwned(std::unique_ptr<DcmData> data, int windowChoice);
    // After a turn: the header from the dataset's columns and rows, the sizes and padding, the display buffer
    // of the current frame (current window), the GDI+ bitmap made again. Whether the GDI+ bitmap exists.
    BOOL RebuildBitmap();
    // Shows a caller's block of width x height pixels instead of a dataset: rows of width x bitsPerPixel / 8
    // bytes, bottom row first, read without padding into a DIB section made on the DC (which may be null).
    // 8 bits get the grey table. A null block changes nothing; a width or height outside 1..65535, a depth
    // other than 8, 16, 24 or 32 or a picture beyond kMaxPictureBytes is refused after the reset. Whether
    // the section exists.
    BOOL SetRawImage(CDC* dc, int width, int height, const BYTE* pixels, int bitsPerPixel);
    // Puts colour stored frame n (from 2) of the dataset in bitmap order while frames are prepared, when
    // DrawDib is in use and the window is the identity (127/255), of width 0 or absent from the file. A
    // frame is converted once; frames it leaves are converted when a view shows them.
    void PrepareColourFrame(int frameNumber, DcmData* data);

    // ---- frames and window
    // Multi-frame dataset, another frame: the display buffer of frame n (current window, current padding)
    // replaces the bits and n becomes the current frame; 1. 0 when nothing had to change or the dataset
    // gives no buffer for frame n (the bits and current frame then stay).
    BOOL SetFrame(int frameNumber);
    // Grey pictures: the current frame becomes n and its display buffer is rebuilt (frame 1 for a
    // single-frame dataset); 1. 0 without dataset or for a colour picture.
    BOOL RefreshFrame(int frameNumber);
    int GetCurrentFrame() const { return m_currentFrame; }
    int GetWindowWidth() const;
    int GetWindowCenter() const;
    // Stored in the dataset without rebuilding.
    void SetWindowWidth(int width);
    void SetWindowCenter(int centre);
    // Stores both and rebuilds the display buffer of the current frame when either differs.
    void SetWindowLevel(int width, int centre);
    // The mouse's window drag from (x0, y0) to (x1, y1), in steps of the original width / 1000 (at least 1):
    // down raises the centre, right widens the window, never below 3. 1 when the window changed (frame
    // becomes the current one and its buffer is rebuilt), else 0 with nothing touched.
    BOOL DragWindowLevel(int x0, int y0, int x1, int y1, int frameNumber);
    // The file window when the file has one; else the original window, recorded from the current one the
    // first time. Remembered for ResetOrientation; the buffer is not rebuilt.
    void ResetWindowLevel();
    // Toggles the dataset's invert flag and complements the display buffer; the bytes complemented.
    int Invert();
    // Toggles only the remembered invert state.
    void ToggleInvert() { m_invertState = !m_invertState; }
    BOOL GetInvertState() const { return m_invertState; }
    void SetInvertState(BOOL inverted) { m_invertState = inverted ? TRUE : FALSE; }

    // ---- painting (device pixels)
    // DrawDib: grey pictures are prepared for a destination size once and redrawn with DDF_UPDATE, colour
    // pictures drawn directly. 1.
    BOOL Paint(CDC* dc, int left, int top, int right, int bottom);
    // The source rectangle (from the picture's top-left) into the destination, prepared again when either
    // rectangle changed.
    BOOL PaintRegion(CDC* dc, int left, int top, int right, int bottom, int sourceLeft, int sourceTop,
                     int sourceRight, int sourceBottom);
    BOOL DrawStretch(CDC* dc, int left, int top, int right, int bottom, int sourceLeft, int sourceTop,
                     int sourceRight, int sourceBottom);
    BOOL DrawAt(CDC* dc, int x, int y, int width, int height);
    BOOL BeginDraw(CDC* dc, int width, int height);
    void EndDraw();
    // Palettes do not matter on true-colour displays: whether anything was realised (never).
    BOOL RealizePalette(CDC* dc);
    // GDI+: the DC outside the destination cleared to opaque black, the whole picture drawn into
    // (x, y, width, height) with the interpolation of QualityDraw. 0 without DC or picture.
    BOOL DrawGdiplus(CDC* dc, int x, int y, int width, int height);
    // The source rectangle into the destination; the QualityDraw interpolation only with useQuality 1,
    // else the GDI+ default. 0 without DC or picture.
    BOOL DrawGdiplusRect(int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y, int width,
                         int height, CDC* dc, int useQuality);
    int GetWidth() const { return m_info.header.biWidth; }
    // biHeight with DrawDib in use, else -biHeight.
    int GetHeight() const { return m_useDrawDib ? m_info.header.biHeight : -m_info.header.biHeight; }

    // ---- view transforms
    // The picture (every loaded frame and the shutter mask), rows and columns and the dataset's state; then
    // RebuildBitmap when asked. 0 without dataset or when the frames cannot be turned (nothing changes).
    BOOL FlipVertical(BOOL rebuild);
    BOOL FlipHorizontal(BOOL rebuild);
    BOOL RotateLeft(BOOL rebuild);
    BOOL RotateRight(BOOL rebuild);
    // The steps of transform 0..9 on the picture (not rebuilt), the layer and the labels of the given
    // managers (either may be null). 0 for another number or when the picture cannot be turned.
    BOOL ApplyOrientationTransform(int transform, CTextManager* texts, AnnotationLayerTransforms* layer);
    // OrientationStateToTransform.
    static int OrientationToTransform(const char* state, BOOL forward);
    // Brings the dataset's invert flag to the remembered state, then replaces the current view by the
    // pending one (labels restored, then moved with the picture). The linked texts follow too, whether or not
    // they are given. 0 without pending state or dataset.
    BOOL ApplyPendingOrientation(CTextManager* texts, AnnotationLayerTransforms* layer);
    // The picture back to "LTRB" and not inverted, the remembered window restored, the bitmap rebuilt; the
    // linked texts' letters restored with it.
    void ResetOrientation();
    const char* GetOrientation() const { return m_orientation.GetText(); }
    void SetOrientation(const char* state) { m_orientation.Set(state); }
    const char* GetPendingOrientation() const { return m_pending.GetText(); }
    // Stored only when it differs from the current state.
    void SetPendingOrientation(const char* state);
    // The current state only (the engine's own record of a turn).
    void RotateOrientationLeft();
    void RotateOrientationRight();
    void FlipOrientationVertical();
    void FlipOrientationHorizontal();

    // Reverses the row order in place; nothing for a null block.
    static void FlipRows(BYTE* pixels, int width, int rows, int bytesPerPixel);

    // ---- what the print, export and report code reads
    DcmData* GetDataset() const { return m_data; }
    HBITMAP GetBitmapHandle() const { return m_dibSection; }
    const BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(&m_info); }
    BYTE* GetBits() const { return m_bits; }
    // The GDI+ bitmap over the bits, owned by the wrapper.
    Gdiplus::GpBitmap* GetGdiplusBitmap() const { return m_gdiplusBitmap; }

    // Stored bytes per pixel of a dataset's frames: 3 for colour kinds, 2 for grey; 0 for a layout this
    // wrapper cannot turn.
    static int StoredBytesPerPixel(const DcmData& data);

private:
    struct BitmapInfo256 {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    };
    static_assert(sizeof(BitmapInfo256) == 1064);

    // Header, colour table, stride and padding for a picture of width x height at bitCount bits; false when
    // its sizes cannot be carried.
    bool BuildHeader(int width, int height, int bitCount);
    BOOL AttachDataset(DcmData* data, int windowChoice);
    PixelState& Pixels() const { return PixelsOf(*m_data); }
    // The display buffer of frame n with the wrapper's padding, checked to hold the whole picture; the bits
    // become it. Null (bits unchanged) when the dataset gives none.
    BYTE* BuildDisplayBuffer(int frameNumber, int windowChoice);
    // The bits of a dataset picture are still what this bitmap made (nothing wrote the display buffer since,
    // and the dataset has the same sizes): rebuilt for the current frame when not. False when there is
    // nothing to paint.
    bool BitsAreLive();
    void DeleteGdiplusBitmap();
    // Makes the GDI+ bitmap over the bits again; false when it cannot.
    bool MakeGdiplusBitmap();
    bool GdiplusBitmapIsCurrent();
    bool IsColourPicture() const;

    // Frame n in bitmap order (colour, with DrawDib) and in the dataset's orientation.
    bool PrepareFrame(int frameNumber);
    // One step on the picture (StoredImageStep) with the prepared flags cleared.
    bool TransformPicture(ViewStep step);
    void ApplyStepToLayer(ViewStep step, AnnotationLayerTransforms* layer);
    // The letters of the given and of the linked texts as the dataset's pixels now are.
    void SyncLabels(CTextManager* texts);
    // Whether DrawDib can draw this picture, opening it on first use.
    bool DrawDibReady();

    // Fields in the order of the original's layout.
    int m_lastDestWidth = 0;
    int m_lastDestHeight = 0;
    RECT m_lastSource = {0, 0, -1, -1};
    HBITMAP m_dibSection = nullptr;
    int m_currentFrame = 1;
    BitmapInfo256 m_info = {};
    BYTE* m_bits = nullptr;
    uint64_t m_bitsGeneration = 0; // the pixel state's display generation the bits were made at
    uint64_t m_sizeBits = 0;
    uint64_t m_sizeBytes = 0;
    int m_colourCount = 0;
    BOOL m_multiFrame = FALSE;
    BOOL m_padded = FALSE;
    uint64_t m_paddedSize = 0;
    uint64_t m_paddedStride = 0;
    BOOL m_useDrawDib = TRUE;
    BOOL m_buildGdiplusOnAttach = FALSE;
    HDRAWDIB m_drawDib = nullptr;
    BOOL m_drawDibBegun = FALSE;
    BOOL m_invertState = FALSE;
    int m_rememberedCenter = -1;
    int m_rememberedWidth = -1;
    DcmData* m_data = nullptr;            // borrowed, or m_ownedData's
    std::unique_ptr<DcmData> m_ownedData; // a dataset given to the wrapper
    Gdiplus::GpBitmap* m_gdiplusBitmap = nullptr;
    BOOL m_gdiplusCurrent = TRUE;
    BOOL m_drawDibPrepared = FALSE;
    OrientationState m_orientation;
    OrientationState m_pending{kNoPendingState};
    CTextManager* m_textManager = nullptr; // borrowed, see SetTextManager

    // What the GDI+ bitmap was made over, so a change of bits or header makes it again.
    const BYTE* m_gdiplusBits = nullptr;
    LONG m_gdiplusWidth = 0;
    LONG m_gdiplusHeight = 0;
};

// The module's preparation bitmap, to which the image preparation hands every colour frame other than
// frame 1 (CDIBWrapper::PrepareColourFrame). Built at first use; it never changes after, so threads that
// prepare frames may share it.
CDIBWrapper& GetPreparationBitmap();
