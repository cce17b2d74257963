#pragma once
// The pictures of the preset panel's Save and Remove buttons, drawn for this program: a face in the
// dialogs' button colour with a darker frame (lighter, with an orange frame, under the mouse), and a disc
// (Save) or a red cross (Remove). Made as 24-bit BMP files, the form the buttons load.
#include <cstdint>
#include <string>
#include <vector>

namespace presetskins {

constexpr int kWidth = 33;
constexpr int kHeight = 29;

struct Rgb {
    std::uint8_t r, g, b;
};

enum class Glyph { Save, Remove };

inline std::vector<Rgb> Draw(Glyph glyph, bool hot) {
    const Rgb face = hot ? Rgb{205, 222, 240} : Rgb{170, 190, 210};
    const Rgb frame = hot ? Rgb{255, 173, 0} : Rgb{90, 110, 140};
    std::vector<Rgb> px(static_cast<std::size_t>(kWidth * kHeight), face);
    auto set = [&](int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            px[static_cast<std::size_t>(y * kWidth + x)] = c;
    };
    for (int x = 1; x < kWidth - 1; ++x) {
        set(x, 0, frame);
        set(x, kHeight - 1, frame);
    }
    for (int y = 1; y < kHeight - 1; ++y) {
        set(0, y, frame);
        set(kWidth - 1, y, frame);
    }
    const int cx = kWidth / 2, cy = kHeight / 2;
    if (glyph == Glyph::Save) {
        // A disc: dark blue body, white label, grey shutter.
        const Rgb body{30, 60, 120}, label{250, 250, 250}, shutter{160, 165, 175};
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                set(x, y, (x == cx + 8 && y == cy - 8) ? face : body);
        for (int y = cy - 7; y <= cy - 2; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x)
                set(x, y, label);
        for (int y = cy + 3; y <= cy + 7; ++y)
            for (int x = cx - 4; x <= cx + 3; ++x)
                set(x, y, (x == cx + 1 || x == cx + 2) && y < cy + 7 ? body : shutter);
    } else {
        // A red cross, three pixels thick.
        const Rgb red{200, 30, 30};
        for (int d = -7; d <= 7; ++d)
            for (int t = -1; t <= 1; ++t) {
                set(cx + d + t, cy + d, red);
                set(cx + d + t, cy - d, red);
            }
    }
    return px;
}

// The picture as a BMP file: bottom-up rows, blue-green-red, each padded to 4 bytes.
inline std::string ToBmp(const std::vector<Rgb>& px) {
    const std::uint32_t stride = (kWidth * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * kHeight;
    std::string out;
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(14 + 40 + imageSize);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(kWidth);
    u32(kHeight);
    u16(1);
    u16(24);
    u32(0);
    u32(imageSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = kHeight - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = px[static_cast<std::size_t>(y * kWidth + x)];
            row.push_back(static_cast<char>(c.b));
            row.push_back(static_cast<char>(c.g));
            row.push_back(static_cast<char>(c.r));
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

struct SkinFile {
    const char* name;
    Glyph glyph;
    bool hot;
};
inline constexpr SkinFile kSkinFiles[] = {
    {"Save_Fenetrage_COLD.bmp", Glyph::Save, false},
    {"Save_Fenetrage_HOT.bmp", Glyph::Save, true},
    {"Remove_Fenetrage_COLD.bmp", Glyph::Remove, false},
    {"Remove_Fenetrage_HOT.bmp", Glyph::Remove, true},
};

} // namespace presetskins
