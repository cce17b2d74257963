// The engine's painting: the three draw modes, the border, the annotation layer, the overlay texts and the
// selection rectangle; the view rendered into another DC for export and print; the print percentages.
//
// Every mode paints under the engine lock: the display thread and the control's thread paint through the
// same bitmap, whose GDI+ picture a paint may make again.
#include <algorithm>
#include <cstdio>

#include "control/CMorvane.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/input.h"

namespace {

// Scaled by a ratio and truncated, held in the int range.
int Scaled(int value, double ratio) {
    const double v = value * ratio;
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The spacing in millimetres between rows (0) or columns (1); 0 when the image gives none or one that is
// not positive, so that no percentage is made up from the reader's default.
double SpacingOf(const DcmData& data, int which) {
    if (!HasPixelSpacing(data))
        return 0;
    double stored = 0;
    if (data.GetNthValueFromTag(which, tags::kPixelSpacing.group, tags::kPixelSpacing.element, &stored,
                                sizeof stored) &&
        !(stored > 0))
        return 0;
    return GetPixelSpacing(data, which);
}

// The off-screen surface clipped to the box the target lets through, when that is less than the whole view;
// true when a clip was set.
bool ClipToTargetsPart(CDC* target, CDC* offscreen, const CRect& area) {
    CRect box;
    if (target->GetClipBox(&box) == RGN_ERROR)
        return false;
    box.IntersectRect(box, CRect(0, 0, area.Width(), area.Height()));
    if (box == CRect(0, 0, area.Width(), area.Height()))
        return false;
    offscreen->IntersectClipRect(&box);
    return true;
}

} // namespace

CMorvane::Offscreen::~Offscreen() {
    if (previous)
        ::SelectObject(dc.GetSafeHdc(), previous);
}

CDC* CMorvane::OffscreenFor(CDC* target, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    if (m_offscreen && m_offscreen->width == width && m_offscreen->height == height)
        return &m_offscreen->dc;
    m_offscreen.reset();
    auto surface = std::make_unique<Offscreen>();
    if (!surface->dc.CreateCompatibleDC(target) || !surface->dc.GetSafeHdc() ||
        !surface->bitmap.CreateCompatibleBitmap(target, width, height))
        return nullptr;
    surface->previous = ::SelectObject(surface->dc.GetSafeHdc(), surface->bitmap.m_hObject);
    surface->width = width;
    surface->height = height;
    m_offscreen = std::move(surface);
    return &m_offscreen->dc;
}

void CMorvane::CreatePens(CDC* /*dc*/) {
    // The display thread may draw with them while the control's first paint makes them.
    CSingleLock lock(&m_engineLock, TRUE);
    m_selectionPen = std::make_unique<CPen>();
    m_selectionPen->CreatePen(PS_DASH, 1, kSelectionColour);
    m_secondPen = std::make_unique<CPen>();
    m_secondPen->CreatePen(PS_SOLID, 1, 0xFF00);
}

void CMorvane::DrawView(CDC* dc) {
    if (!dc)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    if (!m_selectionPen)
        CreatePens(dc);
    if (!m_texts.GetCurrentFont())
        m_texts.CreateFonts(dc);
    DrawCore(dc, m_imageRect);
    if (PrintWindowMode() && m_printSelected) {
        dc->SetTextColor(kPrintMarkColour);
        dc->SetBkColor(1);
        dc->TextOut(10, 10, "S", 1);
    }
}

void CMorvane::PaintView(CDC* dc) {
    CSingleLock lock(&m_engineLock, TRUE);
    // The quick drawing leaves the texts out: made in a paint, it cut them where the paint fell (around a
    // line, an angle, a Cobb angle waiting for its next press) until the next whole drawing. It serves the
    // drag steps that draw straight onto the window.
    const BOOL full = m_fullDrawing;
    if (!m_playMode && !m_realTimePlayback)
        m_fullDrawing = TRUE;
    DrawView(dc);
    m_fullDrawing = full;
}

void CMorvane::PaintBitmapDrawDib(CDC* dc) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_dib.Paint(dc, m_imageRect.left, m_imageRect.top, m_imageRect.right, m_imageRect.bottom);
    m_redraw = FALSE;
    PaintBorder(dc);
}

void CMorvane::DrawTextsIfWanted(CDC* dc) {
    if (m_fullDrawing && !m_playMode) {
        DrawAnnotationLayer(dc);
        m_texts.Draw(m_textLevel, dc, m_textDrawState);
    }
}

void CMorvane::DrawCore(CDC* dc, const CRect& imageRect) {
    if (!dc)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    switch (m_drawMode) {
    case DRAW_DRAWDIB:
        PaintBitmapDrawDib(dc);
        DrawTextsIfWanted(dc);
        break;
    case DRAW_GDIPLUS:
        m_dib.DrawGdiplus(dc, imageRect.left, imageRect.top, imageRect.Width(), imageRect.Height());
        DrawTextsIfWanted(dc);
        break;
    default:
        if (!m_fullDrawing || m_playMode) {
            PaintBitmapDrawDib(dc);
            if (!m_playMode)
                DrawAnnotationLayer(dc);
            break;
        }
        {
            const CRect area = m_texts.GetViewRect();
            CDC* target = OffscreenFor(dc, area.Width(), area.Height());
            if (!target) {
                gLogFile.LOG_fn_Write("Fatal Error:!! local_DC NULL in ImageObject");
                // Drawn straight onto the target rather than lost.
                target = dc;
            }
            // Only the part the target lets through is made: a paint of a waiting object's surroundings
            // resamples those, not the whole image. The copy below is held to the same part.
            const bool part = target != dc && ClipToTargetsPart(dc, target, area);
            m_dib.DrawGdiplus(target, imageRect.left, imageRect.top, imageRect.Width(), imageRect.Height());
            DrawAnnotationLayer(target);
            m_texts.Draw(m_textLevel, target, m_textDrawState);
            if (PrintWindowMode() && m_printPercent && !m_zoomFromPrintPercent) {
                char text[32];
                std::snprintf(text, sizeof text, "%d%%", m_printPercent);
                CRect box(0, 10, 50, 50);
                target->SetTextColor(kPercentColour);
                target->SetBkColor(1);
                target->DrawText(text, -1, box, DT_LEFT | DT_TOP | DT_SINGLELINE);
            }
            if (part)
                target->SelectClipRgn(nullptr);
            if (target != dc)
                dc->BitBlt(0, 0, area.Width(), area.Height(), target, 0, 0, SRCCOPY);
        }
        break;
    }
    DrawSelectionRect(dc);
}

void CMorvane::DrawSelectionRect(CDC* dc) {
    if (!m_selectionOn || !m_selectionPen)
        return;
    CPen* oldPen = dc->SelectObject(m_selectionPen.get());
    CBrush* oldBrush = dc->SelectObject(&m_hollowBrush);
    dc->Rectangle(m_selectionStart.x, m_selectionStart.y, m_selectionEnd.x, m_selectionEnd.y);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CMorvane::PaintBorder(CDC* dc) {
    if (dc) {
        dc->IntersectClipRect(m_clientRect);
        dc->ExcludeClipRect(m_imageRect);
        dc->FillRect(m_clientRect, &m_blackBrush);
        dc->SelectClipRgn(nullptr);
    }
    LayerImageRect();
}

void CMorvane::DrawAnnotationLayer(CDC* dc) {
    DrawCutLines(dc);
    LayerDraw(dc, 1, m_origin, m_zoom, false);
}

BOOL CMorvane::DrawSelectionDrag(CDC* dc, int x, int y, CWnd* captureWindow) {
    if (m_skipSelectionDrag) {
        m_skipSelectionDrag = FALSE;
        return TRUE;
    }
    if (!(GetKeyState(VK_LBUTTON) & 0x8000))
        return FALSE;
    if (!m_selectionArmed)
        return FALSE;
    if (!dc)
        return FALSE;
    CSingleLock lock(&m_engineLock, TRUE);
    PaintBitmapDrawDib(dc);
    DrawAnnotationLayer(dc);
    if (captureWindow && captureWindow->GetSafeHwnd() && GetCapture() == captureWindow->GetSafeHwnd()) {
        m_selectionEnd = CPoint(x, y);
        if (!m_selectionPen)
            CreatePens(dc);
        CPen* oldPen = dc->SelectObject(m_selectionPen.get());
        CBrush* oldBrush = dc->SelectObject(&m_hollowBrush);
        dc->Rectangle(m_selectionStart.x, m_selectionStart.y, m_selectionEnd.x, m_selectionEnd.y);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        return TRUE;
    }
    return FALSE;
}

BOOL CMorvane::DrawStretch(int sourceLeft, int sourceTop, int sourceRight, int sourceBottom, int left,
                           int top, int right, int bottom, CDC* dc) {
    CSingleLock lock(&m_engineLock, TRUE);
    return m_dib.DrawStretch(dc, left, top, right, bottom, sourceLeft, sourceTop, sourceRight, sourceBottom);
}

// ---- renders into another DC

CMorvane::SavedView CMorvane::BeginRender(const CRect& target) {
    SavedView saved{m_zoom, m_imageRect, m_clientRect, m_texts.GetViewRect(), m_pan, m_origin};
    m_clientRect = target;
    m_texts.SetViewRect(target);
    // A client area without width gives no ratio: the pan and origin stay.
    const double ratio =
        saved.clientRect.Width() > 0 ? double(target.Width()) / saved.clientRect.Width() : 1.0;
    m_pan = CPoint(Scaled(m_pan.x, ratio), Scaled(m_pan.y, ratio));
    m_origin = CPoint(Scaled(m_origin.x, ratio), Scaled(m_origin.y, ratio));
    m_useStoredZoom = TRUE;
    CRect moved = target;
    moved.OffsetRect(m_pan);
    FitAndCenter(moved, FALSE);
    if (saved.zoom != m_zoom)
        m_redraw = TRUE;
    return saved;
}

void CMorvane::RestoreView(const SavedView& saved, CDC* dc) {
    m_clientRect = saved.clientRect;
    m_texts.SetViewRect(saved.textRect);
    if (dc)
        m_texts.CreateFonts(dc);
    m_pan = saved.pan;
    m_origin = saved.origin;
    m_zoom = saved.zoom;
    m_imageRect = saved.imageRect;
    // The stored zoom served this render only: a later fit must not jump to it.
    m_useStoredZoom = FALSE;
    CRect moved = m_clientRect;
    moved.OffsetRect(m_pan);
    FitAndCenter(moved, FALSE);
    m_useStoredZoom = FALSE;
}

void CMorvane::RenderToRect(CDC* dc, int left, int top, int right, int bottom) {
    if (!dc)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    const BOOL zoomShown = m_texts.IsTextVisible(kZoomSlot);
    const SavedView saved = BeginRender(CRect(left, top, right, bottom));
    m_texts.HideText(kZoomSlot);
    m_dib.DrawGdiplus(dc, m_imageRect.left, m_imageRect.top, m_imageRect.Width(), m_imageRect.Height());
    LayerDraw(dc, 1, m_origin, m_zoom, true);
    m_texts.Draw(m_textLevel, dc, m_textDrawState);
    if (zoomShown)
        m_texts.ShowText(kZoomSlot);
    RestoreView(saved, dc);
}

int CMorvane::PrintQualityFactor(int smallerSide) {
    return smallerSide < 600 ? 1 : smallerSide < 1200 ? 2 : 4;
}

void CMorvane::RenderForPrint(CDC* dc, const CRect& viewRect, int textSizeBasis, float printScale,
                              BOOL keepResolution, const PrintMeasures& measures) {
    // A scale that is not positive leaves no target to draw on.
    if (!dc || !(printScale > 0))
        return;
    CRect target = viewRect;
    target.right = Scaled(target.right, printScale);
    target.bottom = Scaled(target.bottom, printScale);
    if (target.Width() <= 0 || target.Height() <= 0)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    const SavedView saved = BeginRender(target);
    if (m_data && m_data->m_reducedCompanion && !keepResolution) {
        m_zoom /= 2;
        m_redraw = TRUE;
    }
    dc->FillRect(target, &m_blackBrush);

    const int quality = PrintQualityFactor(std::min(target.Width(), target.Height()));
    LayerDraw(dc, quality, CPoint(Scaled(m_origin.x, printScale), Scaled(m_origin.y, printScale)),
              m_zoom * printScale, true);

    std::unique_ptr<CFont> font = m_texts.CreateFontForWidth(dc, target.left, target.right);
    if (m_printPercent) {
        // The percentage keeps a readable box for small print bases.
        const int e = std::max(1, textSizeBasis / 512);
        char text[32];
        std::snprintf(text, sizeof text, "%d%%", m_printPercent);
        CRect box(10 * e, 15 * e, 50 * e, 60 * e);
        CFont* oldFont = font ? dc->SelectObject(font.get()) : nullptr;
        // White on the page's black: an opaque white background would hide it.
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText(text, -1, box, DT_LEFT | DT_TOP | DT_SINGLELINE);
        dc->SetBkMode(oldMode);
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    if (font) {
        // The screen's zoom and configuration lines come back after the print texts.
        const CString zoomText = m_texts.GetText(kZoomSlot);
        const BOOL zoomShown = m_texts.IsTextVisible(kZoomSlot);
        const CString configText = m_texts.GetText(CTextManager::SLOT_MANUFACTURER);
        m_texts.HideText(kZoomSlot);
        const double percent = PrintRealSizePercent(measures, printScale);
        if (percent > 0) {
            char text[CTextManager::kTextLength + 1];
            std::snprintf(text, sizeof text, "%.1f %%  ", percent);
            m_texts.SetText(kZoomSlot, text);
            m_texts.ShowText(kZoomSlot);
        }
        if (GetFrameCount() > 1)
            m_texts.SetFrameText(m_dib.GetCurrentFrame());
        m_texts.SetFujiConfigText(0);
        m_texts.DrawTexts(m_textLevel, dc, m_textDrawState, font.get());
        m_texts.RestoreFrameLine();
        m_texts.SetText(CTextManager::SLOT_MANUFACTURER, configText);
        m_texts.SetText(kZoomSlot, zoomText);
        if (zoomShown)
            m_texts.ShowText(kZoomSlot);
        else
            m_texts.HideText(kZoomSlot);
        font.reset();
    }
    RestoreView(saved, dc);
}

// ---- print percentages

double CMorvane::PrintRealSizePercent(const PrintMeasures& p, float printScale) {
    if (!(p.spacingAcross > 0) || !(p.spacingDown > 0) || !(p.zoneWidthMM > 0) || !(p.zoneHeightMM > 0) ||
        p.imageWidth <= 0 || p.imageHeight <= 0 || p.targetWidth <= 0 || p.targetHeight <= 0 ||
        !(printScale > 0))
        return 0;
    // Across the page: the zone's width against the real width of the image's columns.
    return p.zoneWidthMM * 100.0 / (p.spacingAcross * p.imageWidth / printScale);
}

void CMorvane::SetPrintAreaMM(float paperWidth, float paperHeight, int clientLeft, int clientTop,
                              int clientRight, int clientBottom) {
    m_paperWidthMM = paperWidth;
    m_paperHeightMM = paperHeight;
    m_printClientRect.SetRect(clientLeft, clientTop, clientRight, clientBottom);
    if (m_data)
        UpdateZoomText();
}

float CMorvane::GetRealSizePercent(float zoom) {
    if (!m_data) {
        gLogFile.LOG_fn_Write("MorvaneOcx ::m_pDcmData est NULL");
        return 0;
    }
    // Pixel Spacing is (row spacing, column spacing): the column spacing runs across, with the width.
    const double across = SpacingOf(*m_data, 1);
    const double down = SpacingOf(*m_data, 0);
    if (!(across > 0) || !(down > 0) || !m_data->m_rows || !m_data->m_columns)
        return 0;
    if (!(m_paperWidthMM > 0) || !(m_paperHeightMM > 0) || !(zoom > 0))
        return 0;
    const double shownWidth = m_printClientRect.right / double(zoom);
    const double shownHeight = m_printClientRect.bottom / double(zoom);
    if (!(shownWidth > 0) || !(shownHeight > 0))
        return 0;
    return static_cast<float>(m_paperWidthMM * 100.0 / (across * shownWidth));
}

float CMorvane::ZoomForPrintPercent(CDC* /*dc*/, int percent) {
    if (!m_data) {
        gLogFile.LOG_fn_Write("MorvaneOcx ::m_pDcmData est NULL");
        return 0;
    }
    const double across = SpacingOf(*m_data, 1);
    if (!(m_paperWidthMM > 0) || percent <= 0 || m_printClientRect.right <= 0 || !(across > 0))
        return 0;
    m_zoomFromPrintPercent = TRUE;
    return static_cast<float>(percent * across * m_printClientRect.right / (double(m_paperWidthMM) * 100.0));
}
