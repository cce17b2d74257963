/*
 * Test images travel from memory to disk and back: MakeImage fills a NativeImage, WriteNative
 * turns it into raw and dump files that an outside tool joins, and Load parses the result into a
 * DcmData. Once a dataset carries encoded fragments, WriteEncoded serialises it by hand, with
 * Part10 supplying the file header, so that other readers can check it. Interleaved gives the
 * pixel order to compare decoded output against. The fixture's constructor sets up the folder and
 * the global dictionary that the later steps share.
 */
#pragma once
// A test folder holding the build's dictionary, made current and loaded, with the log captured; native
// images made in code and written by dump2dcm; files converted by the toolkit's tools; datasets read by the
// Part 10 reader; and our encoded datasets written back as Part 10 files so the toolkit and the reader can
// take them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/Dictionary.h"
#include "pixels/EncapsulatedPixels.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

// A native image as the file stores it: frames x rows x columns x samples samples of 1 or 2 bytes (little
// endian), pixel-interleaved unless planar is 1.
struct NativeImage {
    WORD rows = 32;
    WORD columns = 32;
    WORD samples = 1;
    WORD bitsAllocated = 8;
    WORD bitsStored = 8;
    WORD representation = 0;
    WORD planar = 0;
    uint32_t frames = 1;
    std::string photometric = "MONOCHROME2";
    std::vector<BYTE> pixels;

    uint32_t BytesPerSample() const { return bitsAllocated > 8 ? 2 : 1; }
    // Rows are widened to 64 bits before the first multiplication, since a large image would
    // overflow the int that WORD operands promote to.
    uint64_t FrameBytes() const { return uint64_t{rows} * columns * samples * BytesPerSample(); }
    // The index counts samples, not bytes, and pixels must already be sized to hold it. Negative
    // values keep their two's complement bits: -2 in a 16-bit image is stored as FE FF.
    void Put(uint64_t index, int32_t value) {
        if (BytesPerSample() == 1) {
            pixels[index] = static_cast<BYTE>(value);
        } else {
            pixels[2 * index] = static_cast<BYTE>(value);
            pixels[2 * index + 1] = static_cast<BYTE>(value >> 8);
        }
    }
};

// The samples of a native image pixel by pixel, as every decoder gives them.
inline std::vector<BYTE> Interleaved(const NativeImage& image) {
    // Only three-sample images stored by plane need reordering; the others are returned as an
    // unchanged copy.
    if (image.samples != 3 || image.planar != 1)
        return image.pixels;
    std::vector<BYTE> out;
    for (uint32_t f = 0; f < image.frames; ++f) {
        const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(f * image.FrameBytes());
        const std::vector<BYTE> planes(begin, begin + static_cast<std::ptrdiff_t>(image.FrameBytes()));
        std::vector<BYTE> pixels;
        // Planes repeat within each frame, not across the file, so one frame at a time is cut out
        // and interleaved.
        codecdata::InterleaveFramePlanes(planes, pixels, uint64_t{image.rows} * image.columns,
                                         image.BytesPerSample());
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

// A smooth image with edges and a little texture, the kind of content codecs meet: values span the range of
// Bits Stored (signed ranges around 0), each frame and sample shifted a little.
inline NativeImage MakeImage(WORD rows, WORD columns, WORD samples, WORD bitsAllocated, WORD bitsStored,
                             WORD representation = 0, uint32_t frames = 1, WORD planar = 0) {
    NativeImage image;
    image.rows = rows;
    image.columns = columns;
    image.samples = samples;
    image.bitsAllocated = bitsAllocated;
    image.bitsStored = bitsStored;
    image.representation = representation;
    image.frames = frames;
    image.planar = planar;
    image.photometric = samples == 3 ? "RGB" : "MONOCHROME2";
    image.pixels.assign(image.FrameBytes() * frames, 0);
    // For 12 bits stored, span is 4096; low is then 0 for unsigned images and -2048 for signed
    // ones.
    const int64_t span = int64_t{1} << bitsStored;
    const int64_t low = representation ? -span / 2 : 0;
    // The fixed seed makes equal arguments give equal pixels. The loops draw noise in the same
    // order for both planar settings, so a planar image, once interleaved, matches its
    // pixel-interleaved twin.
    std::mt19937 noise(7);
    const uint64_t pixelCount = uint64_t{rows} * columns;
    for (uint32_t f = 0; f < frames; ++f)
        for (WORD y = 0; y < rows; ++y)
            for (WORD x = 0; x < columns; ++x)
                for (WORD s = 0; s < samples; ++s) {
                    // A diagonal ramp in 64-bit arithmetic, because 16-bit spans would overflow
                    // int. In a 32 x 32 8-bit image the divisor is 200, so the last pixel of frame
                    // 0 gets 155 * 255 / 200 = 197.
                    int64_t v = (int64_t{x} * 3 + y * 2 + f * 5 + s * 11) * (span - 1) /
                                (3 * columns + 2 * rows + 40);
                    // The disc is centred at column columns / 2 and row rows / 3 with a radius of
                    // a quarter of the rows: for 32 rows, squared distances below 64 from row 10.
                    if ((x - columns / 2) * (x - columns / 2) + (y - rows / 3) * (y - rows / 3) <
                        rows * rows / 16)
                        v = span - 1 - v / 2; // a bright disc with a sharp edge
                    v += static_cast<int64_t>(noise() % 4);
                    // Clamping comes before the shift by low, so noise or a high frame number
                    // cannot leave the stored range. Signed 12-bit values end up in -2048 to 2047.
                    v = std::min<int64_t>(std::max<int64_t>(v, 0), span - 1) + low;
                    // In a 2 x 2 RGB image, the green sample at row 1, column 0 has index 4 + 2 =
                    // 6 by plane and 2 * 3 + 1 = 7 by pixel.
                    const uint64_t index = planar
                                               ? f * pixelCount * samples + s * pixelCount + y * columns + x
                                               : (f * pixelCount + uint64_t{y} * columns + x) * samples + s;
                    image.Put(index, static_cast<int32_t>(v));
                }
    return image;
}

// googletest builds a new object for each test, so folder and log are not shared between tests,
// while gDictionary is global and must be reset here.
class CodecTest : public ::testing::Test {
public:
    static std::filesystem::path BuildDir() {
        // The first parent_path drops the program's name and the next two climb two folders, so
        // the test program must sit exactly two levels below the build folder.
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    }
    // A file that cannot be opened yields an empty string, which the constructor relies on to
    // notice a missing dictionary.
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Output of a shell command; `ok` false when it fails.
    static std::string Shell(const std::string& command, bool& ok) {
        std::string out;
        // Error output is merged into the pipe so that a failing tool's message reaches the test
        // report.
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        ok = pipe != nullptr;
        if (!pipe)
            return out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        // The output is read to its end before pclose waits for the command. The status is 0 only
        // for a normal exit with code 0.
        ok = pclose(pipe) == 0;
        return out;
    }

    static WORD Word(const DcmData& data, WORD group, WORD element) {
        // The preset 0xFFFF is what the caller sees if FirstWord stores nothing.
        WORD value = 0xFFFF;
        dcmtext::FirstWord(data.FindElt(group, element), value);
        return value;
    }
    static std::string Text(const DcmData& data, WORD group, WORD element) {
        std::string text = codecdata::GetTextValue(data, group, element);
        // Values are padded to even length in the file, so "RGB " must compare equal to "RGB".
        // Only trailing padding goes.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        return text;
    }
    static std::vector<BYTE> Bytes(const CMemory* store, uint64_t count) {
        // A store shorter than count gives an empty vector, not a partial one, so a comparison
        // fails plainly.
        if (!store || !store->GetData() || store->GetLength() < count)
            return {};
        return std::vector<BYTE>(store->GetData(), store->GetData() + count);
    }
    // Every byte the store holds.
    static std::vector<BYTE> All(const CMemory* store) { return Bytes(store, store ? store->GetLength() : 0); }

protected:
    CodecTest() {
        dir.RelocatePlatformFolders();
        // Checks here are EXPECT because ASSERT returns from the function, which a constructor
        // does not allow. The dictionary is written and its folder made current before Load, which
        // is given no path.
        const std::string dictionary = ReadFile(BuildDir() / "resources" / "dicom.dic");
        EXPECT_FALSE(dictionary.empty()) << "the build's dicom.dic is missing";
        dir.Write("dicom.dic", dictionary);
        dir.MakeCurrent();
        gDictionary.Clear();
        EXPECT_TRUE(gDictionary.Load());
    }
    ~CodecTest() override { gDictionary.Clear(); }

    std::string Native(const std::string& name) const { return dir / name; }

    // The command runs inside the test folder, so it can use bare file names; the folder's path
    // must not contain a single quote. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    void Tool(const std::string& command) {
        bool ok = false;
        const std::string out = Shell("cd '" + dir.path() + "' && " + command, ok);
        ASSERT_TRUE(ok) << command << ": " << out;
    }

    // A Part 10 file (explicit VR little endian) of the image, written by dump2dcm.
    void WriteNative(const std::string& name, const NativeImage& image) {
        // The raw file has to exist before dump2dcm runs, because the dump's last line refers to
        // it by name.
        dir.Write(name + ".raw", std::string(image.pixels.begin(), image.pixels.end()));
        std::string dump = "(0008,0008) CS [ORIGINAL\\PRIMARY\\AXIAL]\n"
                           "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                           "(0008,0018) UI [1.2.826.0.1.3680043.10.5417.9.1]\n"
                           "(0010,0010) PN [TEST^CODEC]\n";
        dump += "(0028,0002) US " + std::to_string(image.samples) + "\n";
        dump += "(0028,0004) CS [" + image.photometric + "]\n";
        if (image.samples == 3)
            dump += "(0028,0006) US " + std::to_string(image.planar) + "\n";
        if (image.frames > 1)
            dump += "(0028,0008) IS [" + std::to_string(image.frames) + "]\n";
        dump += "(0028,0010) US " + std::to_string(image.rows) + "\n";
        dump += "(0028,0011) US " + std::to_string(image.columns) + "\n";
        dump += "(0028,0100) US " + std::to_string(image.bitsAllocated) + "\n";
        dump += "(0028,0101) US " + std::to_string(image.bitsStored) + "\n";
        // High Bit is one less than Bits Stored, 11 for 12 bits, so samples sit in the low bits as
        // Put writes them.
        dump += "(0028,0102) US " + std::to_string(image.bitsStored - 1) + "\n";
        dump += "(0028,0103) US " + std::to_string(image.representation) + "\n";
        // The equals sign makes dump2dcm take the value from the named file.
        dump +=
            std::string("(7fe0,0010) ") + (image.bitsAllocated > 8 ? "OW" : "OB") + " =" + name + ".raw\n";
        dir.Write(name + ".dump", dump);
        Tool("dump2dcm -q +te " + name + ".dump " + name);
    }

    // The file read by the Part 10 reader, whole, into `data`.
    void Load(DcmData& data, const std::string& name) {
        const std::string path = winpath::FromNative(dir / name);
        ASSERT_EQ(data.LoadFile(path.c_str(), true, false), 1) << name;
    }

    // The dataset as encoded by our codecs (fragments in the converted store), written as a Part 10 file in
    // `uid` with the attributes the toolkit needs to decode it.
    void WriteEncoded(const std::string& name, const DcmData& data, const char* uid) {
        IOD* pixels = data.FindElt(0x7FE0, 0x0010);
        ASSERT_TRUE(pixels && pixels->m_fragments && pixels->m_dstPixels);
        std::string body;
        // Writes the short explicit VR header with its 16-bit length, so a value must stay below
        // 65536 bytes. Padding comes before the length is taken: "RGB" is written as four bytes,
        // the last a space, while UIDs get a NUL.
        auto element = [&body](WORD group, WORD number, const char* vr, std::string value) {
            if (value.size() & 1)
                value += (std::strcmp(vr, "UI") == 0 || std::strcmp(vr, "OB") == 0) ? '\0' : ' ';
            Put16(body, group);
            Put16(body, number);
            body += vr;
            Put16(body, static_cast<WORD>(value.size()));
            body += value;
        };
        auto word = [&](WORD e) {
            std::string v;
            Put16(v, Word(data, 0x0028, e));
            element(0x0028, e, "US", v);
        };
        // Elements follow in ascending tag order, as a DICOM dataset requires; the optional ones
        // are written only when the dataset has them.
        element(0x0008, 0x0016, "UI", data.m_sopClassUID.GetText());
        element(0x0008, 0x0018, "UI", data.m_sopInstanceUID.GetText());
        word(0x0002);
        element(0x0028, 0x0004, "CS", Text(data, 0x0028, 0x0004));
        if (data.FindElt(0x0028, 0x0006))
            word(0x0006);
        if (data.FindElt(0x0028, 0x0008))
            element(0x0028, 0x0008, "IS", Text(data, 0x0028, 0x0008));
        for (WORD e : {0x0010, 0x0011, 0x0100, 0x0101, 0x0102, 0x0103})
            word(e);
        Put16(body, 0x7FE0);
        Put16(body, 0x0010);
        body += "OB";
        // OB uses the long header: two reserved bytes, then a 32-bit length. All ones mean
        // undefined length, so the sequence delimiter in the fragment list has to end the data.
        Put16(body, 0);
        Put32(body, 0xFFFFFFFFu);
        const CMemory* store = pixels->m_dstPixels.get();
        for (const IOD* item = pixels->m_fragments; item; item = item->m_next) {
            Put16(body, item->m_group);
            Put16(body, item->m_element);
            // The header takes m_length but a fragment's body takes m_fragmentLength, so the two
            // must agree or the next item is misread. The delimiter has length 0 and no body.
            Put32(body, item->m_element == 0xE0DD ? 0 : item->m_length);
            // The first item is the offset table, whose bytes lie in its own m_value; later items
            // only point into the converted store by offset.
            if (item == pixels->m_fragments)
                body.append(reinterpret_cast<const char*>(item->m_value.get()), item->m_length);
            else if (item->m_element == 0xE000)
                body.append(reinterpret_cast<const char*>(store->GetData()) + item->m_fragmentOffset,
                            item->m_fragmentLength);
        }
        dir.Write(name, Part10(body, data.m_sopClassUID.GetText(), data.m_sopInstanceUID.GetText(), uid));
    }

    static void Put16(std::string& s, WORD v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    // Low word first, so 0x12345678 becomes 78 56 34 12.
    static void Put32(std::string& s, DWORD v) {
        Put16(s, static_cast<WORD>(v));
        Put16(s, static_cast<WORD>(v >> 16));
    }
    // Preamble, "DICM", the meta group in explicit VR little endian, then the dataset's bytes.
    static std::string Part10(const std::string& dataset, const std::string& sopClass,
                              const std::string& sopInstance, const std::string& syntax) {
        std::string meta;
        auto ui = [&meta](WORD number, std::string value) {
            if (value.size() & 1)
                value += '\0';
            Put16(meta, 0x0002);
            Put16(meta, number);
            meta += "UI";
            Put16(meta, static_cast<WORD>(value.size()));
            meta += value;
        };
        Put16(meta, 0x0002);
        Put16(meta, 0x0001);
        meta += "OB";
        Put16(meta, 0);
        Put32(meta, 2);
        // The length is given explicitly because a plain C string would end at the leading NUL.
        meta += std::string("\0\1", 2);
        ui(0x0002, sopClass);
        ui(0x0003, sopInstance);
        ui(0x0010, syntax);
        ui(0x0012, "1.2.826.0.1.3680043.10.5417.0");
        std::string out(128, '\0');
        out += "DICM";
        Put16(out, 0x0002);
        Put16(out, 0x0000);
        out += "UL";
        Put16(out, 4);
        // The group length counts the bytes after its own element, so the rest of the meta group
        // is built first and measured here.
        Put32(out, static_cast<DWORD>(meta.size()));
        return out + meta + dataset;
    }

    TempDir dir;
    LogCapture log;
};
