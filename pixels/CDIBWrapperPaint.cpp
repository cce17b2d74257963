// CDIBWrapper: painting through DrawDib and through GDI+.
#include <cstdlib>

#include "pixels/CDIBWrapper.h"
#include "pixels/FujiSettings.h"

namespace {

// DDF_DONTDRAW only fills DrawDib's buffer; a later draw with DDF_UPDATE puts it on the screen.
// DDF_BUFFER at the begin asks for that buffer.
constexpr UINT kPrepareFlags = DDF_HALFTONE | DDF_DONTDRAW;
constexpr UINT kBeginFlags = DDF_HALFTONE | DDF_BUFFER;
constexpr UINT kDirectFlags = DDF_HALFTONE | DDF_SAME_HDC | DDF_SAME_DRAW;

// QualityDraw 0 to 6 name the GDI+ modes of the same numbers; 7 and anything else HighQualityBicubic.
Gdiplus::InterpolationMode ModeFromQuality(int quality) {
    // The cast is limited to this range, so a negative or too large setting cannot reach GDI+ as
    // an invalid mode.
    if (quality >= 0 && quality <= 6)
        return static_cast<Gdiplus::InterpolationMode>(quality);
    return Gdiplus::InterpolationModeHighQualityBicubic;
}

bool SameRect(const RECT& a, int left, int top, int right, int bottom) {
    return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}

} // namespace

// Drops only the flags. The DrawDib context and the GDI+ bitmap stay allocated, and the next draw
// that finds a flag cleared prepares its own again.
void CDIBWrapper::ClearPrepared() {
    m_drawDibPrepared = FALSE;
    m_gdiplusCurrent = FALSE;
}

// Gate of the DrawDib draws: it refuses bitmaps under 8 bits per pixel and bits that are no longer
// live. The context is opened on first use, and a failed open is tried again on the next call.
bool CDIBWrapper::DrawDibReady() {
    if (!m_useDrawDib || m_info.header.biBitCount < 8 || !BitsAreLive())
        return false;
    if (!m_drawDib)
        m_drawDib = DrawDibOpen();
    return m_drawDib != nullptr;
}

// Sets DrawDib up for the whole picture at the given target size. The height goes in without its
// sign, because a top-down bitmap has a negative biHeight: -512 is passed as 512.
BOOL CDIBWrapper::BeginDraw(CDC* dc, int width, int height) {
    if (!dc || !DrawDibReady())
        return 0;
    m_drawDibBegun = DrawDibBegin(m_drawDib, dc->GetSafeHdc(), width, height, &m_info.header,
                                  m_info.header.biWidth, std::abs(m_info.header.biHeight), kBeginFlags);
    if (!m_drawDibBegun)
        DrawDibEnd(m_drawDib);
    return m_drawDibBegun;
}

// Ends only a begin that succeeded, and clearing the flag makes a second call harmless.
void CDIBWrapper::EndDraw() {
    if (m_drawDibBegun && m_drawDib)
        DrawDibEnd(m_drawDib);
    m_drawDibBegun = FALSE;
}

// Does not open the context, so the draw methods call it after DrawDibReady. The null palette
// selects DrawDib's default one, and 1 means that palette entries were really changed.
BOOL CDIBWrapper::RealizePalette(CDC* dc) {
    if (!dc || !m_useDrawDib || !m_drawDib)
        return 0;
    DrawDibSetPalette(m_drawDib, nullptr);
    return DrawDibRealize(m_drawDib, dc->GetSafeHdc(), FALSE) > 0 ? 1 : 0;
}

// A grey picture is prepared into the buffer and then shown from it, so a repaint at the same size
// needs only the update. A colour picture is drawn directly each time. Without a dataset, 8 bits
// per pixel counts as grey.
BOOL CDIBWrapper::Paint(CDC* dc, int left, int top, int right, int bottom) {
    if (!dc || !DrawDibReady())
        return 0;
    const HDC hdc = dc->GetSafeHdc();
    const int width = right - left;
    const int height = bottom - top;
    const int sourceWidth = m_info.header.biWidth;
    const int sourceHeight = std::abs(m_info.header.biHeight);
    RealizePalette(dc);
    const bool grey = m_data ? m_data->m_photometric == PHOTOMETRIC_MONOCHROME1 ||
                                   m_data->m_photometric == PHOTOMETRIC_MONOCHROME2
                             : m_info.header.biBitCount == 8;
    if (grey) {
        // Prepared once per size; a region painted since asks for the whole picture again.
        if (!m_drawDibPrepared || width != m_lastDestWidth || height != m_lastDestHeight ||
            !SameRect(m_lastSource, 0, 0, -1, -1)) {
            BeginDraw(dc, width, height);
            DrawDibDraw(m_drawDib, hdc, left, top, width, height, &m_info.header, m_bits, 0, 0, sourceWidth,
                        sourceHeight, kPrepareFlags);
            m_lastDestWidth = width;
            m_lastDestHeight = height;
            // The right and bottom of -1 mark a whole-picture draw. PaintRegion stores its real
            // source rectangle here, so switching between the two methods forces a new
            // preparation.
            m_lastSource = RECT{0, 0, -1, -1};
            m_drawDibPrepared = TRUE;
        }
        DrawDibDraw(m_drawDib, hdc, left, top, width, height, &m_info.header, m_bits, 0, 0, sourceWidth,
                    sourceHeight, DDF_UPDATE);
    } else {
        BeginDraw(dc, width, height);
        // DDF_SAME_DRAW reuses the parameters DrawDib already holds, so BeginDraw has to come
        // first.
        DrawDibDraw(m_drawDib, hdc, left, top, width, height, &m_info.header, m_bits, 0, 0, sourceWidth,
                    sourceHeight, kDirectFlags);
    }
    return 1;
}

// Prepares again only when the target size or source rectangle differs from the last one.
// Repainting the same source at 800 by 600 runs just the update, while scrolling the source by one
// pixel prepares anew. A changed target position alone does not.
BOOL CDIBWrapper::PaintRegion(CDC* dc, int left, int top, int right, int bottom, int sourceLeft,
                              int sourceTop, int sourceRight, int sourceBottom) {
    if (!dc || !DrawDibReady())
        return 0;
    const HDC hdc = dc->GetSafeHdc();
    const int width = right - left;
    const int height = bottom - top;
    RealizePalette(dc);
    if (!m_drawDibPrepared || width != m_lastDestWidth || height != m_lastDestHeight ||
        !SameRect(m_lastSource, sourceLeft, sourceTop, sourceRight, sourceBottom)) {
        // Called directly rather than through BeginDraw, which sets up for the whole picture and
        // not for the source region.
        m_drawDibBegun = DrawDibBegin(m_drawDib, hdc, width, height, &m_info.header, sourceRight - sourceLeft,
                                      sourceBottom - sourceTop, kBeginFlags);
        if (!m_drawDibBegun)
            DrawDibEnd(m_drawDib);
        DrawDibDraw(m_drawDib, hdc, left, top, width, height, &m_info.header, m_bits, sourceLeft, sourceTop,
                    sourceRight - sourceLeft, sourceBottom - sourceTop, kPrepareFlags);
        m_lastDestWidth = width;
        m_lastDestHeight = height;
        m_lastSource = RECT{sourceLeft, sourceTop, sourceRight, sourceBottom};
        m_drawDibPrepared = TRUE;
    }
    return DrawDibDraw(m_drawDib, hdc, left, top, width, height, &m_info.header, m_bits, sourceLeft,
                       sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop, DDF_UPDATE);
}

// Prepares on every call and keeps no record of size or source. If preparing fails, the update is
// skipped, as the buffer would not hold this picture.
BOOL CDIBWrapper::DrawStretch(CDC* dc, int left, int top, int right, int bottom, int sourceLeft,
                              int sourceTop, int sourceRight, int sourceBottom) {
    if (!dc || !DrawDibReady())
        return 0;
    const HDC hdc = dc->GetSafeHdc();
    RealizePalette(dc);
    // DrawDib now holds this draw, not the one Paint prepared.
    m_drawDibPrepared = FALSE;
    if (!DrawDibDraw(m_drawDib, hdc, left, top, right - left, bottom - top, &m_info.header, m_bits,
                     sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop,
                     kPrepareFlags))
        return 0;
    return DrawDibDraw(m_drawDib, hdc, left, top, right - left, bottom - top, &m_info.header, m_bits,
                       sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop, DDF_UPDATE);
}

BOOL CDIBWrapper::DrawAt(CDC* dc, int x, int y, int width, int height) {
    if (!dc || !DrawDibReady())
        return 0;
    const HDC hdc = dc->GetSafeHdc();
    const int sourceWidth = m_info.header.biWidth;
    const int sourceHeight = std::abs(m_info.header.biHeight);
    RealizePalette(dc);
    // This draw replaces what Paint or PaintRegion left in the buffer, so their next call must
    // prepare again.
    m_drawDibPrepared = FALSE;
    if (!DrawDibDraw(m_drawDib, hdc, x, y, width, height, &m_info.header, m_bits, 0, 0, sourceWidth,
                     sourceHeight, kPrepareFlags | DDF_SAME_DRAW | DDF_SAME_HDC))
        return 0;
    return DrawDibDraw(m_drawDib, hdc, x, y, width, height, &m_info.header, m_bits, 0, 0, sourceWidth,
                       sourceHeight, DDF_UPDATE);
}

// Forgets the bits and size along with the bitmap, so nothing stale can match in
// GdiplusBitmapIsCurrent.
void CDIBWrapper::DeleteGdiplusBitmap() {
    if (m_gdiplusBitmap)
        Gdiplus::DllExports::GdipDisposeImage(m_gdiplusBitmap);
    m_gdiplusBitmap = nullptr;
    m_gdiplusBits = nullptr;
    m_gdiplusWidth = m_gdiplusHeight = 0;
}

// The old bitmap goes first, so a failure leaves none at all. The GDI+ draws then return 0 until
// this method succeeds again, because they test for a bitmap before asking for a refresh.
bool CDIBWrapper::MakeGdiplusBitmap() {
    DeleteGdiplusBitmap();
    if (!m_bits || !m_info.header.biSize)
        return false;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&m_info), m_bits,
                                                        &bitmap) != Gdiplus::Ok)
        return false;
    m_gdiplusBitmap = bitmap;
    m_gdiplusBits = m_bits;
    m_gdiplusWidth = m_info.header.biWidth;
    m_gdiplusHeight = m_info.header.biHeight;
    m_gdiplusCurrent = TRUE;
    return true;
}

bool CDIBWrapper::GdiplusBitmapIsCurrent() {
    // The bitmap wraps the bits by reference: it is current as long as it wraps these bits with this header.
    if (!BitsAreLive())
        return false;
    // The height is compared with its sign: a change from 512 to -512 reverses the row order and
    // needs a new wrapper.
    if (m_gdiplusBitmap && m_gdiplusBits == m_bits && m_gdiplusWidth == m_info.header.biWidth &&
        m_gdiplusHeight == m_info.header.biHeight && m_gdiplusCurrent)
        return true;
    return MakeGdiplusBitmap();
}

// Refreshes an outdated bitmap but never makes the first one; MakeGdiplusBitmap must have
// succeeded before.
BOOL CDIBWrapper::DrawGdiplus(CDC* dc, int x, int y, int width, int height) {
    if (!dc || !m_gdiplusBitmap || !GdiplusBitmapIsCurrent())
        return 0;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (Gdiplus::DllExports::GdipCreateFromHDC(dc->GetSafeHdc(), &graphics) != Gdiplus::Ok)
        return 0;
    using namespace Gdiplus::DllExports;
    // With the picture's rectangle excluded, the clear paints only the surroundings opaque black.
    // The clip must be reset afterwards, or the picture itself would be clipped away.
    GdipSetClipRectI(graphics, x, y, width, height, Gdiplus::CombineModeExclude);
    GdipGraphicsClear(graphics, 0xFF000000);
    GdipResetClip(graphics);
    GdipSetInterpolationMode(graphics, ModeFromQuality(ReadQualityDraw()));
    GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    GdipDrawImageRectI(graphics, m_gdiplusBitmap, x, y, width, height);
    GdipDeleteGraphics(graphics);
    return 1;
}

// Scales a part of the bitmap into the target: a 100 by 100 source drawn at 200 by 200 is doubled.
// Only a useQuality of exactly 1 applies the quality setting; other values keep the GDI+ default
// mode.
BOOL CDIBWrapper::DrawGdiplusRect(int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                                  int width, int height, CDC* dc, int useQuality) {
    if (!dc || !m_gdiplusBitmap || !GdiplusBitmapIsCurrent())
        return 0;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (Gdiplus::DllExports::GdipCreateFromHDC(dc->GetSafeHdc(), &graphics) != Gdiplus::Ok)
        return 0;
    using namespace Gdiplus::DllExports;
    GdipSetClipRectI(graphics, x, y, width, height, Gdiplus::CombineModeExclude);
    GdipGraphicsClear(graphics, 0xFF000000);
    GdipResetClip(graphics);
    if (useQuality == 1)
        GdipSetInterpolationMode(graphics, ModeFromQuality(ReadQualityDraw()));
    GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    // GDI+ takes the target rectangle before the source, the reverse of this method's own
    // parameters.
    GdipDrawImageRectRectI(graphics, m_gdiplusBitmap, x, y, width, height, sourceX, sourceY, sourceWidth,
                           sourceHeight, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    GdipDeleteGraphics(graphics);
    return 1;
}
