#include "measure/CCutLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A coordinate of the image in the view, held in the int range.
int ViewCoordinate(int offset, float zoom, int value) {
    const double v = std::trunc(static_cast<double>(zoom) * value);
    if (!(v == v))
        return offset;
    return static_cast<int>(std::clamp(offset + v, -2147483648.0, 2147483647.0));
}

bool Near(POINT a, POINT b, double distance) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy < distance * distance;
}

bool SameUID(const CString& stored, const char* uid) {
    return uid && stored.CompareNoCase(uid) == 0;
}

} // namespace

bool CCutLineRef::SetLines(int count) {
    delete[] m_lines;
    m_lines = nullptr;
    m_lineCount = 0;
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    m_lines = new (std::nothrow) CCutLine[static_cast<std::size_t>(count)];
    if (!m_lines)
        return false;
    for (int i = 0; i + 1 < count; ++i)
        m_lines[i].m_next = &m_lines[i + 1];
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
    std::size_t n = 0;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next)
        ++n;
    return n;
}

void CCutLines::Remove(CCutLineRef* ref) {
    for (CCutLineRef** at = &m_head; *at; at = &(*at)->m_next)
        if (*at == ref) {
            *at = ref->m_next;
            break;
        }
    // Its lines leave the selected lines before their memory goes.
    const CCutLine* first = ref->m_lines;
    const CCutLine* end = first + (first ? ref->m_lineCount : 0);
    std::erase_if(m_selectedLines, [&](const CCutLine* line) { return line >= first && line < end; });
    delete ref;
}

int CCutLines::AddReferences(CCutLineRef* list) {
    CSingleLock lock(&m_lock, TRUE);
    while (list) {
        CCutLineRef* ref = list;
        list = ref->m_next;
        ref->m_next = nullptr;
        CCutLineRef* stored = nullptr;
        bool known = false; // a list that leads back to a stored reference must not free it
        for (CCutLineRef* s = m_head; s; s = s->m_next) {
            known = known || s == ref;
            if (!stored && s->m_seriesUID.CompareNoCase(ref->m_seriesUID) == 0 &&
                s->m_imageUID.CompareNoCase(ref->m_imageUID) == 0)
                stored = s;
        }
        if (known)
            continue;
        if (stored && stored->m_lineCount == ref->m_lineCount) {
            // Handed over, so ours to free.
            delete ref;
            continue;
        }
        if (stored)
            Remove(stored);
        CCutLineRef** end = &m_head;
        while (*end)
            end = &(*end)->m_next;
        *end = ref;
    }
    return 0;
}

void CCutLines::ClearSelections(const char* key) {
    CSingleLock lock(&m_lock, TRUE);
    ClearSelectionsLocked(key);
}

void CCutLines::ClearSelectionsLocked(const char* key) {
    if (!key)
        return;
    for (CCutLine* line : m_selectedLines)
        if (line && line->m_selectionKey.Compare(key) == 0) {
            line->m_clicked = 0;
            line->m_selected = 0;
        }
}

BOOL CCutLines::SelectLines(const char* seriesUID, const char* imageUID, const int* ids, int count) {
    CSingleLock lock(&m_lock, TRUE);
    CCutLineRef* ref = m_head;
    while (ref && !(SameUID(ref->m_seriesUID, seriesUID) && SameUID(ref->m_imageUID, imageUID)))
        ref = ref->m_next;
    if (!ref)
        return FALSE;
    if (!ids || count <= 0)
        return TRUE;
    ClearSelectionsLocked(seriesUID);
    int found = 0;
    int walked = 0;
    for (CCutLine* line = ref->m_lines; line && walked < ref->m_lineCount && found < count;
         line = line->m_next, ++walked) {
        if (std::find(ids, ids + count, line->m_id) == ids + count)
            continue;
        if (line->m_id == ids[0])
            line->m_clicked = 1;
        line->m_selected = 1;
        line->m_selectionKey = seriesUID;
        m_selectedLines.push_back(line);
        ++found;
    }
    return TRUE;
}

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

void CCutLines::DrawLabel(CDC* dc, const CCutLine& line, const CCutLine* neighbour, POINT start) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", line.m_id + 1);
    const CSize extent = dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    // Left of the start when the neighbouring line starts further right, so labels of a fan keep apart.
    const bool left = neighbour && neighbour->m_x1 >= line.m_x1;
    CRect box(left ? start.x - extent.cx : start.x, start.y - extent.cy / 2, 0, 0);
    box.right = box.left + extent.cx;
    box.bottom = box.top + extent.cy;
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(text, -1, box, DT_VCENTER);
    box.OffsetRect(1, 1);
    dc->SetTextColor(line.m_selected ? kSelectedLabelColour : RGB(255, 255, 255));
    dc->DrawText(text, -1, box, DT_VCENTER);
}

void CCutLines::Draw(const char* imageUID, int offsetX, int offsetY, float zoom, CDC* dc) {
    if (!dc || !imageUID)
        return;
    CSingleLock lock(&m_lock, TRUE);
    CPen* grey = GetPen(kLinePen);
    CPen* orange = GetPen(kSelectedPen);
    CPen* black = GetPen(kShadowPen);
    if (!grey || !orange || !black)
        return;
    if (!m_labelFont) {
        auto font = std::make_unique<CFont>();
        if (font->CreateFont(13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"))
            m_labelFont = std::move(font);
    }
    CPen* oldPen = dc->SelectObject(grey);
    CFont* oldFont = m_labelFont ? dc->SelectObject(m_labelFont.get()) : nullptr;
    const COLORREF oldText = dc->GetTextColor();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    auto segment = [&](CPen* pen, POINT from, POINT to) {
        dc->SelectObject(pen);
        dc->MoveTo(from);
        dc->LineTo(to);
    };

    std::vector<Segment> drawn, selected;
    for (const CCutLineRef* ref = m_head; ref; ref = ref->m_next) {
        if (!ref->m_state || !ref->MatchesImage(imageUID))
            continue;
        const CCutLine* previous = nullptr;
        int i = 0;
        // The chain, never further than the reference's count (a chain that loops ends there).
        for (const CCutLine* line = ref->m_lines; line && i < ref->m_lineCount;
             previous = line, line = line->m_next, ++i) {
            const Segment s{
                {ViewCoordinate(offsetX, zoom, line->m_x1), ViewCoordinate(offsetY, zoom, line->m_y1)},
                {ViewCoordinate(offsetX, zoom, line->m_x2), ViewCoordinate(offsetY, zoom, line->m_y2)}};
            const CCutLine* neighbour =
                i == 0 ? (i + 1 < ref->m_lineCount ? line->m_next : nullptr) : previous;
            const bool overlaps = std::any_of(drawn.begin(), drawn.end(), [&](const Segment& d) {
                return Near(d.from, s.from, kOverlapDistance) && Near(d.to, s.to, kOverlapDistance);
            });
            if (overlaps) {
                // A line on top of one already drawn shows only when it is selected.
                if (line->m_selected) {
                    selected.push_back(s);
                    segment(orange, s.from, s.to);
                    DrawLabel(dc, *line, neighbour, s.from);
                }
                continue;
            }
            if (i == 0 && line->m_selected)
                selected.push_back(s);
            drawn.push_back(s);
            segment(line->m_selected ? orange : grey, s.from, s.to);
            segment(black, POINT{s.from.x + 1, s.from.y + 1}, POINT{s.to.x + 1, s.to.y + 1});
            DrawLabel(dc, *line, neighbour, s.from);
        }
    }
    for (const Segment& s : selected)
        segment(orange, s.from, s.to);
    dc->SelectObject(black);

    dc->SelectObject(oldPen);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}
