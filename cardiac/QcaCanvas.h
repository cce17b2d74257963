#pragma once
// Drawing for the coronary analysis's pictures through the platform's GDI: a top-down 32-bit DIB section in
// a memory DC, GDI objects selected for a scope, and a line as MoveToEx and LineTo draw it (its last pixel
// left out).
#include <cstdint>

#include "cardiac/QcaReport.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"

constexpr COLORREF kQcaWhite = RGB(255, 255, 255);
constexpr COLORREF kQcaBlack = RGB(0, 0, 0);

// A top-down 32-bit DIB section selected into a memory DC.
class QcaCanvas {
public:
    QcaCanvas(int width, int height, COLORREF background) : m_width(width), m_height(height) {
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc || width <= 0 || height <= 0)
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!m_bitmap || !bits)
            return;
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all{0, 0, width, height};
        HBRUSH fill = CreateSolidBrush(background);
        FillRect(m_dc, &all, fill);
        DeleteObject(fill);
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~QcaCanvas() {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
    }
    QcaCanvas(const QcaCanvas&) = delete;
    QcaCanvas& operator=(const QcaCanvas&) = delete;

    bool Ok() const { return m_bits != nullptr; }
    HDC Dc() const { return m_dc; }
    // The pixels (0x00RRGGBB in the low bits), top row first, once pending drawing is done.
    const uint32_t* Bits() const {
        GdiFlush();
        return m_bits;
    }
    void CopyTo(QcaPicture& picture) const {
        GdiFlush();
        picture.width = m_width;
        picture.height = m_height;
        picture.pixels.assign(m_bits, m_bits + static_cast<std::size_t>(m_width) * m_height);
        for (uint32_t& p : picture.pixels)
            p &= 0xFFFFFFu;
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// A GDI object selected for the scope of a drawing step, deleted afterwards.
class QcaSelected {
public:
    QcaSelected(HDC dc, HGDIOBJ object) : m_dc(dc), m_object(object) {
        if (m_object)
            m_old = SelectObject(dc, object);
    }
    ~QcaSelected() {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_object)
            DeleteObject(m_object);
    }
    QcaSelected(const QcaSelected&) = delete;
    QcaSelected& operator=(const QcaSelected&) = delete;
    bool Ok() const { return m_object != nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_object;
    HGDIOBJ m_old = nullptr;
};

inline void QcaLine(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}
