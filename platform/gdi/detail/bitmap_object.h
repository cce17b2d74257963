#pragma once
// The object behind an HBITMAP: a surface with its description. A DIB
// section's pixels are the caller's to write; a device bitmap's are reached through DCs and GetDIBits.
#include <memory>

#include "platform/gdi/detail/gdi_object.h"
#include "platform/gdi/detail/surface.h"

namespace wingdi {

class BitmapObject final : public GdiObject {
public:
    BitmapObject(std::shared_ptr<Surface> surface, bool dibSection)
        : GdiObject(OBJ_BITMAP), m_surface(std::move(surface)), m_dibSection(dibSection) {}

    const std::shared_ptr<Surface>& GetSurface() const { return m_surface; }
    bool IsDibSection() const { return m_dibSection; }
    bool IsMonochrome() const { return m_surface->Format().bitCount == 1 && !m_dibSection; }
    // BITMAP; a DIB section gives a DIBSECTION when the buffer holds one.
    int Describe(int size, void* buffer) const override;

private:
    std::shared_ptr<Surface> m_surface;
    const bool m_dibSection;
};

inline std::shared_ptr<BitmapObject> ResolveBitmap(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<BitmapObject>(handle, OBJ_BITMAP);
}

} // namespace wingdi
