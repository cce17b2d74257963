#pragma once
// Drawing-test helpers: a canvas (a 32-bit DIB section selected into a memory DC) whose pixels are read
// straight from memory, small pictures written as text so an expected result reads like the drawing, and
// the PNG of a render kept in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiplus.h"
#include "tests/platform/last_error.h"
#include "tests/support/BuildPath.h"

namespace gditest {

using platformtest::kSentinel;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A BITMAPINFO with room for a full colour table.
struct BitmapInfo256 {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

inline BitmapInfo256 MakeInfo(int width, int height, int bitCount) {
    BitmapInfo256 info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return info;
}

class Canvas {
public:
    // A top-down 32-bit canvas filled with the colour.
    Canvas(int width, int height, COLORREF fill = kBlack) : m_width(width), m_height(height) {
        BitmapInfo256 info = MakeInfo(width, -height, 32);
        m_bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits),
                                    nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        EXPECT_TRUE(m_bitmap && m_bits && m_dc);
        m_old = SelectObject(m_dc, m_bitmap);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    std::uint32_t* bits() const { return m_bits; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    COLORREF At(int x, int y) const {
        const std::uint32_t p = m_bits[static_cast<std::size_t>(y) * m_width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void Set(int x, int y, COLORREF c) {
        m_bits[static_cast<std::size_t>(y) * m_width + x] =
            (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    void Fill(COLORREF c) {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                Set(x, y, c);
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                n += At(x, y) == c;
        return n;
    }
    std::vector<std::uint32_t> Snapshot() const {
        return std::vector<std::uint32_t>(m_bits, m_bits + static_cast<std::size_t>(m_width) * m_height);
    }

    // The picture as text, one line per row: each colour as its legend character, '?' for any other.
    std::string Picture(const std::map<COLORREF, char>& legend) const {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                const auto it = legend.find(At(x, y));
                out.push_back(it == legend.end() ? '?' : it->second);
            }
            out.push_back('\n');
        }
        return out;
    }

    // Keeps the render as <build>/gdi_renders/<name>.png.
    void Save(const std::string& name) const {
        std::filesystem::create_directories(GDI_ARTIFACT_DIR);
        BitmapInfo256 info = MakeInfo(m_width, -m_height, 32);
        Gdiplus::GpBitmap* image = nullptr;
        ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromGdiDib(info.get(), m_bits, &image), Gdiplus::Ok);
        const std::filesystem::path path = std::filesystem::path(GDI_ARTIFACT_DIR) / (name + ".png");
        const std::wstring wide = path.wstring();
        static constexpr CLSID kPng = {
            0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        EXPECT_EQ(Gdiplus::DllExports::GdipSaveImageToFile(image, wide.c_str(), &kPng, nullptr), Gdiplus::Ok);
        Gdiplus::DllExports::GdipDisposeImage(image);
    }

private:
    int m_width, m_height;
    std::uint32_t* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Text lines joined as Canvas::Picture writes them.
inline std::string Lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        out += row;
        out.push_back('\n');
    }
    return out;
}

} // namespace gditest
