#pragma once
// Small images for the display bitmap's tests: grey and colour grids whose every pixel names its place and
// frame, loaded through the load entry; the picture a view in a given OrientationState must show, worked
// out from what the state means (the view's left, top, right and bottom edges show the image edges its four
// letters name), independently of how the pixels are turned.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/DcmDataTestAccess.h"

namespace dibtest {

// A picture top row first: grid[row][column].
using Grid = std::vector<std::vector<int>>;

inline const char* const kStates[8] = {"LTRB", "LBRT", "TLBR", "TRBL", "BLTR", "BRTL", "RTLB", "RBLT"};

// The view of an image (top row first) in the state.
inline Grid ViewOf(const Grid& image, const char* state) {
    const int rows = static_cast<int>(image.size());
    const int columns = static_cast<int>(image[0].size());
    const bool across = state[0] == 'L' || state[0] == 'R'; // the view's x runs along the image's columns
    const int width = across ? columns : rows;
    const int height = across ? rows : columns;
    Grid view(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int row = 0, column = 0;
            // x goes from the edge state[0] towards the opposite one, y from the edge state[1].
            switch (state[0]) {
            case 'L':
                column = x;
                break;
            case 'R':
                column = columns - 1 - x;
                break;
            case 'T':
                row = x;
                break;
            default:
                row = rows - 1 - x;
                break;
            }
            switch (state[1]) {
            case 'T':
                row = y;
                break;
            case 'B':
                row = rows - 1 - y;
                break;
            case 'L':
                column = y;
                break;
            default:
                column = columns - 1 - y;
                break;
            }
            view[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                image[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        }
    return view;
}

// The value a grey grid holds at a file row and column of frame f: it names all three.
inline int GreyValue(int frame, int row, int column) {
    return 100 * frame + 10 * row + column + 1;
}

inline Grid GreyGrid(int frame, int rows, int columns) {
    Grid g(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(columns)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = GreyValue(frame, r, c);
    return g;
}

// A 16-bit MONOCHROME2 image of GreyValue pixels, with a file window that shows 0 black and 1000 white.
inline ImageShape GreyImage(WORD rows, WORD columns, int frames) {
    ImageShape s;
    s.rows = rows;
    s.columns = columns;
    s.bits = 16;
    s.frames = frames;
    std::vector<int> values;
    for (int f = 1; f <= frames; ++f)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                values.push_back(GreyValue(f, r, c));
    s.pixels = Words16(values);
    return s;
}

// A 16-bit MONOCHROME2 image from pictures given top row first, one per frame, shown 0 black and 1000 white.
inline ImageShape BlackWhiteImage(const std::vector<Grid>& frames) {
    ImageShape s;
    s.rows = static_cast<WORD>(frames[0].size());
    s.columns = static_cast<WORD>(frames[0][0].size());
    s.bits = 16;
    s.frames = static_cast<int>(frames.size());
    std::vector<int> values;
    for (const Grid& g : frames)
        for (const auto& row : g)
            for (int v : row)
                values.push_back(v ? 1000 : 0);
    s.pixels = Words16(values);
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1050, "DS", "500");
        d.Text(0x0028, 0x1051, "DS", "2");
    };
    return s;
}

// A colour as 0x00RRGGBB, so a grid of colours compares as integers.
constexpr int Rgb(int r, int g, int b) {
    return (r << 16) | (g << 8) | b;
}

// An 8-bit RGB image (planar configuration 0) from pictures of Rgb colours, top row first, one per frame.
inline ImageShape ColourImage(const std::vector<Grid>& frames, const char* photometric = "RGB") {
    ImageShape s;
    s.rows = static_cast<WORD>(frames[0].size());
    s.columns = static_cast<WORD>(frames[0][0].size());
    s.samples = 3;
    s.bits = 8;
    s.frames = static_cast<int>(frames.size());
    s.photometric = photometric;
    for (const Grid& g : frames)
        for (const auto& row : g)
            for (int v : row) {
                s.pixels += static_cast<char>((v >> 16) & 0xFF);
                s.pixels += static_cast<char>((v >> 8) & 0xFF);
                s.pixels += static_cast<char>(v & 0xFF);
            }
    return s;
}

// Stored grey frame n as a picture, top row first (stored frames are bottom-up).
inline Grid StoredGrey(const DcmData& d, int frame) {
    const BYTE* p = PixelsOf(d).StoredFrames().GetFrame(frame);
    Grid g(d.m_rows, std::vector<int>(d.m_columns));
    if (!p)
        return {};
    for (int r = 0; r < d.m_rows; ++r)
        for (int c = 0; c < d.m_columns; ++c) {
            int16_t s;
            std::memcpy(&s, p + 2 * ((std::size_t(d.m_rows) - 1 - r) * d.m_columns + c), 2);
            g[std::size_t(r)][std::size_t(c)] = s;
        }
    return g;
}

// The shutter mask as a picture, top row first.
inline Grid MaskPicture(const DcmData& d) {
    Grid g(d.m_rows, std::vector<int>(d.m_columns));
    for (int r = 0; r < d.m_rows; ++r)
        for (int c = 0; c < d.m_columns; ++c)
            g[std::size_t(r)][std::size_t(c)] =
                PixelsOf(d).GetShutterMask()[(std::size_t(d.m_rows) - 1 - r) * d.m_columns + c];
    return g;
}

// A mask over a rows x columns image hiding one file pixel, top row first.
inline Grid OnePixelHidden(int rows, int columns, int hiddenRow, int hiddenColumn) {
    Grid g(std::size_t(rows), std::vector<int>(std::size_t(columns), 255));
    g[std::size_t(hiddenRow)][std::size_t(hiddenColumn)] = 0;
    return g;
}

inline void SetMask(DcmData& d, const Grid& mask) {
    std::vector<BYTE> bytes(std::size_t(d.m_rows) * d.m_columns, 0);
    for (int r = 0; r < d.m_rows; ++r)
        for (int c = 0; c < d.m_columns; ++c)
            bytes[(std::size_t(d.m_rows) - 1 - r) * d.m_columns + c] =
                static_cast<BYTE>(mask[std::size_t(r)][std::size_t(c)]);
    ASSERT_TRUE(PixelsOf(d).SetShutterMask(std::move(bytes)));
    DcmDataTestAccess::ShutterPresent(d) = 1;
}

// Letters of the image edges of a fixture: its left edge is the patient's right...
inline void SetEdgeLetters(DcmData& d) {
    std::strcpy(d.m_labelLeft, "R");
    std::strcpy(d.m_labelRight, "L");
    std::strcpy(d.m_labelTop, "A");
    std::strcpy(d.m_labelBottom, "P");
}

// The letter of the image edge a line of GreyValue pixels of frame 1 lies along, told by the pixels
// themselves: all in column 0 is the left edge, and so on.
inline std::string LetterOfLine(const std::vector<int>& line, int rows, int columns) {
    const auto all = [&](auto pred) {
        for (int v : line)
            if (!pred((v - GreyValue(1, 0, 0)) / 10, (v - GreyValue(1, 0, 0)) % 10))
                return false;
        return true;
    };
    if (all([](int, int column) { return column == 0; }))
        return "R";
    if (all([&](int, int column) { return column == columns - 1; }))
        return "L";
    if (all([](int row, int) { return row == 0; }))
        return "A";
    if (all([&](int row, int) { return row == rows - 1; }))
        return "P";
    return "?";
}

// The letters at the four view edges are those of the image edges the shown pixels of frame 1 lie along
// (a rows x columns GreyImage with SetEdgeLetters).
inline void ExpectLettersFollowPixels(const CTextManager& texts, const DcmData& d, int rows, int columns) {
    const Grid view = StoredGrey(d, 1);
    ASSERT_FALSE(view.empty());
    std::vector<int> left, right;
    for (const auto& row : view) {
        left.push_back(row.front());
        right.push_back(row.back());
    }
    EXPECT_EQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), LetterOfLine(left, rows, columns)) << "left";
    EXPECT_EQ(texts.GetText(CTextManager::SLOT_LABEL_TOP), LetterOfLine(view.front(), rows, columns))
        << "top";
    EXPECT_EQ(texts.GetText(CTextManager::SLOT_LABEL_RIGHT), LetterOfLine(right, rows, columns)) << "right";
    EXPECT_EQ(texts.GetText(CTextManager::SLOT_LABEL_BOTTOM), LetterOfLine(view.back(), rows, columns))
        << "bottom";
}

// The renders kept for a person to look at: <build>/tests/pixels/dib_renders, the folder the tests start in
// (the fixtures move the current folder later).
inline const std::filesystem::path kRenderDir = std::filesystem::current_path() / "dib_renders";

// Paints go to Qt's off-screen platform whatever display the machine has.
inline const bool kOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

} // namespace dibtest

class DibWrapperTest : public LoadTest {
protected:
    DibWrapperTest() { QualityDraw.store(7); }
    ~DibWrapperTest() override { QualityDraw.store(-1); }

    DcmData* LoadImage(const ImageShape& shape) {
        EXPECT_NE(LoadShape(shape), nullptr) << ::testing::PrintToString(log.Lines());
        return slot;
    }

    // The file's header read from the open `file` for loading frame by frame, with frame 1 loaded; null
    // when either step fails.
    static std::unique_ptr<DcmData> OpenWithFirstFrame(const std::string& path, cFMM& file) {
        DcmData* d = nullptr;
        const bool read = LoadDicomFile(path.c_str(), d, &file, nullptr, nullptr);
        std::unique_ptr<DcmData> owner(d);
        if (!read || !owner || LoadFrame(*owner, 1, &file, nullptr, nullptr, 0) != 1)
            return nullptr;
        return owner;
    }
};
