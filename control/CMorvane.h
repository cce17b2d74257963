#pragma once
// The image engine of one control ("ImageObject" in the log): the dataset shown, its display bitmap, its
// overlay texts, the annotation layer of the image and the view geometry (zoom, origin, pan, client
// rectangle). It fits, zooms, pans, turns, mirrors and inverts the view, follows window drags, maps an
// annotation type to the mouse tool, and paints the view in one of three modes or renders it into another
// DC for export and print.
//
// Threads: the control's thread and its display thread both paint through the engine. The engine lock
// serialises every use of the display bitmap (attach, window rebuild, every paint mode); geometry is
// written on the control's thread only.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "control/MorvaneEngineHost.h"
#include "dicomlib/OrientationState.h"
#include "measure/CDoublePoint.h"
#include "measure/MouseToolState.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPen.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/afxmt.h"

class CDrawManager;
class CMultiFrameLoader;
struct CCutLineRef;
struct CutLineTurn;
class DcmData;
class DensityCalculator;

// What the print tools know of a print cell, for the real-size percentage of a print render. Pixel
// counts of the image, spacings in millimetres (across: between columns; down: between rows), the
// printable zone in millimetres and the target in pixels.
struct PrintMeasures {
    int imageWidth = 0;
    int imageHeight = 0;
    double spacingAcross = 0;
    double spacingDown = 0;
    float zoneWidthMM = 0;
    float zoneHeightMM = 0;
    int targetWidth = 0;
    int targetHeight = 0;
};

class CMorvane {
public:
    // The draw modes.
    enum DrawMode { DRAW_DRAWDIB = 0, DRAW_GDIPLUS = 1, DRAW_OFFSCREEN = 2 };
    static constexpr int kNoWindow = -2453;
    // The zoom no step goes below.
    static constexpr float kMinimumZoom = 0.01f;
    // The annotation type with which a host keeps a freehand line going.
    static constexpr int kAnnotTypeContinue = 100;
    // Overlay text slots of the zoom and window texts.
    static constexpr int kZoomSlot = CTextManager::SLOT_ZOOM;
    // Colours of the print-window marks.
    static constexpr COLORREF kPrintMarkColour = 0x00FF00;
    static constexpr COLORREF kPercentColour = 0x80FE;
    static constexpr COLORREF kSelectionColour = 0xFFFF;

    CMorvane();
    virtual ~CMorvane();
    CMorvane(const CMorvane&) = delete;
    CMorvane& operator=(const CMorvane&) = delete;

    // Borrowed: the control outlives its engine; null detaches.
    void SetControl(MorvaneEngineHost* control) { m_control = control; }
    MorvaneEngineHost* GetControl() const { return m_control; }

    // ---- dataset
    // Shows the dataset (borrowed): window and orientation carried over from the previous image as the
    // own-window flag and the pending state say. 0 for a null dataset or when it cannot be shown.
    BOOL SetDataset(CDC* dc, DcmData* data, int* frameCount, int* originalWidth, int* originalCentre);
    void Clear();
    int GetFrameCount() const;
    DcmData* GetDataset() const { return m_data; }

    // ---- geometry
    void UpdateImageRect();
    void Recenter(const CRect& oldImageRect);
    void FitToRect(const CRect& rect, BOOL keepMagnification);
    void FitAndCenter(const CRect& rect, BOOL keepMagnification);
    void FitKeepingPan();
    // drawFlag -1: no drawing.
    void ResetZoomAndPan(CDC* dc, int drawFlag);
    void AddPan(int dx, int dy);
    // FALSE when the pan would leave less than zoom x 10 pixels of the image inside the client area.
    BOOL CanPan(int dx, int dy, int clientLeft, int clientTop, int clientRight, int clientBottom) const;
    void MoveImage(int dx, int dy, CDC* dc, int draw);
    void SetMammoLayout(BYTE on, BYTE second, int side);
    BOOL IsMammoLayout() const { return m_mammoOn != 0; }

    // ---- zoom (a step out FALSE, nothing changed, when it would go below the minimum; a step in always
    // zooms)
    BOOL ZoomIn(CDC* dc, int drawFlag);
    // FALSE when the zoom is already at its minimum.
    BOOL ZoomOut(CDC* dc, int drawFlag);
    BOOL ZoomInFine(CDC* dc, int drawFlag);
    BOOL ZoomOutFine(CDC* dc, int drawFlag);
    BOOL ZoomToSlider(CDC* dc, int position);
    float ZoomForPrintPercent(CDC* dc, int percent);
    // The zoom text of the current mode into its overlay slot.
    void UpdateZoomText();

    // ---- view transforms
    void FlipVertical(CDC* dc);
    void FlipHorizontal(CDC* dc);
    // The mirror without fit or drawing: the orientation state and the layer follow only withAnnotations,
    // the orientation letters always.
    void FlipHorizontalNoDraw(BOOL withAnnotations);
    void RotateRight(CDC* dc);
    void RotateLeft(CDC* dc);
    void Invert(CDC* dc);
    void UndoAllTransformations(CDC* dc);
    int ApplyPendingOrientation(CDC* dc, int draw, BOOL withAnnotations);

    // ---- window
    void BeginWindowDrag(int x, int y);
    BOOL DragWindow(UINT flags, int x, int y, CDC* dc);
    BOOL EndWindowDrag();
    BOOL ApplyWindow(int centre, int width, CDC* dc, int apply, int draw);
    // Which painter a window-drag step redraws with: TRUE for GDI+, from the image size class and the
    // quality flags.
    BOOL UsesQualityDraw() const;
    static BOOL QualityDrawFor(int largestSide, BOOL small, BOOL middle, BOOL large);

    // ---- tools and annotations
    // True when the object waiting for its next press was dropped: the view must then be drawn in full.
    BOOL SetToolFromAnnotType(int annotType);
    // Drops the object waiting for its next press, and with guided a guided tool's construction too: the
    // road of Esc and of another tool. The view, drawn coarse around the object meanwhile, is marked to be
    // drawn in full again with its texts. True when something was dropped.
    BOOL DropPendingObject(BOOL guided);
    void CancelTool();
    // Arms the selection rectangle (not the select tool, ToolState::Select).
    void ArmSelectRectTool();
    void DeleteSelectedObject();
    void DeleteArrowText();
    void EditArrowText();
    void ArmSelectionRect();
    BOOL ClearSelectionRect();
    void SetSelectionArmed(BOOL armed);
    void ResetSelectionRect();
    BOOL IsWindowTextShown() const;

    // ---- settings
    // The control's client area, which the overlay texts are laid out in too.
    void SetClientRect(const CRect& rect);
    void SetDrawMode(int mode) { m_drawMode = mode; }
    int GetDrawMode() const { return m_drawMode; }
    void SetPrintAreaMM(float paperWidth, float paperHeight, int clientLeft, int clientTop, int clientRight,
                        int clientBottom);
    void ExportToJpeg(const char* imagePath);

    // ---- drawing
    void DrawView(CDC* dc);
    // The paint of a part of the window made invalid (an object's surroundings while it is drawn or waits,
    // an area uncovered): the whole view, its texts too, whatever quick drawing a gesture chose for its
    // own steps; frames being played keep their drawing.
    void PaintView(CDC* dc);
    void DrawCore(CDC* dc, const CRect& imageRect);
    void PaintBorder(CDC* dc);
    void DrawAnnotationLayer(CDC* dc);
    BOOL DrawSelectionDrag(CDC* dc, int x, int y, CWnd* captureWindow);
    void CreatePens(CDC* dc);
    // The selection rectangle's pen (null before the first paint).
    HGDIOBJ GetSelectionPen() const { return m_selectionPen ? m_selectionPen->m_hObject : nullptr; }
    BOOL DrawStretch(int sourceLeft, int sourceTop, int sourceRight, int sourceBottom, int left, int top,
                     int right, int bottom, CDC* dc);
    void RenderToRect(CDC* dc, int left, int top, int right, int bottom);
    void RenderForPrint(CDC* dc, const CRect& target, int textSizeBasis, float printScale,
                        BOOL keepResolution, const PrintMeasures& measures);
    float GetRealSizePercent(float zoom);
    // The real-size percentage a print cell shows: the zone's width over the real width of the image's
    // columns (column spacing x columns / print scale); 0 unless every measure is positive.
    static double PrintRealSizePercent(const PrintMeasures& measures, float printScale);
    // The line width factor of the annotation layer for a print target: 1, 2 from 600, 4 from 1200.
    static int PrintQualityFactor(int smallerSide);

    // ---- reference lines, kept by the module's store
    // The head of the store's reference list; null while the module is not started.
    CCutLineRef* GetFirstCutLine() const;
    // The listed lines (count ids) of the series' reference on the shown image are selected, the first
    // clicked, and the image's reference lines drawn over the view.
    void SelectCutLines(const char* seriesUID, const int* lineIds, int count, CDC* dc);
    // The reference line of the shown image under the view point, as CCutLines::HitTest finds it with the
    // view's origin, zoom and orientation: marked clicked, its id out, its reference returned; else null.
    const CCutLineRef* HitCutLine(int x, int y, int* lineId);
    void RedrawCutLines(CDC* dc) { DrawCutLines(dc); }

    // ---- state the control and the tests set and read
    // ---- steps done whole under the engine's lock (it is recursive: the engine's members take it again)
    // The display bitmap and the dataset's display values worked on as one step: no paint of another
    // thread reads them half-made.
    void WorkOnPicture(const std::function<void(CDIBWrapper& picture)>& work);
    // The picture stretched over (0, 0, width, height) of the DC.
    void DrawPictureInto(CDC* dc, int width, int height);
    // The source part of the picture into the destination: quality 0 paints the region as it is, any
    // other the smoothed stretch. FALSE without a picture.
    BOOL DrawPicturePart(CDC* dc, const CRect& destination, const CRect& source, int quality);
    // Frame n into the display bitmap and, with a DC, the view painted in the same step; FALSE when the
    // frame did not change.
    BOOL ShowFrameAndPaint(int frame, CDC* dc);
    // Frame n of the loader's run and its mask frame read, so no paint reads a dataset half-read. FALSE
    // when the frame, or its mask, could not be read.
    BOOL LoadFrameWithMask(CMultiFrameLoader& loader, int frame);
    // Whether the dataset in use holds frame n, and its mask frame when it has one: a dataset of the host
    // is never read into.
    BOOL HoldsFrameWithMask(int frame) const;
    // The frame count of the dataset in use; nothing without a dataset.
    std::optional<int> DatasetFrameCount() const;
    // The play mode changed: entering play keeps the coarse zoom steps in savedCoarseSteps, leaving it
    // gives them back.
    void ChangePlayMode(int mode, int& savedCoarseSteps);
    // The cine bitmap of a run is being built: full drawing off, play mode on, until EndCineBuild.
    void BeginCineBuild();
    // The stitching strip of a cine bitmap: zoom 1 without steps, no pan, the image at the origin of a client
    // rectangle three times as wide, reaching one width to the left.
    void LayOutStitchingStrip();
    // Full drawing and the still mode again once the cine bitmap is built.
    void EndCineBuild();
    // The layer swapped while a paint of another thread may be drawing the one freed.
    void ReplaceLayer(CDrawManager* layer);

    // The dataset the engine's steps read (borrowed), without showing it: SetDataset shows one.
    void UseDataset(DcmData* data) { m_data = data; }
    // The overlay texts taken again from the dataset (a right or text of it changed) and redrawn.
    void ReloadTexts();
    // The annotation layer drawn over the image; borrowed, owned by the per-image state store (null: none).
    void SetLayer(CDrawManager* layer) { m_layer = layer; }
    CDrawManager* GetLayer() const { return m_layer; }
    // The layer, its owner window made this engine's control: a layer shared by two viewports follows the
    // one in use, never one destroyed since. GUI thread only.
    CDrawManager* BindLayer();
    const CDIBWrapper& GetDib() const { return m_dib; }
    CDIBWrapper& GetDib() { return m_dib; }
    const CTextManager& GetTexts() const { return m_texts; }

    // The view of a new image: no pan, origin, selection, drag or zoom step, zoom 1, the file's window
    // choice. The cached window and the own-window flag stay.
    void ResetView();
    // The view a record of the per-image state store gives: the bitmap unturned with `orientation` pending,
    // the window (the file's own when both are kNoWindow) and the zoom counters.
    void TakeStoredView(const char* orientation, int centre, int width, int preset, int coarseSteps,
                        int fineSteps);
    // The view a host gives with a file to load: the window (carried over unless its own), zoom 1 with
    // the zoom steps, the pan and the orientation to apply (null or empty: none).
    void TakeHostView(BOOL ownWindow, int centre, int width, int coarseSteps, CPoint pan,
                      const char* orientation);
    // The bitmap's next orientation and remembered inversion, for the next image shown.
    void SetPendingOrientation(const char* state);
    void ForgetInvertState();
    void ToggleInvertState();
    // No cached window: the next image takes its own.
    void ForgetCachedWindow() {
        m_cachedCentre = kNoWindow;
        m_cachedWidth = kNoWindow;
        m_ownWindow = TRUE;
    }
    // Pins the view; unpinning a pinned view folds the zoom steps into the zoom, drops the pan, fits it
    // again and forgets the cached window.
    void SetPinned(BOOL pin);
    BOOL IsPinned() const { return m_pinned; }
    // The pin removed, the view left as it is (an independent viewport keeps its own view).
    void ReleasePin() { m_pinned = FALSE; }

    float GetZoom() const { return m_zoom; }
    void SetZoom(float zoom) {
        CSingleLock lock(&m_engineLock, TRUE);
        m_zoom = zoom;
    }
    int GetCoarseSteps() const { return m_coarseSteps; }
    int GetFineSteps() const { return m_fineSteps; }
    void SetCoarseSteps(int steps) {
        CSingleLock lock(&m_engineLock, TRUE);
        m_coarseSteps = steps;
    }
    void SetZoomSteps(int coarseSteps, int fineSteps) {
        CSingleLock lock(&m_engineLock, TRUE);
        m_coarseSteps = coarseSteps;
        m_fineSteps = fineSteps;
    }
    CPoint GetOrigin() const { return m_origin; }
    void SetOrigin(CPoint origin) {
        CSingleLock lock(&m_engineLock, TRUE);
        m_origin = origin;
    }
    CPoint GetPan() const { return m_pan; }
    void SetPan(CPoint pan) {
        CSingleLock lock(&m_engineLock, TRUE);
        m_pan = pan;
    }
    const CRect& GetClientRect() const { return m_clientRect; }
    const CRect& GetImageRect() const { return m_imageRect; }
    BOOL IsDragging() const { return m_dragging; }
    BOOL GetUseStoredZoom() const { return m_useStoredZoom; }

    // The window the next image is shown with, and whether it is the file's own.
    int GetCachedCentre() const { return m_cachedCentre; }
    int GetCachedWidth() const { return m_cachedWidth; }
    BOOL IsOwnWindow() const { return m_ownWindow; }
    int GetPresetIndex() const { return m_presetIndex; }
    void SetPresetIndex(int preset) { m_presetIndex = preset; }

    // The overlay text level (1 every text, 0 none but the window texts the draw state forces) and the
    // draw state (1 forces the window texts, 2 normal).
    int GetTextLevel() const { return m_textLevel; }
    void SetTextLevel(int level) { m_textLevel = level; }
    int GetTextDrawState() const { return m_textDrawState; }
    void SetTextDrawState(int state) { m_textDrawState = state; }

    // One '0' or '1' per overlay text slot, applied when the next dataset is set; a shorter text leaves
    // the later slots as they are.
    void SetAnnotateLevel(const char* levels);
    // The text manager's fields shown as the AnnotateLevel characters say, at once.
    void ApplyAnnotateLevel() {
        CSingleLock lock(&m_engineLock, TRUE);
        m_texts.SetTextVisibility(m_annotateLevel);
    }
    const char* GetAnnotateLevel() const { return m_annotateLevel; }

    // ---- playback
    // Real-time playback: DrawDib without texts, or the buffered full drawing again.
    void SetRealTimePlayback(BOOL on);
    BOOL IsRealTimePlayback() const { return m_realTimePlayback; }
    void SetFullDrawing(BOOL full) { m_fullDrawing = full; }
    BOOL IsFullDrawing() const { return m_fullDrawing; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    int GetPlayMode() const { return m_playMode; }
    // The frame of the dataset shown, under the engine lock: the display thread switches it.
    int GetShownFrame() const;
    // Frame n into the display bitmap under the engine lock; FALSE when nothing changed.
    BOOL SetShownFrame(int frame);

    // ---- selection rectangle
    // The rectangle from start to end shown over the view.
    void ShowSelectionRect(CPoint start, CPoint end);
    BOOL IsSelectionOn() const { return m_selectionOn; }
    BOOL IsSelectionArmed() const { return m_selectionArmed; }
    // The next rubber-band step is skipped once.
    void SkipNextSelectionDrag() { m_skipSelectionDrag = TRUE; }
    BOOL IsSelectionDragSkipped() const { return m_skipSelectionDrag; }

    // ---- window drags by image size class: largest side below 600, 600 to 1200, above 1200
    void SetQualityDraw(BOOL small, BOOL middle, BOOL large);
    BOOL GetQualitySmall() const { return m_qualitySmall; }
    BOOL GetQualityMiddle() const { return m_qualityMiddle; }
    BOOL GetQualityLarge() const { return m_qualityLarge; }

    // ---- print window
    void SetPrintSelected(BOOL selected) { m_printSelected = selected; }
    BOOL IsPrintSelected() const { return m_printSelected; }
    void SetPrintPercent(int percent) { m_printPercent = percent; }
    int GetPrintPercent() const { return m_printPercent; }
    void SetZoomFromPrintPercent(BOOL on) { m_zoomFromPrintPercent = on; }
    BOOL IsZoomFromPrintPercent() const { return m_zoomFromPrintPercent; }

    // The annotation layer turned from the orientation its objects were drawn in to the picture's; a layer
    // without objects only takes the picture's orientation.
    void LayerFollowsPicture();

private:
    // Taken after the control's frame-cache and frame-loader locks, never before them.
    mutable CCriticalSection m_engineLock; // recursive
    std::unique_ptr<DensityCalculator> m_density;
    CDIBWrapper m_dib;
    CTextManager m_texts;
    DcmData* m_data = nullptr;       // borrowed from the control
    CDrawManager* m_layer = nullptr; // owned by the per-image state store
    MorvaneEngineHost* m_control = nullptr;

    float m_zoom = 1.0f;
    int m_coarseSteps = 0;
    int m_fineSteps = 0;
    CPoint m_origin{0, 0};
    CPoint m_pan{0, 0};
    CRect m_clientRect;
    CRect m_imageRect;
    int m_drawMode = DRAW_OFFSCREEN;
    // Set by the window's thread on a turn or a zoom, cleared by a paint, which playback makes on its own.
    std::atomic<BOOL> m_redraw{FALSE};

    BYTE m_mammoOn = 0;
    BYTE m_mammoSecond = 0;
    int m_mammoSide = 0;

    char m_annotateLevel[CTextManager::kSlotCount + 1];
    int m_textLevel = 1;
    int m_textDrawState = 2;
    BOOL m_fullDrawing = TRUE;
    int m_playMode = 0;
    BOOL m_realTimePlayback = FALSE;
    BOOL m_pinned = FALSE;
    int m_presetIndex = -1;

    int m_windowChoice = 1;
    BOOL m_dragging = FALSE;
    BOOL m_windowEventDue = FALSE;
    int m_dragStartCentre = 0;
    int m_dragStartWidth = 0;
    int m_cachedCentre = kNoWindow;
    int m_cachedWidth = kNoWindow;
    BOOL m_ownWindow = TRUE;

    BOOL m_selectionOn = FALSE;
    BOOL m_selectionArmed = FALSE;
    CPoint m_selectionStart{0, 0};
    CPoint m_selectionEnd{0, 0};
    BOOL m_skipSelectionDrag = FALSE;

    // Window drags by image size class: largest side below 600, 600 to 1200, above 1200.
    BOOL m_qualitySmall = TRUE;
    BOOL m_qualityMiddle = TRUE;
    BOOL m_qualityLarge = FALSE;

    float m_paperWidthMM = 0;
    float m_paperHeightMM = 0;
    CRect m_printClientRect;
    BOOL m_printSelected = FALSE;
    BOOL m_zoomFromPrintPercent = FALSE;
    int m_printPercent = 0;
    BOOL m_useStoredZoom = FALSE;

    // The zoom step of the current mode: fine in print-window or scroll-zoom mode.
    bool FineStepMode() const;
    // The origin after the zoom changed by `change`: the centre kept, or the mammography layout's edges.
    void MoveForZoomChange(double change);
    // The redraw flag, the zoom text and the view drawn when asked.
    void EndZoomStep(CDC* dc, int drawFlag);
    bool PrintWindowMode() const { return m_control && m_control->IsPrintWindowMode(); }
    // The bitmap painted through DrawDib into the image rectangle and the border, under the lock.
    void PaintBitmapDrawDib(CDC* dc);
    void DrawTextsIfWanted(CDC* dc);
    void DrawSelectionRect(CDC* dc);
    // A transform of the table: bitmap state, pixels, labels, layer; then fit and draw.
    void TransformView(int step, CDC* dc, BOOL draw, BOOL withAnnotations);
    void SetWindowTexts();
    // The fit of a render (export or print) into the target, its state restored by RestoreView.
    struct SavedView {
        float zoom;
        CRect imageRect, clientRect, textRect;
        CPoint pan, origin;
    };
    SavedView BeginRender(const CRect& target);
    void RestoreView(const SavedView& saved, CDC* dc);

    // The annotation layer's side of each step; nothing without a layer.
    void LayerImageRect();
    void LayerTransform(int labelTransform, int width, int height);
    void LayerChangeOrientation(const char* from, const char* to);
    // Owner, dataset, frame and view transform given, then drawn with the quality factor.
    void LayerDraw(CDC* dc, int quality, CPoint origin, float zoom, bool print);
    void LayerHalfResolution(BOOL on);
    // The reference lines of the shown image at the view's origin and zoom, turned with the picture.
    void DrawCutLines(CDC* dc);
    CutLineTurn CutLinesTurn() const;
    int CutLinesReduction() const;
    AnnotationLayerTransforms* LayerTransforms();
    // The per-image state store forgets the view of the shown image.
    void StoreForgetView();

    // The off-screen surface of mode 2, kept from one paint to the next while the client size stays: a
    // fresh surface a paint would cost more than the drawing on it. Used under the engine lock.
    struct Offscreen {
        CDC dc;
        CBitmap bitmap;
        // A handle, not the class object a selection returns: that object is temporary.
        HGDIOBJ previous = nullptr;
        int width = 0;
        int height = 0;
        ~Offscreen();
    };
    std::unique_ptr<Offscreen> m_offscreen;
    // The memory DC of the surface for a client area of the size, made again when the size changed; null
    // when none can be made.
    CDC* OffscreenFor(CDC* target, int width, int height);

    std::unique_ptr<CPen> m_selectionPen;
    std::unique_ptr<CPen> m_secondPen;
    CBrush m_hollowBrush;
    CBrush m_blackBrush;
    CBrush m_yellowBrush;
};

// Two zooms are equal when their "%.2f" texts are.
bool SameZoom(float a, float b);
