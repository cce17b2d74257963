#pragma once
// The annotation layer of one displayed image: it owns the image's annotation and measurement objects, keeps
// them in drawing order and in creation order, tracks the selected one, carries the view transform (zoom
// and offset from image pixels to the control's window) into every object, draws them, and applies
// orientation and resolution changes, deletions and text edits to all of them at once.
//
// The mouse tools that create and edit objects are members added with the control's mouse input; the
// analysis overlays and the stored-record reader come with their own features.
#include <memory>
#include <utility>
#include <vector>

#include "measure/CDrawObj.h"
#include "measure/MouseToolState.h"
#include "pixels/AnnotationLayerTransforms.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CDC;
class CKXEdit;
class CWnd;
class DcmData;

// What the layer tells the engine of the control that shows it about the selection.
class AnnotationLayerView {
public:
    virtual ~AnnotationLayerView() = default;
    // A selection appeared: the whole view must be redrawn at the next paint.
    virtual void OnLayerSelection() = 0;
    // The selection went: the view as drawn is current.
    virtual void OnLayerUnselection() = 0;
};

// The label counter of gonometry objects drawn in one pass: the first object's label sits at the condyles,
// later ones at the malleoli. The layer resets it before each pass.
extern int g_nGonometryLabels;

// The points of a stored record's "x|y|x|y..." text, halved at half resolution: ('|' count + 1) / 2 of them,
// fewer when a separator or a coordinate is missing (only complete pairs are kept). Their count.
int ParseRecordPoints(std::vector<CPoint>& points, const char* text, BOOL half);

class CDrawManager : public AnnotationLayerTransforms {
public:
    // The owner window (borrowed) receives invalidations and parents the text editor; a layer without one
    // (built by the viewer from stored records) never invalidates.
    explicit CDrawManager(CWnd* owner);
    CDrawManager();
    ~CDrawManager() override;
    CDrawManager(const CDrawManager&) = delete;
    CDrawManager& operator=(const CDrawManager&) = delete;

    // Deep copy of the source's objects and view state (not its creation order, selection, editor or
    // dataset); 1, or 0 for a null source.
    int CopyFrom(const CDrawManager* source);

    // ---- the object set
    // While one lives, the objects added are appended and put in order once when it ends, each sort key
    // computed once: a layer of many records is built in n log n, not by one ordered insert each.
    class SortedOnce {
    public:
        explicit SortedOnce(CDrawManager& layer);
        ~SortedOnce();
        SortedOnce(const SortedOnce&) = delete;
        SortedOnce& operator=(const SortedOnce&) = delete;

    private:
        CDrawManager& m_layer;
    };
    // Takes object (null refused with 0) and inserts it by its sort key; 1.
    int AddObject(std::unique_ptr<CDrawObj> object, BOOL addToCreationList);
    // Removes and deletes object with its linked label or owner; 0 when the layer does not hold it.
    int RemoveObject(CDrawObj* object);
    void SortObjects();
    void UndoLast();
    void RemoveSelectRect();
    CRect GetSelectRect() const;
    // Deletes every object (the editor first) and empties both lists.
    void RemoveAll();
    // The objects in drawing order and in creation order, borrowed: the layer owns them.
    std::vector<CDrawObj*> GetObjects() const;
    const std::vector<CDrawObj*>& GetCreationOrder() const { return m_creationOrder; }
    bool Contains(const CDrawObj* object) const;

    // ---- view transform and rendering
    void SetViewTransform(const CRect& clip, int offsetX, int offsetY, float zoom);
    void SetPrintRender();
    void SetScreenRender();
    void ResetRenderMode();
    // Draws the objects of the filtered frame, page and index; width is 1 on screen, 1, 2 or 4 in print.
    int Draw(CDC* dc, int width);
    // The boxes of the texts the view draws over the layer, in window pixels: measurement labels keep clear
    // of them.
    void SetKeepClear(std::vector<RECT> boxes) { m_keepClear = std::move(boxes); }
    const std::vector<RECT>& GetKeepClear() const { return m_keepClear; }
    void UpdateAllMeasures();

    // ---- selection, hit testing, invalidation
    void Select(CDrawObj* object);
    void Unselect();
    BOOL IsSelected(const CDrawObj* object) const { return object && object == m_pCurrent; }
    CDrawObj* GetSelected() const { return m_pCurrent; }
    CDrawObj* HitTest(CPoint windowPoint) const;
    // Marks the object's area (null: the whole window) for repainting.
    void InvalidateObject(CDrawObj* object);

    // ---- orientation and resolution
    void FlipHorizontal(int centreX, int centreY) override;
    void FlipVertical(int centreX, int centreY) override;
    void RotateLeft(int lastColumn, int lastRow) override;
    void RotateRight(int lastColumn, int lastRow) override;
    // The image extent the objects lie on, in the orientation they currently follow.
    CRect GetImageRect() const override { return CRect(0, 0, m_nImageWidth, m_nImageHeight); }
    void SetImageRect(const CRect& rect) override {
        m_nImageWidth = rect.Width();
        m_nImageHeight = rect.Height();
    }
    // Brings every object from the current orientation code to the wanted one; 1, 0 for a failure.
    int ChangeOrientation(const char* current, const char* wanted, float zoom);
    // True while the objects follow a quarter-turned image: their x runs down the stored image's rows.
    bool IsQuarterTurned() const;
    void SetHalfResolution(BOOL half);

    // ---- text editing, rulers, local zoom
    // Commits the open text edit into its object; 1 when one was committed.
    int EndTextEdit();
    void EditArrowText(CDrawObj* object);
    void DeleteArrowText(CDrawObj* object);
    CKXEdit* GetEditor() const { return m_pEditor.get(); }
    // direction 1 horizontal, 0 vertical. Toggle: the new ruler, or null when one was removed or no
    // dataset is set.
    CDrawObj* ToggleRuler(int x, int y, int direction);
    CDrawObj* ShowRuler(int x, int y, BOOL show, int direction);
    CDrawObj* FindLocalZoom(HWND windowId) const;
    // Appends the handles of the linked local-zoom windows of the filtered frame; offset takes the layer's
    // offset.
    void GetLocalZoomWindows(CPoint& offset, std::vector<HWND>& windows) const;

    // ---- mouse tools, driven by the process-wide tool state; flags are the window message's key flags
    void OnLButtonDown(UINT flags, CPoint point);
    // labelSizeChanged becomes 1 when a measurement label's text size changed during the gesture.
    void OnLButtonUp(UINT flags, CPoint point, int& labelSizeChanged);
    // True when the layer handled the move: the control does nothing else with it.
    BOOL OnMouseMove(UINT flags, CPoint point);
    // True when it ended a freehand polyline.
    BOOL OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void UpdateCursor();
    // 1 when a guided tool was cancelled, else 0.
    int CancelGuidedTool();
    // Drops the object under way that no press has finished yet, with its label: a two-click creation's, or a
    // freehand line's or contour's still taking points (Escape, another tool chosen). 1 when one went.
    int CancelPendingCreation();

    // ---- creation operations; each returns the object, owned by the layer
    CDrawObj* AddLine(CPoint a, CPoint b, BOOL creation);
    CDrawObj* AddRectangle(const CRect& rect, BOOL creation);
    CDrawObj* AddEllipse(const CRect& rect, BOOL creation);
    CDrawObj* AddAngle(CPoint a, CPoint b, CPoint c, BOOL creation);
    CDrawObj* AddCobbAngle(CPoint a, CPoint b, CPoint c, CPoint d, BOOL creation);
    CDrawObj* AddParallelLines(CPoint a, CPoint b, CPoint c, CPoint d, BOOL creation);
    CDrawObj* AddFreehand(int count, const CPoint* points, BOOL creation);
    CDrawObj* AddGonometry(int count, const CPoint* points, BOOL creation);
    CDrawObj* AddCoxometry(int count, const CPoint* points, BOOL creation);
    CDrawObj* AddArrow(CPoint tail, CPoint tip, const char* text, int fontHeight, BOOL creation);
    CDrawObj* AddText(CPoint at, const char* text, int fontHeight, BOOL creation);
    CDrawObj* AddLocalZoom(const CRect& rect, BOOL creation);
    // One object from a stored annotation record, its fields as text (type, points "x|y|...", text, font
    // height, colour, pen width, frame, local-zoom factors "a|b|c", measure flag); 1 when it was built, 0
    // for a type or a point count the record cannot give, or coordinates, font height or pen width beyond
    // what an image can hold.
    int AddFromRecord(const char* type, const char* points, const char* text, const char* height,
                      const char* colour, const char* width, const char* frame, const char* zoomFactors,
                      const char* measureFlag);

    // ---- cardiac analysis objects: on the current frame, without measure text or label, outside the
    // creation order. Colours 0x00BBGGRR.
    static constexpr COLORREF kOutlineColour = 0x00FFA0;
    static constexpr COLORREF kAnalysisLineColour = 0x00BEFF;
    static constexpr COLORREF kDiastolicColour = 0x00FFA0;
    static constexpr COLORREF kSystolicColour = 0xFFBE00;
    // The stenosis outline through the points and, when both ends are given, its line, after every former
    // analysis object is removed; 1, 0 when one of them was not added.
    int ShowQcaOutline(int count, const CPoint* points, const CPoint* lineStart, const CPoint* lineEnd);
    // Removes every object marked as an analysis object, with its label; 1. The contours stay.
    int RemoveAnalysisObjects();
    // A point marker clicked during a cardiac analysis; 1, 0 when it was not added.
    int AddAnalysisPoint(int x, int y);
    // The diastolic (1) or systolic (2) contour through the points, smoothed, replacing the former contour of
    // its type and every analysis object; null for another type or no points.
    CDrawObj* SetLvaContour(int count, const CPoint* points, int contourType);
    // Removes the contours of the type, or every contour for type 0.
    void RemoveLvaContours(int contourType);
    // The points of the stenosis outline (borrowed), null when there is none.
    const CPoint* GetAnalysisPolyline(int& count) const;
    // Replaces the analysis line by the one between the ends; none when an end is missing.
    void SetAnalysisLine(const CPoint* lineStart, const CPoint* lineEnd);
    // Draws the contour of the type in the colour given (width 2) or, null, in its own; 0 when there is
    // none. The contour keeps its own colour and pen width.
    int DrawDiastolicContour(CDC* dc, const COLORREF* colour);
    int DrawSystolicContour(CDC* dc, const COLORREF* colour);
    // Volume of the ventricle the contour of the type outlines: the disc summation's, in pixels, is
    // returned; the area-length one goes to areaLengthVolume (mm3 with a pixel spacing). 0, the out value
    // untouched, without a contour or with a degenerate one.
    unsigned ComputeContourVolume(int contourType, double& areaLengthVolume);

    // ---- what the layer shows, whom it tells, and the requests the control serves
    void SetDataset(DcmData* data) { m_pDataset = data; }
    // Only objects of this frame are drawn and hit.
    void SetShownFrame(int frame) { m_nFrame = frame; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    void SetKey(const CString& key) { m_strKey = key; }
    // The dataset, frame and view transform, taken before a caller draws the layer another way and put back
    // after.
    struct ViewSnapshot {
        DcmData* dataset;
        int frame;
        CRect clip;
        int offsetX;
        int offsetY;
        float zoom;
    };
    ViewSnapshot SnapshotView() const {
        return {m_pDataset, m_nFrame, m_rcClip, m_nOffsetX, m_nOffsetY, m_fZoom};
    }
    void RestoreView(const ViewSnapshot& view) {
        // A layer that never had a view keeps its objects at zoom 1 rather than 0.
        if (view.zoom > 0)
            SetViewTransform(view.clip, view.offsetX, view.offsetY, view.zoom);
        else
            m_fZoom = view.zoom;
        m_nFrame = view.frame;
        m_pDataset = view.dataset;
    }
    // Each answers whether the request was made, and clears it.
    bool TakeStenosisRecompute() { return std::exchange(m_bRecomputeStenosis, 0) != 0; }
    bool TakeVentricleRecompute() { return std::exchange(m_bRecomputeVentricle, 0) != 0; }
    bool TakeToolFinished() { return std::exchange(m_bToolFinished, BYTE(0)) != 0; }
    // The whole view was drawn again.
    void ClearFullRedraw() { m_bFullRedraw = 0; }
    // A guided tool's status read by the control goes back to none.
    void ResetGuidedStatus() { m_nGuidedStatus = -1; }

    // The segment a multi-press creation places: an angle's or parallel lines' second after the second press,
    // a Cobb angle's second and third after the second and third presses.
    enum class CreationPhase { kFirst, kSecond, kThird };

    // ---- fields
    int m_bHalfResolution = 0;
    int m_nRenderMode = 0; // 0 unset, 1 screen, 2 print or export rendering
    int m_bRecomputeStenosis = 0;
    int m_bRecomputeVentricle = 0;
    int m_nFrame = 1; // only objects of this frame are drawn and hit
    int m_nPage = 1;  // only objects of this page (or -1) are drawn
    int m_nIndex = 1;
    int m_nImageWidth = 512; // the image extent in the current orientation (GetImageRect)
    int m_nImageHeight = 512;
    DcmData* m_pDataset = nullptr; // borrowed
    int m_bNeedsSort = 0;
    CWnd* m_pOwner = nullptr; // borrowed
    int m_nDragState = 0;     // 0 none, 1 moving the current object, 2 dragging a handle or creating
    CPoint m_ptLastPress;
    float m_fZoom = 0; // 0 until the first view transform
    float m_fSavedZoom = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    CString m_strKey;
    CRect m_rcClip;
    char m_szOrientation[5] = "LTRB";
    int m_bCreating = 0;
    CreationPhase m_creationPhase = CreationPhase::kFirst;
    // The freehand line or contour whose points are still being placed (one of the objects), or null.
    CDrawObj* m_pPlacing = nullptr;
    int m_bFullRedraw = 0;
    AnnotationLayerView* m_pControl = nullptr; // borrowed
    BYTE m_bToolFinished = 0;
    CString m_strGuidedPrompt;
    int m_nGuidedStatus = -1;
    int m_nInvalidations = 0; // repaint requests made so far

private:
    static void InsertSorted(std::vector<std::unique_ptr<CDrawObj>>& list, std::unique_ptr<CDrawObj> object);
    // Puts added (in the order they came) among the ordered objects where one ordered insert each would
    // have: by sort key, a later object before an earlier one of the same key.
    void MergeSorted(std::vector<std::unique_ptr<CDrawObj>> added);
    // Removes object from both lists and clears the selection when it was selected; the object, now the
    // caller's, or null when not held.
    std::unique_ptr<CDrawObj> Detach(CDrawObj* object);
    void InvalidateWindow(const CRect& rect, BOOL erase);
    // Pushes the layer's transform and dataset into object, recomputes what the kind asks, adds it and its
    // label.
    CDrawObj* Finish(std::unique_ptr<CDrawObj> object, bool units, bool measure, bool label, BOOL creation);
    static std::unique_ptr<CDrawObj> NewBox(DrawObjKind kind, const CRect& rect);
    std::unique_ptr<CDrawObj> NewMeasuredBeforePoints(DrawObjKind kind);
    CDrawObj* FindRuler(int direction) const;
    // The first freehand object holding the contour of the type, null when there is none.
    CDrawObj* FindContour(int contourType) const;
    // Puts object on the current frame in colour, without measure text, on itself and its label.
    void MarkAnalysis(CDrawObj* object, COLORREF colour, BOOL analysis);
    int DrawContour(CDC* dc, int contourType, const COLORREF* colour);
    template <typename Step> void ForEachObject(Step step);
    // ---- mouse tools
    // A window point in image pixels through the layer's offset and zoom, truncated.
    CPoint ToImage(CPoint windowPoint) const;
    // The object the armed tool builds at the press, added and selected; null when the state builds none.
    CDrawObj* CreateForTool(ToolState state, CPoint windowPoint);
    void AddToolLabel(CDrawObj* object);
    void EndCreation();
    // The end of a single-segment creation, by its second press or by the release of a drag.
    void FinishTwoClickObject(CDrawObj* object);
    void FinishGuidedTool(CDrawObj* object);
    void AppendGuidedPoint(CDrawObj* object, ToolState state, CPoint imagePoint);
    // Applies the Shift constraints of a handle drag; true when the handle is already where it goes.
    bool ConstrainHandle(CDrawObj* object, UINT flags, CPoint windowPoint, int& dx, int& dy);
    void OpenTextEditor(CDrawObj* text);
    // Commits an open edit, then opens the editor at the arrow's label point, the arrow's own text hidden.
    void OpenArrowEditor(CDrawObj* arrow);

    std::vector<std::unique_ptr<CDrawObj>> m_objects; // drawing order
    std::vector<CDrawObj*> m_creationOrder;           // subset of m_objects, for undo
    int m_nSortsDeferred = 0;                         // SortedOnce scopes alive
    std::size_t m_nDeferredFrom = 0;                  // the first object added unordered
    std::vector<RECT> m_keepClear;
    CDrawObj* m_pCurrent = nullptr;
    std::unique_ptr<CKXEdit> m_pEditor; // open while a text is typed
    // An editor whose window is closed, kept until no handler of it can still be running: Enter commits from
    // inside the editor's own character handler.
    std::unique_ptr<CKXEdit> m_pRetiredEditor;
};
