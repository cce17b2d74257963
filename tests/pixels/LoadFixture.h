#pragma once
// The reader's test folder (the build's dictionary, the log captured) with small Part 10 images of any
// photometric kind written by DicomBytes, loaded through the load entry or opened for frames on demand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/cFMM.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"

// An image as the file holds it. `before` writes elements between the SOP Instance UID and group 0028,
// `after` elements of group 0028 after Pixel Representation and before Pixel Data, in tag order.
struct ImageShape {
    WORD rows = 2;
    WORD columns = 2;
    WORD samples = 1;
    WORD bits = 8;
    WORD stored = 0; // Bits Stored; 0: as allocated
    WORD representation = 0;
    WORD planar = 0;
    int frames = 1;
    std::string framesText; // Number of Frames as written, when it is to say something else than `frames`
    std::string photometric = "MONOCHROME2";
    std::string sopClass = "1.2.840.10008.5.1.4.1.1.7";
    std::function<void(DicomBytes&)> before;
    std::function<void(DicomBytes&)> after;
    std::string pixels; // as the file stores them, in the file's byte order
};

inline std::string ImageFile(const ImageShape& s, DicomBytes::Syntax syntax = DicomBytes::ExplicitLE) {
    DicomBytes d(syntax);
    d.Text(0x0008, 0x0016, "UI", s.sopClass, '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.99.1", '\0');
    if (s.before)
        s.before(d);
    d.Us(0x0028, 0x0002, s.samples);
    d.Text(0x0028, 0x0004, "CS", s.photometric);
    if (s.samples == 3)
        d.Us(0x0028, 0x0006, s.planar);
    if (!s.framesText.empty())
        d.Text(0x0028, 0x0008, "IS", s.framesText);
    else if (s.frames > 1)
        d.Text(0x0028, 0x0008, "IS", std::to_string(s.frames));
    const WORD stored = s.stored ? s.stored : s.bits;
    d.Us(0x0028, 0x0010, s.rows).Us(0x0028, 0x0011, s.columns).Us(0x0028, 0x0100, s.bits);
    d.Us(0x0028, 0x0101, stored).Us(0x0028, 0x0102, static_cast<uint16_t>(stored - 1));
    d.Us(0x0028, 0x0103, s.representation);
    if (s.after)
        s.after(d);
    d.Element(0x7FE0, 0x0010, s.bits > 8 ? "OW" : "OB", s.pixels);
    return DicomBytes::Part10(d.bytes, DicomBytes::Uid(syntax));
}

// Sample bytes: 8-bit values, or 16-bit values in a syntax's byte order.
inline std::string Bytes8(const std::vector<int>& values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v & 0xFF);
    return out;
}
inline std::string Words16(const std::vector<int>& values,
                           DicomBytes::Syntax syntax = DicomBytes::ExplicitLE) {
    DicomBytes d(syntax);
    for (int v : values)
        d.U16(static_cast<uint16_t>(v));
    return d.bytes;
}

class LoadTest : public ReaderTest {
protected:
    ~LoadTest() override { Forget(slot); }

    static void Forget(DcmData*& d) {
        delete d;
        d = nullptr;
    }
    // LoadDicomImage into the fixture's slot.
    BYTE* Load(const std::string& path, ProgressCallback callback = nullptr, void* datum = nullptr) {
        return LoadDicomImage(path.c_str(), &slot, 1, callback, datum, 1);
    }
    BYTE* LoadShape(const ImageShape& shape, DicomBytes::Syntax syntax = DicomBytes::ExplicitLE) {
        return Load(Put("image.dcm", ImageFile(shape, syntax)));
    }

    // Stored frame n of a monochrome image as its signed samples (bottom row first); empty without it.
    static std::vector<int> Samples(const DcmData* d, int frame) {
        const BYTE* p = d ? PixelsOf(*d).StoredFrames().GetFrame(frame) : nullptr;
        if (!p)
            return {};
        std::vector<int> out(uint64_t{d->m_rows} * d->m_columns);
        for (std::size_t i = 0; i < out.size(); ++i) {
            int16_t s;
            std::memcpy(&s, p + 2 * i, 2);
            out[i] = s;
        }
        return out;
    }
    // Stored frame n of a colour image as its R, G, B bytes (top row first), whether it is still in file
    // order or the display bitmap has put it in bitmap order (bottom row first, B, G, R); empty without it.
    static std::vector<int> Colours(const DcmData* d, int frame) {
        const BYTE* p = d ? PixelsOf(*d).StoredFrames().GetFrame(frame) : nullptr;
        if (!p)
            return {};
        const bool turned = PixelsOf(*d).IsColourFrameInBitmapOrder(frame);
        const std::size_t rows = d->m_rows, rowBytes = 3 * std::size_t{d->m_columns};
        std::vector<int> out;
        for (std::size_t r = 0; r < rows; ++r) {
            const BYTE* row = p + (turned ? rows - 1 - r : r) * rowBytes;
            for (std::size_t i = 0; i < rowBytes; i += 3) {
                out.push_back(row[i + (turned ? 2 : 0)]);
                out.push_back(row[i + 1]);
                out.push_back(row[i + (turned ? 0 : 2)]);
            }
        }
        return out;
    }

    DcmData* slot = nullptr;
};
