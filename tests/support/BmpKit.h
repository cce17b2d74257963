#pragma once
// Writes BMP files byte by byte for the tests of the BMP reader: a file header, an info header of any size,
// masks or a colour table, and the rows, each field settable so one test row can break one thing.
#include <cstdint>
#include <string>
#include <vector>

struct BmpSpec {
    std::uint32_t headerSize = 40; // 12 for the oldest header, 40, or up to 124
    std::int32_t width = 3;
    std::int32_t height = 2; // < 0: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::vector<std::uint32_t> table;  // 0x00RRGGBB entries, written as the header size wants them
    std::vector<std::uint32_t> masks;  // red, green, blue for BI_BITFIELDS
    std::string pixels;                // the rows, as stored
    std::int64_t bitsOffset = -1;      // -1: right after the table
};

inline void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string MakeBmp(const BmpSpec& s) {
    std::string info;
    if (s.headerSize == 12) {
        PutLe(info, 12, 4);
        PutLe(info, static_cast<std::uint16_t>(s.width), 2);
        PutLe(info, static_cast<std::uint16_t>(s.height), 2);
        PutLe(info, s.planes, 2);
        PutLe(info, s.bitCount, 2);
    } else {
        PutLe(info, s.headerSize, 4);
        PutLe(info, static_cast<std::uint32_t>(s.width), 4);
        PutLe(info, static_cast<std::uint32_t>(s.height), 4);
        PutLe(info, s.planes, 2);
        PutLe(info, s.bitCount, 2);
        PutLe(info, s.compression, 4);
        PutLe(info, s.pixels.size(), 4);
        PutLe(info, 2835, 4);
        PutLe(info, 2835, 4);
        PutLe(info, s.clrUsed, 4);
        PutLe(info, 0, 4);
        // Larger headers carry the masks first, then zeros.
        for (std::size_t i = 0; i < 3 && info.size() < s.headerSize && s.headerSize > 40; ++i)
            PutLe(info, i < s.masks.size() ? s.masks[i] : 0, 4);
        while (info.size() < s.headerSize)
            info.push_back('\0');
    }
    std::string extra;
    if (s.headerSize == 40)
        for (std::uint32_t mask : s.masks)
            PutLe(extra, mask, 4);
    for (std::uint32_t rgb : s.table) {
        PutLe(extra, rgb & 0xFFFFFF, 3); // blue, green, red
        if (s.headerSize != 12)
            extra.push_back('\0');
    }
    const std::uint64_t offset =
        s.bitsOffset >= 0 ? static_cast<std::uint64_t>(s.bitsOffset) : 14 + info.size() + extra.size();
    std::string file = "BM";
    PutLe(file, 14 + info.size() + extra.size() + s.pixels.size(), 4);
    PutLe(file, 0, 4);
    PutLe(file, offset, 4);
    file += info + extra;
    // An offset far past the end is left pointing there: the file does not grow to reach it.
    while (file.size() < offset && offset < (1u << 20))
        file.push_back('\0');
    return file + s.pixels;
}
