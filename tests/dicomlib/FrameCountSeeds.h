#pragma once
// Seed files for the readers' mutation tests and fuzz targets: small multi-frame images whose Number of
// Frames is missing or says something no count should (0, negative, letters, trailing text, past 32 bits,
// more frames than the data hold), over pixel data of whole frames, of frames and a half, or one byte short
// of their frames (an odd length the reader pads), so mutants reach the frame count taken from the data's
// length in the whole read, the header read and the frame-by-frame load; one is an RT dose of 32-bit samples.
#include <string>
#include <vector>

#include "tests/dicomlib/DicomBytes.h"

namespace framecountseeds {

// 2 x 2 pixels of 8 bits (4 bytes a frame; of 32 bits, 16 bytes, in an RT dose), `count` null for no
// Number of Frames, `bytes` of Pixel Data.
inline std::string File(const char* count, std::size_t bytes, uint16_t bits = 8) {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", bits == 32 ? "1.2.840.10008.5.1.4.1.1.481.2" : "1.2.840.10008.5.1.4.1.1.7",
           '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4.5", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    if (count)
        d.Text(0x0028, 0x0008, "IS", count);
    d.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2).Us(0x0028, 0x0100, bits).Us(0x0028, 0x0101, bits);
    d.Us(0x0028, 0x0102, static_cast<uint16_t>(bits - 1)).Us(0x0028, 0x0103, 0);
    std::string pixels;
    for (std::size_t i = 0; i < bytes; ++i)
        pixels += static_cast<char>(i * 17);
    d.Element(0x7FE0, 0x0010, bits > 8 ? "OW" : "OB", pixels);
    return DicomBytes::Part10(d.bytes, "1.2.840.10008.1.2.1");
}

inline std::vector<std::string> Files() {
    return {
        File(nullptr, 12), File("0", 12), File("-1", 12), File("abc", 10), File("3abc", 12),
        File("4294967297", 12), File(nullptr, 10), File("3", 10), File(nullptr, 6), // one frame and a little
                                                                                    // more
        File("40", 120), File("2147483647", 120), File("1A", 240, 32),              // 30 frames; 15 doses
        File("3", 11), File(nullptr, 7, 16), File("2", 15, 16),                     // one byte short
    };
}

} // namespace framecountseeds
