#pragma once
// The objects behind GDI+ pointers. Every pointer handed out is kept in a table
// of live objects and checked there at each call, so a disposed or foreign pointer is refused.
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/gdi/detail/pixel_format.h"
#include "platform/gdi/detail/region.h"
#include "platform/gdi/gdiplus.h"

namespace wingdi {

class BitmapImpl final : public Gdiplus::GpBitmap {
public:
    DibFormat format;
    BYTE* bits = nullptr; // the caller's pixels, or owned's
    std::unique_ptr<BYTE[]> owned;
    Gdiplus::PixelFormat pixelFormat = Gdiplus::PixelFormat32bppRGB;
    // Dots per inch recorded in a saved file; a new bitmap has the screen's.
    Gdiplus::REAL dpiX = 96;
    Gdiplus::REAL dpiY = 96;
};

class GraphicsImpl final : public Gdiplus::GpGraphics {
public:
    std::mutex mutex;
    HDC hdc = nullptr;
    std::optional<Region> clip; // the DC's logical pixels; none: unclipped
    Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeBilinear;
    Gdiplus::Unit unit = Gdiplus::UnitDisplay;
};

// Live objects of one kind, by the pointer handed out.
template <class T> class LiveObjects {
public:
    template <class Base> Base* Add(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> guard(m_mutex);
        Base* handed = object.get();
        m_objects.emplace(static_cast<const void*>(handed), std::move(object));
        return handed;
    }
    template <class Base> std::shared_ptr<T> Find(const Base* pointer) {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_objects.find(static_cast<const void*>(pointer));
        return it == m_objects.end() ? nullptr : it->second;
    }
    // The object stays alive while a call still holds it.
    template <class Base> bool Remove(const Base* pointer) {
        std::shared_ptr<T> dropped;
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_objects.find(static_cast<const void*>(pointer));
        if (it == m_objects.end())
            return false;
        dropped = std::move(it->second);
        m_objects.erase(it);
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const void*, std::shared_ptr<T>> m_objects;
};

LiveObjects<BitmapImpl>& LiveBitmaps();
LiveObjects<GraphicsImpl>& LiveGraphics();

} // namespace wingdi
