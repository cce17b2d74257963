#pragma once
// Turning logical fonts into installed faces and glyphs (the Qt part stays in
// font_engine.cpp). Face names map to installed families: "Arial" to Liberation Sans, "Arial Narrow" to
// Liberation Sans Narrow, "MS Sans Serif" and the other Windows interface faces to Liberation Sans, "Times
// New Roman" to Liberation Serif, "Courier New" to Liberation Mono; other names are looked up as they are,
// falling back on the family the record asks for. lfHeight < 0 is the character height (em) in pixels,
// > 0 the cell height (ascent + descent), 0 a 16-pixel cell; sizes are kept within 1..2048 pixels. Text is
// drawn without kerning and with hinted whole-pixel advances, as GDI draws it; lfEscapement and
// lfOrientation are not applied (text is always horizontal).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_types.h"

namespace wingdi {

struct FontMetricsData {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int em = 0;
    int weight = FW_NORMAL;
    bool fixedPitch = false;
};

// 8-bit coverage of a piece of rendered text, placed relative to the text's origin (the top-left corner
// of its cell, the pen starting at x = 0).
struct GlyphCoverage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha; // width x height, rows from the top
};

class RealizedFont {
public:
    struct Impl;
    explicit RealizedFont(std::unique_ptr<Impl> impl);
    ~RealizedFont();

    const FontMetricsData& Metrics() const;
    // The installed family drawing the font.
    const std::string& Family() const;
    // Advance width of Windows-1252 text.
    int Advance(std::string_view text) const;
    // Renders the text, keeping at least the part inside visible (relative to the text's origin); the whole
    // run when it is small, and then the same rendering for the next equal text (a shadowed text is drawn
    // six times, a view's texts at every repaint). nullptr when nothing could be rendered.
    std::shared_ptr<const GlyphCoverage> Render(std::string_view text, const RECT& visible) const;

private:
    std::unique_ptr<Impl> m_impl;
};

// nullptr when no GUI runtime is available on this thread.
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONTA& logFont);
// The installed family a Windows face name maps to ("" when the name is not one we know).
std::string MapFaceName(std::string_view face);

} // namespace wingdi
