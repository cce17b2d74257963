#pragma once
// One annotation or measurement object drawn over an image: its kind, its geometry in image pixels of the
// displayed frame, its texts, pens and links. The layer that holds it (CDrawManager) pushes its view
// transform (zoom and offset) into it before it is drawn or hit-tested; a defining point (x, y) shows in
// the view at (truncate(x * zoom) + offset x, truncate(y * zoom) + offset y).
//
// The geometry operations live in separate files by concern: model and copies (CDrawObj.cpp), orientation
// changes, point lists and shutter geometry (CDrawObjTransforms.cpp), hit testing (CDrawObjHitTest.cpp),
// bounds, handles and drags (CDrawObjEditing.cpp), the guided constructions' point storage
// (CDrawObjConstructions.cpp), measurement values, fonts, labels and rulers (CDrawObjMeasure.cpp), drawing
// primitives (CDrawObjDraw.cpp).
#include <cstdint>
#include <memory>

#include "measure/CDoublePoint.h"
#include "measure/CDoubleRect.h"
#include "measure/DrawObjFigure.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/ui/ui_types.h"

class CDC;
class CRgn;
class CDrawManager;
class DcmData;

class CDrawObj : public DrawObjFigure {
public:
    static constexpr COLORREF kSelectColor = 0x168AF8;
    static constexpr COLORREF kContourColor = 0x00FF00;
    // Point arrays grow by this many entries at a time.
    static constexpr int kPointGrowth = 10;
    // Gonometry: 11 construction points, and one more slot for the point that follows the mouse while the
    // last one is placed, so an append never reaches another field.
    static constexpr int kGonoPoints = 11;
    static constexpr int kGonoSlots = 12;
    static constexpr int kCoxoPoints = 10;
    // Every arrow's head: 8 pixels wide, 8 / tan 0.5 long.
    static constexpr int kArrowWidth = 8;
    static constexpr float kArrowAngle = 0.5f;
    // An angle's arc: this many pixels round its vertex, whatever the zoom.
    static constexpr int kAngleArcRadius = 10;

    CDrawObj();                                               // a text object with measurement flags set
    CDrawObj(int x, int y);                                   // a text at (x, y), bold, "Texte Size"
    CDrawObj(int x1, int y1, int x2, int y2);                 // a line
    CDrawObj(int x1, int y1, int x2, int y2, int x3, int y3); // an angle
    CDrawObj(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4); // a Cobb angle
    // Frees the point arrays and the font. Neither the label, the owner nor the local-zoom window is
    // touched: the layer unlinks and deletes them.
    ~CDrawObj();
    CDrawObj(const CDrawObj&) = delete;
    CDrawObj& operator=(const CDrawObj&) = delete;

    // Makes this object a copy of source (its whole figure, with its point list or construction) and builds
    // the copy's label, which the caller adds to its layer with this object. 1, or 0 for a null source (only
    // the units-resolved flag is cleared then).
    int CopyFrom(const CDrawObj* source);

    void SetDataset(DcmData* data) { m_pDataset = data; }
    // The local-zoom window made for this object, or none.
    void LinkLocalZoomWindow(HWND window) {
        m_zoomWndLinked = true;
        m_nZoomWndId = window;
    }
    void UnlinkLocalZoomWindow() {
        m_zoomWndLinked = false;
        m_nZoomWndId = nullptr;
    }

    void SetColor(COLORREF colour) { m_logPen.lopnColor = colour; }
    COLORREF GetColor() const { return m_logPen.lopnColor; }
    COLORREF GetSelectColor() const { return m_logPenSelect.lopnColor; }

    // ---- orientation changes, point lists, shutter geometry
    // Mirrors about the image's middle: a pixel position x goes to width - 1 - x, a rectangle's edge x to
    // width - x, so the object stays on the pixels the picture's own mirror moves. Objects on frames after
    // the first are left alone, as their pixels are.
    void FlipHorizontal(int width, int height);
    void FlipVertical(int width, int height);
    // Quarter turns of an image whose last column is lastColumn and last row lastRow.
    void RotateLeft(int lastColumn, int lastRow);
    void RotateRight(int lastColumn, int lastRow);
    // Append to m_pPoints (growing by kPointGrowth); the layer, when given, repaints the object.
    void AddPoint(CPoint point, CDrawManager* layer);
    void AddContourPoint(CPoint point, CDrawManager* layer);
    void DrawPolyline(int dx, int dy, CDC* dc);
    void DrawContour(int dx, int dy, CDC* dc);
    BOOL IsCircle() const;
    void GetShutterRect(CRect& rect) const;
    void GetLocalZoomRect(CRect& rect) const;
    int GetCircle(int& radius, int& centreX, int& centreY) const;

    // ---- guided constructions
    void AddGonometryPoint(CPoint point, CDrawManager* layer);
    void AddCoxometryPoint(CPoint point, CDrawManager* layer);
    // Lays the femoral square out again after point G(handle - 1) was dragged; halfSize is the square's
    // half size before the drag.
    void RelayFemoralSquare(int handle, float halfSize);
    // The values and derived points of a coxometry construction, in image pixels; what a drawing shows.
    struct CoxometryValues {
        double d1 = 0, h1 = 0, d2 = 0, h2 = 0; // millimetres of the object's spacings
        double angleD = 0, angleG = 0;         // degrees, 0 until both sides are placed
        CPoint e1, e2, e3, e4, f1, f2;
    };
    // Draws the construction with the pen the caller selected and recomputes its derived points (C6 to C9,
    // m_pt1 and m_pt2 for coxometry; the square and m_pt1 to m_pt3 for gonometry); the displacement is not
    // used. A null dc only recomputes.
    void DrawGonometry(int dx, int dy, CDC* dc);
    void DrawCoxometry(int dx, int dy, CDC* dc);
    // The coxometry's layout without drawing.
    CoxometryValues LayoutCoxometry();
    // The foot of the perpendicular from p on the line a-b.
    static CPoint FootOfPerpendicular(CPoint p, CPoint a, CPoint b);
    static CPoint Midpoint(CPoint a, CPoint b);
    // TRUE when q lies between p1 and p2 (position 0); else FALSE with position 1 when q is nearer p1, 2
    // nearer p2, 0 as near to both.
    static BOOL LocateOnSegment(CPoint p1, CPoint p2, CPoint q, int& position);
    // A construction's text in white at the view point, only while m_bTextVisible is set.
    void DrawConstructionText(int x, int y, CDC* dc, const CString& text);

    // ---- hit testing (image point)
    BOOL HitTest(int x, int y) const;

    // ---- editing geometry
    // The image bounds (out, when given) and their area, the key that orders the layer; 0 for texts.
    int64_t GetSortKey(CRect* bounds = nullptr) const;
    void GetImageBounds(CRect& rect) const;
    void GetViewBounds(CRect& rect) const;
    void DrawHandles(CDC* dc);
    // The handle under the view point, or 0. Normalises m_rect of the rectangle kinds.
    int HitTestHandle(int x, int y);
    // Moves the whole object by a view-pixel drag (a label moves its owner's handle).
    void MoveBy(int dx, int dy, CDrawManager* layer);
    // Moves one handle by a view-pixel drag: 0 without a layer, else 1.
    int MoveHandle(int handle, int dx, int dy, CDrawManager* layer, BOOL applyCorners);

    // ---- drawing
    // Paints the object: with drawShadow, a black copy displaced by the width first. width is 1 on screen,
    // 1, 2 or 4 in print. The result means nothing to callers.
    int Draw(CDC* dc, int drawShadow, int width);
    // Where the measurement and density texts go (view points); records their rectangle in m_rcText.
    void LayoutMeasureLabel(CDC* dc, CPoint& measurePoint, CPoint& densityPoint);
    // The small cross marking the centre of an ellipse's view rectangle.
    static void DrawCentreCross(CDC* dc, const CRect& rect);

    // ---- measurement values and labels
    // Reads the spacing, the unit and whether densities apply, once per dataset.
    void UpdateUnits();
    // Recomputes m_strMeasure and m_strDensity for the kind; nothing without a dataset.
    void UpdateMeasure();
    // Reads the units again and recomputes the texts as if shown; the object's flags are kept.
    void RefreshMeasure();
    // The label of an angle, Cobb-angle or parallel-line object beside the vertex v (view points); sets
    // m_rcText and returns its top-left.
    CPoint PlaceVertexLabel(CPoint a, CPoint v, CPoint c, CDC* dc);
    // An arrow's text position above or below its tail (out); its image position goes to m_pt3.
    void PlaceArrowLabel(CDC* dc, CPoint& position);
    // Makes the font for the kind, the zoom and the layer's render mode; returns its height.
    int UpdateFont();
    void DrawText(int x, int y, CDC* dc, BOOL withHeight);
    void TextOutAt(int x, int y, CDC* dc, const CString& text);
    // direction 1 smaller, 2 larger, by step pixels.
    void ResizeText(int direction, int step, CDC* dc, CDrawManager* layer);
    // A calibrated ruler from the view point (x, y); 0 without resolved units, else 1.
    int DrawRuler(int x, int y, CDC* dc);
    int DrawHorizontalRuler(int x, int y, CDC* dc);
    int DrawVerticalRuler(int x, int y, CDC* dc);

    // The volume in pixel^3 of the contour region by summation of one-pixel discs across the axis a-b
    // inside an image of width x height; 0 for another kind or without a region.
    float ComputeDiscVolume(int ax, int ay, int bx, int by, int width, int height, const CRgn* region) const;

    // The angle at vertex v from p to q in degrees, 0 to 360 (above 180 when q turns the other way), on the
    // integer points taken sx across and sy down (millimetres of a pixel spacing); 0 for an arm of length 0.
    static float AngleRule(CDoublePoint v, CDoublePoint p, CDoublePoint q, double sx = 1.0, double sy = 1.0);

    // The millimetres of one pixel along the object's x and y: the dataset's column and row spacings, swapped
    // while the layer shows the image a quarter turned.
    void GetAxisSpacings(double& sx, double& sy) const;

    // ---- fields beyond the figure: links, view state, pens and point storage
    CDrawManager* m_pManager = nullptr; // the layer holding the object; not owned
    DcmData* m_pDataset = nullptr; // pushed in by the layer; not owned
    BOOL m_bUnitsResolved = 0;
    CRect m_rcText; // view pixels of the text or label as last laid out
    float m_fCarryX = 0;
    float m_fCarryY = 0;
    float m_fAngle = 0;
    int m_nPointCapacity = 0;
    int m_nPoints = 0; // gonometry and coxometry: construction points placed
    std::unique_ptr<CPoint[]> m_pPoints;
    int m_nSmoothPoints = 0;
    std::unique_ptr<CPoint[]> m_pSmoothPoints;
    CDrawObj* m_pLabel = nullptr; // held by the same layer; not owned
    CDrawObj* m_pOwner = nullptr; // for a label: the object labelled; not owned
    float m_fZoom = 1.0f;
    CPoint m_ptOffset;
    // Objects of one height and weight share one font: a layer of many thousand stored lines (each with its
    // label) would otherwise hold more font handles than the drawing layer has, and draw nothing.
    std::shared_ptr<const CFont> m_pFont;
    LOGPEN m_logPen{PS_INSIDEFRAME, {1, 1}, kWhite};
    LOGPEN m_logPenSelect{PS_INSIDEFRAME, {1, 1}, kSelectColor};
    LOGPEN m_logPenShadow{PS_INSIDEFRAME, {1, 1}, 0};
    LOGBRUSH m_logBrush{BS_HOLLOW, 0, 0};
    bool m_zoomWndLinked = false; // the window of m_nZoomWndId was made for this object, not a copy
    BOOL m_bDragFirstLine = 0;
    HWND m_nZoomWndId = nullptr; // the linked local-zoom window's handle; null when none
    CPoint m_ptGono[kGonoSlots];
    CPoint m_ptCoxo[kCoxoPoints];

private:
    // The view rectangle of m_rect: normalised, each edge scaled and truncated, then offset.
    CRect ViewRect() const;
    // A free text, or a label drawn for its owner (an arrow's text, a measurement and density).
    void DrawTextObject(CDC* dc, bool shadow, COLORREF shadowColour, COLORREF colour);
    // Arial at the given height, normal (400) or bold (700).
    void MakeFont(int height, int weight);
    void GrowPoints();
    // The carried image move of a view drag; false when it moves nothing.
    bool CarryMove(int dx, int dy, int& ix, int& iy);
    // The pixel positions an orientation change maps; rectangles map as edges.
    template <typename PointMap, typename RectMap> void TransformAll(PointMap mapPoint, RectMap mapRect);
    // A text's shown extent (view pixels) in image pixels, at least 1; 1 for every other kind.
    int64_t ShownTextSpan(int viewLength) const;
    void MoveLabelOwner(int dx, int dy, CDrawManager* layer);
    CRect ImageBoundsOfKind() const;
    // The coxometry's layout, drawn when dc is not null.
    CoxometryValues RunCoxometry(CDC* dc);
};

// A line from the current position to tip ending in an arrow head of the given width whose length is
// width / tan(angle); filled with the selected brush or outlined. The tip becomes the current position; an
// arrow of no length draws nothing.
void ArrowTo(HDC dc, POINT tip, int width, float angle, BOOL filled);
