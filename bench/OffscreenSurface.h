/*
 * Painting through dc() lands directly in the memory that bits() returns, because the constructor
 * selects a DIB section into a memory DC; both stay valid only while the object lives.
 */
#pragma once
// A square 32-bit off-screen surface for the painting benchmarks, with a DC selected on it.
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/CDC.h"

namespace bench {

class OffscreenSurface {
public:
    explicit OffscreenSurface(int side) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = side;
        // A negative height puts the top row first, so pixel (x, y) is 32-bit element y * side +
        // x.
        info.bmiHeader.biHeight = -side;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~OffscreenSurface() {
        // The bitmap has to leave the DC first, as GDI does not delete a bitmap still selected.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    // A copy would release the same handles twice.
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;
    CDC* dc() const { return CDC::FromHandle(m_dc); }
    // The pixels, top-down, 0x00RRGGBB.
    const void* bits() const { return m_bits; }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

} // namespace bench
