/*
 * Works out in integers where a picture and its overlay texts land in a viewport. The fit is
 * computed in 64 bits and refused when its rectangle leaves the int range, whereas text rectangles
 * are clamped to that range. Text positions come from CTextManager, and the rectangle is built
 * from the origin and the measured extent. The edge functions translate between position codes,
 * edges and letter slots.
 */
#include "pixels/ViewportLayout.h"

#include <climits>
#include <cstdint>

namespace {

bool FitsInt(int64_t v) {
    return v >= INT_MIN && v <= INT_MAX;
}

int ClampInt(int64_t v) {
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

CRect TextRect(CPoint origin, CSize extent) {
    return CRect(origin.x, origin.y, ClampInt(int64_t{origin.x} + extent.cx),
                 ClampInt(int64_t{origin.y} + extent.cy));
}

// The centre of a span as CRect::CenterPoint gives it, without the sum wrapping.
int64_t Middle(int64_t low, int64_t high) {
    return (low + high) / 2;
}

} // namespace

bool FitPictureToViewport(const CRect& client, int pictureWidth, int pictureHeight, ViewportFit& fit) {
    // Widened before subtracting, since the difference of two ints can need 33 bits. Such a side
    // times a picture side still stays below 2^63, so the products below cannot overflow.
    const int64_t clientWidth = int64_t{client.right} - client.left;
    const int64_t clientHeight = int64_t{client.bottom} - client.top;
    if (clientWidth <= 0 || clientHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    const int64_t w = pictureWidth, h = pictureHeight;
    // The ratios compared and applied as fractions, so the limiting side is never a pixel short.
    const bool widthLimits = clientWidth * h <= clientHeight * w;
    // For a 1000 x 500 picture in a 512 x 512 client the width limits: num / den is 512 / 1000,
    // the sides become 512 x 256 and the rectangle runs from (0, 128) to (512, 384).
    const int64_t num = widthLimits ? clientWidth : clientHeight;
    const int64_t den = widthLimits ? w : h;
    double zoom = static_cast<double>(num) / static_cast<double>(den);
    int64_t width = w * num / den;
    int64_t height = h * num / den;
    // Tests num / den < 0.01 without rounding. The picture may then overhang the client: 60000
    // wide in 512 gives 600, with left at 256 - 300 = -44.
    if (num * 100 < den) {
        zoom = kViewportMinZoom;
        width = w / 100;
        height = h / 100;
    }
    const int64_t left = Middle(client.left, client.right) - width / 2;
    const int64_t top = Middle(client.top, client.bottom) - height / 2;
    // Checked before fit is written, so a refusal leaves both its fields alone.
    if (!FitsInt(left) || !FitsInt(top) || !FitsInt(left + width) || !FitsInt(top + height))
        return false;
    fit.m_zoom = zoom;
    fit.m_imageRect = CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
                            static_cast<int>(top + height));
    return true;
}

std::vector<ViewportText> PlaceViewportTexts(const CTextManager& texts, int level, int windowValues,
                                             const CTextManager::TextExtent& extent) {
    std::vector<ViewportText> placed;
    for (const CTextManager::PlacedText& text : texts.LayoutTexts(level, windowValues, extent)) {
        // DrawAlertAt draws at positions 1 to 8 only, DrawTextAt at 1 to 9.
        if (text.m_position > (text.m_alert ? 8 : 9))
            continue;
        const CSize size = extent(text.m_text.GetString());
        CPoint origin;
        if (!CTextManager::TextOrigin(texts.GetViewRect(), text.m_position, text.m_line, size, origin))
            continue;
        placed.push_back({text.m_text, text.m_position, text.m_line, text.m_alert, TextRect(origin, size)});
    }
    return placed;
}

// Takes the slot's stored text, position and line directly, without the level or alert filtering
// of PlaceViewportTexts, so a rectangle here does not mean the text is drawn.
bool SlotTextRect(const CTextManager& texts, int slot, const CTextManager::TextExtent& extent, CRect& rect) {
    if (slot < 0 || slot >= CTextManager::kSlotCount)
        return false;
    const CSize size = extent(texts.GetText(slot));
    CPoint origin;
    if (!CTextManager::TextOrigin(texts.GetViewRect(), texts.GetPosition(slot), texts.GetLine(slot), size,
                                  origin))
        return false;
    rect = TextRect(origin, size);
    return true;
}

// The -1 for an unknown edge can be passed on to SlotTextRect, which refuses it.
int LetterSlotOfEdge(int edge) {
    switch (edge) {
    case VIEWPORT_EDGE_LEFT:
        return CTextManager::SLOT_LABEL_LEFT;
    case VIEWPORT_EDGE_RIGHT:
        return CTextManager::SLOT_LABEL_RIGHT;
    case VIEWPORT_EDGE_TOP:
        return CTextManager::SLOT_LABEL_TOP;
    case VIEWPORT_EDGE_BOTTOM:
        return CTextManager::SLOT_LABEL_BOTTOM;
    default:
        return -1;
    }
}

ViewportEdge LetterEdgeOfPosition(int position) {
    switch (position) {
    case 5:
        return VIEWPORT_EDGE_LEFT;
    case 6:
        return VIEWPORT_EDGE_RIGHT;
    case 7:
        return VIEWPORT_EDGE_TOP;
    case 8:
        return VIEWPORT_EDGE_BOTTOM;
    default:
        return VIEWPORT_EDGE_NONE;
    }
}

// Returns string literals, so the pointer is never null and the caller must not free it.
const char* ViewportEdgeName(int edge) {
    switch (edge) {
    case VIEWPORT_EDGE_LEFT:
        return "left";
    case VIEWPORT_EDGE_RIGHT:
        return "right";
    case VIEWPORT_EDGE_TOP:
        return "top";
    case VIEWPORT_EDGE_BOTTOM:
        return "bottom";
    default:
        return "";
    }
}
