// CTextManager: fonts, the fit of the font to the view, the display levels and the placing of each text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "pixels/CTextManager.h"

namespace {

const char kFaceName[] = "Arial Narrow";
const char kPrintFaceName[] = "MS sans Serif";
// Half the width of this text is the horizontal reserve that FitSizeIndex adds to a slot's text.
const char kFitProbe[] = "[AAA]";
const char kHiddenName[] = "********";
const COLORREF kTextColour = RGB(255, 192, 0);
const COLORREF kAlertColour = RGB(255, 0, 0);
const COLORREF kShadowColour = RGB(0, 0, 0);

// The DC's font, background mode and mapping mode while texts are drawn, restored on every exit.
class TextDrawingState {
public:
    TextDrawingState(CDC* dc, CFont* font) : m_dc(dc) {
        m_oldFont = dc->SelectObject(font);
        // With an opaque background the coloured text would paint its box over the shadow drawn
        // just before it.
        m_oldBkMode = dc->SetBkMode(TRANSPARENT);
        m_oldMapMode = dc->SetMapMode(MM_TEXT);
    }
    ~TextDrawingState() {
        // A zero or null old value means that the change did not take effect, so there is nothing
        // to put back.
        if (m_oldMapMode)
            m_dc->SetMapMode(m_oldMapMode);
        if (m_oldBkMode)
            m_dc->SetBkMode(m_oldBkMode);
        if (m_oldFont)
            m_dc->SelectObject(m_oldFont);
    }
    TextDrawingState(const TextDrawingState&) = delete;
    TextDrawingState& operator=(const TextDrawingState&) = delete;

private:
    CDC* m_dc;
    CFont* m_oldFont = nullptr;
    int m_oldBkMode = 0;
    int m_oldMapMode = 0;
};

// Measures with the font selected in the DC at that moment, so callers select theirs first.
CSize ExtentOn(CDC* dc, const char* text) {
    return dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
}

} // namespace

// Pointers obtained earlier from GetFont or GetCurrentFont are invalid after this call, and none
// of the old fonts may still be selected in a DC.
void CTextManager::CreateFonts(CDC* dc) {
    for (auto& font : m_fonts)
        font.reset();
    if (!dc)
        return;
    const int oldMapMode = dc->SetMapMode(MM_TEXT);
    const int dpi = dc->GetDeviceCaps(LOGPIXELSY);
    for (int i = 0; i < kFontCount; ++i) {
        auto font = std::make_unique<CFont>();
        // MulDiv rounds to the nearest integer: at 96 dpi index 17 gives a height of 16 and index
        // 10 gives 10. Index 0 asks for height 0, which Windows takes as its default height, so it
        // does not belong to the rising sizes that ChangeSizeIndex steps through.
        if (font->CreateFont(MulDiv(i, dpi, 100), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, kFaceName))
            m_fonts[i] = std::move(font);
    }
    if (oldMapMode)
        dc->SetMapMode(oldMapMode);
}

CFont* CTextManager::GetFont(int sizeIndex) const {
    return sizeIndex >= 0 && sizeIndex < kFontCount ? m_fonts[sizeIndex].get() : nullptr;
}

CFont* CTextManager::GetCurrentFont() const {
    return GetFont(m_sizeIndex);
}

int FontSizeForWidth(int width) {
    // The first bound above the width wins, so the rows must stay in ascending order. A width of
    // 383 gives 12, while 384 already gives 14.
    static const struct {
        int below;
        int size;
    } kSteps[] = {{384, 12},  {656, 14},  {912, 16},  {1212, 28},
                  {1600, 36}, {2000, 40}, {2600, 60}, {3250, 70}};
    for (const auto& step : kSteps)
        if (width < step.below)
            return step.size;
    return 80;
}

std::unique_ptr<CFont> CTextManager::CreateFontForWidth(CDC* dc, int left, int right) const {
    if (!dc)
        return nullptr;
    // The subtraction is done in 64 bits because two extreme edges would overflow an int. A right
    // edge left of the left one counts as width 0 and gets the smallest size.
    const int64_t width = int64_t{right} - left;
    const int size =
        FontSizeForWidth(width > INT32_MAX ? INT32_MAX : static_cast<int>(std::max<int64_t>(width, 0)));
    auto font = std::make_unique<CFont>();
    // A width of 1000 gives size 28, which at 96 dpi becomes a height of 27.
    if (!font->CreateFont(MulDiv(size, dc->GetDeviceCaps(LOGPIXELSY), 100), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                          kPrintFaceName))
        return nullptr;
    return font;
}

bool CTextManager::TextOrigin(const CRect& view, int position, int line, CSize extent, CPoint& origin) {
    // 64-bit sums: a view or a line number from a caller never wraps into another place.
    const int64_t L = view.left, T = view.top, R = view.right, B = view.bottom;
    const int64_t cx = extent.cx, cy = extent.cy, step = (line - int64_t{1}) * (cy + 2);
    int64_t x = 0, y = 0;
    switch (position) {
    case 1:
        x = L + 2, y = T + 2 + step;
        break;
    case 2:
        x = R - cx - 2, y = T + 2 + step;
        break;
    case 3:
        x = R - cx - 2, y = B - step - cy - 2;
        break;
    case 4:
        x = L + 2, y = B - step - cy - 2;
        break;
    case 5:
        x = L + 2, y = (T + B) / 2;
        break;
    case 6:
        x = R - cx - 2, y = (T + B) / 2;
        break;
    case 7:
        // The text begins at the middle and runs to the right; LettersClearOfCorners counts on
        // this. Position 9 is the one that is centred on its width.
        x = (L + R) / 2, y = T + 2;
        break;
    case 8:
        x = (L + R) / 2, y = B - cy - 2;
        break;
    case 9:
        x = (L + R) / 2 - cx / 2, y = B - cy - 4;
        break;
    default:
        origin = CPoint(0, 0);
        return false;
    }
    const auto clamp = [](int64_t v) {
        return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    origin = CPoint(clamp(x), clamp(y));
    return true;
}

bool CTextManager::FitsInHalfFor(int slot, int textHeight) const {
    return IsSlot(slot) && FitsInHalfAt(m_slots[slot].m_position, m_slots[slot].m_line, textHeight);
}

bool CTextManager::FitsInHalfAt(int position, int line, int textHeight) const {
    const int64_t n = line;
    const int64_t middle = (int64_t{m_viewRect.top} + m_viewRect.bottom) / 2;
    const int64_t cy = textHeight;
    if (position == 1 || position == 2)
        return m_viewRect.top + 2 + n * (cy + 2) <= middle;
    if (position == 3 || position == 4)
        return m_viewRect.bottom - n * (cy + 2) - cy - 2 >= middle;
    return true;
}

BOOL CTextManager::FitsInHalf(int slot, CDC* dc) const {
    if (!IsSlot(slot) || !dc)
        return FALSE;
    return FitsInHalfFor(slot, ExtentOn(dc, m_slots[slot].m_text).cy);
}

// Decides what is shown and where without drawing, so that DrawTexts and PlacedBoxes work from the
// same list. The extent function must measure with the font that will draw, because the height
// decides which lines have room.
std::vector<CTextManager::PlacedText> CTextManager::LayoutTexts(int level, int windowValues,
                                                                const TextExtent& extent) const {
    std::vector<PlacedText> placed;
    const auto fits = [&](int slot) { return FitsInHalfFor(slot, extent(m_slots[slot].m_text).cy); };
    // The usual test for a slot: it has text, its flag is '1' and its line stays in its half.
    // Forced window texts and alerts go round it on purpose.
    const auto drawable = [&](int slot) {
        return m_slots[slot].m_text[0] != '\0' && m_slots[slot].m_visible == '1' && fits(slot);
    };
    const auto put = [&](int slot, const CString& text) {
        placed.push_back({text, m_slots[slot].m_position, m_slots[slot].m_line, false});
    };
    const auto putSlot = [&](int slot) {
        if (drawable(slot))
            put(slot, m_slots[slot].m_text);
    };
    // The window texts as the window values flag forces them: whatever their flag and room.
    const auto putWindowTexts = [&]() {
        if (windowValues != 1)
            return;
        for (int slot : {SLOT_WINDOW_WIDTH, SLOT_WINDOW_CENTRE})
            if (m_slots[slot].m_text[0])
                put(slot, m_slots[slot].m_text);
    };
    // Name, date and time on one line, or the date and time alone behind asterisks.
    const auto putIdentity = [&]() {
        // The name slot decides for the whole line: if it is empty, hidden or without room, the
        // date and time are not shown here either. The flags of the date and time slots are not
        // consulted.
        if (!drawable(SLOT_PATIENT_NAME))
            return;
        CString line;
        if (m_showPatientName)
            line.Format("%s %s %s", m_slots[SLOT_PATIENT_NAME].m_text, m_slots[SLOT_DATE].m_text,
                        m_slots[SLOT_TIME].m_text);
        else
            line.Format("****** %s %s", m_slots[SLOT_DATE].m_text, m_slots[SLOT_TIME].m_text);
        put(SLOT_PATIENT_NAME, line);
    };

    switch (level) {
    case 0:
        putWindowTexts();
        break;
    case 1: {
        for (int slot = 0; slot <= SLOT_LABEL_BOTTOM; ++slot) {
            // Forced window texts are handled here and skipped below, so they are not added twice.
            // Without the force flag they follow the same test as their neighbours.
            if ((slot == SLOT_WINDOW_CENTRE || slot == SLOT_WINDOW_WIDTH) && windowValues == 1) {
                if (m_slots[slot].m_text[0])
                    put(slot, m_slots[slot].m_text);
                continue;
            }
            if (slot == SLOT_PATIENT_NAME && !m_showPatientName) {
                // The test looks at the real name, so the asterisks appear only where a name would
                // have been shown.
                if (drawable(slot))
                    put(slot, kHiddenName);
                continue;
            }
            putSlot(slot);
        }
        putSlot(28);
        putSlot(29);
        bool anyAlert = false;
        for (int slot = SLOT_SHUTTER_ALERT; slot <= SLOT_REDUCED_FILE_ALERT; ++slot)
            anyAlert = anyAlert || m_slots[slot].m_text[0] != '\0';
        // When one alert has text, the empty ones join the list as well. They have position 0, so
        // DrawColoured and TextOrigin turn them away.
        if (anyAlert)
            for (int slot = SLOT_SHUTTER_ALERT; slot <= SLOT_REDUCED_FILE_ALERT; ++slot) {
                // An alert is never dropped: without room it still says that something is there.
                placed.push_back({fits(slot) ? CString(m_slots[slot].m_text) : CString("(...)"),
                                  m_slots[slot].m_position, m_slots[slot].m_line, true});
            }
        if (m_windowAlert[0]) {
            const bool room = FitsInHalfAt(4, m_windowAlertLine, extent(m_windowAlert).cy);
            placed.push_back({room ? CString(m_windowAlert) : CString("(...)"), 4, m_windowAlertLine, true});
        }
        break;
    }
    case 2:
        putSlot(SLOT_PRODUCT);
        putSlot(SLOT_INSTITUTION);
        putIdentity();
        putWindowTexts();
        break;
    case 3:
        putSlot(SLOT_PRODUCT);
        putWindowTexts();
        break;
    case 4:
        putSlot(SLOT_INSTITUTION);
        putIdentity();
        putWindowTexts();
        break;
    default:
        break;
    }
    return placed;
}

// Reads the view rectangle and the slot texts, so SetViewRect and the text setters must come
// first. The index it leaves is the one GetCurrentFont, PlacedBoxes and DrawWindowLevel use
// afterwards.
void CTextManager::FitSizeIndex(const SizedTextWidth& width) {
    m_sizeIndex = kLargestSizeIndex;
    const int64_t half = m_viewRect.Width() / 2;
    for (;;) {
        // In a view 512 pixels wide half is 256; a probe 30 wide takes 15 of it and leaves 241 for
        // the widest text.
        const int64_t probe = width(m_sizeIndex, kFitProbe) / 2;
        bool allFit = true;
        for (const TextSlot& slot : m_slots)
            if (probe + width(m_sizeIndex, slot.m_text) > half) {
                allFit = false;
                break;
            }
        allFit = allFit && probe + width(m_sizeIndex, m_windowAlert) <= half;
        allFit = allFit && LettersClearOfCorners(width, half);
        // ChangeSizeIndex refuses to go below 1, which ends the loop with the smallest size even
        // if the texts are still too wide.
        if (allFit || !ChangeSizeIndex(-1))
            return;
    }
}

bool CTextManager::LettersClearOfCorners(const SizedTextWidth& width, int64_t half) const {
    // The top and bottom letters start at the middle of the view, on the line of the right corner's first
    // text: with a label wider than half the probe, as oblique views give, or a narrow view, the two would
    // run into each other. Both must fit the right half, a gap apart.
    constexpr int64_t kGap = 4;
    const struct {
        int label;
        int position;
    } rows[] = {{SLOT_LABEL_TOP, 2}, {SLOT_LABEL_BOTTOM, 3}};
    for (const auto& row : rows) {
        // An empty letter takes no room, so it cannot collide with the corner text.
        const int64_t label = width(m_sizeIndex, m_slots[row.label].m_text);
        if (label == 0)
            continue;
        // The 2 is the margin that TextOrigin keeps at the right edge. With a half of 256 and a
        // letter 20 wide, the corner text may be up to 230 wide, since 20 + 4 + 230 + 2 = 256.
        for (const TextSlot& slot : m_slots)
            if (slot.m_position == row.position && slot.m_line == 1 && slot.m_text[0] &&
                label + kGap + width(m_sizeIndex, slot.m_text) + 2 > half)
                return false;
    }
    return true;
}

void CTextManager::Draw(int level, CDC* dc, int windowValues) {
    if (!dc)
        return;
    CFont* original = nullptr;
    bool selected = false;
    FitSizeIndex([&](int sizeIndex, const char* text) {
        CFont* font = GetFont(sizeIndex);
        if (!font)
            return 0; // nothing is drawn without the font, so its size does not matter
        CFont* previous = dc->SelectObject(font);
        // Only the first selection returns the caller's font; later ones return a font of this
        // class, which must not be taken for the original.
        if (!selected) {
            original = previous;
            selected = true;
        }
        return static_cast<int>(ExtentOn(dc, text).cx);
    });
    // Put back before DrawTexts, whose own state object then saves and restores the caller's font
    // and not one used for measuring.
    if (selected && original)
        dc->SelectObject(original);
    DrawTexts(level, dc, windowValues, GetCurrentFont());
}

void CTextManager::DrawTexts(int level, CDC* dc, int windowValues, CFont* font) {
    if (!dc || !font || !font->m_hObject)
        return;
    // Must exist before LayoutTexts runs, because the extents are measured with the font it
    // selects.
    TextDrawingState state(dc, font);
    for (const PlacedText& text :
         LayoutTexts(level, windowValues, [dc](const char* t) { return ExtentOn(dc, t); }))
        DrawPlaced(text, dc);
}

// Uses the size index as it stands and does not fit it again, so the boxes match the last Draw as
// long as the view, texts and size have not changed since.
std::vector<RECT> CTextManager::PlacedBoxes(int level, CDC* dc, int windowValues) const {
    std::vector<RECT> boxes;
    CFont* font = GetCurrentFont();
    if (!dc || !font || !font->m_hObject)
        return boxes;
    CFont* previous = dc->SelectObject(font);
    for (const PlacedText& text :
         LayoutTexts(level, windowValues, [dc](const char* t) { return ExtentOn(dc, t); })) {
        const CSize extent = ExtentOn(dc, text.m_text);
        CPoint origin;
        // A text at (10, 20) measuring 50 by 14 gives the box (9, 19) to (62, 36). Its shadow ends
        // at (61, 35), which leaves one free pixel on that side too.
        if (TextOrigin(m_viewRect, text.m_position, text.m_line, extent, origin))
            boxes.push_back(RECT{origin.x - 1, origin.y - 1, origin.x + extent.cx + 2, origin.y + extent.cy + 2});
    }
    dc->SelectObject(previous);
    return boxes;
}

// Draws both texts whatever their visibility flags and the room in their half.
void CTextManager::DrawWindowLevel(CDC* dc) {
    CFont* font = GetCurrentFont();
    if (!dc || !font || !font->m_hObject)
        return;
    TextDrawingState state(dc, font);
    for (int slot : {SLOT_WINDOW_CENTRE, SLOT_WINDOW_WIDTH})
        DrawTextAt(m_slots[slot].m_text, m_slots[slot].m_position, m_slots[slot].m_line, dc);
}

void CTextManager::DrawPlaced(const PlacedText& text, CDC* dc) {
    if (text.m_alert)
        DrawAlertAt(text.m_text, text.m_position, text.m_line, dc);
    else
        DrawTextAt(text.m_text, text.m_position, text.m_line, dc);
}

CPoint CTextManager::DrawTextAt(const char* text, int position, int line, CDC* dc) {
    return DrawColoured(text, position, line, dc, kTextColour, 9);
}

CPoint CTextManager::DrawAlertAt(const char* text, int position, int line, CDC* dc) {
    return DrawColoured(text, position, line, dc, kAlertColour, 8);
}

// Works with the font and background mode already selected in the DC; TextDrawingState sets them
// for the callers that draw whole levels. A position out of range gives (0, 0), the same value as
// a text placed at that point.
CPoint CTextManager::DrawColoured(const char* text, int position, int line, CDC* dc, COLORREF colour,
                                  int lastPosition) {
    CPoint origin(0, 0);
    if (!text || !dc || position < 1 || position > lastPosition)
        return origin;
    // The bound is 256 bytes and not the slot length, because the identity line joins three slots:
    // 3 x 64 characters and two blanks make 194.
    const int length = static_cast<int>(strnlen(text, kTextLength * 4));
    if (!TextOrigin(m_viewRect, position, line, dc->GetTextExtent(text, length), origin))
        return origin;
    const COLORREF oldColour = dc->GetTextColor();
    if (m_shadow) {
        // The shadow, one pixel right and one down, keeps the letters readable over a bright image.
        dc->SetTextColor(kShadowColour);
        dc->TextOut(origin.x + 1, origin.y + 1, text, length);
    }
    // The coloured text must follow the shadow, or the shadow would cover it.
    dc->SetTextColor(colour);
    dc->TextOut(origin.x, origin.y, text, length);
    dc->SetTextColor(oldColour);
    return origin;
}
