// The display bitmap: header and padding, turns and mirrors of every frame and the shutter mask, frames
// loaded after a turn, colour order once per frame, window drag and reset, inversion, the pending view.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/cFMM.h"
#include "pixels/BitmapRows.h"
#include "pixels/CBuffer.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/OrientationTransform.h"
#include "pixels/PixelState.h"
#include "tests/pixels/DibFixture.h"

using namespace dibtest;

namespace {

// The bytes of a CBuffer result as a picture of one-byte pixels, top row first (rows are bottom-up).
Grid ResultPicture(const CBuffer& b) {
    Grid g(std::size_t(b.GetResultHeight()), std::vector<int>(std::size_t(b.GetResultWidth())));
    for (int r = 0; r < b.GetResultHeight(); ++r)
        for (int c = 0; c < b.GetResultWidth(); ++c)
            g[std::size_t(r)][std::size_t(c)] =
                b.GetResult()[std::size_t(b.GetResultHeight() - 1 - r) * b.GetResultWidth() + c];
    return g;
}

// Records what the view transforms ask of an annotation layer.
class RecordingLayer : public AnnotationLayerTransforms {
public:
    explicit RecordingLayer(CRect rect) : m_rect(rect) {}
    void FlipVertical(int w, int h) override {
        m_calls.push_back("FV " + std::to_string(w) + " " + std::to_string(h));
    }
    void FlipHorizontal(int w, int h) override {
        m_calls.push_back("FH " + std::to_string(w) + " " + std::to_string(h));
    }
    void RotateLeft(int w, int h) override {
        m_calls.push_back("RL " + std::to_string(w) + " " + std::to_string(h));
    }
    void RotateRight(int w, int h) override {
        m_calls.push_back("RR " + std::to_string(w) + " " + std::to_string(h));
    }
    CRect GetImageRect() const override { return m_rect; }
    void SetImageRect(const CRect& rect) override { m_rect = rect; }
    std::vector<std::string> m_calls;
    CRect m_rect;
};

} // namespace

// The step table of the rotations and mirrors, on a 3 x 2 picture of one-byte pixels (1 2 3 over 4 5 6).
TEST(CBufferTest, TurnsAndMirrorsFollowTheTable) {
    // Bottom-up bytes: the bottom row 4 5 6 first.
    const BYTE source[6] = {4, 5, 6, 1, 2, 3};
    const struct {
        const char* name;
        BOOL (CBuffer::*op)();
        Grid expected;
    } cases[] = {
        {"rotate right", &CBuffer::RotateRight, {{4, 1}, {5, 2}, {6, 3}}},
        {"rotate left", &CBuffer::RotateLeft, {{3, 6}, {2, 5}, {1, 4}}},
        {"flip vertical", &CBuffer::FlipVertical, {{4, 5, 6}, {1, 2, 3}}},
        {"flip horizontal", &CBuffer::FlipHorizontal, {{3, 2, 1}, {6, 5, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBuffer buffer(source, 1, 3, 2);
        ASSERT_TRUE((buffer.*c.op)());
        EXPECT_EQ(buffer.GetSize(), 6u);
        EXPECT_EQ(ResultPicture(buffer), c.expected);
    }
    CBuffer none(nullptr, 1, 3, 2);
    EXPECT_FALSE(none.RotateRight());
    EXPECT_EQ(none.GetResult(), nullptr);
}

TEST(BitmapRowsTest, ColourRowsAreReversedAndSwappedOnce) {
    // Three rows of one pixel: the middle row is only swapped.
    BYTE pixels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ConvertColourRows(pixels, 1, 3, 3);
    const BYTE expected[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(pixels, expected, 9), 0);
    BYTE rows[6] = {1, 2, 3, 4, 5, 6};
    CDIBWrapper::FlipRows(rows, 1, 3, 2);
    const BYTE flipped[6] = {5, 6, 3, 4, 1, 2};
    EXPECT_EQ(std::memcmp(rows, flipped, 6), 0);
    CDIBWrapper::FlipRows(nullptr, 1, 3, 2);
}

// Every state's forward transform takes "LTRB" to it, and its inverse brings it back.
TEST(OrientationTableTest, ForwardAndInverseTransformsMatchTheLetters) {
    for (const char* state : kStates) {
        SCOPED_TRACE(state);
        const int forward = CDIBWrapper::OrientationToTransform(state, TRUE);
        const int inverse = CDIBWrapper::OrientationToTransform(state, FALSE);
        if (std::string(state) == "LTRB") {
            EXPECT_EQ(forward, -1);
            EXPECT_EQ(inverse, -1);
            continue;
        }
        char letters[5] = "LTRB";
        ViewStep steps[2];
        for (int i = 0, n = OrientationTransformSteps(forward, steps); i < n; ++i)
            ApplyViewStepToLetters(letters, steps[i]);
        EXPECT_STREQ(letters, state);
        for (int i = 0, n = OrientationTransformSteps(inverse, steps); i < n; ++i)
            ApplyViewStepToLetters(letters, steps[i]);
        EXPECT_STREQ(letters, "LTRB");
    }
    EXPECT_EQ(CDIBWrapper::OrientationToTransform("TLBR", TRUE), 1);
    EXPECT_EQ(CDIBWrapper::OrientationToTransform("TLBR", FALSE), 7);
    EXPECT_EQ(CDIBWrapper::OrientationToTransform("XXXX", TRUE), -1);
    EXPECT_EQ(CDIBWrapper::OrientationToTransform(nullptr, TRUE), -1);
}

// 16-bit grey data is shown through an 8-bit bitmap with a grey ramp; colour kinds through 24 bits.
TEST_F(DibWrapperTest, HeaderFollowsThePhotometricKind) {
    // Four entries of 16 bits from value 0 in each of the three tables.
    const auto palette = [](DicomBytes& d) {
        for (WORD e : {0x1101, 0x1102, 0x1103})
            d.Element(0x0028, e, "US", Words16({4, 0, 16}));
        for (WORD e : {0x1201, 0x1202, 0x1203})
            d.Element(0x0028, e, "OW", Words16({0, 0x4000, 0x8000, 0xFF00}));
    };
    const struct {
        const char* photometric;
        WORD samples;
        WORD bits;
        int bitCount;
        std::function<void(DicomBytes&)> after = nullptr;
    } cases[] = {
        {"MONOCHROME2", 1, 8, 8}, {"MONOCHROME2", 1, 16, 8}, {"MONOCHROME1", 1, 16, 8},
        {"RGB", 3, 8, 24},        {"YBR_FULL", 3, 8, 24},    {"PALETTE COLOR", 1, 8, 24, palette},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photometric) + " " + std::to_string(c.bits));
        ImageShape shape;
        shape.rows = 2;
        shape.columns = 4;
        shape.samples = c.samples;
        shape.bits = c.bits;
        shape.photometric = c.photometric;
        shape.after = c.after;
        shape.pixels = std::string(std::size_t(8) * c.samples * (c.bits / 8), '\x01');
        DcmData* d = LoadImage(shape);
        ASSERT_NE(d, nullptr);
        CDIBWrapper w;
        ASSERT_TRUE(w.Attach(d, 1));
        const BITMAPINFOHEADER& h = w.GetBitmapInfo()->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 4);
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bitCount);
        EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
        const RGBQUAD* table = w.GetBitmapInfo()->bmiColors;
        if (c.bitCount == 8) {
            for (int i : {0, 1, 128, 255})
                EXPECT_TRUE(table[i].rgbRed == i && table[i].rgbGreen == i && table[i].rgbBlue == i &&
                            table[i].rgbReserved == 0)
                    << i;
        } else {
            EXPECT_EQ(table[255].rgbRed + table[1].rgbGreen, 0);
        }
        EXPECT_NE(w.GetGdiplusBitmap(), nullptr);
        EXPECT_EQ(w.GetWidth(), 4);
        EXPECT_EQ(w.GetHeight(), 2);
    }
}

// Rows are padded to 4 bytes: the display buffer is asked for with that stride, and its rows lie that far
// apart, the bottom row first.
TEST_F(DibWrapperTest, RowsArePaddedToFourBytes) {
    for (bool colour : {false, true})
        for (WORD width = 1; width <= 5; ++width) {
            SCOPED_TRACE((colour ? "24 bits, width " : "8 bits, width ") + std::to_string(width));
            const int bytesPerPixel = colour ? 3 : 1;
            const uint64_t stride = (uint64_t(width) * bytesPerPixel * 8 + 31) / 32 * 4;
            // Top row white (or one colour), bottom row black (or another).
            const Grid picture = {std::vector<int>(width, colour ? Rgb(10, 20, 30) : 1),
                                  std::vector<int>(width, colour ? Rgb(40, 50, 60) : 0)};
            DcmData* d = LoadImage(colour ? ColourImage({picture}) : BlackWhiteImage({picture}));
            ASSERT_NE(d, nullptr);
            CDIBWrapper w;
            ASSERT_TRUE(w.Attach(d, 1));
            EXPECT_EQ(w.GetBitmapInfo()->bmiHeader.biSizeImage, stride * 2);
            const bool padded = stride > uint64_t(width) * bytesPerPixel;
            EXPECT_EQ(PixelsOf(*d).GetPaddedFlag(), padded ? 1 : 0);
            if (padded) {
                EXPECT_EQ(uint64_t(PixelsOf(*d).GetRowStride()), stride);
            }
            const BYTE* bits = w.GetBits();
            ASSERT_NE(bits, nullptr);
            if (colour) {
                // Bitmap order: bottom row first, blue first.
                EXPECT_EQ(bits[0], 60);
                EXPECT_EQ(bits[2], 40);
                EXPECT_EQ(bits[stride], 30);
                EXPECT_EQ(bits[stride + 2], 10);
                EXPECT_EQ(bits[stride + 3 * (width - 1u) + 2], 10);
            } else {
                EXPECT_EQ(bits[0], 0);
                EXPECT_EQ(bits[stride], 255);
                EXPECT_EQ(bits[stride + width - 1], 255);
            }
        }
}

// Each of the eight states, on a non-square multi-frame image with a shutter: every frame, the mask and the
// orientation letters show what the state means, rows and columns follow, and the inverse transform
// restores everything.
TEST_F(DibWrapperTest, OrientationTablesRoundTripOverEveryState) {
    const int rows = 2, columns = 3, frames = 3;
    DcmData* d = LoadImage(GreyImage(rows, columns, frames));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(StoredGrey(*d, 2), GreyGrid(2, rows, columns)) << "the fixture's stored values";
    const Grid mask = OnePixelHidden(rows, columns, 0, 0);
    SetMask(*d, mask);
    SetEdgeLetters(*d);
    CTextManager texts;
    texts.SetTextsFromDataset(d);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    for (const char* state : kStates) {
        SCOPED_TRACE(state);
        const int forward = CDIBWrapper::OrientationToTransform(state, TRUE);
        if (forward >= 0) {
            ASSERT_TRUE(w.ApplyOrientationTransform(forward, &texts, nullptr));
        }
        ExpectLettersFollowPixels(texts, *d, rows, columns);
        EXPECT_STREQ(PixelsOf(*d).GetOrientation(), state);
        const bool turned = IsQuarterTurnedState(state);
        EXPECT_EQ(d->m_rows, turned ? columns : rows);
        EXPECT_EQ(d->m_columns, turned ? rows : columns);
        for (int f = 1; f <= frames; ++f)
            EXPECT_EQ(StoredGrey(*d, f), ViewOf(GreyGrid(f, rows, columns), state)) << "frame " << f;
        EXPECT_EQ(MaskPicture(*d), ViewOf(mask, state));
        ASSERT_TRUE(w.RebuildBitmap());
        EXPECT_EQ(w.GetWidth(), d->m_columns);
        EXPECT_EQ(w.GetHeight(), d->m_rows);

        const int inverse = CDIBWrapper::OrientationToTransform(state, FALSE);
        if (inverse >= 0) {
            ASSERT_TRUE(w.ApplyOrientationTransform(inverse, &texts, nullptr));
        }
        EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "LTRB");
        EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), "R");
        ExpectLettersFollowPixels(texts, *d, rows, columns);
        EXPECT_EQ(d->m_rows, rows);
        for (int f = 1; f <= frames; ++f)
            EXPECT_EQ(StoredGrey(*d, f), GreyGrid(f, rows, columns)) << "frame " << f;
        EXPECT_EQ(MaskPicture(*d), mask);
    }
    EXPECT_FALSE(w.ApplyOrientationTransform(10, nullptr, nullptr));
    EXPECT_FALSE(w.ApplyOrientationTransform(-1, nullptr, nullptr));
}

// The four steps and the bitmap's own letters: right then left restores frame 1, the mask and the state.
TEST_F(DibWrapperTest, RotatingRightThenLeftRestoresThePicture) {
    DcmData* d = LoadImage(GreyImage(2, 3, 1));
    ASSERT_NE(d, nullptr);
    SetMask(*d, OnePixelHidden(2, 3, 1, 2));
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    ASSERT_TRUE(w.RotateRight(TRUE));
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "BLTR");
    EXPECT_EQ(w.GetWidth(), 2);
    EXPECT_EQ(w.GetHeight(), 3);
    EXPECT_EQ(StoredGrey(*d, 1), ViewOf(GreyGrid(1, 2, 3), "BLTR"));
    ASSERT_TRUE(w.RotateLeft(TRUE));
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "LTRB");
    EXPECT_EQ(StoredGrey(*d, 1), GreyGrid(1, 2, 3));
    EXPECT_EQ(MaskPicture(*d), OnePixelHidden(2, 3, 1, 2));

    // The bitmap's own record moves alone.
    w.RotateOrientationLeft();
    EXPECT_STREQ(w.GetOrientation(), "TRBL");
    w.FlipOrientationVertical();
    EXPECT_STREQ(w.GetOrientation(), "TLBR");
    w.FlipOrientationHorizontal();
    EXPECT_STREQ(w.GetOrientation(), "BLTR");
    w.RotateOrientationRight();
    EXPECT_STREQ(w.GetOrientation(), "RBLT");
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "LTRB");

    CDIBWrapper empty;
    EXPECT_FALSE(empty.FlipVertical(TRUE));
}

// Frames loaded on demand after a turn come in the file's layout: they are turned before they are shown
// or turned again, and the shutter mask blanks the same pixels of every frame.
TEST_F(DibWrapperTest, FramesLoadedAfterATurnAreShownTurned) {
    const std::string path = Put("run.dcm", ImageFile(GreyImage(2, 3, 4)));
    cFMM file;
    const std::unique_ptr<DcmData> owner = OpenWithFirstFrame(path, file);
    ASSERT_NE(owner, nullptr);
    DcmData* d = owner.get();
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    ASSERT_TRUE(w.RotateRight(TRUE));

    ASSERT_EQ(LoadFrame(*d, 2, &file, nullptr, nullptr, 0), 1);
    ASSERT_TRUE(w.SetFrame(2));
    EXPECT_EQ(w.GetCurrentFrame(), 2);
    EXPECT_EQ(StoredGrey(*d, 2), ViewOf(GreyGrid(2, 2, 3), "BLTR"));

    // Loaded after the turn, then mirrored before it is shown.
    ASSERT_EQ(LoadFrame(*d, 3, &file, nullptr, nullptr, 0), 1);
    ASSERT_TRUE(w.FlipHorizontal(TRUE));
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "TLBR");
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(StoredGrey(*d, f), ViewOf(GreyGrid(f, 2, 3), "TLBR")) << "frame " << f;

    // Back to the file's layout: a frame loaded now needs nothing.
    ASSERT_TRUE(
        w.ApplyOrientationTransform(CDIBWrapper::OrientationToTransform("TLBR", FALSE), nullptr, nullptr));
    ASSERT_EQ(LoadFrame(*d, 4, &file, nullptr, nullptr, 0), 1);
    ASSERT_TRUE(w.RebuildBitmap());
    ASSERT_TRUE(w.SetFrame(4));
    for (int f = 1; f <= 4; ++f)
        EXPECT_EQ(StoredGrey(*d, f), GreyGrid(f, 2, 3)) << "frame " << f;
}

// The display buffer of a later frame of a turned image is blanked where the turned mask hides.
TEST_F(DibWrapperTest, ShutterMaskStaysAlignedWithEveryFrame) {
    // All white, two frames; the file's top-left pixel is hidden.
    const Grid white(2, std::vector<int>(3, 1));
    DcmData* d = LoadImage(BlackWhiteImage({white, white}));
    ASSERT_NE(d, nullptr);
    SetMask(*d, OnePixelHidden(2, 3, 0, 0));
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    ASSERT_TRUE(w.RotateRight(TRUE));
    ASSERT_TRUE(w.SetFrame(2));
    // After a right turn the file's top-left pixel is at the view's top-right: the last byte of the top row,
    // which is the last row of the bottom-up buffer.
    const BYTE* bits = w.GetBits();
    const uint64_t stride = 4; // 2 pixels padded
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            const bool hidden = y == 0 && x == 1;
            EXPECT_EQ(bits[(2 - y) * stride + x], hidden ? 0 : 255) << x << "," << y;
        }
}

// A colour multi-frame image, attached twice and with its later frames prepared by the preparation bitmap,
// has each frame put in bitmap order exactly once.
TEST_F(DibWrapperTest, ColourFramesAreConvertedOncePerFrame) {
    const std::vector<Grid> frames = {
        {{Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)}, {Rgb(10, 11, 12), Rgb(13, 14, 15), Rgb(16, 17, 18)}},
        {{Rgb(21, 22, 23), Rgb(24, 25, 26), Rgb(27, 28, 29)},
         {Rgb(30, 31, 32), Rgb(33, 34, 35), Rgb(36, 37, 38)}},
        {{Rgb(41, 42, 43), Rgb(44, 45, 46), Rgb(47, 48, 49)},
         {Rgb(50, 51, 52), Rgb(53, 54, 55), Rgb(56, 57, 58)}},
    };
    DcmData* d = LoadImage(ColourImage(frames));
    ASSERT_NE(d, nullptr);
    // The preparation hands frames 2 and 3 over (the identity window applies), once or more.
    for (int f : {2, 3, 3})
        GetPreparationBitmap().PrepareColourFrame(f, d);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    CDIBWrapper second;
    ASSERT_TRUE(second.Attach(d, 1));
    // Bitmap order: frame f's bottom-left pixel first, blue first.
    for (int f = 1; f <= 3; ++f) {
        const BYTE* p = PixelsOf(*d).StoredFrames().GetFrame(f);
        const int bottomLeft = frames[std::size_t(f - 1)][1][0];
        EXPECT_EQ(p[0], bottomLeft & 0xFF) << "frame " << f;
        EXPECT_EQ(p[2], bottomLeft >> 16) << "frame " << f;
    }
    ASSERT_TRUE(w.SetFrame(3));
    EXPECT_EQ(w.GetBits()[0], frames[2][1][0] & 0xFF);
}

// Colour frames read on demand while the window is not the identity are left in the file's order by the
// preparation; the view puts them in bitmap order when it shows them, and turns them like the others.
TEST_F(DibWrapperTest, ColourFramesLeftByThePreparationAreConvertedWhenShown) {
    const std::vector<Grid> frames = {
        {{Rgb(0, 0, 255), Rgb(128, 0, 0)}, {Rgb(255, 255, 0), Rgb(0, 128, 0)}},
        {{Rgb(255, 0, 0), Rgb(0, 128, 255)}, {Rgb(0, 0, 0), Rgb(128, 128, 128)}},
    };
    const std::string path = Put("colour.dcm", ImageFile(ColourImage(frames)));
    cFMM file;
    const std::unique_ptr<DcmData> owner = OpenWithFirstFrame(path, file);
    ASSERT_NE(owner, nullptr);
    DcmData* d = owner.get();
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    w.SetWindowLevel(128, 128);
    d->m_fileWindowCenterValue = 128; // a window of the file's: the preparation's rule does not apply
    d->m_fileWindowWidthValue = 128;
    ASSERT_EQ(LoadFrame(*d, 2, &file, nullptr, nullptr, 0), 1);
    EXPECT_EQ(PixelsOf(*d).StoredFrames().GetFrame(2)[0], 255) << "frame 2 is still in the file's order";
    ASSERT_TRUE(w.RotateLeft(TRUE));
    ASSERT_TRUE(w.SetFrame(2));
    // Frame 2 turned left: its file top-right pixel (0,128,255) is at the view's top-left, the start of the
    // last (top) row of the bottom-up buffer; 128 maps to 128 and 255 to 255 in this window.
    const BYTE* bits = w.GetBits();
    EXPECT_EQ(bits[8 + 0], 255); // blue
    EXPECT_EQ(bits[8 + 1], 128); // green
    EXPECT_EQ(bits[8 + 2], 0);   // red
}

// The window drag: steps of the original width / 1000, at least 1; the width never below 3; a drag that
// changes nothing leaves the bits alone.
TEST_F(DibWrapperTest, WindowDragFollowsTheMouse) {
    const struct {
        int originalWidth, centre, width;
        int x0, y0, x1, y1;
        BOOL changed;
        int expectedCentre, expectedWidth;
    } cases[] = {
        {400, 100, 200, 0, 0, 5, 7, TRUE, 107, 205},  {4500, 100, 200, 10, 10, 12, 9, TRUE, 96, 208},
        {400, 100, 200, 10, 0, 0, 0, TRUE, 100, 190}, {400, 100, 5, 10, 0, 0, 0, TRUE, 100, 3},
        {400, 100, 3, 10, 4, 0, 4, FALSE, 100, 3},    {400, 100, 200, 3, 3, 3, 3, FALSE, 100, 200},
    };
    DcmData* d = LoadImage(GreyImage(2, 3, 2));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.originalWidth) + " " + std::to_string(c.width));
        d->m_fileWindowWidth = c.originalWidth;
        w.SetWindowLevel(c.width, c.centre);
        const std::vector<BYTE> before(w.GetBits(), w.GetBits() + 8);
        EXPECT_EQ(w.DragWindowLevel(c.x0, c.y0, c.x1, c.y1, 2), c.changed);
        EXPECT_EQ(w.GetWindowCenter(), c.expectedCentre);
        EXPECT_EQ(w.GetWindowWidth(), c.expectedWidth);
        if (!c.changed) {
            EXPECT_EQ(std::vector<BYTE>(w.GetBits(), w.GetBits() + 8), before);
        } else {
            EXPECT_EQ(w.GetCurrentFrame(), 2);
        }
    }
    CDIBWrapper empty;
    EXPECT_FALSE(empty.DragWindowLevel(0, 0, 5, 5, 1));
}

// The window reset: the file's window, else the original one, recorded the first time.
TEST_F(DibWrapperTest, WindowResetTakesTheFileOrOriginalWindow) {
    const double kUnset = DcmData::kUnset;
    const struct {
        const char* name;
        double fileCentre, fileWidth;
        int originalCentre, originalWidth;
        int expectedCentre, expectedWidth, expectedOriginalCentre;
    } cases[] = {
        {"file window", 40.7, -12.9 + 400, 9, 9, 40, 387, 9},
        {"original unknown", kUnset, kUnset, DcmData::kUnset, DcmData::kUnset, 70, 80, 70},
        {"original known", kUnset, kUnset, 15, 25, 15, 25, 15},
    };
    DcmData* d = LoadImage(GreyImage(2, 3, 1));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d->m_fileWindowCenterValue = c.fileCentre;
        d->m_fileWindowWidthValue = c.fileWidth;
        d->m_fileWindowCenter = c.originalCentre;
        d->m_fileWindowWidth = c.originalWidth;
        PixelsOf(*d).SetDisplayWindow(70, 80);
        w.ResetWindowLevel();
        EXPECT_EQ(w.GetWindowCenter(), c.expectedCentre);
        EXPECT_EQ(w.GetWindowWidth(), c.expectedWidth);
        EXPECT_EQ(d->m_fileWindowCenter, c.expectedOriginalCentre);
    }
    // The reset window is what an orientation reset brings back.
    PixelsOf(*d).SetDisplayWindow(1, 2);
    w.ResetOrientation();
    EXPECT_EQ(w.GetWindowCenter(), 15);
    EXPECT_EQ(w.GetWindowWidth(), 25);
}

TEST_F(DibWrapperTest, InvertComplementsTheBitsAndTheFlag) {
    DcmData* d = LoadImage(BlackWhiteImage({{{1, 0, 1}, {0, 0, 0}}}));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    const std::vector<BYTE> before(w.GetBits(), w.GetBits() + 8);
    EXPECT_EQ(w.Invert(), 8);
    EXPECT_EQ(PixelsOf(*d).GetInvert(), 1);
    EXPECT_EQ(w.GetBits()[4], 0);
    EXPECT_EQ(w.GetBits()[0], 255);
    EXPECT_EQ(w.Invert(), 8);
    EXPECT_EQ(std::vector<BYTE>(w.GetBits(), w.GetBits() + 8), before);
    // The remembered state moves alone.
    w.ToggleInvert();
    EXPECT_TRUE(w.GetInvertState());
    EXPECT_EQ(PixelsOf(*d).GetInvert(), 0);
}

// SetFrame: only another frame of a multi-frame image; a frame the dataset cannot give changes nothing.
TEST_F(DibWrapperTest, SetFrameChangesOnlyWhenTheFrameCanBeShown) {
    DcmData* d = LoadImage(GreyImage(2, 3, 2));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    const BYTE* bits = w.GetBits();
    EXPECT_FALSE(w.SetFrame(1));
    EXPECT_FALSE(w.SetFrame(9));
    EXPECT_EQ(w.GetCurrentFrame(), 1);
    EXPECT_EQ(w.GetBits(), bits);
    EXPECT_TRUE(w.SetFrame(2));
    EXPECT_TRUE(w.RefreshFrame(1));
    EXPECT_EQ(w.GetCurrentFrame(), 1);

    DcmData* single = nullptr;
    ASSERT_NE(LoadDicomImage(Put("one.dcm", ImageFile(GreyImage(2, 3, 1))).c_str(), &single, 1, nullptr,
                             nullptr, 1),
              nullptr);
    std::unique_ptr<DcmData> owner(single);
    CDIBWrapper one;
    ASSERT_TRUE(one.Attach(single, 0));
    EXPECT_FALSE(one.SetFrame(2));
}

// The pending view: the invert flag follows the remembered state; without pending state nothing turns;
// otherwise the labels are restored and moved with the picture, and the layer with it.
TEST_F(DibWrapperTest, PendingOrientationReplacesTheView) {
    DcmData* d = LoadImage(GreyImage(2, 3, 1));
    ASSERT_NE(d, nullptr);
    std::strcpy(d->m_labelLeft, "R");
    std::strcpy(d->m_labelRight, "L");
    std::strcpy(d->m_labelTop, "A");
    std::strcpy(d->m_labelBottom, "P");
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    CTextManager texts;
    texts.SetTextsFromDataset(d);

    w.ToggleInvert();
    EXPECT_FALSE(w.ApplyPendingOrientation(&texts, nullptr));
    EXPECT_EQ(PixelsOf(*d).GetInvert(), 1);
    EXPECT_TRUE(w.GetInvertState());

    w.SetPendingOrientation("LTRB");
    EXPECT_STREQ(w.GetPendingOrientation(), "IIII") << "the current state is not pending";
    ASSERT_TRUE(w.RotateRight(TRUE));
    w.SetOrientation("BLTR");
    texts.TransformOrientationLabels(CTextManager::LABELS_ROTATE_RIGHT);

    RecordingLayer layer(CRect(0, 0, 3, 2));
    layer.m_rect = CRect(0, 0, 2, 3); // the layer sees the turned image
    w.SetPendingOrientation("TRBL");
    ASSERT_TRUE(w.ApplyPendingOrientation(&texts, &layer));
    EXPECT_STREQ(w.GetOrientation(), "TRBL");
    EXPECT_STREQ(w.GetPendingOrientation(), "IIII");
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "TRBL");
    EXPECT_EQ(StoredGrey(*d, 1), ViewOf(GreyGrid(1, 2, 3), "TRBL"));
    // A left turn shows the file's top edge (A) at the left and its right edge (L) at the top.
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), "A");
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_TOP), "L");
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_RIGHT), "P");
    EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_BOTTOM), "R");
    // Back from "BLTR" (a left turn), then to "TRBL" (another).
    EXPECT_EQ(layer.m_calls, (std::vector<std::string>{"RL 1 2", "RL 1 2"}));
    EXPECT_EQ(w.GetHeight(), 3);

    // An unknown pending text is dropped without touching the picture.
    w.SetPendingOrientation("QQQQ");
    EXPECT_FALSE(w.ApplyPendingOrientation(&texts, nullptr));
    EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "TRBL");
    EXPECT_STREQ(w.GetPendingOrientation(), "IIII");

    // The reset: not inverted, "LTRB", the picture as the file holds it.
    w.ResetOrientation();
    EXPECT_STREQ(w.GetOrientation(), "LTRB");
    EXPECT_EQ(PixelsOf(*d).GetInvert(), 0);
    EXPECT_EQ(StoredGrey(*d, 1), GreyGrid(1, 2, 3));
}

// A new image takes the view of the one before: the engine attaches it, fills its texts, then applies the
// pending view without handing the texts over. The texts linked to the bitmap follow the pixels in every
// state, the reset brings them back with the picture, and an unlinked manager is left alone.
TEST_F(DibWrapperTest, CarriedOverOrientationTurnsTheLinkedLetters) {
    for (const char* state : kStates) {
        SCOPED_TRACE(state);
        DcmData* d = LoadImage(GreyImage(2, 3, 1));
        ASSERT_NE(d, nullptr);
        SetEdgeLetters(*d);
        CTextManager texts, other;
        CDIBWrapper w;
        w.SetTextManager(&texts);
        ASSERT_TRUE(w.Attach(d, 1));
        w.SetPendingOrientation(state);
        texts.SetTextsFromDataset(d);
        other.SetTextsFromDataset(d);
        EXPECT_EQ(w.ApplyPendingOrientation(nullptr, nullptr), std::string(state) != "LTRB");
        EXPECT_STREQ(PixelsOf(*d).GetOrientation(), state);
        EXPECT_EQ(StoredGrey(*d, 1), ViewOf(GreyGrid(1, 2, 3), state));
        ExpectLettersFollowPixels(texts, *d, 2, 3);
        EXPECT_STREQ(other.GetText(CTextManager::SLOT_LABEL_LEFT), "R");

        w.ResetOrientation();
        EXPECT_STREQ(texts.GetText(CTextManager::SLOT_LABEL_LEFT), "R");
        ExpectLettersFollowPixels(texts, *d, 2, 3);
        w.SetTextManager(nullptr);
    }
}

// Transforms 7 and 8 give the layer's mirror the turned rectangle.
TEST_F(DibWrapperTest, LayerFollowsTheTransformSteps) {
    const struct {
        int transform;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"FV 5 2"}},           {1, {"FV 5 2", "RR 9 3"}}, {4, {"FH 5 2", "RR 9 3"}},
        {6, {"FV 5 2", "FH 5 2"}}, {7, {"RL 9 3", "FV 2 5"}}, {8, {"RL 9 3", "FH 2 5"}},
    };
    DcmData* d = LoadImage(GreyImage(2, 3, 1));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transform);
        RecordingLayer layer(CRect(0, 0, 10, 4));
        ASSERT_TRUE(w.ApplyOrientationTransform(c.transform, nullptr, &layer));
        EXPECT_EQ(layer.m_calls, c.calls);
    }
}

TEST_F(DibWrapperTest, AttachRefusesWhatCannotBeShown) {
    CDIBWrapper w;
    EXPECT_FALSE(w.Attach(nullptr, 0));
    DcmData empty;
    EXPECT_FALSE(w.Attach(&empty, 0)) << "no frame, no display buffer";
    EXPECT_EQ(w.GetBits(), nullptr);
    EXPECT_FALSE(w.Paint(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(w.Invert(), 0);
    EXPECT_FALSE(w.RefreshFrame(1));

    // Rows and columns that claim more pixels than the stored frames hold: nothing is shown or turned, and
    // no byte beyond the frames is read or written.
    const struct { WORD rows, columns; } lies[] = {{65535, 65535}, {3, 3}, {2, 4}};
    for (const auto& c : lies) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        DcmData* d = LoadImage(GreyImage(2, 3, 2));
        ASSERT_NE(d, nullptr);
        d->m_rows = c.rows;
        d->m_columns = c.columns;
        CDIBWrapper view;
        EXPECT_FALSE(view.Attach(d, 1));
        EXPECT_FALSE(view.RotateRight(TRUE));
        EXPECT_FALSE(view.FlipHorizontal(TRUE));
        EXPECT_STREQ(PixelsOf(*d).GetOrientation(), "LTRB");
        d->m_rows = 2;
        d->m_columns = 3;
        EXPECT_EQ(StoredGrey(*d, 2), GreyGrid(2, 2, 3));
    }
}

// A dataset the wrapper owns is deleted exactly once: by the next attach or by the wrapper's end; an
// attached one is only borrowed. The sanitizer build turns a leak or a double delete into a failure.
TEST_F(DibWrapperTest, OwnedDatasetIsDeletedOnceAndABorrowedOneNever) {
    DcmData borrowed;
    {
        CDIBWrapper w;
        w.AttachOwned(std::make_unique<DcmData>(),
                      1);       // empty: the picture fails, the dataset is taken all the same
        w.Attach(&borrowed, 1); // deletes the owned one
    }
    {
        CDIBWrapper w;
        auto owned = std::make_unique<DcmData>();
        DcmData* same = owned.get();
        w.AttachOwned(std::move(owned), 1);
        w.Attach(same, 1); // the same dataset again: kept, not deleted
    } // deleted with the wrapper
    EXPECT_EQ(borrowed.GetNumberOfFrames(), 1);
}
