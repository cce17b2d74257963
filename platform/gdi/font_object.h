#pragma once
// The font object behind an HFONT, for the platform's own use.
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_object.h"

namespace wingdi {

class FontObject final : public GdiObject {
public:
    explicit FontObject(const LOGFONTA& logFont);

    const LOGFONTA& LogFont() const { return m_logFont; }
    int Describe(int size, void* buffer) const override;

private:
    LOGFONTA m_logFont;
};

// The font behind a handle, or nullptr with ERROR_INVALID_HANDLE.
inline std::shared_ptr<FontObject> ResolveFont(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<FontObject>(handle, OBJ_FONT);
}

} // namespace wingdi
