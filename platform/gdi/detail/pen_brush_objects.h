#pragma once
// The objects behind HPEN and HBRUSH. Both are immutable once made.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/detail/gdi_object.h"
#include "platform/gdi/pens_brushes.h"

namespace wingdi {

class PenObject final : public GdiObject {
public:
    explicit PenObject(const LOGPEN& logPen) : GdiObject(OBJ_PEN), m_logPen(logPen) {}
    const LOGPEN& LogPen() const { return m_logPen; }
    UINT Style() const { return m_logPen.lopnStyle & PS_STYLE_MASK; }
    // Drawing width in pixels: at least 1.
    int Width() const { return m_logPen.lopnWidth.x > 1 ? m_logPen.lopnWidth.x : 1; }
    bool IsNull() const { return Style() == PS_NULL; }
    int Describe(int size, void* buffer) const override;

private:
    LOGPEN m_logPen;
};

// A pattern brush's copy of its bitmap: 0x00RRGGBB colours, or 0/1 bits for a monochrome bitmap.
struct BrushPattern {
    int width = 0;
    int height = 0;
    bool monochrome = false;
    std::vector<std::uint32_t> pixels; // row by row from the top
};

class BrushObject final : public GdiObject {
public:
    explicit BrushObject(const LOGBRUSH& logBrush) : GdiObject(OBJ_BRUSH), m_logBrush(logBrush) {}
    BrushObject(const LOGBRUSH& logBrush, BrushPattern pattern)
        : GdiObject(OBJ_BRUSH), m_logBrush(logBrush), m_pattern(std::move(pattern)) {}
    const LOGBRUSH& LogBrush() const { return m_logBrush; }
    const BrushPattern& Pattern() const { return m_pattern; }
    bool IsNull() const { return m_logBrush.lbStyle == BS_NULL; }
    int Describe(int size, void* buffer) const override;

private:
    LOGBRUSH m_logBrush;
    BrushPattern m_pattern;
};

// The stock 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP StockBitmap();

inline std::shared_ptr<PenObject> ResolvePen(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<PenObject>(handle, OBJ_PEN);
}
inline std::shared_ptr<BrushObject> ResolveBrush(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<BrushObject>(handle, OBJ_BRUSH);
}

} // namespace wingdi
