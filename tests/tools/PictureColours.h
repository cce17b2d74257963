#pragma once
// The colours of a bitmap of the tools' resources, as a window shows them (0x00BBGGRR): what a dialog painted
// with that picture may show.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_paint.h"
#include "tools/ToolsResources.h"

inline std::set<DWORD> PictureColours(UINT id) {
    std::set<DWORD> colours;
    const HBITMAP picture = LoadBitmapA(ToolsDialogModule(), MAKEINTRESOURCE(id));
    BITMAP size{};
    if (!picture || GetObjectA(picture, sizeof size, &size) != sizeof size)
        return colours;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.bmWidth, -size.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.bmWidth) * size.bmHeight);
    const HDC screen = GetDC(nullptr);
    GetDIBits(screen, picture, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(picture);
    for (std::uint32_t p : pixels)
        colours.insert(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return colours;
}
