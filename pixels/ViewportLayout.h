#pragma once
// What a viewport shows, as arithmetic: the rectangle a picture is fitted into (aspect kept, centred, as
// the image engine fits a new image to its client area) and the rectangles the overlay texts are drawn
// into, the orientation letters among them. Used to render a viewport off-screen and to say where each
// text landed without reading the pixels back.
#include <vector>

#include "pixels/CTextManager.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

// The smallest zoom a fit gives: a picture far larger than its viewport is shown at this zoom.
constexpr double kViewportMinZoom = 0.01;

struct ViewportFit {
    double m_zoom = 0.0;
    CRect m_imageRect;
};

// The picture of pictureWidth x pictureHeight fitted into the client rectangle: the zoom is the smaller of
// the two side ratios (at least kViewportMinZoom); the image rectangle has the sides of the picture times
// the zoom, truncated, and is moved as the engine recentres an image: its left and top lie half its width
// and height (rounded down) before the client's CRect::CenterPoint. The side that limits the fit fills the
// client exactly. False, with the fit untouched, for an empty client or picture, or a rectangle that
// coordinates cannot hold.
bool FitPictureToViewport(const CRect& client, int pictureWidth, int pictureHeight, ViewportFit& fit);

// One text as CTextManager::DrawTexts draws it, with the rectangle it covers (origin and extent; the
// shadow falls one pixel right and down of it).
struct ViewportText {
    CString m_text;
    int m_position = 0;
    int m_line = 0;
    bool m_alert = false;
    CRect m_rect;
};

// The texts the manager draws for the level and window-values flag, in drawing order, each with its
// rectangle in the manager's view rectangle; texts at a position the drawing ignores are left out.
std::vector<ViewportText> PlaceViewportTexts(const CTextManager& texts, int level, int windowValues,
                                             const CTextManager::TextExtent& extent);

// The rectangle the slot's text would cover at its position and line; false for a slot outside 0..29 or
// at a position the drawing ignores.
bool SlotTextRect(const CTextManager& texts, int slot, const CTextManager::TextExtent& extent, CRect& rect);

// The view edges that carry the orientation letters, in the order of the letter slots 20 to 23.
enum ViewportEdge {
    VIEWPORT_EDGE_NONE = -1,
    VIEWPORT_EDGE_LEFT = 0,
    VIEWPORT_EDGE_RIGHT = 1,
    VIEWPORT_EDGE_TOP = 2,
    VIEWPORT_EDGE_BOTTOM = 3,
};

// The letter slot (CTextManager::SLOT_LABEL_LEFT...) of an edge; -1 for VIEWPORT_EDGE_NONE or another value.
int LetterSlotOfEdge(int edge);
// The edge whose letters a position code carries: the middles of the left, right, top and bottom edges
// (5 to 8) hold only the orientation letters. VIEWPORT_EDGE_NONE for the other positions.
ViewportEdge LetterEdgeOfPosition(int position);
// "left", "right", "top", "bottom"; "" for another value.
const char* ViewportEdgeName(int edge);
