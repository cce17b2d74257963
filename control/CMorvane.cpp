/*
 * Keeps the state of one image view: the attached dataset, its bitmap m_dib, the zoom, origin,
 * pan, window and texts. The zoom is a base fit plus counted coarse and fine steps, so a later fit
 * can rebuild the user's magnification for another rectangle or image. UpdateImageRect derives the
 * image rectangle from zoom and origin and hands it to the layer. A user's window is cached and
 * carried to the next dataset by SetDataset. The recursive m_engineLock guards bitmap and
 * geometry, because another thread may be painting; events to the host are fired outside it where
 * the handler may call back.
 */
#include "control/CMorvane.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "control/MorvaneModule.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "measure/CDrawManager.h"
#include "measure/DensityCalculator.h"
#include "measure/DrawObjKind.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"
#include "tools/CAVIGenDlg.h"

namespace {

// Set once the first engine of the process has loaded the dictionary.
std::atomic<bool> gDictionaryLoaded{false};
// The window-drag start point of engines living outside the module (tests, tools).
POINT gOwnDragStart{0, 0};

// Engines in a module share a single drag start, so a drag begun in one engine replaces the point
// another would measure from.
POINT& WindowDragStart() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? module->m_windowDragStart : gOwnDragStart;
}

// Truncated toward zero and held in the int range, for sizes scaled by a zoom.
int TruncToInt(double value) {
    // Only NaN differs from itself. It becomes 0, because converting NaN or an out-of-range double
    // to int is undefined in C++.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

constexpr float kFineStep = 0.01f;
constexpr float kCoarseStep = 0.1f;
constexpr float kMinimumZoom = CMorvane::kMinimumZoom;

// At least 0.01 once rounded to two decimals.
bool AtLeastMinimum(double zoom) {
    // Rounding absorbs the drift of repeated float steps: 0.00999 counts as 1 hundredth and
    // passes, while 0.004 counts as 0 and fails.
    return std::lround(zoom * 100.0) >= 1;
}

// The control log is the Windows folder's "MorvaneOcx_Session<n>.log"; the module's log stays open for
// every engine, so a second engine leaves it as it is.
void OpenControlLog() {
    char folder[MAX_PATH] = {};
    if (!GetWindowsDirectoryA(folder, sizeof folder) || !folder[0])
        std::snprintf(folder, sizeof folder, "%s", "C:\\WINDOWS");
    char path[MAX_PATH + 64];
    std::snprintf(path, sizeof path, "%s\\MorvaneOcx_Session%d.log", folder,
                  static_cast<int>(GetSessionId()));
    if (gLogFile.IsOpen() && gLogFile.GetFileName().CompareNoCase(path) == 0)
        return;
    if (!gLogFile.IsOpen())
        gLogFile.Open(path, 0, 0);
}

} // namespace

bool SameZoom(float a, float b) {
    char ta[32], tb[32];
    std::snprintf(ta, sizeof ta, "%.2f", static_cast<double>(a));
    std::snprintf(tb, sizeof tb, "%.2f", static_cast<double>(b));
    return std::strcmp(ta, tb) == 0;
}

// ---- life

CMorvane::CMorvane() : m_density(std::make_unique<DensityCalculator>()) {
    // One character for each text slot, closed by a terminator so the levels can be passed on as a
    // string.
    std::memset(m_annotateLevel, '1', CTextManager::kSlotCount);
    m_annotateLevel[CTextManager::kSlotCount] = '\0';
    m_dib.SetUseDrawDib(1);
    // The bitmap keeps the letters in step wherever it turns the pixels on its own.
    m_dib.SetTextManager(&m_texts);
    LOGBRUSH hollow{BS_NULL, 0, 0};
    m_hollowBrush.CreateBrushIndirect(&hollow);
    m_blackBrush.CreateSolidBrush(RGB(0, 0, 0));
    // A COLORREF is laid out as 0x00BBGGRR, so this is full red with full green: yellow.
    m_yellowBrush.CreateSolidBrush(0xFFFF);

    OpenControlLog();
    // The dictionary and the log are the module's: loaded once here, released with the module, never by
    // an engine, since other controls keep reading through them.
    if (!gDictionaryLoaded.load(std::memory_order_acquire)) {
        // The flag is set only on success, so after a failed load the next engine tries again.
        if (gDictionary.Load())
            gDictionaryLoaded.store(true, std::memory_order_release);
        else
            gLogFile.LOG_fn_Write("MorvaneOcx ::we can not load the dictionary");
    }
}

CMorvane::~CMorvane() {
    // The export is ended before any member of this engine is destroyed.
    gVideoExportThread().EndVideoExport();
    // The bitmap lets go of the texts first, so it holds no pointer to them whichever member is
    // destroyed earlier.
    m_dib.SetTextManager(nullptr);
}

// ---- dataset

void CMorvane::ReloadTexts() {
    if (!m_data)
        return;
    // The zoom and window texts come from the view rather than from this call, so they are written
    // after it, as in SetDataset.
    m_texts.SetTextsFromDataset(m_data);
    UpdateZoomText();
    m_texts.SetTextVisibility(m_annotateLevel);
    SetWindowTexts();
    m_redraw = TRUE;
}

// Returns 0 without a dataset, when the attach fails or on an exception. Pixels not ready for
// display are no failure: the texts are still loaded and the result is 1, with *frameCount at 0
// and the caller's width and centre left untouched.
BOOL CMorvane::SetDataset(CDC* /*dc*/, DcmData* data, int* frameCount, int* originalWidth,
                          int* originalCentre) {
    try {
        m_data = data;
        // Comes before the null check, so that a null dataset switches the layer's half resolution
        // off as well.
        LayerHalfResolution(data && data->m_reducedCompanion ? TRUE : FALSE);
        if (frameCount)
            *frameCount = 0;
        if (!data)
            return 0;
        BOOL shown = TRUE;
        if (PixelsOf(*data).GetDisplayReady()) {
            m_windowChoice = 1;
            // The previous image's view, carried over to this one unless the bitmap already has one due.
            const OrientationState previous(m_dib.GetOrientation());
            {
                CSingleLock lock(&m_engineLock, TRUE);
                shown = m_dib.Attach(data, m_windowChoice);
                // The image's own window is reported to the caller here, before a cached user
                // window can replace it below.
                m_dib.ResetWindowLevel();
                if (originalWidth)
                    *originalWidth = m_dib.GetWindowWidth();
                if (originalCentre)
                    *originalCentre = m_dib.GetWindowCenter();
                // With m_ownWindow the cache simply follows the image. Otherwise the cached pair
                // is applied only when both values are set; with kNoWindow in either, the image
                // keeps the window just reset.
                if (m_ownWindow) {
                    m_cachedCentre = m_dib.GetWindowCenter();
                    m_cachedWidth = m_dib.GetWindowWidth();
                } else if (m_cachedWidth != kNoWindow && m_cachedCentre != kNoWindow) {
                    // The user's window goes on to the next image.
                    m_windowChoice = 0;
                    m_dib.SetWindowLevel(m_cachedWidth, m_cachedCentre);
                }
            }
            if (std::strcmp(m_dib.GetPendingOrientation(), CDIBWrapper::kNoPendingState) == 0)
                m_dib.SetPendingOrientation(previous);
            // The mammography layout aligns the right-hand side's image to the right edge: its own width,
            // not the previous image's place, decides where it starts.
            if (m_mammoOn)
                m_origin.x =
                    m_mammoSide == 2 ? m_clientRect.right - TruncToInt(double(m_dib.GetWidth()) * m_zoom) : 0;
            UpdateImageRect();
            m_redraw = TRUE;
            if (frameCount)
                *frameCount = data->GetNumberOfFrames();
        }
        m_texts.SetTextsFromDataset(data);
        UpdateZoomText();
        m_texts.SetTextVisibility(m_annotateLevel);
        SetWindowTexts();
        {
            // Follows the loading of the texts, because the bitmap turns the orientation letters
            // along with the pixels and they must already be this image's.
            CSingleLock lock(&m_engineLock, TRUE);
            m_dib.ApplyPendingOrientation(nullptr, nullptr);
        }
        // The orientation just applied may have swapped width and height, so the rectangle worked
        // out above is no longer certain.
        UpdateImageRect();
        return shown ? 1 : 0;
    } catch (const std::exception&) {
        gLogFile.LOG_fn_Write("Exeption catcher dans CMorvane::SetDataset");
        return 0;
    }
}

void CMorvane::Clear() {
    CSingleLock lock(&m_engineLock, TRUE);
    // In viewer mode the host's dataset keeps its inversion.
    if (m_data && !(m_control && m_control->IsViewerMode()))
        PixelsOf(*m_data).SetInvert(0);
    m_dib.SetInvertState(FALSE);
    m_dib.Reset();
    m_texts.ClearTexts();
    // Only the pointer is dropped; the dataset itself is not deleted here.
    m_data = nullptr;
    m_mammoOn = 0;
}

int CMorvane::GetFrameCount() const {
    return m_data ? m_data->GetNumberOfFrames() : 0;
}

// ---- state

void CMorvane::ResetView() {
    // The cached window and the pin survive this reset. m_imageRect is not recomputed either: it
    // keeps its old place until the next fit or UpdateImageRect.
    m_pan = CPoint(0, 0);
    m_origin = CPoint(0, 0);
    m_selectionOn = FALSE;
    m_zoom = 1.0f;
    m_coarseSteps = 0;
    m_fineSteps = 0;
    m_windowChoice = 1;
    m_dragging = FALSE;
}

// Prepares a saved view for the next load: the orientation waits as pending, the window waits in
// the cache and the steps wait for the next fit. Only when centre and width are both kNoWindow
// does the image's own window take over, and the preset is then dropped too.
void CMorvane::TakeStoredView(const char* orientation, int centre, int width, int preset, int coarseSteps,
                              int fineSteps) {
    CSingleLock lock(&m_engineLock, TRUE);
    // Starts from a fixed orientation, so the pending one does not depend on how the previous
    // image was turned.
    m_dib.SetOrientation("LTRB");
    m_dib.SetPendingOrientation(orientation);
    m_cachedCentre = centre;
    m_cachedWidth = width;
    m_coarseSteps = coarseSteps;
    m_fineSteps = fineSteps;
    const bool noWindow = centre == kNoWindow && width == kNoWindow;
    m_presetIndex = noWindow ? -1 : preset;
    m_ownWindow = noWindow ? TRUE : FALSE;
}

void CMorvane::TakeHostView(BOOL ownWindow, int centre, int width, int coarseSteps, CPoint pan,
                            const char* orientation) {
    // A playback may still be painting: the host's view comes before the load stops it.
    CSingleLock lock(&m_engineLock, TRUE);
    m_ownWindow = ownWindow ? TRUE : FALSE;
    // With ownWindow the old cached pair can stay, as SetDataset overwrites it with the image's
    // window.
    if (!ownWindow) {
        m_cachedCentre = centre;
        m_cachedWidth = width;
    }
    // The zoom restarts at 1 while the coarse steps are kept: the next fit computes a new base and
    // adds them to it.
    m_zoom = 1.0f;
    m_coarseSteps = coarseSteps;
    m_pan = pan;
    // A null or empty orientation leaves whatever is already pending.
    if (orientation && *orientation)
        m_dib.SetPendingOrientation(orientation);
}

void CMorvane::SetPendingOrientation(const char* state) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_dib.SetPendingOrientation(state);
}

void CMorvane::ForgetInvertState() {
    CSingleLock lock(&m_engineLock, TRUE);
    m_dib.SetInvertState(FALSE);
}

void CMorvane::ToggleInvertState() {
    CSingleLock lock(&m_engineLock, TRUE);
    m_dib.ToggleInvert();
}

// Pinning only raises the flag. Unpinning a pinned view removes the user's steps, pan and cached
// window and fits the image again, so the next dataset appears with its own window. Unpinning a
// view that is not pinned changes nothing.
void CMorvane::SetPinned(BOOL pin) {
    if (pin) {
        m_pinned = TRUE;
        return;
    }
    if (!m_pinned)
        return;
    m_pinned = FALSE;
    // Takes the counted steps back out: 0.90 with 3 coarse and 5 fine steps gives 0.55. The fit
    // below replaces this value when there is a picture; without one it remains, hence the floor
    // of 0.01.
    const float zoom =
        m_zoom - 0.1f * static_cast<float>(m_coarseSteps) - 0.01f * static_cast<float>(m_fineSteps);
    m_zoom = zoom < 0.01f ? 0.01f : zoom;
    m_coarseSteps = 0;
    m_fineSteps = 0;
    m_pan = CPoint(0, 0);
    FitAndCenter(m_clientRect, TRUE);
    m_cachedCentre = kNoWindow;
    m_cachedWidth = kNoWindow;
}

// Copies as far as the given string goes: three characters change the first three slots and leave
// the others. Null changes nothing. The texts themselves follow when ReloadTexts or SetDataset
// passes the levels on.
void CMorvane::SetAnnotateLevel(const char* levels) {
    for (int slot = 0; levels && slot < CTextManager::kSlotCount && levels[slot]; ++slot)
        m_annotateLevel[slot] = levels[slot];
}

// Drawing mode, full drawing and the playback flag change together under the lock, so a paint on
// another thread never sees a mixture of the two modes.
void CMorvane::SetRealTimePlayback(BOOL on) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_drawMode = on ? DRAW_DRAWDIB : DRAW_OFFSCREEN;
    m_fullDrawing = on ? FALSE : TRUE;
    m_realTimePlayback = on ? TRUE : FALSE;
    if (!on)
        m_dib.ClearPrepared();
}

int CMorvane::GetShownFrame() const {
    CSingleLock lock(&m_engineLock, TRUE);
    return m_dib.GetCurrentFrame();
}

BOOL CMorvane::SetShownFrame(int frame) {
    // Every paint holds the lock, so a paint never reads the bits half-way.
    CSingleLock lock(&m_engineLock, TRUE);
    return m_dib.SetFrame(frame);
}

// The lock is held for the whole callback. As it is recursive, the work may call the engine again
// on the same thread, but it must not wait for another thread that needs the lock, or both would
// hang.
void CMorvane::WorkOnPicture(const std::function<void(CDIBWrapper& picture)>& work) {
    CSingleLock lock(&m_engineLock, TRUE);
    work(m_dib);
}

// The view's zoom and origin play no part: the picture is stretched to the given size, so the
// caller has to choose one with the picture's proportions.
void CMorvane::DrawPictureInto(CDC* dc, int width, int height) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_dib.DrawGdiplus(dc, 0, 0, width, height);
}

BOOL CMorvane::DrawPicturePart(CDC* dc, const CRect& destination, const CRect& source, int quality) {
    // Held for both paths: the picture is never freed or rebuilt while it is read.
    CSingleLock lock(&m_engineLock, TRUE);
    if (!m_dib.GetBits() || m_dib.GetWidth() <= 0 || m_dib.GetHeight() <= 0)
        return FALSE;
    // The two calls take their rectangles differently: PaintRegion wants the destination first and
    // corners, DrawGdiplusRect the source first and widths and heights.
    if (quality == 0)
        return m_dib.PaintRegion(dc, destination.left, destination.top, destination.right, destination.bottom,
                                 source.left, source.top, source.right, source.bottom);
    return m_dib.DrawGdiplusRect(source.left, source.top, source.Width(), source.Height(), destination.left,
                                 destination.top, destination.Width(), destination.Height(), dc, 0);
}

BOOL CMorvane::ShowFrameAndPaint(int frame, CDC* dc) {
    // One step: no paint of another thread comes between the switch and this paint.
    CSingleLock lock(&m_engineLock, TRUE);
    // A frame that cannot be set leaves the view unpainted. A null dc switches the frame without
    // painting.
    if (!m_dib.SetFrame(frame))
        return FALSE;
    if (dc)
        DrawView(dc);
    return TRUE;
}

// A frame that is shown with a mask subtracted is ready only when the mask frame is loaded as
// well. If the mask fails, the result is FALSE although the frame itself stays loaded. A
// single-frame image, or a frame without a mask, needs nothing more.
BOOL CMorvane::LoadFrameWithMask(CMultiFrameLoader& loader, int frame) {
    CSingleLock lock(&m_engineLock, TRUE);
    if (!loader.IsFrameLoaded(frame) && !loader.LoadFrame(frame))
        return FALSE;
    int mask = 0;
    if (loader.GetFrameCount() > 1 && loader.GetMaskFrame(frame, mask)) {
        if (!loader.IsFrameLoaded(mask))
            loader.LoadFrame(mask);
        return loader.IsFrameLoaded(mask);
    }
    return TRUE;
}

namespace {

// The loader's rule: on demand the loaded flags tell, else the stored frame's block.
bool HoldsFrame(const DcmData& data, int frame) {
    // Frames count from 1, so frame 1 is told by flag 0. Frame 0, or one past the last flag, is
    // reported as not held instead of being read out of bounds.
    const std::vector<BYTE>& loaded = data.m_frameLoaded;
    if (!loaded.empty())
        return frame >= 1 && static_cast<std::size_t>(frame) <= loaded.size() &&
               loaded[static_cast<std::size_t>(frame) - 1];
    return PixelsOf(data).StoredFrames().ReadFrame(frame) != nullptr;
}

} // namespace

// The question LoadFrameWithMask answers, asked of the dataset alone and without loading anything.
BOOL CMorvane::HoldsFrameWithMask(int frame) const {
    CSingleLock lock(&m_engineLock, TRUE);
    if (!m_data || !HoldsFrame(*m_data, frame))
        return FALSE;
    const MaskSubtractionEntry* mask =
        m_data->GetNumberOfFrames() > 1 ? GetSubtractionEntry(*m_data, frame) : nullptr;
    return !mask || HoldsFrame(*m_data, mask->m_maskFrame) ? TRUE : FALSE;
}

// Differs from GetFrameCount in taking the lock, so another thread may ask, and in telling a
// missing dataset apart from a count of 0.
std::optional<int> CMorvane::DatasetFrameCount() const {
    CSingleLock lock(&m_engineLock, TRUE);
    if (!m_data)
        return std::nullopt;
    return m_data->GetNumberOfFrames();
}

// The coarse steps are saved on leaving mode 0 and restored on returning to it. Going from mode 1
// to 2 saves nothing, so the steps from before playback are the ones that come back. The caller
// must keep the same savedCoarseSteps between the calls. The zoom itself changes only at the next
// fit.
void CMorvane::ChangePlayMode(int mode, int& savedCoarseSteps) {
    CSingleLock lock(&m_engineLock, TRUE);
    if (m_playMode == mode)
        return;
    if (mode != 0 && m_playMode == 0)
        savedCoarseSteps = m_coarseSteps;
    else if (mode == 0)
        m_coarseSteps = savedCoarseSteps;
    m_playMode = mode;
}

// Sets the mode directly, unlike ChangePlayMode, so no coarse steps are saved. EndCineBuild has to
// follow, or full drawing stays off.
void CMorvane::BeginCineBuild() {
    CSingleLock lock(&m_engineLock, TRUE);
    m_fullDrawing = FALSE;
    m_playMode = 1;
}

void CMorvane::LayOutStitchingStrip() {
    CSingleLock lock(&m_engineLock, TRUE);
    m_zoom = 1.0f;
    m_coarseSteps = 0;
    m_fineSteps = 0;
    m_pan = CPoint(0, 0);
    m_origin = CPoint(0, 0);
    CRect strip = m_clientRect;
    const int width = strip.Width();
    // The strip is three client widths with the original in the middle: 0 to 400 first becomes 0
    // to 1200, then moves to -400 to 800. It replaces the client rectangle, so a second call would
    // triple it again.
    strip.right += 2 * width;
    strip.OffsetRect(-width, 0);
    SetClientRect(strip);
    UpdateImageRect();
}

void CMorvane::EndCineBuild() {
    CSingleLock lock(&m_engineLock, TRUE);
    m_fullDrawing = TRUE;
    m_playMode = 0;
}

// The lock keeps a paint from using a layer while it is exchanged. The previous layer is not
// deleted here.
void CMorvane::ReplaceLayer(CDrawManager* layer) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_layer = layer;
}

void CMorvane::ShowSelectionRect(CPoint start, CPoint end) {
    m_selectionOn = TRUE;
    m_selectionStart = start;
    m_selectionEnd = end;
}

void CMorvane::SetQualityDraw(BOOL small, BOOL middle, BOOL large) {
    m_qualitySmall = small ? TRUE : FALSE;
    m_qualityMiddle = middle ? TRUE : FALSE;
    m_qualityLarge = large ? TRUE : FALSE;
}

// ---- geometry

void CMorvane::SetClientRect(const CRect& rect) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_clientRect = rect;
    // The texts are placed against the same rectangle, so both change together. The image is not
    // refitted; that is left to the caller.
    m_texts.SetViewRect(rect);
}

// The display thread reads the image rectangle, zoom and origin under the engine lock: every step that
// writes them takes it too (it is recursive).
void CMorvane::UpdateImageRect() {
    CSingleLock lock(&m_engineLock, TRUE);
    // A 1000 x 800 picture at zoom 0.5 with its origin at (20, 30) gives the rectangle (20, 30) to
    // (520, 430).
    m_imageRect.SetRect(0, 0, TruncToInt(double(m_dib.GetWidth()) * m_zoom),
                        TruncToInt(double(m_dib.GetHeight()) * m_zoom));
    m_imageRect.OffsetRect(m_origin);
    LayerImageRect();
}

// Shifts the origin until the image's centre falls on that of oldRect, which is the target of a
// fit or the image's rectangle before a zoom. With centres at (200, 200) and (250, 150) the origin
// moves by (-50, +50). In the mammography layout only the height is centred: side 2 keeps its
// right edge, the other its left. m_imageRect must be current on entry.
void CMorvane::Recenter(const CRect& oldRect) {
    CSingleLock lock(&m_engineLock, TRUE);
    const CPoint oldCentre = oldRect.CenterPoint();
    const CPoint centre = m_imageRect.CenterPoint();
    if (m_mammoOn) {
        if (m_mammoSide == 2)
            m_origin.x += oldRect.right - m_imageRect.right;
        m_origin.y += oldCentre.y - centre.y;
    } else if (oldCentre != centre) {
        m_origin.x += oldCentre.x - centre.x;
        m_origin.y += oldCentre.y - centre.y;
    }
    UpdateImageRect();
}

void CMorvane::FitToRect(const CRect& rect, BOOL keepMagnification) {
    CSingleLock lock(&m_engineLock, TRUE);
    const int width = m_dib.GetWidth();
    const int height = m_dib.GetHeight();
    // Without a picture there is nothing to fit: the zoom stays.
    if (width > 0 && height > 0) {
        // The smaller ratio keeps the whole picture visible: 1000 x 500 in 400 x 400 gives
        // min(0.4, 0.8) = 0.4. Two coarse steps and one fine step then make it 0.61.
        const double base = std::min(double(rect.Width()) / width, double(rect.Height()) / height);
        double zoom = base + kCoarseStep * m_coarseSteps;
        // Held at the minimum before the fine steps are added, so these still count when the
        // coarse steps went below it: base 0.2 with -3 coarse steps becomes 0.01, and 5 fine steps
        // make it 0.06.
        if (zoom < kMinimumZoom)
            zoom = kMinimumZoom;
        zoom += kFineStep * m_fineSteps;
        if (zoom < kMinimumZoom)
            zoom = kMinimumZoom;
        // The host's stored zoom replaces the computed one for a single fit, and only when the
        // view carries steps. The flag is cleared at once, so later fits compute their zoom again.
        // A dataset with a reduced companion doubles it unless the caller keeps the magnification.
        if (m_useStoredZoom && (m_coarseSteps || m_fineSteps) && m_control) {
            m_useStoredZoom = FALSE;
            zoom = m_control->GetStoredZoom();
            if (m_data && m_data->m_reducedCompanion && !keepMagnification)
                zoom *= 2;
        }
        // A difference of mere rounding leaves zoom and text alone, so callers that compare the
        // zoom before and after see no change.
        if (std::fabs(zoom - m_zoom) > 0.0001) {
            m_zoom = static_cast<float>(zoom);
            UpdateZoomText();
        }
    }
    UpdateImageRect();
}

void CMorvane::FitAndCenter(const CRect& rect, BOOL keepMagnification) {
    CSingleLock lock(&m_engineLock, TRUE);
    // The fit goes first, as Recenter works from the rectangle the new zoom gives.
    FitToRect(rect, keepMagnification);
    Recenter(rect);
}

void CMorvane::FitKeepingPan() {
    CSingleLock lock(&m_engineLock, TRUE);
    const float before = m_zoom;
    CRect target = m_clientRect;
    // The target is moved rather than the result: its size, and so the zoom, stays the same, and
    // centring in the moved rectangle brings the pan back.
    target.OffsetRect(m_pan);
    FitAndCenter(target, FALSE);
    if (before != m_zoom)
        m_redraw = TRUE;
}

void CMorvane::ResetZoomAndPan(CDC* dc, int drawFlag) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_coarseSteps = 0;
    m_fineSteps = 0;
    m_pan = CPoint(0, 0);
    const float before = m_zoom;
    FitAndCenter(m_clientRect, FALSE);
    if (before != m_zoom)
        m_redraw = TRUE;
    // Here only -1 prevents the paint and 0 still paints, unlike in the zoom steps, where 0
    // prevents it.
    if (drawFlag != -1)
        DrawView(dc);
}

// Only records the shift for FitKeepingPan; the image on screen is moved by MoveImage.
void CMorvane::AddPan(int dx, int dy) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_pan.x += dx;
    m_pan.y += dy;
}

BOOL CMorvane::CanPan(int dx, int dy, int clientLeft, int clientTop, int clientRight,
                      int clientBottom) const {
    // At least ten picture pixels, at the current zoom, must stay inside on the side the image
    // moves to. At zoom 0.5 the margin is 5: an image shown 200 wide from 0, with the client's
    // left at 0, may move by -190 (0 > 5 is false) but not by -196 (0 > -1 is true).
    const double margin = m_zoom * 10.0;
    const double shownWidth = double(m_dib.GetWidth()) * m_zoom;
    const double shownHeight = double(m_dib.GetHeight()) * m_zoom;
    if (dx < 0 && clientLeft > m_origin.x + shownWidth + dx - margin)
        return FALSE;
    if (dy < 0 && clientTop > m_origin.y + shownHeight + dy - margin)
        return FALSE;
    if (dx > 0 && clientRight < m_origin.x + dx + margin)
        return FALSE;
    if (dy > 0 && clientBottom < m_origin.y + dy + margin)
        return FALSE;
    return TRUE;
}

void CMorvane::MoveImage(int dx, int dy, CDC* dc, int draw) {
    if (!dx && !dy)
        return;
    CSingleLock lock(&m_engineLock, TRUE);
    // Origin and rectangle shift by the same amount, so they stay in step without scaling again.
    // m_pan is untouched: a move that should survive the next fit also needs AddPan.
    m_origin.x += dx;
    m_origin.y += dy;
    m_imageRect.OffsetRect(dx, dy);
    LayerImageRect();
    if (draw == 1)
        DrawView(dc);
}

void CMorvane::SetMammoLayout(BYTE on, BYTE second, int side) {
    m_mammoOn = on;
    m_mammoSecond = second;
    m_mammoSide = side;
}

// ---- zoom

bool CMorvane::FineStepMode() const {
    // Print window mode and scroll zoom work in steps of 0.01 instead of 0.1. Without a control
    // the steps are coarse.
    return m_control && (m_control->IsPrintWindowMode() || m_control->IsScrollZoom());
}

void CMorvane::UpdateZoomText() {
    CSingleLock lock(&m_engineLock, TRUE);
    if (PrintWindowMode())
        m_texts.SetZoomOrRatioText(GetRealSizePercent(m_zoom), m_zoom);
    else
        m_texts.SetZoomText(m_zoom);
}

// Expects m_zoom to hold the new value already, with change as the signed difference. In the
// mammography layout a picture 1000 high and 800 wide that grows by 0.1 moves up 50, and on side 2
// also left 80, which holds its right edge.
void CMorvane::MoveForZoomChange(double change) {
    if (m_mammoOn) {
        // The layout's images keep their outer edge and grow from the vertical middle.
        m_origin.y -= TruncToInt(double(m_dib.GetHeight()) * change / 2);
        if (m_mammoSide == 2)
            m_origin.x -= TruncToInt(double(m_dib.GetWidth()) * change);
        UpdateImageRect();
        return;
    }
    // The old rectangle is saved before the update, so Recenter can keep the image's centre where
    // it was.
    const CRect old = m_imageRect;
    UpdateImageRect();
    Recenter(old);
}

void CMorvane::EndZoomStep(CDC* dc, int drawFlag) {
    m_redraw = TRUE;
    UpdateZoomText();
    if (drawFlag)
        DrawView(dc);
}

BOOL CMorvane::ZoomIn(CDC* dc, int drawFlag) {
    CSingleLock lock(&m_engineLock, TRUE);
    const bool fine = FineStepMode();
    const float step = fine ? kFineStep : kCoarseStep;
    m_zoom += step;
    // The counter goes with the zoom: a later fit rebuilds the zoom from the counters and would
    // otherwise lose this step.
    ++(fine ? m_fineSteps : m_coarseSteps);
    MoveForZoomChange(step);
    EndZoomStep(dc, drawFlag);
    return TRUE;
}

BOOL CMorvane::ZoomOut(CDC* dc, int drawFlag) {
    CSingleLock lock(&m_engineLock, TRUE);
    const bool fine = FineStepMode();
    const float step = fine ? kFineStep : kCoarseStep;
    const float before = m_zoom;
    // A zoom cannot go below one step. With coarse steps, 0.25 goes to 0.15; 0.15 would give 0.05
    // and is set to 0.1; 0.1 is refused, and the counter stays as it is.
    if (m_zoom - step < step) {
        if (SameZoom(m_zoom, step))
            return FALSE;
        m_zoom = step;
    } else {
        m_zoom -= step;
    }
    // The real difference is passed, not the step, since the limit may have shortened it: from
    // 0.15 to 0.1 it is -0.05.
    MoveForZoomChange(double(m_zoom) - before);
    --(fine ? m_fineSteps : m_coarseSteps);
    EndZoomStep(dc, drawFlag);
    return TRUE;
}

BOOL CMorvane::ZoomInFine(CDC* dc, int drawFlag) {
    CSingleLock lock(&m_engineLock, TRUE);
    m_zoom += kFineStep;
    ++m_fineSteps;
    const CRect old = m_imageRect;
    UpdateImageRect();
    Recenter(old);
    EndZoomStep(dc, drawFlag);
    return TRUE;
}

BOOL CMorvane::ZoomOutFine(CDC* dc, int drawFlag) {
    bool atMinimum = false;
    {
        CSingleLock lock(&m_engineLock, TRUE);
        // Refused when the result would round to less than 0.01: from 0.02 the step is taken, from
        // 0.01 it is not.
        if (!AtLeastMinimum(double(m_zoom) - kFineStep))
            return FALSE;
        m_zoom -= kFineStep;
        --m_fineSteps;
        const CRect old = m_imageRect;
        UpdateImageRect();
        Recenter(old);
        atMinimum = PrintWindowMode() && SameZoom(m_zoom, kMinimumZoom);
    }
    // The host's handler may call back into the control: the event is fired outside the lock.
    if (atMinimum)
        m_control->FireZoomMinAtteint();
    EndZoomStep(dc, drawFlag);
    return TRUE;
}

// The position is the total of fine steps wanted, not a change: with 3 steps counted, a position
// of 8 adds 0.05. A position that would take the zoom below 0.01 is refused whole and returns
// FALSE, though the rectangle and text are still refreshed. Nothing is painted here; m_redraw
// leaves that to the next paint.
BOOL CMorvane::ZoomToSlider(CDC* /*dc*/, int position) {
    const int d = position - m_fineSteps;
    // In doubles: ten steps of a float 0.01 would fall short of 0.1 and shift the origin a pixel.
    const double change = d * 0.01;
    BOOL result = FALSE;
    bool atMinimum = false;
    CSingleLock lock(&m_engineLock, TRUE);
    if (AtLeastMinimum(m_zoom + change)) {
        m_zoom = static_cast<float>(m_zoom + change);
        m_origin.y -= TruncToInt(double(m_dib.GetHeight()) * change / 2);
        if (!m_mammoOn)
            m_origin.x -= TruncToInt(double(m_dib.GetWidth()) * change / 2);
        else if (m_mammoSide == 2)
            m_origin.x -= TruncToInt(double(m_dib.GetWidth()) * change);
        // Set only when the zoom was changed, so that counter and zoom still agree after a refused
        // position.
        m_fineSteps = position;
        atMinimum = PrintWindowMode() && SameZoom(m_zoom, kMinimumZoom);
        result = TRUE;
    }
    UpdateImageRect();
    m_redraw = TRUE;
    UpdateZoomText();
    // Released early, so that the host's handler for the minimum runs without the lock held.
    lock.Unlock();
    if (atMinimum)
        m_control->FireZoomMinAtteint();
    return result;
}

// ---- window

void CMorvane::SetWindowTexts() {
    if (m_data)
        m_texts.SetWindowLevelTexts(PixelsOf(*m_data).GetDisplayWidth(),
                                    PixelsOf(*m_data).GetDisplayCenter());
}

void CMorvane::BeginWindowDrag(int x, int y) {
    WindowDragStart() = POINT{x, y};
    // Arms one contrast event: the first move that changes the window fires it, and the moves
    // after that stay silent.
    m_windowEventDue = TRUE;
}

// Picks the setting of the picture's size class: a largest side of 512 asks small, 1024 middle and
// 2048 large.
BOOL CMorvane::QualityDrawFor(int largestSide, BOOL small, BOOL middle, BOOL large) {
    // Exactly 600 or 1200 belongs to no class: DrawDib.
    return (largestSide < 600 && small) || (largestSide > 600 && largestSide < 1200 && middle) ||
           (largestSide > 1200 && large);
}

BOOL CMorvane::UsesQualityDraw() const {
    if (!m_data)
        return FALSE;
    return QualityDrawFor(std::max<int>(m_data->m_rows, m_data->m_columns), m_qualitySmall, m_qualityMiddle,
                          m_qualityLarge);
}

BOOL CMorvane::DragWindow(UINT /*flags*/, int x, int y, CDC* dc) {
    POINT& start = WindowDragStart();
    // The first call only opens the drag: it notes the point and the window in force and returns
    // 0. The window changes from the second call on.
    if (!m_dragging) {
        m_dragging = TRUE;
        m_windowChoice = 0;
        start = POINT{x, y};
        if (m_data) {
            m_dragStartCentre = PixelsOf(*m_data).GetDisplayCenter();
            m_dragStartWidth = PixelsOf(*m_data).GetDisplayWidth();
        }
        return 0;
    }
    // From now on the user's window carries over to the next images.
    m_ownWindow = FALSE;
    {
        CSingleLock lock(&m_engineLock, TRUE);
        if (!m_data || !m_dib.DragWindowLevel(start.x, start.y, x, y, m_dib.GetCurrentFrame()))
            return 0;
        if (m_control)
            m_control->RestoreCursor();
        // Read back from the pixels after the drag, so the next image receives the window that is
        // really shown.
        m_cachedCentre = PixelsOf(*m_data).GetDisplayCenter();
        m_cachedWidth = PixelsOf(*m_data).GetDisplayWidth();
        SetWindowTexts();
        // The start follows the pointer, so each call applies only the movement since the last one
        // and nothing is counted twice.
        start = POINT{x, y};
        // The image alone, then the border and the two window texts.
        if (dc) {
            if (UsesQualityDraw())
                m_dib.DrawGdiplus(dc, m_imageRect.left, m_imageRect.top, m_imageRect.Width(),
                                  m_imageRect.Height());
            else
                m_dib.Paint(dc, m_imageRect.left, m_imageRect.top, m_imageRect.right, m_imageRect.bottom);
            PaintBorder(dc);
            m_texts.DrawWindowLevel(dc);
        }
    }
    // Fired after the lock is released, for the handler may call back into the control.
    if (m_windowEventDue && m_control) {
        m_control->FireUserDefinedContrast(PixelsOf(*m_data).GetDisplayWidth(),
                                           PixelsOf(*m_data).GetDisplayCenter());
        m_windowEventDue = FALSE;
    }
    return 1;
}

// The host is told the final window whether or not a drag was running; the result tells whether
// one was.
BOOL CMorvane::EndWindowDrag() {
    m_windowEventDue = FALSE;
    if (m_control && m_data)
        m_control->FireCurWidthAndCenter(PixelsOf(*m_data).GetDisplayWidth(),
                                         PixelsOf(*m_data).GetDisplayCenter());
    if (!m_dragging)
        return 0;
    m_dragging = FALSE;
    return 1;
}

BOOL CMorvane::ApplyWindow(int centre, int width, CDC* dc, int apply, int draw) {
    m_cachedCentre = centre;
    m_cachedWidth = width;
    m_ownWindow = FALSE;
    // Without apply the window is only cached, for the next dataset, and the present image keeps
    // its own.
    if (!apply)
        return 0;
    // Opens a drag if none is running, so a series of calls keeps the window from before the first
    // one as its start. EndWindowDrag closes it.
    if (!m_dragging && m_data) {
        m_dragging = TRUE;
        m_dragStartCentre = PixelsOf(*m_data).GetDisplayCenter();
        m_dragStartWidth = PixelsOf(*m_data).GetDisplayWidth();
    }
    m_windowChoice = 0;
    {
        CSingleLock lock(&m_engineLock, TRUE);
        // The order turns round here: this method takes the centre first, SetWindowLevel the
        // width.
        m_dib.SetWindowLevel(width, centre);
    }
    SetWindowTexts();
    m_redraw = TRUE;
    if (draw)
        DrawView(dc);
    return 1;
}

// ---- tools

BOOL CMorvane::SetToolFromAnnotType(int annotType) {
    const ToolState current = GetToolState();
    BOOL dropped = FALSE;
    // A tool that is adding points keeps going; a freehand line only for the host's "continue" type.
    const bool keep = MouseTool::AddsPointByPoint(current) &&
                      (current != ToolState::FreehandAdding || annotType == kAnnotTypeContinue);
    if (!keep) {
        // The object waiting for its second press belongs to the tool left: it goes with it.
        dropped = DropPendingObject(FALSE);
        // A type without a row in the table, or whose kind has no arming tool, ends in this state.
        SetToolState(ToolState::Select);
    }
    // The tool that creates the type's kind; a kind's value is the tool state that creates it.
    if (const DrawObjKindTraits* row = TraitsOfAnnotType(annotType))
        if (const std::optional<ToolState> armed = ArmingState(row->kind))
            SetToolState(*armed);
    // TRUE when a half-made object was removed, which leaves the caller with a picture to repaint.
    return dropped;
}

BOOL CMorvane::DropPendingObject(BOOL guided) {
    CDrawManager* layer = BindLayer();
    // The guided tool is tried only when asked for, and if it had something to cancel, the
    // ordinary pending object is left alone. Without a layer there is nothing to drop.
    if (!layer || !((guided && layer->CancelGuidedTool()) || layer->CancelPendingCreation()))
        return FALSE;
    SetFullDrawing(TRUE);
    return TRUE;
}

void CMorvane::CancelTool() {
    // A tool that goes on adding points stays armed, so cancelling does not break off a line under
    // construction.
    if (!MouseTool::KeepsPointByPoint(GetToolState()))
        SetToolState(ToolState::Select);
}

void CMorvane::ArmSelectRectTool() {
    SetToolFromAnnotType(TraitsOf(KindSelectRect)->annotType);
}

void CMorvane::ArmSelectionRect() {
    m_selectionArmed = TRUE;
}

// The old state is read before the flags are cleared, so the caller learns whether a rectangle has
// to be wiped from the screen.
BOOL CMorvane::ClearSelectionRect() {
    const BOOL shown = m_selectionOn;
    m_selectionArmed = FALSE;
    m_selectionOn = FALSE;
    m_selectionStart = CPoint(0, 0);
    m_selectionEnd = CPoint(0, 0);
    return shown;
}

void CMorvane::SetSelectionArmed(BOOL armed) {
    // Arming also shows the rectangle at once, with whatever corners it last had; ArmSelectionRect
    // leaves it hidden.
    m_selectionArmed = armed;
    m_selectionOn = armed;
}

// Hides the rectangle but leaves it armed, unlike ClearSelectionRect, so another one can be drawn
// straight away.
void CMorvane::ResetSelectionRect() {
    m_selectionOn = FALSE;
    m_selectionStart = CPoint(0, 0);
    m_selectionEnd = CPoint(0, 0);
}

// One visible text of the two is enough for TRUE.
BOOL CMorvane::IsWindowTextShown() const {
    return m_texts.IsTextVisible(CTextManager::SLOT_WINDOW_CENTRE) ||
           m_texts.IsTextVisible(CTextManager::SLOT_WINDOW_WIDTH);
}

void CMorvane::ExportToJpeg(const char* /*imagePath*/) {}
