#pragma once
// Images whose attributes would make a wrong picture of right samples, as a careless writer gives them: a
// window of no width about a centre that is no number, Bits Allocated 1 or 7 over 16-bit samples, a Planar
// Configuration of 7, a Rescale Slope of infinity, a Pixel Representation of 2. Each an 8 x 8 image of a
// ramp. For the tests that load them and the seeds of the readers' mutation tests and fuzz targets.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dicomlib/DicomBytes.h"

namespace wrongpictureseeds {

struct Seed {
    const char* name;
    std::string file;
    const char* refusal; // the log line of the refusal; null for the one shown with a sound default
};

// An 8 x 8 image: `bits` allocated (`stored`, high bit below them), `samples` of the ramp 0, 4, 8... a row,
// each `sampleBytes` wide; `extra` writes elements of group 0028 between Pixel Representation and Pixel Data.
template <class Extra>
std::string Image(const char* photometric, uint16_t samples, uint16_t bits, uint16_t stored,
                  uint16_t representation, uint16_t planar, int sampleBytes, Extra extra) {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.81.1", '\0');
    d.Us(0x0028, 0x0002, samples).Text(0x0028, 0x0004, "CS", photometric);
    if (samples == 3)
        d.Us(0x0028, 0x0006, planar);
    d.Us(0x0028, 0x0010, 8).Us(0x0028, 0x0011, 8).Us(0x0028, 0x0100, bits).Us(0x0028, 0x0101, stored);
    d.Us(0x0028, 0x0102, static_cast<uint16_t>(stored - 1)).Us(0x0028, 0x0103, representation);
    extra(d);
    std::string pixels;
    for (int i = 0; i < 64 * samples; ++i)
        for (int b = 0; b < sampleBytes; ++b)
            pixels += static_cast<char>(b == 0 ? (i / samples % 8) * 32 : 0);
    d.Element(0x7FE0, 0x0010, sampleBytes > 1 ? "OW" : "OB", pixels);
    return DicomBytes::Part10(d.bytes, "1.2.840.10008.1.2.1");
}

inline std::vector<Seed> Seeds() {
    const auto none = [](DicomBytes&) {};
    return {
        {"a window of no width about a centre that is no number",
         Image("MONOCHROME2", 1, 8, 8, 0, 0, 1,
               [](DicomBytes& d) { d.Text(0x0028, 0x1050, "DS", "NaN").Text(0x0028, 0x1051, "DS", "0"); }),
         nullptr},
        {"Bits Allocated 1 over 16-bit samples", Image("MONOCHROME2", 1, 1, 1, 0, 0, 2, none),
         "Bits Allocated 1 not supported in the Dicom file"},
        {"Bits Allocated 7 over 16-bit samples", Image("MONOCHROME2", 1, 7, 7, 0, 0, 2, none),
         "Bits Allocated 7 not supported in the Dicom file"},
        {"Planar Configuration 7", Image("RGB", 3, 8, 8, 0, 7, 1, none),
         "Planar Configuration 7 not supported in the Dicom file"},
        {"a Rescale Slope of infinity",
         Image(
             "MONOCHROME2", 1, 16, 12, 0, 0, 2,
             [](DicomBytes& d) { d.Text(0x0028, 0x1052, "DS", "-1024").Text(0x0028, 0x1053, "DS", "inf"); }),
         "Rescale Slope or Intercept not a finite number in the Dicom file"},
        {"Pixel Representation 2", Image("MONOCHROME2", 1, 16, 12, 2, 0, 2, none),
         "Pixel Representation 2 not supported in the Dicom file"},
    };
}

inline std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const Seed& s : Seeds())
        files.push_back(s.file);
    return files;
}

} // namespace wrongpictureseeds
