// BMP files from disc (skins): the layouts read, each field that can be wrong refused with its error, a file
// found whatever the case of its name, and a mutation run that must never crash.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/ui/resources.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include "tests/platform/last_error.h"
#include "tests/support/BmpKit.h"
#include "tests/support/Mutator.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::kSentinel;

// 3 x 2, 24 bits, bottom-up: bottom row red, green, blue; top row white, black, grey.
BmpSpec Rgb24() {
    // Pixels are stored blue, green, red. Three of them take 9 bytes and a row is padded to a
    // multiple of 4, hence 12. The explicit lengths matter: without them the string would end at
    // its first zero byte.
    BmpSpec s;
    s.pixels = std::string("\x00\x00\xFF" "\x00\xFF\x00" "\xFF\x00\x00" "\x00\x00\x00", 12) +
               std::string("\xFF\xFF\xFF" "\x00\x00\x00" "\x80\x80\x80" "\x00\x00\x00", 12);
    return s;
}

// The picture's colours, top row first, as 0x00RRGGBB.
std::vector<DWORD> Colours(HBITMAP bitmap) {
    BITMAP b{};
    GetObjectA(bitmap, sizeof b, &b);
    std::vector<DWORD> pixels(static_cast<std::size_t>(b.bmWidth) * static_cast<std::size_t>(b.bmHeight));
    BITMAPINFO info{};
    // The negative height asks for the top row first, whatever order the bitmap keeps. At 32 bits
    // a row needs no padding, so width times height DWORDs are exactly enough.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), b.bmWidth, -b.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(b.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // The top byte is no part of the colour and may differ between layouts, so it is cleared
    // before comparing.
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// By default the result is a DIB section, which keeps the file's depth; flags of 0 give a device
// bitmap.
HBITMAP Read(const std::string& bytes, UINT flags = LR_CREATEDIBSECTION) {
    return platform::CreateBitmapFromBmpFile(bytes.data(), bytes.size(), flags);
}

// Rgb24's picture as Colours returns it: the top row first, although the file stores the bottom
// one first.
const std::vector<DWORD> kRgbPicture = {0xFFFFFF, 0x000000, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF};

// Each row encodes the same six pixels in another layout, so a single expected picture serves them
// all. Only the depth differs, and only for a DIB section.
TEST(BmpFile, LayoutsReadToTheSamePicture) {
    struct Row {
        const char* what;
        BmpSpec spec;
        int bitsPixel;
    };
    std::vector<Row> rows;
    rows.push_back({"24 bits", Rgb24(), 24});
    {
        BmpSpec s = Rgb24();
        s.height = -2; // top-down: the rows swap
        // Each half is one padded row of 12 bytes. Swapping them together with the sign of the
        // height leaves the picture unchanged.
        s.pixels = s.pixels.substr(12) + s.pixels.substr(0, 12);
        rows.push_back({"24 bits top-down", s, 24});
    }
    {
        // 8 bits with a 6-entry table (clrUsed), rows padded to 4 bytes.
        BmpSpec s;
        s.bitCount = 8;
        // Without this count an 8-bit file has a table of 256 entries, and the pixels would be
        // looked for too far on.
        s.clrUsed = 6;
        s.table = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
        // Indexes into the table, bottom row first: 0, 1, 2 are red, green, blue, then one byte of
        // padding.
        s.pixels = std::string("\x00\x01\x02\x00\x03\x04\x05\x00", 8);
        rows.push_back({"8 bits, short table", s, 8});
    }
    {
        BmpSpec s;
        s.bitCount = 4;
        s.table = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
        s.clrUsed = 6;
        // Two pixels to a byte, the high half first: 01 20 gives 0, 1, 2 and an unused half. The
        // two bytes are then padded to four.
        s.pixels = std::string("\x01\x20\x00\x00\x34\x50\x00\x00", 8);
        rows.push_back({"4 bits", s, 4});
    }
    {
        BmpSpec s;
        s.headerSize = 12;
        s.bitCount = 8;
        // The 12-byte header has no field for the number of colours, so the table must have all
        // 256 entries for 8 bits.
        s.table.assign(256, 0);
        s.table[0] = 0xFF0000, s.table[1] = 0x00FF00, s.table[2] = 0x0000FF;
        s.table[3] = 0xFFFFFF, s.table[4] = 0x000000, s.table[5] = 0x808080;
        s.pixels = std::string("\x00\x01\x02\x00\x03\x04\x05\x00", 8);
        rows.push_back({"oldest header", s, 8});
    }
    {
        // 32 bits with masks in a 124-byte header.
        BmpSpec s;
        s.headerSize = 124;
        s.bitCount = 32;
        s.compression = BI_BITFIELDS;
        // Red, green and blue. A header of this size has its own fields for the masks. With these
        // values the bytes again lie as blue, green, red, plus an unused one.
        s.masks = {0xFF0000, 0xFF00, 0xFF};
        s.pixels = std::string("\x00\x00\xFF\x00" "\x00\xFF\x00\x00" "\xFF\x00\x00\x00", 12) +
                   std::string("\xFF\xFF\xFF\x00" "\x00\x00\x00\x00" "\x80\x80\x80\x00", 12);
        rows.push_back({"32 bits, masks in the header", s, 32});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (UINT flags : {UINT{LR_CREATEDIBSECTION}, UINT{0}}) {
            HBITMAP bitmap = Read(MakeBmp(row.spec), flags);
            // An assertion that ends the test, because the calls below need a bitmap.
            ASSERT_NE(bitmap, nullptr);
            BITMAP b{};
            GetObjectA(bitmap, sizeof b, &b);
            EXPECT_EQ(b.bmWidth, 3);
            EXPECT_EQ(b.bmHeight, 2);
            EXPECT_EQ(b.bmBitsPixel, flags ? row.bitsPixel : 32); // a device bitmap is 32 bits
            EXPECT_EQ(Colours(bitmap), kRgbPicture);
            DeleteObject(bitmap);
        }
    }
}

// One row per fault: the exact error, nothing made.
TEST(BmpFile, EachBadFieldIsRefusedWithItsError) {
    struct Row {
        const char* what;
        std::string bytes;
        DWORD error;
    };
    // Builds a file from the good picture with one change applied, so that the error can be put
    // down to that change.
    auto with = [](auto change) {
        BmpSpec s = Rgb24();
        change(s);
        return MakeBmp(s);
    };
    const std::string good = MakeBmp(Rgb24());
    std::string notBm = good;
    notBm[0] = 'X';
    // ERROR_BAD_FORMAT stands for a kind of file that is not read, ERROR_INVALID_DATA for a known
    // kind whose fields or length do not agree. The cuts show the border: the file header is 14
    // bytes, so 16 bytes stop within the 4-byte header size that follows, while 30 bytes include
    // that size but not the header it announces.
    const Row rows[] = {
        {"empty", "", ERROR_BAD_FORMAT},
        {"file header cut", good.substr(0, 16), ERROR_BAD_FORMAT},
        {"not BM", notBm, ERROR_BAD_FORMAT},
        {"info header cut", good.substr(0, 30), ERROR_INVALID_DATA},
        {"rows cut", good.substr(0, good.size() - 1), ERROR_INVALID_DATA},
        {"header size 20", with([](BmpSpec& s) { s.headerSize = 20; }), ERROR_BAD_FORMAT},
        {"header size 200", with([](BmpSpec& s) { s.headerSize = 200; }), ERROR_BAD_FORMAT},
        {"width 0", with([](BmpSpec& s) { s.width = 0; }), ERROR_INVALID_DATA},
        {"width < 0", with([](BmpSpec& s) { s.width = -3; }), ERROR_INVALID_DATA},
        {"height 0", with([](BmpSpec& s) { s.height = 0; }), ERROR_INVALID_DATA},
        {"height INT_MIN", with([](BmpSpec& s) { s.height = INT32_MIN; }), ERROR_INVALID_DATA},
        {"planes 2", with([](BmpSpec& s) { s.planes = 2; }), ERROR_INVALID_DATA},
        {"12 bits", with([](BmpSpec& s) { s.bitCount = 12; }), ERROR_INVALID_DATA},
        {"run-length", with([](BmpSpec& s) { s.compression = BI_RLE8; s.bitCount = 8; }), ERROR_BAD_FORMAT},
        {"embedded PNG", with([](BmpSpec& s) { s.compression = BI_PNG; }), ERROR_BAD_FORMAT},
        {"masks on 24 bits", with([](BmpSpec& s) { s.compression = BI_BITFIELDS; s.masks = {1, 2, 4}; }),
         ERROR_INVALID_DATA},
        {"masks cut", with([](BmpSpec& s) { s.compression = BI_BITFIELDS; s.bitCount = 32; s.pixels.clear(); }),
         ERROR_INVALID_DATA},
        {"overlapping masks",
         with([](BmpSpec& s) {
             s.compression = BI_BITFIELDS;
             s.bitCount = 32;
             // Red and green claim the same bits.
             s.masks = {0xFF00, 0xFF00, 0xFF};
             // 3 x 2 pixels of 4 bytes: the rows are complete, which leaves the masks as the only
             // fault.
             s.pixels.assign(24, '\0');
         }),
         ERROR_INVALID_PARAMETER},
        {"table beyond the depth", with([](BmpSpec& s) { s.bitCount = 1; s.clrUsed = 3; s.table = {0, 0, 0}; }),
         ERROR_INVALID_DATA},
        {"table cut", with([](BmpSpec& s) { s.bitCount = 8; s.clrUsed = 200; s.pixels.clear(); }), ERROR_INVALID_DATA},
        {"bits offset inside the header", with([](BmpSpec& s) { s.bitsOffset = 20; }), ERROR_INVALID_DATA},
        {"bits offset past the end", with([](BmpSpec& s) { s.bitsOffset = 0xFFFFFFF0; }), ERROR_INVALID_DATA},
        {"picture of 64 GB declared", with([](BmpSpec& s) { s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; }),
         ERROR_NOT_ENOUGH_MEMORY},
        {"picture larger than the file", with([](BmpSpec& s) { s.width = 4000; s.height = 4000; }),
         ERROR_INVALID_DATA},
    };
    for (const Row& row : rows) {
        // Set anew for each row, or an error left by the row before could pass for this one's.
        SetLastError(kSentinel);
        EXPECT_EQ(Read(row.bytes), nullptr) << row.what;
        EXPECT_EQ(GetLastError(), row.error) << row.what;
    }
    SetLastError(kSentinel);
    // A null pointer is the caller's mistake and not the file's, hence a different error from that
    // of empty data.
    EXPECT_EQ(platform::CreateBitmapFromBmpFile(nullptr, 10, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(BmpFile, LoadImageReadsTheFileWhateverTheCaseOfItsName) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Skins");
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before it is loaded.
    std::ofstream(dir / "Skins/Save_COLD.bmp", std::ios::binary) << MakeBmp(Rgb24());
    // The folder, the name and the extension all differ in case from what was created.
    const std::string winPath = winpath::FromNative(dir.path()) + "\\SKINS\\save_cold.BMP";
    HANDLE image = LoadImageA(nullptr, winPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colours(static_cast<HBITMAP>(image)), kRgbPicture);
    DeleteObject(image);

    SetLastError(kSentinel);
    // The folder is there, in another case, so the error must name the file as the thing missing.
    const std::string missing = winpath::FromNative(dir.path()) + "\\SKINS\\nothing.bmp";
    EXPECT_EQ(LoadImageA(nullptr, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Fails twice over as a BMP: it does not start with BM, and its 13 bytes are fewer than a file
    // header.
    std::ofstream(dir / "Skins/text.bmp") << "not a picture";
    SetLastError(kSentinel);
    const std::string text = winpath::FromNative(dir.path()) + "\\SKINS\\text.bmp";
    EXPECT_EQ(LoadImageA(nullptr, text.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    SetLastError(kSentinel);
    // The same file that gave ERROR_BAD_FORMAT as a bitmap: here the kind of image asked for is
    // what gets refused, not the contents.
    EXPECT_EQ(LoadImageA(nullptr, text.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Mutants of each seed layout: every one is read or refused, never a crash or an over-read (the sanitizer
// build runs this too). A bitmap read must have the size its header gave.
TEST(BmpFile, MutantsAreReadOrRefusedNeverCrash) {
    std::vector<std::string> seeds = {MakeBmp(Rgb24())};
    {
        BmpSpec s;
        s.bitCount = 8;
        // Only two colours for 8-bit pixels, so a changed pixel byte easily becomes an index
        // beyond the table.
        s.clrUsed = 2;
        s.table = {0xFF0000, 0x00FF00};
        s.pixels = std::string("\x00\x01\x00\x00\x01\x00\x01\x00", 8);
        seeds.push_back(MakeBmp(s));
        // The pixels are kept and the same spec becomes an oldest-header file: no colour count,
        // and a full table.
        s.headerSize = 12;
        s.clrUsed = 0;
        s.table.assign(256, 0x123456);
        seeds.push_back(MakeBmp(s));
    }
    {
        BmpSpec s;
        s.headerSize = 108;
        s.bitCount = 16;
        s.compression = BI_BITFIELDS;
        s.masks = {0xF800, 0x07E0, 0x001F};
        // Two rows of three 2-byte pixels, each padded from 6 to 8 bytes.
        s.pixels.assign(16, '\x5A');
        seeds.push_back(MakeBmp(s));
    }
    // The length is given because the string contains a zero byte.
    const Mutator::Options options{std::string("BM\x00\x01\x08\x0C\x18\x20\x28\x7C\xFF\x80", 12), 6, 8, 64, 4096};
    int read = 0;
    for (std::size_t seed = 0; seed < seeds.size(); ++seed) {
        for (uint32_t i = 0; i < 1500; ++i) {
            // The mutator's seed depends only on the layout and the counter, so a failure comes
            // back on the next run. The step of 10000 is wider than the 1500 rounds, so no two
            // layouts share a number: the second uses 10000 to 11499 above the base.
            Mutator mutator(0x424D0000u + static_cast<uint32_t>(seed * 10000 + i), options);
            const std::string mutant = mutator.Mutate(seeds[seed]);
            for (UINT flags : {UINT{LR_CREATEDIBSECTION}, UINT{0}}) {
                HBITMAP bitmap = Read(mutant, flags);
                // A refusal is a valid outcome here; which error it gives is not checked.
                if (!bitmap)
                    continue;
                // Counts bitmaps, not mutants: one that reads both ways adds two.
                ++read;
                BITMAP b{};
                ASSERT_GT(GetObjectA(bitmap, sizeof b, &b), 0);
                EXPECT_GT(b.bmWidth, 0);
                // Holds for top-down files too: their negative height is reported as a positive
                // one.
                EXPECT_GT(b.bmHeight, 0);
                DeleteObject(bitmap);
            }
        }
    }
    EXPECT_GT(read, 0); // the mutants are not all refused: the reader is exercised past its checks
}

} // namespace
