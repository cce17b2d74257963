#pragma once
// The font object behind an HFONT.
#include <memory>
#include <mutex>

#include "platform/gdi/detail/gdi_object.h"
#include "platform/gdi/fonts.h"

namespace wingdi {

class RealizedFont;

class FontObject final : public GdiObject {
public:
    explicit FontObject(const LOGFONTA& logFont);

    const LOGFONTA& LogFont() const { return m_logFont; }
    int Describe(int size, void* buffer) const override;

    // The installed face and size that draw this font, made on first use; nullptr when text cannot be
    // drawn (no GUI runtime could be started on this thread). A failure is retried on the next call.
    std::shared_ptr<const RealizedFont> Realized() const;

private:
    LOGFONTA m_logFont;
    mutable std::mutex m_realizeLock;
    mutable std::shared_ptr<const RealizedFont> m_realized;
};

// The font behind a handle, or nullptr with ERROR_INVALID_HANDLE.
inline std::shared_ptr<FontObject> ResolveFont(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<FontObject>(handle, OBJ_FONT);
}

} // namespace wingdi
