/*
 * Keeps the cut lines of reference images in a linked list, one node per pair of series and image
 * UID, and draws and hit-tests the nodes whose state is nonzero. AddReferences copies nodes in,
 * Toggle and the Deactivate calls change their state, HitTest and SelectLines mark lines, and
 * TakeClickedLine hands a click over once. Drawing and hit-testing share one path for coordinates:
 * the stored pixel is turned to the view's orientation, then zoomed and offset. The selected-line
 * array points into the nodes' own lines, so those pointers must go before a node does. Calls that
 * use the list take the lock; Remove and ClearSelectionsLocked rely on their caller holding it.
 */
#include "measure/CCutLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "measure/GeometryMath.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/regions.h"

namespace {

// A coordinate of the image in the view, held in the int range.
int ViewCoordinate(int offset, float zoom, int value) {
    // The zoomed value is cut toward zero before the offset is added: zoom 1.5, value 3 and offset
    // 10 give 4.5, then 4, then 14.
    const double v = std::trunc(static_cast<double>(zoom) * value);
    // False for NaN alone, which would pass through the clamp and have no int value.
    if (!(v == v))
        return offset;
    return static_cast<int>(std::clamp(offset + v, -2147483648.0, 2147483647.0));
}

// Compares squares, which saves the root, and subtracts in double, where two far-apart coordinates
// cannot overflow.
bool Near(POINT a, POINT b, double distance) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy < distance * distance;
}

// Distance from (px, py) to the segment from a to b.
double CutLineSegmentDistance(double px, double py, POINT a, POINT b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is where the point falls along the segment, held between its ends. From (0,0) to (10,0),
    // the point (13,4) gives 1.3, held to 1, so the distance is taken to the end and is 5. A
    // segment of no length uses its start.
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(px, py, a.x + t * dx, a.y + t * dy);
}

// UIDs compare without regard to case, and a null uid matches nothing.
bool SameUID(const CString& stored, const char* uid) {
    return uid && stored.CompareNoCase(uid) == 0;
}

// Refuses NaN and infinity as well as zero and negative zooms, since callers divide by the zoom or
// scale with it.
bool CutLineZoomValid(float zoom) {
    return std::isfinite(zoom) && zoom > 0.0f;
}

// The distance of stored pixel (x, y) from one edge of the stored image, named by its letter.
long long CutLineFromEdge(char edge, int x, int y, const CutLineTurn& turn) {
    // Pixels count from 0, so in an image of 512 columns pixel 0 lies 511 from the right edge. The
    // default case stands for 'B': the caller has checked the letters.
    switch (edge) {
    case 'L':
        return x;
    case 'R':
        return (long long)turn.columns - 1 - x;
    case 'T':
        return y;
    default:
        return (long long)turn.rows - 1 - y;
    }
}

bool Across(char c) {
    return c == 'L' || c == 'R';
}
bool Down(char c) {
    return c == 'T' || c == 'B';
}

// Stored pixel (x, y) in the pixels of the picture as the view shows it: its column is the distance from
// the edge now at the view's left, its row the distance from the edge now at the top.
POINT CutLineTurned(int x, int y, const CutLineTurn& turn) {
    const char* l = turn.letters;
    // The first two letters must name one side edge and one top or bottom edge, in either order;
    // otherwise the pixel is returned unturned. With 512 columns, "RT" mirrors column 100 to 411
    // and keeps the row, while "BL" swaps the axes: the column comes from y and the row from x.
    const bool known = l && std::strlen(l) >= 2 && turn.columns > 0 && turn.rows > 0 &&
                       ((Across(l[0]) && Down(l[1])) || (Down(l[0]) && Across(l[1])));
    if (!known)
        return POINT{x, y};
    auto held = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    return POINT{held(CutLineFromEdge(l[0], x, y, turn)), held(CutLineFromEdge(l[1], x, y, turn))};
}

} // namespace

// The old lines go first, so after a failure the node is empty rather than half filled.
bool CCutLineRef::SetLines(int count) {
    m_lines = nullptr;
    m_lineCount = 0;
    m_lineStore.clear();
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    try {
        m_lineStore.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Links the lines in array order, so they can be walked by index or by m_next. The links point
    // into the vector, which must not grow afterwards.
    for (int i = 0; i + 1 < count; ++i)
        m_lineStore[i].m_next = &m_lineStore[i + 1];
    m_lines = m_lineStore.data();
    m_lineCount = count;
    return true;
}

BOOL CCutLineRef::MatchesImage(const char* imageUID) const {
    return SameUID(m_imageUID, imageUID);
}

CCutLines::CCutLines() = default;

CCutLines::~CCutLines() {
    while (m_head) {
        CCutLineRef* next = m_head->m_next;
        delete m_head;
        m_head = next;
    }
}

std::size_t CCutLines::GetNodeCount() const {
    CSingleLock lock(&m_lock, TRUE);
    std::size_t n = 0;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        ++n;
    return n;
}

// Frees the node, so the caller must not use ref afterwards.
void CCutLines::Remove(CCutLineRef* ref) {
    // Walks the links rather than the nodes, so the head needs no case of its own.
    for (CCutLineRef** at = &m_head; *at; at = &(*at)->m_next)
        if (*at == ref) {
            *at = ref->m_next;
            break;
        }
    // Its lines leave the selected lines before their memory goes.
    const CCutLine* first = ref->m_lines;
    // A node without lines gives an empty range, and no selected line falls in it.
    const CCutLine* end = first + (first ? ref->m_lineCount : 0);
    std::erase_if(m_selectedLines, [&](const CCutLine* line) { return line >= first && line < end; });
    delete ref;
}

// Null when memory runs out. The copy is not linked to anything; the caller puts it in the list.
std::unique_ptr<CCutLineRef> CCutLines::Copy(const CCutLineRef& ref) {
    auto copy = std::unique_ptr<CCutLineRef>(new (std::nothrow) CCutLineRef);
    if (!copy)
        return nullptr;
    copy->m_reserved = ref.m_reserved;
    copy->m_seriesUID = ref.m_seriesUID;
    copy->m_imageUID = ref.m_imageUID;
    copy->m_state = ref.m_state;
    // The chain is what the lines are; the count bounds it, so a chain that loops or ends early is cut.
    int available = 0;
    const int count = std::clamp(ref.m_lineCount, 0, kMaxReferences);
    for (const CCutLine* line = ref.m_lines; line && available < count; line = line->m_next)
        ++available;
    // The copy's count is the number of lines really reached: a node that claims 10 lines but
    // chains 4 becomes a node of 4.
    if (!copy->SetLines(available))
        return nullptr;
    const CCutLine* from = ref.m_lines;
    // The source is followed by its links because its lines need not lie side by side; the copy's
    // lines do, so they are indexed.
    for (int i = 0; i < available; ++i, from = from->m_next) {
        CCutLine& to = copy->m_lines[i];
        to.m_selectionKey = from->m_selectionKey;
        to.m_id = from->m_id;
        to.m_x1 = from->m_x1;
        to.m_y1 = from->m_y1;
        to.m_x2 = from->m_x2;
        to.m_y2 = from->m_y2;
        // Clicks and selections are the store's own: a handed line starts with neither.
    }
    return copy;
}

// The caller keeps its list. A stored node with the same number of lines stays as it is, with its
// state and selections; one with a different number is replaced by the copy, which brings the
// incoming state.
int CCutLines::AddReferences(const CCutLineRef* list) {
    CSingleLock lock(&m_lock, TRUE);
    std::unordered_set<const CCutLineRef*> seen;
    for (const CCutLineRef* ref = list; ref && seen.size() < std::size_t(kMaxReferences); ref = ref->m_next) {
        if (!seen.insert(ref).second)
            break; // the list loops
        CCutLineRef* stored = m_head;
        while (stored && !(stored->m_seriesUID.CompareNoCase(ref->m_seriesUID) == 0 &&
                           stored->m_imageUID.CompareNoCase(ref->m_imageUID) == 0))
            stored = stored->m_next;
        // Copied before the stored node is touched, so a failed copy leaves the old lines in
        // place.
        std::unique_ptr<CCutLineRef> copy = Copy(*ref);
        if (!copy)
            continue;
        // Compares with the copy's count, which is the corrected one, not with the count the
        // caller's node claims.
        if (stored && stored->m_lineCount == copy->m_lineCount)
            continue;
        if (stored)
            Remove(stored);
        // New nodes go to the end, so drawing and hit-testing meet them in the order they arrived.
        CCutLineRef** end = &m_head;
        while (*end)
            end = &(*end)->m_next;
        *end = copy.release();
    }
    return 0;
}

// Returns the state before the call, so 0 means either that the lines were just switched on or
// that no node matched.
int CCutLines::Toggle(const char* seriesUID, const char* imageUID) {
    CSingleLock lock(&m_lock, TRUE);
    for (CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (!SameUID(ref->m_seriesUID, seriesUID) || !SameUID(ref->m_imageUID, imageUID))
            continue;
        const int previous = ref->m_state;
        // Switching off also drops the selections of the series on its other images, because they
        // are keyed by series UID.
        if (previous)
            ClearSelectionsLocked(seriesUID);
        ref->m_state = previous ? 0 : 1;
        return previous;
    }
    return 0;
}

// Takes the image UID first, the reverse of Toggle, and both are plain strings, so the compiler
// does not catch a swap. Selections stay as they are, unlike in Toggle.
int CCutLines::Deactivate(const char* imageUID, const char* seriesUID) {
    CSingleLock lock(&m_lock, TRUE);
    for (CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state && SameUID(ref->m_imageUID, imageUID) && SameUID(ref->m_seriesUID, seriesUID)) {
            ref->m_state = 0;
            return 1;
        }
    return 0;
}

BOOL CCutLines::DeactivateImage(const char* imageUID) {
    CSingleLock lock(&m_lock, TRUE);
    BOOL any = FALSE;
    for (CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state && SameUID(ref->m_imageUID, imageUID)) {
            ref->m_state = 0;
            any = TRUE;
        }
    return any;
}

BOOL CCutLines::DeactivateAll() {
    CSingleLock lock(&m_lock, TRUE);
    BOOL any = FALSE;
    for (CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        // Read before the state is cleared on the next line.
        any = any || ref->m_state;
        ref->m_state = 0;
    }
    return any;
}

BOOL CCutLines::HasActive() const {
    CSingleLock lock(&m_lock, TRUE);
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state)
            return TRUE;
    return FALSE;
}

BOOL CCutLines::IsImageActive(const char* imageUID) const {
    CSingleLock lock(&m_lock, TRUE);
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state && SameUID(ref->m_imageUID, imageUID))
            return TRUE;
    return FALSE;
}

BOOL CCutLines::IsActive(const char* imageUID, const char* seriesUID) const {
    CSingleLock lock(&m_lock, TRUE);
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state && SameUID(ref->m_imageUID, imageUID) && SameUID(ref->m_seriesUID, seriesUID))
            return TRUE;
    return FALSE;
}

// Matches the exact state value, whereas the activity tests accept any nonzero state.
int CCutLines::CountByState(const char* imageUID, int state) const {
    CSingleLock lock(&m_lock, TRUE);
    int n = 0;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state == state && SameUID(ref->m_imageUID, imageUID))
            ++n;
    return n;
}

// Both outputs are emptied first, so they are empty when 0 is returned. With a null imageUID any
// active node counts as another image.
int CCutLines::GetOtherActive(const char* imageUID, CString& otherImageUID, CString& otherSeriesUID) const {
    CSingleLock lock(&m_lock, TRUE);
    otherImageUID.Empty();
    otherSeriesUID.Empty();
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        if (ref->m_state && !SameUID(ref->m_imageUID, imageUID)) {
            otherImageUID = ref->m_imageUID;
            otherSeriesUID = ref->m_seriesUID;
            return 1;
        }
    return 0;
}

BOOL CCutLines::HasClickedLine(const char* seriesUID, const char* imageUID) const {
    CSingleLock lock(&m_lock, TRUE);
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (ref->m_state != 1 || !SameUID(ref->m_seriesUID, seriesUID) || !SameUID(ref->m_imageUID, imageUID))
            continue;
        for (int i = 0; i < ref->m_lineCount; ++i)
            if (ref->m_lines[i].m_clicked == 1 || ref->m_lines[i].m_selected == 1)
                return TRUE;
        // The first active node of the pair decides; later nodes are not looked at.
        return FALSE;
    }
    return FALSE;
}

void CCutLines::ClearSelections(const char* key) {
    CSingleLock lock(&m_lock, TRUE);
    ClearSelectionsLocked(key);
}

// Reaches only the lines in the selected-line array. A line that HitTest clicked but SelectLines
// did not select is not there and keeps its click. The key is compared with case, unlike the UIDs.
void CCutLines::ClearSelectionsLocked(const char* key) {
    if (!key)
        return;
    // Cleared lines leave the array, so it holds only what a later clear could still touch.
    std::erase_if(m_selectedLines, [&](CCutLine* line) {
        if (line->m_selectionKey.Compare(key) != 0)
            return false;
        // The line's key is left alone: callers may pass that very string as key, and it must stay
        // good until the array has been searched.
        line->m_clicked = 0;
        line->m_selected = 0;
        return true;
    });
}

// TRUE means that the node exists, not that a line was selected: with no ids it returns TRUE and
// leaves the selections alone.
BOOL CCutLines::SelectLines(const char* seriesUID, const char* imageUID, const int* ids, int count) {
    CSingleLock lock(&m_lock, TRUE);
    CCutLineRef* ref = m_head;
    while (ref && !(SameUID(ref->m_seriesUID, seriesUID) && SameUID(ref->m_imageUID, imageUID)))
        ref = ref->m_next;
    if (!ref)
        return FALSE;
    if (!ids || count <= 0)
        return TRUE;
    // Clears the whole series first, so a selection on one of its images replaces that on another.
    ClearSelectionsLocked(seriesUID);
    int found = 0;
    for (int i = 0; i < ref->m_lineCount && found < count; ++i) {
        CCutLine* line = &ref->m_lines[i];
        if (std::find(ids, ids + count, line->m_id) == ids + count)
            continue;
        if (line->m_id == ids[0])
            line->m_clicked = 1;
        line->m_selected = 1;
        // The key under which ClearSelections and Toggle later find this line.
        line->m_selectionKey = seriesUID;
        // Kept free of duplicates, so each line stands once in the array.
        if (std::find(m_selectedLines.begin(), m_selectedLines.end(), line) == m_selectedLines.end())
            m_selectedLines.push_back(line);
        ++found;
    }
    return TRUE;
}

// Hands over one click per call, the first in list order among active nodes, and clears it, so the
// next call does not report it again. The returned node still belongs to the store and lasts until
// AddReferences replaces it.
const CCutLineRef* CCutLines::TakeClickedLine(int* id) {
    CSingleLock lock(&m_lock, TRUE);
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (!ref->m_state)
            continue;
        for (int i = 0; i < ref->m_lineCount; ++i) {
            CCutLine& line = ref->m_lines[i];
            if (!line.m_clicked)
                continue;
            // A line clicked but never selected has no key: its click alone is cleared.
            line.m_clicked = 0;
            // Drops every selection that shares the clicked line's key, not this line's alone.
            ClearSelectionsLocked(line.m_selectionKey);
            if (id)
                *id = line.m_id;
            return ref;
        }
    }
    return nullptr;
}

// Works in two stages: the best line is chosen in image pixels, then accepted or refused by its
// distance in view pixels. A hit marks the line as clicked for TakeClickedLine to collect.
const CCutLineRef* CCutLines::HitTest(const char* imageUID, int offsetX, int offsetY, float zoom, int px,
                                      int py, int* id, const CutLineTurn& turn) {
    // A zoom of 0 would make every distance infinite.
    if (!CutLineZoomValid(zoom) || !imageUID)
        return nullptr;
    CSingleLock lock(&m_lock, TRUE);
    const double z = zoom;
    const double Px = std::trunc((double(px) - offsetX) / z);
    const double Py = std::trunc((double(py) - offsetY) / z);
    // One view pixel expressed in image pixels: 0.5 at zoom 2. It is the largest excess a line may
    // have and shrinks as better lines turn up.
    double best = 1.0 / z;
    const CCutLineRef* bestRef = nullptr;
    CCutLine* bestLine = nullptr;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (!ref->m_state || !ref->MatchesImage(imageUID))
            continue;
        for (int i = 0; i < ref->m_lineCount; ++i) {
            CCutLine& line = ref->m_lines[i];
            const POINT a = CutLineTurned(line.m_x1, line.m_y1, turn);
            const POINT b = CutLineTurned(line.m_x2, line.m_y2, turn);
            // The way from one end to the other through the point, less the line's length: 0 on
            // the line, more the further off. It grows slowly beside a long line: 10 pixels off
            // the middle of a 1000-pixel line it is about 0.2. That is why the distance in the
            // view is tested as well.
            const double e = std::fabs(Distance(Px, Py, a.x, a.y) + Distance(Px, Py, b.x, b.y) -
                                       Distance(a.x, a.y, b.x, b.y));
            // Equal values count, so of two lines that fit alike the later one is taken.
            if (e <= best) {
                best = e;
                bestRef = ref;
                bestLine = &line;
            }
        }
    }
    // A line whose click has not been collected yet gives no second hit.
    if (!bestLine || bestLine->m_clicked)
        return nullptr;
    // The distance to the line where it is drawn: a click selects what it lands on.
    const POINT a = CutLineTurned(bestLine->m_x1, bestLine->m_y1, turn);
    const POINT b = CutLineTurned(bestLine->m_x2, bestLine->m_y2, turn);
    const POINT from{ViewCoordinate(offsetX, zoom, a.x), ViewCoordinate(offsetY, zoom, a.y)};
    const POINT to{ViewCoordinate(offsetX, zoom, b.x), ViewCoordinate(offsetY, zoom, b.y)};
    if (!(CutLineSegmentDistance(px, py, from, to) < kHitDistance))
        return nullptr;
    // Must come before the new click is set, because the clear can reach this same line.
    ClearSelectionsLocked(bestLine->m_selectionKey);
    bestLine->m_clicked = 1;
    if (id)
        *id = bestLine->m_id;
    return bestRef;
}

// Pens are made on first use and kept for later drawings. A failed creation stores nothing, so the
// next call tries again.
CPen* CCutLines::GetPen(std::size_t index) {
    if (index >= m_pens.size())
        return nullptr;
    if (!m_pens[index]) {
        auto pen = std::make_unique<CPen>();
        if (!pen->CreatePen(PS_SOLID, 1, kPenColours[index]))
            return nullptr;
        m_pens[index] = std::move(pen);
    }
    return m_pens[index].get();
}

// Chooses a place for the number at the line's start: the wanted side, then the other side, then
// above or below a text in the way. Texts in keepClear and numbers already placed are avoided.
// moved and placed carry the earlier choices of the same drawing, so the order of calls affects
// the result.
std::optional<CCutLines::Label> CCutLines::PlaceLabel(CDC* dc, const CCutLine& line, POINT start, bool left,
                                                      const std::vector<RECT>& keepClear,
                                                      std::vector<RECT>& moved, std::vector<RECT>& placed) {
    char text[16];
    // Ids count from 0 and the numbers shown from 1.
    std::snprintf(text, sizeof text, "%d", line.m_id + 1);
    const CSize extent = dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    const auto placedAt = [&](bool onLeft) {
        const int x = onLeft ? start.x - extent.cx : start.x;
        // Centred on the start's height. For a 14 by 16 text and a start at (100,50), the left box
        // spans 86 to 100 across and 42 to 58 down; the right one begins at 100.
        return CRect(x, start.y - extent.cy / 2, x + extent.cx, start.y - extent.cy / 2 + extent.cy);
    };
    // The label with its shadow, one pixel right and down.
    const auto coveredBy = [](const CRect& box, const std::vector<RECT>& boxes) -> const RECT* {
        for (const RECT& clear : boxes)
            if (box.left < clear.right && clear.left < box.right + 1 && box.top < clear.bottom &&
                clear.top < box.bottom + 1)
                return &clear;
        return nullptr;
    };
    const auto covered = [&](const CRect& box) -> const RECT* {
        const RECT* text = coveredBy(box, keepClear);
        return text ? text : coveredBy(box, moved);
    };
    // Labels may touch: a row of one's shadow on the other's blank top row hides no digit.
    const auto takenBy = [&](const CRect& box) {
        // Boxes that share a single row do not count as overlapping: with one's top at 10 and the
        // other's bottom at 11, 10 + 1 < 11 fails.
        return std::any_of(placed.begin(), placed.end(), [&](const RECT& p) {
            return box.left < p.right && p.left < box.right && box.top + 1 < p.bottom &&
                   p.top + 1 < box.bottom;
        });
    };
    // The other side of the start only where it can be seen: a label at the view's edge would leave it.
    CRect view;
    // With an empty clip box there are no edges to compare with, so the test on the view's sides
    // is dropped.
    const bool bounded = dc->GetClipBox(&view) != NULLREGION && !view.IsRectEmpty();
    const auto free = [&](const CRect& box) {
        return !covered(box) && !takenBy(box) &&
               (!bounded || (box.left >= view.left && box.right <= view.right));
    };
    CRect box = placedAt(left);
    if (const RECT* clear = coveredBy(box, keepClear)) {
        if (free(placedAt(!left))) {
            box = placedAt(!left);
        } else {
            // Beside the box, on the side of the line's start, so that it stays by its line; then on past
            // the texts and the numbers already moved there, the same way.
            const bool above = start.y < (clear->top + clear->bottom) / 2;
            // Each pass moves past the box now in the way and looks again. The direction is fixed,
            // so the number does not swing between two texts, and 64 passes bound the work.
            for (int step = 0; clear && step < 64; ++step, clear = covered(box)) {
                // Going up leaves one row for the shadow: above a text whose top is 40, a 16-high
                // number gets top 23 and bottom 39, and its shadow ends at 40. Going down it
                // starts right at the text's bottom.
                const int top = above ? clear->top - extent.cy - 1 : clear->bottom;
                box.OffsetRect(0, top - box.top);
            }
        }
        // Remembered so that later numbers pushed the same way step past this one.
        moved.push_back(box);
    } else if (takenBy(box) && free(placedAt(!left))) {
        box = placedAt(!left);
    }
    // Where an earlier label holds the place, this one is left out: moved on, it would name another line.
    if (takenBy(box))
        return std::nullopt;
    placed.push_back(box);
    return Label{box, line.m_id, line.m_selected != 0};
}

// Works in passes: it gathers strokes and numbers, cuts the clip round the numbers, draws the
// strokes, then puts the caller's clip back and draws the numbers. The device context's pen, font,
// text colour and background mode are restored at the end.
void CCutLines::Draw(const char* imageUID, int offsetX, int offsetY, float zoom, CDC* dc,
                     const CutLineTurn& turn, const std::vector<RECT>& keepClear) {
    if (!dc || !imageUID || !CutLineZoomValid(zoom))
        return;
    CSingleLock lock(&m_lock, TRUE);
    CPen* grey = GetPen(kLinePen);
    CPen* orange = GetPen(kSelectedPen);
    CPen* black = GetPen(kShadowPen);
    if (!grey || !orange || !black)
        return;
    // If the font cannot be made, the numbers use the one already selected in the device context.
    if (!m_labelFont) {
        auto font = std::make_unique<CFont>();
        if (font->CreateFont(13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"))
            m_labelFont = std::move(font);
    }
    CPen* oldPen = dc->SelectObject(grey);
    // Selected before any label is placed, because PlaceLabel measures its text with the current
    // font.
    CFont* oldFont = m_labelFont ? dc->SelectObject(m_labelFont.get()) : nullptr;
    const COLORREF oldText = dc->GetTextColor();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // Strokes and labels are gathered first: every line is then drawn round every label.
    std::vector<Stroke> strokes;
    std::vector<Label> labels;
    auto segment = [&](CPen* pen, POINT from, POINT to) { strokes.push_back(Stroke{pen, from, to}); };

    // These lists run across all nodes, so overlaps and label places are judged against the lines
    // of earlier references too.
    std::vector<Segment> drawn, selected;
    std::vector<Segment> screen;
    std::vector<RECT> movedLabels, placedLabels;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (!ref->m_state || !ref->MatchesImage(imageUID))
            continue;
        screen.clear();
        // All lines of the node are converted first, because placing a label needs the neighbour's
        // start, and for the first line that is the line after it.
        for (int i = 0; i < ref->m_lineCount; ++i) {
            const CCutLine& line = ref->m_lines[i];
            const POINT a = CutLineTurned(line.m_x1, line.m_y1, turn);
            const POINT b = CutLineTurned(line.m_x2, line.m_y2, turn);
            screen.push_back(
                Segment{{ViewCoordinate(offsetX, zoom, a.x), ViewCoordinate(offsetY, zoom, a.y)},
                        {ViewCoordinate(offsetX, zoom, b.x), ViewCoordinate(offsetY, zoom, b.y)}});
        }
        for (int i = 0; i < ref->m_lineCount; ++i) {
            const CCutLine& line = ref->m_lines[i];
            const Segment& s = screen[i];
            // Left of the start when the neighbouring line starts further right, so labels of a fan keep
            // apart: the neighbour is the next line for the first, the previous one for the others.
            const int neighbour = i == 0 ? (ref->m_lineCount > 1 ? 1 : -1) : i - 1;
            // With starts at 100 and 120, the first line's number goes left and the second's goes
            // right. A line without a neighbour has its number on the right.
            const bool left = neighbour >= 0 && screen[neighbour].from.x >= s.from.x;
            // Both ends must be close, start to start and end to end, so the same line drawn the
            // other way round does not count as an overlap.
            const bool overlaps = std::any_of(drawn.begin(), drawn.end(), [&](const Segment& d) {
                return Near(d.from, s.from, kOverlapDistance) && Near(d.to, s.to, kOverlapDistance);
            });
            if (overlaps) {
                // A line on top of one already drawn shows only when it is selected.
                if (line.m_selected) {
                    selected.push_back(s);
                    segment(orange, s.from, s.to);
                    if (auto label = PlaceLabel(dc, line, s.from, left, keepClear, movedLabels, placedLabels))
                        labels.push_back(*label);
                }
                continue;
            }
            if (i == 0 && line.m_selected)
                selected.push_back(s);
            drawn.push_back(s);
            // The shadow first: a diagonal line lies on its own shadow and must keep its colour.
            segment(black, POINT{s.from.x + 1, s.from.y + 1}, POINT{s.to.x + 1, s.to.y + 1});
            segment(line.m_selected ? orange : grey, s.from, s.to);
            if (auto label = PlaceLabel(dc, line, s.from, left, keepClear, movedLabels, placedLabels))
                labels.push_back(*label);
        }
    }
    // Added last, so no other line's stroke or shadow covers them.
    for (const Segment& s : selected)
        segment(orange, s.from, s.to);

    // The lines go round the labels' boxes; the clip the caller set comes back once they are drawn. A line
    // at most three labels long is drawn whole: cut round its own label, too little of it would show.
    LONG widest = 0;
    // The extra pixel is the shadow's column.
    for (const Label& label : labels)
        widest = std::max(widest, label.box.right + 1 - label.box.left);
    HRGN callerClip = ::CreateRectRgn(0, 0, 0, 0);
    HRGN cutClip = ::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn gives 1 for a clip, 0 for none and -1 for an error. Without both regions the
    // value is -1 too, and the lines are then drawn without going round the labels.
    const int hadClip = callerClip && cutClip ? ::GetClipRgn(dc->m_hDC, callerClip) : -1;
    bool cut = false;
    if (hadClip >= 0 && !labels.empty()) {
        for (const Label& label : labels)
            dc->ExcludeClipRect(label.box.left, label.box.top, label.box.right + 1, label.box.bottom + 1);
        // Keeps the cut clip as a region, so the strokes below can switch between it and the
        // caller's.
        cut = ::GetClipRgn(dc->m_hDC, cutClip) == 1;
    }
    bool cutSelected = cut;
    for (const Stroke& stroke : strokes) {
        const LONG length =
            std::max(std::abs(stroke.to.x - stroke.from.x), std::abs(stroke.to.y - stroke.from.y));
        // With a widest label of 15, a line of 45 is drawn whole and one of 46 goes round the
        // labels. Length is the larger of the two extents, not the diagonal.
        const bool wantCut = cut && length > 3 * widest;
        // The clip is changed only when this stroke needs another one than the last.
        if (wantCut != cutSelected) {
            ::SelectClipRgn(dc->m_hDC, wantCut ? cutClip : hadClip == 1 ? callerClip : nullptr);
            cutSelected = wantCut;
        }
        dc->SelectObject(stroke.pen);
        dc->MoveTo(stroke.from);
        dc->LineTo(stroke.to);
    }
    // Must happen before the numbers are drawn: they lie in the very boxes the cut clip leaves
    // out. A null region means no clip, as the caller had it.
    if (hadClip >= 0)
        ::SelectClipRgn(dc->m_hDC, hadClip == 1 ? callerClip : nullptr);
    // SelectClipRgn works on a copy, so the regions can go while the clip stays in force.
    for (HRGN region : {callerClip, cutClip})
        if (region)
            ::DeleteObject(region);
    for (const Label& label : labels) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", label.id + 1);
        CRect box(label.box);
        dc->SetTextColor(RGB(0, 0, 0));
        // The black copy goes first, then the coloured one over it, one pixel right and down.
        dc->DrawText(text, -1, box, DT_VCENTER);
        box.OffsetRect(1, 1);
        dc->SetTextColor(label.selected ? kSelectedLabelColour : RGB(255, 255, 255));
        dc->DrawText(text, -1, box, DT_VCENTER);
    }

    // The pens and the font belong to the store, so none may stay selected in the caller's device
    // context.
    dc->SelectObject(oldPen);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}
