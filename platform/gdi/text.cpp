/*
 * Draws and measures single-byte text for device contexts. The text-out pair goes through
 * OutputText, which works out alignment and position, while DrawTextA breaks its text into lines
 * first; both hand their pieces to DrawRun, which fills the background and blends glyph coverage
 * into the surface. Drawing works from a snapshot of the context, and pixels are touched only with
 * the surface mutex held. DrawRun takes that mutex itself, so its callers must have let go of it.
 * Positions are mostly carried in 64 bits and clamped to int where they become surface pixels.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/font_engine.h"
#include "platform/gdi/detail/paint.h"

namespace wingdi {

namespace {

// What may be drawn on the surface now, as a region and its bounding box; optionally cut to a rectangle of
// surface pixels.
Region DrawableArea(const DrawContext& c, const RECT* cut) {
    Region area = c.EffectiveClip();
    if (cut)
        area = Region::Combine(area, Region::FromRect(*cut), Region::Op::And);
    return area;
}

// Blends rendered text into the surface with the text colour. Surface mutex held.
void BlendCoverage(const DrawContext& c, const Region& area, const GlyphCoverage& glyphs, int left, int top) {
    // A whole run may reach past the int range where the view is panned far: only the part on the surface
    // is ever visited.
    const std::int64_t x0 = std::int64_t{left} + glyphs.left, y0 = std::int64_t{top} + glyphs.top;
    // Cutting the glyph box to the drawable area also keeps the indexing below in bounds: each
    // pixel visited lies inside the box, so x - x0 and y - y0 are valid positions in the coverage
    // array.
    const Region covered =
        Region::Combine(Region::FromRect(ClampToInt(x0), ClampToInt(y0), ClampToInt(x0 + glyphs.width),
                                         ClampToInt(y0 + glyphs.height)),
                        area, Region::Op::And);
    const DibFormat& f = c.surface->Format();
    // Bits() may first carry out a pending resize and move the pixels to another block, so the
    // address is fetched under the lock and not kept beyond it.
    BYTE* bits = c.surface->Bits();
    const std::uint32_t text = ColorrefToRgb(c.state.textColor);
    const std::uint32_t textValue = RgbToValue(f, text);
    covered.ForEachRect([&](int rowTop, int rowBottom, int spanLeft, int spanRight) {
        for (int y = rowTop; y < rowBottom; ++y) {
            const std::uint8_t* coverage = glyphs.alpha.data() + static_cast<std::size_t>(y - y0) *
                                                                     static_cast<std::size_t>(glyphs.width);
            for (int x = spanLeft; x < spanRight; ++x) {
                const unsigned a = coverage[x - x0];
                if (a == 0)
                    continue;
                // Full coverage needs no mixing. Formats of 8 bits or fewer are not blended
                // either: coverage of 128 or more sets the text colour, 127 or less leaves the
                // pixel alone.
                if (a == 255 || f.bitCount <= 8) {
                    if (a >= 128)
                        SetPixelValue(f, bits, x, y, textValue);
                    continue;
                }
                const std::uint32_t under = ValueToRgb(f, GetPixelValue(f, bits, x, y));
                std::uint32_t mixed = 0;
                // Mixes each 8-bit channel in proportion to the coverage; the 127 rounds to
                // nearest. With 200 underneath, text 0 and coverage 100, (200 * 155 + 127) / 255
                // gives 122, where plain division would give 121.
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned d = (under >> shift) & 0xFF, t = (text >> shift) & 0xFF;
                    mixed |= ((d * (255 - a) + t * a + 127) / 255) << shift;
                }
                SetPixelValue(f, bits, x, y, RgbToValue(f, mixed));
            }
        }
    });
}

// Draws one run of text whose cell has its top-left corner at (left, top) (surface pixels), inside cut when
// given. The glyphs are rendered outside the surface's lock.
void DrawRun(const DrawContext& c, const RealizedFont& font, std::string_view text, int left, int top,
             const RECT* cut, bool opaque, int advance) {
    RECT box;
    {
        std::lock_guard<std::mutex> guard(c.surface->Mutex());
        box = DrawableArea(c, cut).Box();
    }
    // With nothing drawable, both the rendering and the background fill are skipped.
    if (IsRectEmpty(&box))
        return;
    // A run placed near the ends of the int range (a view panned far away) must not overflow.
    const auto off = [](LONG edge, int origin) { return ClampToInt(std::int64_t{edge} - origin); };
    // The drawable box seen from the run's own corner, which tells the font which part is wanted.
    // For a box from 0 to 100 across and a run starting at 30, the visible part is -30 to 70.
    const RECT visible{off(box.left, left), off(box.top, top), off(box.right, left), off(box.bottom, top)};
    const std::shared_ptr<const GlyphCoverage> glyphs = font.Render(text, visible);
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    // Worked out again instead of reusing the first result, because the lock was released while
    // the glyphs were rendered and what it guards may have changed.
    const Region area = DrawableArea(c, cut);
    // The background has to come before the glyphs or it would cover them. It spans the advance
    // and the font height, not the extent of the glyph shapes, and is painted even when no
    // coverage came back.
    if (opaque)
        PaintMask(*c.surface,
                  Region::FromRect(left, top, ClampToInt(std::int64_t{left} + advance),
                                   ClampToInt(std::int64_t{top} + font.Metrics().height)),
                  area, SolidPaint(c.surface->Format(), c.state.bkColor), R2_COPYPEN);
    if (glyphs)
        BlendCoverage(c, area, *glyphs, left, top);
}

// On failure the last error is already set, so callers just return their own failure value. A
// non-null result also means that c.state.font is set, which GetTextMetricsA relies on.
std::shared_ptr<const RealizedFont> FontOf(const DrawContext& c) {
    if (!c.state.font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<const RealizedFont> font = c.state.font->Realized();
    if (!font)
        SetLastError(ERROR_INVALID_FUNCTION); // no GUI runtime on this thread
    return font;
}

RECT SurfaceRect(const DrawContext& c, const RECT& r) {
    return RECT{ClampToInt(r.left + c.OffsetX()), ClampToInt(r.top + c.OffsetY()),
                ClampToInt(r.right + c.OffsetX()), ClampToInt(r.bottom + c.OffsetY())};
}

// Text output shared by TextOutA and ExtTextOutA.
BOOL OutputText(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, std::size_t count,
                const INT* dx) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    // Null text is accepted with a count of zero, so a caller can fill a rectangle without passing
    // a string.
    if (!text && count > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string_view s(text ? text : "", count);
    const DrawContext c = dc->Snapshot();
    // The fill happens before the font is looked up, so it takes place even if the text then
    // fails. The guard's scope must end here: DrawRun locks the same mutex, which is not
    // recursive.
    if (rect && (options & ETO_OPAQUE)) {
        std::lock_guard<std::mutex> guard(c.surface->Mutex());
        PaintMask(*c.surface, Region::FromRect(SurfaceRect(c, *rect)), DrawableArea(c, nullptr),
                  SolidPaint(c.surface->Format(), c.state.bkColor), R2_COPYPEN);
    }
    if (count == 0)
        return TRUE; // a background fill alone needs no font
    std::shared_ptr<const RealizedFont> font = FontOf(c);
    if (!font)
        return FALSE;
    const FontMetricsData& m = font->Metrics();
    // With dx, the caller's spacing replaces the font's widths, so dx must hold count entries. The
    // sum is kept in 64 bits because many entries together can pass the int range.
    std::int64_t advance = 0;
    if (dx)
        for (std::size_t i = 0; i < count; ++i)
            advance += dx[i];
    else
        advance = font->Advance(s);

    const UINT align = c.state.textAlign;
    std::int64_t refX = x, refY = y;
    // In this mode the x and y arguments are ignored and the text starts from the stored current
    // position.
    if (align & TA_UPDATECP) {
        refX = c.state.currentPosition.x;
        refY = c.state.currentPosition.y;
    }
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider mask
    // must be compared whole and tested first. With a reference x of 100 and an advance of 40,
    // left becomes 80 centred, 60 right-aligned and 100 otherwise.
    std::int64_t left = refX;
    if ((align & TA_CENTER) == TA_CENTER)
        left -= advance / 2;
    else if (align & TA_RIGHT)
        left -= advance;
    std::int64_t top = refY;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= m.ascent;
    else if (align & TA_BOTTOM)
        top -= m.height;
    // The new position goes to the live state under the context's mutex, since c is only a copy.
    // From 100 with an advance of 40 it moves to 140, or to 60 when right-aligned; centred text
    // leaves it alone, and y does not change.
    if (align & TA_UPDATECP) {
        std::lock_guard<std::mutex> guard(dc->Mutex());
        POINT& cp = dc->State().currentPosition;
        if ((align & TA_CENTER) != TA_CENTER)
            cp.x = ClampToInt((align & TA_RIGHT) ? refX - advance : refX + advance);
    }

    const int sx = c.SurfaceX(left), sy = c.SurfaceY(top);
    std::optional<RECT> cut;
    if (rect && (options & ETO_CLIPPED))
        cut = SurfaceRect(c, *rect);
    // The rectangle of ETO_OPAQUE already holds the background; otherwise the mode decides.
    const bool opaque = c.state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE));
    if (!dx) {
        DrawRun(c, *font, s, sx, sy, cut ? &*cut : nullptr, opaque, static_cast<int>(advance));
        return TRUE;
    }
    // Each byte is drawn as a run of its own, with dx[i] as both its background width and the step
    // to the next. The pen stays in 64 bits and is clamped per byte, so a far-off start does not
    // wrap around.
    std::int64_t pen = sx;
    for (std::size_t i = 0; i < count; ++i) {
        DrawRun(c, *font, s.substr(i, 1), ClampToInt(pen), sy, cut ? &*cut : nullptr, opaque, dx[i]);
        pen += dx[i];
    }
    return TRUE;
}

} // namespace

} // namespace wingdi

using namespace wingdi;

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    // Must precede the cast to size_t, which would turn -1 into an enormous length.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return OutputText(hdc, x, y, 0, nullptr, text, static_cast<std::size_t>(count), nullptr);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx) {
    return OutputText(hdc, x, y, options, rect, text, count, dx);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    if (count < 0 || !size || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<const RealizedFont> font = FontOf(dc->Snapshot());
    if (!font)
        return FALSE;
    // The same Advance that OutputText uses when no dx is given, so the measured width matches the
    // drawn background. The height is one font height whatever the text holds; line breaks are not
    // interpreted.
    size->cx = font->Advance(std::string_view(text ? text : "", static_cast<std::size_t>(count)));
    size->cy = font->Metrics().height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawContext c = dc->Snapshot();
    std::shared_ptr<const RealizedFont> font = FontOf(c);
    if (!font)
        return FALSE;
    const FontMetricsData& m = font->Metrics();
    // This reference points into the font held by c, so the snapshot has to outlive it. Style
    // flags, family and character set come from this requested description, sizes and weight from
    // the realized font.
    const LOGFONTA& lf = c.state.font->LogFont();
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.aveCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = m.weight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = lf.lfItalic ? 1 : 0;
    metrics->tmUnderlined = lf.lfUnderline ? 1 : 0;
    metrics->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for variable-pitch fonts.
    // The high four bits carry the family over from the logical font.
    metrics->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                                  (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

namespace {

// Removes the "&" prefixes: "&x" gives x, "&&" gives "&".
std::string StripPrefixes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skipping the mark lets the next character through unexamined, which is how the second of
        // a pair survives. A lone mark at the very end is dropped: "a&&b&" gives "a&b".
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string ExpandTabs(std::string_view line) {
    std::string out;
    for (char ch : line) {
        if (ch != '\t') {
            out.push_back(ch);
            continue;
        }
        // A tab gives at least one blank, then fills to the next multiple of 8 characters: "ab"
        // grows to 8, and a line already 8 long grows to 16. Columns count from the start of the
        // string, so lines must be split beforehand.
        do
            out.push_back(' ');
        while (out.size() % 8 != 0);
    }
    return out;
}

// There is always at least one line, and each break starts another, with "\r\n" counting as one.
// In single mode breaks vanish with nothing in their place: "a\r\nb" becomes "ab".
std::vector<std::string> SplitLines(std::string_view text, bool single) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (single)
                continue;
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(ch);
    }
    return lines;
}

// Greedy wrapping at blanks; a word wider than the width keeps a line of its own.
std::vector<std::string> Wrap(const std::string& line, const RealizedFont& font, int width) {
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t wordEnd = line.find(' ', i);
        const std::size_t end = wordEnd == std::string::npos ? line.size() : wordEnd;
        const std::string word = line.substr(i, end - i);
        const std::string candidate = current.empty() ? word : current + ' ' + word;
        // The test for an empty current line lets an overwide word be taken anyway, so no empty
        // line is pushed ahead of it.
        if (!current.empty() && font.Advance(candidate) > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        i = end + 1;
    }
    // Pushed even when empty, so a blank line in the text still yields one line and keeps its
    // height.
    out.push_back(current);
    return out;
}

std::string Ellipsize(const std::string& line, const RealizedFont& font, int width) {
    if (font.Advance(line) <= width)
        return line;
    std::string cut = line;
    // Measures afresh after each removed byte, with the dots included. If even the dots do not
    // fit, the loop stops at an empty string and "..." is returned wider than the width.
    while (!cut.empty() && font.Advance(cut + "...") > width)
        cut.pop_back();
    return cut + "...";
}

} // namespace

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return 0;
    // A count of -1 means the text ends at its terminating zero; other negative counts are
    // refused.
    if (!rect || count < -1 || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view raw =
        text ? std::string_view(text, count == -1 ? std::strlen(text) : static_cast<std::size_t>(count))
             : std::string_view();
    const DrawContext c = dc->Snapshot();
    std::shared_ptr<const RealizedFont> font = FontOf(c);
    if (!font)
        return 0;
    const FontMetricsData& m = font->Metrics();
    const bool single = (format & DT_SINGLELINE) != 0;
    const int width = rect->right - rect->left;
    const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);

    // Prefixes go before any measuring, so the marks take up no width in wrapping, ellipsis or
    // alignment.
    const std::string body = (format & DT_NOPREFIX) ? std::string(raw) : StripPrefixes(raw);
    std::vector<std::string> lines;
    if (!body.empty())
        for (std::string line : SplitLines(body, single)) {
            if (format & DT_EXPANDTABS)
                line = ExpandTabs(line);
            if ((format & DT_WORDBREAK) && !single) {
                for (std::string& piece : Wrap(line, *font, width))
                    lines.push_back(std::move(piece));
            } else {
                lines.push_back(std::move(line));
            }
        }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (std::string& line : lines)
            line = Ellipsize(line, *font, width);

    // The cap of 1,048,576 lines keeps the product within int for line heights below 2048.
    const int total = static_cast<int>(std::min<std::size_t>(lines.size(), 1u << 20)) * lineHeight;
    // Measuring only: nothing is drawn, and just the right and bottom edges change. Wrapping has
    // already used the width passed in, and empty text leaves a rectangle of zero size.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, font->Advance(line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    std::int64_t top = rect->top;
    // Vertical placement applies to single-line text only, where there is at most one line. For a
    // rectangle from 10 to 40 and a line height of 16, top is 10 + (30 - 16) / 2 = 17; a line
    // taller than the rectangle starts above it.
    if (single && (format & DT_VCENTER))
        top = rect->top + (std::int64_t{rect->bottom} - rect->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = std::int64_t{rect->bottom} - lineHeight;
    const RECT cut = SurfaceRect(c, *rect);
    const bool opaque = c.state.bkMode == OPAQUE;
    std::int64_t y = top;
    for (const std::string& line : lines) {
        const int advance = font->Advance(line);
        std::int64_t x = rect->left;
        if (format & DT_CENTER)
            x += (width - advance) / 2;
        else if (format & DT_RIGHT)
            x = std::int64_t{rect->right} - advance;
        DrawRun(c, *font, line, c.SurfaceX(x), c.SurfaceY(y), (format & DT_NOCLIP) ? nullptr : &cut, opaque,
                advance);
        y += lineHeight;
    }
    // The result is measured from the rectangle's top to the bottom of the text, so it includes
    // the gap above: in the same example, 17 + 16 - 10 = 23 instead of 16.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return static_cast<int>(std::min<std::int64_t>(top + total - rect->top, INT32_MAX));
    return total;
}
