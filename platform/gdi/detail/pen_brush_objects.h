#pragma once
// The objects behind HPEN and HBRUSH. Both are immutable once made.
#include <memory>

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

class BrushObject final : public GdiObject {
public:
    explicit BrushObject(const LOGBRUSH& logBrush) : GdiObject(OBJ_BRUSH), m_logBrush(logBrush) {}
    const LOGBRUSH& LogBrush() const { return m_logBrush; }
    bool IsNull() const { return m_logBrush.lbStyle == BS_NULL; }
    int Describe(int size, void* buffer) const override;

private:
    LOGBRUSH m_logBrush;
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
