// The window kernels on tiny frames: the integer window rule for each output depth, inversion, the edges
// of the window, fractional and degenerate windows, the output layouts, shutters and subtraction; the
// checked views; and the SSE2 path against the scalar rule on random frames and windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dicomlib/CFrameBufferList.h"
#include "pixels/WindowKernels.h"

namespace {

// Wraps the samples without row padding, so the stride equals the columns; the stride counts
// samples while the last argument counts bytes. The view refers to the vector's storage, so the
// vector must outlive it and must not be resized meanwhile.
ConstImageView Frame(const std::vector<int16_t>& samples, uint32_t rows, uint32_t columns) {
    return ConstImageView::Make(SampleFormat::S16, columns, rows, columns,
                                reinterpret_cast<const BYTE*>(samples.data()), samples.size() * 2);
}

// Arguments for a plain window of `source` into `out` (samples of Out, rows `stride` apart).
template <class Out>
WindowKernelArgs PlainArgs(const std::vector<int16_t>& source, uint32_t rows, uint32_t columns, double centre,
                           double width, int depth, std::vector<Out>& out, uint64_t stride) {
    // The other tests start from these arguments and change single fields, so everything set here
    // must describe one consistent frame. `out` needs at least (rows - 1) x stride + columns
    // samples.
    WindowKernelArgs a;
    WindowBounds b;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the arguments.
    EXPECT_TRUE(ComputeWindowBounds(centre, width, depth, b));
    a.source = Frame(source, rows, columns);
    a.lower = b.lower;
    a.upper = b.upper;
    a.slope = b.slope;
    // Widened before multiplying, so the product is not taken in 32 bits.
    a.pixelCount = uint64_t{rows} * columns;
    a.rows = rows;
    a.columns = columns;
    // Applies to the output alone; the source view is unpadded. The output view below must be made
    // with the same stride, or the kernel refuses the arguments.
    a.rowStride = stride;
    a.mode = WINDOW_MODE_PLAIN;
    // The sample format follows from the element type, so callers must pair uint16_t with depths
    // above 8 and uint8_t with the rest.
    a.output = ImageView::Make(sizeof(Out) == 1 ? SampleFormat::U8 : SampleFormat::U16, columns, rows, stride,
                               reinterpret_cast<BYTE*>(out.data()), out.size() * sizeof(Out));
    a.outputDepth = depth;
    return a;
}

// A window and parallel lists: entry i of both expected lists belongs to input i. For inversion M
// is the top value of the depth: with 12 bits M is 4093, so 2036 becomes 4093 - 2036 = 2057.
struct WindowCase {
    const char* name;
    double centre;
    double width;
    int depth;
    std::vector<int> input;
    std::vector<int> expected;         // not inverted
    std::vector<int> expectedInverted; // M - w
};

// Keeps ctest's listing readable: the case's name instead of its bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// Worked out from the rule: lower = trunc(c - w/2 + 0.5), upper = trunc(c + w/2 + 0.5),
// slope = trunc(M x 1024 / w), w = ((v - lower) x slope) >> 10 held at most M.
const std::vector<WindowCase> kWindowCases = {
    // lower -159, upper 240, slope 652: 40 gives (199 x 652) >> 10 = 126, 240 gives 254.
    {"c40w400_8bit",
     40,
     400,
     8,
     {-32768, -160, -159, 40, 240, 241, 32767},
     {0, 0, 0, 126, 254, 255, 255},
     {255, 255, 255, 129, 1, 0, 0}},
    {"c40w400_9bit", 40, 400, 9, {-160, 40, 240, 241}, {0, 253, 507, 509}, {509, 256, 2, 0}},
    // slope 10478; the top is 4093, not 4095.
    {"c40w400_12bit",
     40,
     400,
     12,
     {-32768, -160, -159, 40, 240, 241, 32767},
     {0, 0, 0, 2036, 4082, 4093, 4093},
     {4093, 4093, 4093, 2057, 11, 0, 0}},
    {"c40w400_16bit",
     40,
     400,
     16,
     {-32768, -160, 40, 240, 241, 32767},
     {0, 0, 32602, 65368, 65533, 65533},
     {65533, 65533, 32931, 165, 0, 0}},
    // Fractional file window: lower 0, upper 81 (81.15), slope 3251; at 81 the product gives 257, which must
    // not wrap to 1.
    {"c40.5w80.3_8bit",
     40.5,
     80.3,
     8,
     {-1, 0, 79, 80, 81, 82},
     {0, 0, 250, 253, 255, 255},
     {255, 255, 5, 2, 0, 0}},
    {"c40.5w80.3_12bit",
     40.5,
     80.3,
     12,
     {-1, 0, 80, 81, 82},
     {0, 0, 4077, 4093, 4093},
     {4093, 4093, 16, 0, 0}},
    {"c40.5w80.3_16bit", 40.5, 80.3, 16, {80, 81, 82}, {65288, 65533, 65533}, {245, 0, 0}},
    // Windows narrower than 8.
    {"width1", 100, 1, 8, {99, 100, 101, 102}, {0, 0, 255, 255}, {255, 255, 0, 0}},
    {"width2", 100, 2, 8, {98, 99, 100, 101, 102}, {0, 0, 127, 255, 255}, {255, 255, 128, 0, 0}},
    {"width3", 0, 3, 8, {-2, -1, 0, 1, 2, 3}, {0, 0, 85, 170, 255, 255}, {255, 255, 170, 85, 0, 0}},
    {"width0.5", 10, 0.5, 8, {9, 10, 11}, {0, 0, 255}, {255, 255, 0}},
    // A negative width gives a step at upper; no crash.
    {"negativeWidth", 0, -100, 8, {-50, -49, -48, 100}, {0, 0, 255, 255}, {255, 255, 0, 0}},
    // Bounds beyond the 16-bit samples.
    {"lowerBelowSamples",
     -40000,
     100000,
     8,
     {-32768, 0, 10000, 10001},
     {111, 175, 195, 255},
     {144, 80, 60, 0}},
    {"windowBelowSamples", -50000, 10, 8, {-32768, 0, 32767}, {255, 255, 255}, {0, 0, 0}},
    {"windowAboveSamples", 50000, 10, 8, {-32768, 0, 32767}, {0, 0, 0}, {255, 255, 255}},
    {"hugeWidth", 0, 1e12, 8, {-32768, 0, 32767}, {0, 0, 0}, {255, 255, 255}},
    {"identity", 127, 255, 8, {0, 1, 128, 255, 256}, {0, 1, 128, 255, 255}, {255, 254, 127, 0, 0}},
};

// Runs one case on a frame of the inputs repeated five times (so the vector path takes part) through both
// paths; both must give the expected samples.
template <class Out> void RunCase(const WindowCase& c, bool inverted, KernelPath path) {
    // The frame is a single row. Seven inputs give 35 pixels and three give 15, so an input turns
    // up at several offsets within a vector block and in the tail after it.
    const std::vector<int>& expected = inverted ? c.expectedInverted : c.expected;
    constexpr int kRepeat = 5;
    std::vector<int16_t> source;
    for (int k = 0; k < kRepeat; ++k)
        for (int v : c.input)
            source.push_back(static_cast<int16_t>(v));
    const auto columns = static_cast<uint32_t>(source.size());
    // Filled with a marker, so that a pixel the kernel skipped is unlikely to pass as a correct
    // one.
    std::vector<Out> out(columns, 0x5A);
    WindowKernelArgs a = PlainArgs(source, 1, columns, c.centre, c.width, c.depth, out, columns);
    a.inverted = inverted;
    // A failed assertion leaves this function only; the caller goes on with the next path or
    // inversion.
    ASSERT_TRUE(RunWindowKernel(a, path));
    for (uint32_t i = 0; i < columns; ++i)
        EXPECT_EQ(out[i], expected[i % c.input.size()])
            << "input " << source[i] << (inverted ? " inverted" : "");
}

class WindowRule : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRule, GivesTheIntegerWindowOnEveryPath) {
    const WindowCase& c = GetParam();
    // RunCase indexes the expected lists by input position, so a list that is too short would be
    // read past its end.
    ASSERT_EQ(c.input.size(), c.expected.size());
    ASSERT_EQ(c.input.size(), c.expectedInverted.size());
    for (bool inverted : {false, true}) {
        for (KernelPath path : {KernelPath::Auto, KernelPath::Scalar}) {
            // The element type decides the format of the output view, and a depth above 8 does not
            // fit 8-bit samples.
            if (c.depth > 8)
                RunCase<uint16_t>(c, inverted, path);
            else
                RunCase<uint8_t>(c, inverted, path);
        }
    }
}

// GoogleTest accepts letters, digits and underscores in a parameter name, so the dots are
// replaced: "c40.5w80.3_8bit" becomes "c40_5w80_3_8bit". Names must also stay distinct after this
// change.
INSTANTIATE_TEST_SUITE_P(Cases, WindowRule, ::testing::ValuesIn(kWindowCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '.')
            ch = '_';
    return name;
});

// Checks the numbers the kernels work from. For 40 / 400 the lower bound is -159.5 cut toward
// zero, where rounding down would give -160, and the slope is 255 x 1024 / 400 = 652.8, cut to
// 652.
TEST(WindowBounds, AreComputedInDoubleAndTruncatedTowardZero) {
    WindowBounds b;
    ASSERT_TRUE(ComputeWindowBounds(40, 400, 8, b));
    EXPECT_EQ(b.lower, -159); // -159.5
    EXPECT_EQ(b.upper, 240);
    EXPECT_EQ(b.slope, 652);
    EXPECT_EQ(b.maximum, 255);
    ASSERT_TRUE(ComputeWindowBounds(40, 400, 3, b));
    EXPECT_EQ(b.maximum, 255); // any depth below 9 gives 8-bit output
    // A negative width puts the bounds in reverse order, lower 50 and upper -49. The slope becomes
    // 0 instead of negative, which is what leaves a plain step at upper.
    ASSERT_TRUE(ComputeWindowBounds(0, -100, 8, b));
    EXPECT_EQ(b.slope, 0);
    // A tiny width would give a slope far beyond 32 bits. It is held at M x 1024, which already
    // takes one step above lower to the full value.
    ASSERT_TRUE(ComputeWindowBounds(0, 1e-9, 8, b));
    EXPECT_EQ(b.slope, 255 * 1024);
    // A huge centre is held at the limit rather than converted, since converting a double outside
    // the integer's range is undefined in C++.
    ASSERT_TRUE(ComputeWindowBounds(1e300, 1, 16, b));
    EXPECT_EQ(b.lower, kWindowBoundLimit);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Refused input: a width of zero would be a division by zero, a NaN or an infinity yields no
    // usable bounds, and 16 is the greatest depth.
    EXPECT_FALSE(ComputeWindowBounds(40, 0, 8, b));
    EXPECT_FALSE(ComputeWindowBounds(nan, 400, 8, b));
    EXPECT_FALSE(ComputeWindowBounds(40, inf, 8, b));
    EXPECT_FALSE(ComputeWindowBounds(40, 400, 17, b));
}

// Conversion of a double that does not fit an int is undefined in C++, so values beyond either end
// stick to that end and NaN becomes 0. The rows just inside, such as 2147483646.9, show that
// holding starts no earlier than needed.
TEST(WindowValue, IsTruncatedTowardZeroAndHeldIn32Bits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {40.9, 40},
        {-40.9, -40},
        {-0.5, 0},
        {nan, 0},
        {2147483646.9, 2147483646},
        {2147483647.0, INT32_MAX},
        {1e300, INT32_MAX},
        {inf, INT32_MAX},
        {-2147483647.9, -2147483647},
        {-2147483648.0, INT32_MIN},
        {-1e300, INT32_MIN},
        {-inf, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncatedWindowValue(c.value), c.expected) << c.value;
}

// The rule changes between 8 and 9 bits: 8 gives 256 - 1 = 255, while 9 gives 512 - 3 = 509 and 12
// gives 4096 - 3 = 4093.
TEST(MaxPixelValue, IsTwoToTheNMinusOneUpTo8AndMinusThreeFrom9) {
    const struct {
        BYTE depth;
        double expected;
    } cases[] = {{1, 1}, {7, 127}, {8, 255}, {9, 509}, {12, 4093}, {16, 65533}};
    // The depth is printed as an int, because a BYTE would go to the stream as a character.
    for (const auto& c : cases)
        EXPECT_EQ(MaxPixelValue(c.depth), c.expected) << int{c.depth};
}

// Uses a stride wider than the row, so a kernel that treats the output as one continuous run would
// write into the gap.
TEST(WindowKernel, PaddedOutputLeavesTheSamplesBeyondEachRowUntouched) {
    // Rows of 3 written 5 apart; identity window 127 / 255.
    const std::vector<int16_t> source = {1, 2, 3, 4, 5, 6};
    for (int depth : {8, 12}) {
        if (depth == 8) {
            // Eight samples are 5 for the first row with its padding and 3 for the second; the
            // last row needs none. The marker in the gap must survive.
            std::vector<uint8_t> out(8, 0xAB);
            WindowKernelArgs a = PlainArgs(source, 2, 3, 127, 255, 8, out, 5);
            ASSERT_TRUE(RunWindowKernel(a));
            EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 0xAB, 0xAB, 4, 5, 6}));
        } else {
            std::vector<uint16_t> out(8, 0xABCD);
            // Centre 0 and width 1 give lower 0 and upper 1. Sample 1 reaches 4093 through the
            // slope and 2 to 6 lie above upper, so the whole picture is at the top value.
            WindowKernelArgs a = PlainArgs(source, 2, 3, 0, 1, 12, out, 5);
            ASSERT_TRUE(RunWindowKernel(a));
            EXPECT_EQ(out, (std::vector<uint16_t>{4093, 4093, 4093, 0xABCD, 0xABCD, 4093, 4093, 4093}));
        }
    }
}

// The shutter acts after inversion: a covered pixel is 0 in both cases, whereas inverting last
// would turn it white. Uncovered pixels hold 128, or 255 - 128 = 127 when inverted.
TEST(WindowKernel, PixelsUnderTheShutterAreBlackInvertedOrNot) {
    std::vector<int16_t> source(20, 128);
    std::vector<uint8_t> shutter(20, 255);
    // Zero covers a pixel and 255 leaves it open. The first, an inner and the last pixel are
    // covered, so both ends of the frame are tested.
    shutter[0] = shutter[7] = shutter[19] = 0;
    for (bool inverted : {false, true}) {
        for (KernelPath path : {KernelPath::Auto, KernelPath::Scalar}) {
            std::vector<uint8_t> out(20, 0x5A);
            WindowKernelArgs a = PlainArgs(source, 4, 5, 127, 255, 8, out, 5);
            a.inverted = inverted;
            a.shutterFlag = 1;
            a.shutterMask = ConstImageView::Make(SampleFormat::U8, 5, 4, 5, shutter.data(), shutter.size());
            ASSERT_TRUE(RunWindowKernel(a, path));
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(out[i], shutter[i] ? (inverted ? 127 : 128) : 0) << i;
        }
    }
}

// The wrap matters: -30000 - 30000 = -60000, plus 65536, is 5536 and gives white, while a
// saturating subtraction would stop at -32768 and give black. The last two differences are -100,
// below the window, and give 0.
TEST(WindowKernel, SubtractionWindowsTheDifferenceTakenTo16Bits) {
    // Centre 0, width 100: lower -49, upper 50, slope 2611. 1000 - 990 gives (59 x 2611) >> 10 = 150;
    // -30000 - 30000 wraps to 5536, above the window.
    std::vector<int16_t> live = {1000, -30000, 0, 1000};
    std::vector<int16_t> mask = {990, 30000, 100, 1100};
    for (KernelPath path : {KernelPath::Auto, KernelPath::Scalar}) {
        std::vector<uint8_t> out(4, 0);
        WindowKernelArgs a = PlainArgs(live, 1, 4, 0, 100, 8, out, 4);
        // Emptied to show that subtraction works from `live` and `mask` and does not need
        // `source`.
        a.source = {};
        a.mode = WINDOW_MODE_SUBTRACTION;
        a.live = Frame(live, 1, 4);
        a.mask = Frame(mask, 1, 4);
        ASSERT_TRUE(RunWindowKernel(a, path));
        EXPECT_EQ(out, (std::vector<uint8_t>{150, 255, 0, 0}));
    }
}

// The shift is taken from the output position, so a negative shift1 reads further right in the
// mask. Positions outside the frame are held at the nearest row or column, which keeps each read
// inside the mask.
TEST(WindowKernel, ShiftedSubtractionReadsTheMaskWithinTheFrame) {
    // Live 100 everywhere, mask(r, c) = 10 r + c, identity window: the output is 100 - mask(r', c').
    const std::vector<int16_t> live(9, 100);
    // The tens digit is the row and the units digit the column, so each output value tells which
    // mask pixel was read: 100 - 79 = 21 is row 2, column 1.
    const std::vector<int16_t> mask = {0, 1, 2, 10, 11, 12, 20, 21, 22};
    const struct {
        float shift1; // columns
        float shift2; // rows
        std::vector<uint8_t> expected;
    } cases[] = {
        // c' = trunc(c + 1.5) = 1, 2, 3 -> 2; r' = trunc(r - 1.2) = -1 -> 0, 0, 0.
        {-1.5f, 1.2f, {99, 98, 98, 99, 98, 98, 99, 98, 98}},
        // c' = trunc(c - 0.7) = 0, 0, 1; r' = trunc(r + 1.2) = 1, 2, 3 -> 2.
        {0.7f, -1.2f, {90, 90, 89, 80, 80, 79, 80, 80, 79}},
        // A NaN shift reads row or column 0.
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, {100, 100, 100, 90, 90, 90, 80, 80, 80}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(9, 0);
        WindowKernelArgs a = PlainArgs(live, 3, 3, 127, 255, 8, out, 3);
        a.source = {};
        a.mode = WINDOW_MODE_SHIFTED_SUBTRACTION;
        a.live = Frame(live, 3, 3);
        a.mask = Frame(mask, 3, 3);
        a.shift1 = c.shift1;
        a.shift2 = c.shift2;
        ASSERT_TRUE(RunWindowKernel(a));
        EXPECT_EQ(out, c.expected) << c.shift1 << " " << c.shift2;
    }
}

// Each row damages one aspect of arguments that were accepted a moment before. The refusal has to
// come before the first write, so a caller's picture stays intact.
TEST(WindowKernel, RefusesArgumentsThatDoNotDescribeTheFrameAndWritesNothing) {
    const std::vector<int16_t> source(6, 100);
    const struct {
        const char* name;
        // A plain function pointer; the lambdas convert to it because they capture nothing.
        void (*spoil)(WindowKernelArgs&);
    } cases[] = {
        {"no source", [](WindowKernelArgs& a) { a.source = {}; }},
        {"subtraction without mask",
         [](WindowKernelArgs& a) {
             // The mode comes with a valid `live`, so the absent `mask` is the one thing left to
             // refuse.
             a.mode = WINDOW_MODE_SUBTRACTION;
             a.live = a.source;
         }},
        {"unknown mode", [](WindowKernelArgs& a) { a.mode = 7; }},
        {"rows differ",
         [](WindowKernelArgs& a) {
             // The pixel count is changed along with the rows, 3 x 3 = 9, so the arguments agree
             // among themselves and the conflict is with the views.
             a.rows = 3;
             a.pixelCount = 9;
         }},
        {"pixel count", [](WindowKernelArgs& a) { a.pixelCount = 7; }},
        {"stride differs", [](WindowKernelArgs& a) { a.rowStride = 4; }},
        {"depth 0", [](WindowKernelArgs& a) { a.outputDepth = 0; }},
        {"16-bit depth, 8-bit view", [](WindowKernelArgs& a) { a.outputDepth = 12; }},
        {"depth 17", [](WindowKernelArgs& a) { a.outputDepth = 17; }},
        {"slope above M x 1024", [](WindowKernelArgs& a) { a.slope = 255 * 1024 + 1; }},
        {"negative slope", [](WindowKernelArgs& a) { a.slope = -1; }},
        {"bound out of range", [](WindowKernelArgs& a) { a.lower = -kWindowBoundLimit - 1; }},
        {"shutter without mask", [](WindowKernelArgs& a) { a.shutterFlag = 1; }},
        {"mask of another size",
         [](WindowKernelArgs& a) {
             // A valid view of 2 x 3 where the frame is 3 x 2. It has the same 6 pixels, so
             // comparing the count instead of each side would miss it. The output bytes serve
             // merely as storage.
             a.shutterFlag = 1;
             a.shutterMask = ConstImageView::Make(SampleFormat::U8, 2, 3, 2, a.output.Bytes(), 6);
         }},
        {"mask of three samples per pixel",
         [](WindowKernelArgs& a) {
             // Static, because the view is used after the lambda has returned. The size is 2 rows
             // of 9 samples, so the view itself is valid and the refusal is due to its three
             // samples per pixel.
             static const BYTE colour[18] = {};
             a.shutterFlag = 1;
             a.shutterMask = ConstImageView::Make(SampleFormat::U8, 3, 2, 9, colour, sizeof colour, 3);
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(6, 0x5A);
        WindowKernelArgs a = PlainArgs(source, 2, 3, 127, 255, 8, out, 3);
        // Shows that the undamaged arguments are accepted; without this, a refusal below could
        // have some other cause.
        ASSERT_TRUE(RunWindowKernel(a)) << c.name;
        // The accepted run has written 100 everywhere, so the marker must be restored before
        // checking that the refused run writes nothing.
        std::fill(out.begin(), out.end(), 0x5A);
        c.spoil(a);
        EXPECT_FALSE(RunWindowKernel(a)) << c.name;
        EXPECT_EQ(out, std::vector<uint8_t>(6, 0x5A)) << c.name;
    }
}

// The bytes needed are ((height - 1) x stride + width x samples per pixel) x sample size, with no
// padding after the last row: 3 rows of 20 plus 3 makes 63. Most rows sit on such a limit or one
// step past it.
TEST(ImageView, IsCheckedWhenMade) {
    // Aligned so that `block` suits 16-bit samples and `block + 1` certainly does not.
    alignas(4) BYTE block[100] = {};
    const struct {
        const char* name;
        SampleFormat format;
        uint32_t width, height;
        // Counted in samples, while `count` is in bytes. A stride of 2^63 over three rows makes 2
        // x 2^63, which wraps to 0 in 64 bits, so an unchecked product would appear to fit into 64
        // bytes.
        uint64_t stride;
        BYTE* bytes;
        uint64_t count;
        bool valid;
        // Rows that leave this out describe pixels of one sample.
        uint32_t samplesPerPixel = 1;
    } cases[] = {
        {"exact unpadded", SampleFormat::S16, 4, 8, 4, block, 64, true},
        {"exact padded, last row short", SampleFormat::U8, 3, 4, 20, block, 63, true},
        {"one byte short", SampleFormat::S16, 4, 8, 4, block, 63, false},
        {"null bytes", SampleFormat::U8, 1, 1, 1, nullptr, 64, false},
        {"zero width", SampleFormat::U8, 0, 1, 1, block, 64, false},
        {"zero height", SampleFormat::U8, 1, 0, 1, block, 64, false},
        {"stride below width", SampleFormat::U8, 4, 2, 3, block, 64, false},
        {"misaligned samples", SampleFormat::U16, 2, 2, 2, block + 1, 63, false},
        {"stride overflows", SampleFormat::U8, 1, 3, uint64_t{1} << 63, block, 64, false},
        {"width above 2^31 - 1", SampleFormat::U8, 0x80000000u, 1, 0x80000000u, block, UINT64_MAX, false},
        {"rows overflow 64 bits", SampleFormat::U8, 2, 0x7fffffff, UINT64_MAX / 2, block, UINT64_MAX, false},
        // Pixels of several byte components: the stride counts samples.
        {"colour exact, last row short", SampleFormat::U8, 3, 4, 10, block, 39, true, 3},
        {"colour one byte short", SampleFormat::U8, 3, 4, 10, block, 38, false, 3},
        {"stride below a row of pixels", SampleFormat::U8, 3, 2, 8, block, 100, false, 3},
        {"no samples per pixel", SampleFormat::U8, 2, 2, 2, block, 100, false, 0},
        {"seven byte components", SampleFormat::U8, 2, 2, 14, block, 100, true, 7},
        {"eight byte components", SampleFormat::U8, 2, 2, 16, block, 100, false, 8},
        {"16-bit pixels of one sample", SampleFormat::S16, 2, 2, 2, block, 8, true, 1},
        {"16-bit pixels of two samples", SampleFormat::U16, 2, 2, 4, block, 100, false, 2},
    };
    for (const auto& c : cases) {
        // The loop asks for validity and reads no samples through the view, so some rows may claim
        // far more bytes than `block` holds.
        ImageView v =
            ImageView::Make(c.format, c.width, c.height, c.stride, c.bytes, c.count, c.samplesPerPixel);
        EXPECT_EQ(v.IsValid(), c.valid) << c.name;
    }
}

// The SSE2 path against the scalar rule: random frame sizes (odd tails), samples anywhere in 16 bits or
// around the window, windows narrow, wide, fractional, negative or beyond the samples, every flag.
TEST(WindowKernel, VectorPathGivesExactlyTheScalarOutput) {
    // Without SSE2 both runs would take the scalar loop and the comparison would prove nothing.
    if (!UseSse2Kernels())
        GTEST_SKIP() << "no SSE2 path on this processor";
    // The seed is fixed, so a failing run number can be repeated with the same standard library;
    // the distributions may draw different values in another one.
    std::mt19937 rng(20240611u);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int vectorRuns = 0;
    constexpr int kRuns = 4000;
    for (int run = 0; run < kRuns; ++run) {
        const auto rows = static_cast<uint32_t>(uniform(1, 9));
        const auto columns = static_cast<uint32_t>(uniform(1, 45));
        // About half of the runs get 1 to 5 samples of padding.
        const uint64_t stride = columns + (uniform(0, 1) ? uniform(1, 5) : 0);
        const uint64_t pixels = uint64_t{rows} * columns;

        // Three draws in four give a whole centre, the rest a fractional one that may lie well
        // outside the 16-bit range.
        double centre = uniform(0, 3) ? uniform(-33000, 33000) : real(-60000, 60000);
        double width = 0;
        switch (uniform(0, 4)) {
        case 0:
            width = uniform(1, 8);
            break;
        case 1:
            width = real(0.01, 8.0);
            break;
        case 2:
            width = uniform(9, 5000) + (uniform(0, 1) ? 0.5 : 0.0);
            break;
        case 3:
            width = real(5000, 400000);
            break;
        default:
            width = -real(0.5, 2000);
            break;
        }
        // Samples spread over all 16 bits seldom hit a narrow window, so about half of the runs
        // draw them close to it.
        const bool nearWindow = uniform(0, 1);
        auto sample = [&] {
            if (!nearWindow)
                return static_cast<int16_t>(uniform(-32768, 32767));
            // The window reaches half its width to each side. A spread of 0.7 widths plus 3
            // therefore covers the slope, both edges and a little beyond them, even for widths
            // below 1.
            const double v = centre + real(-0.7, 0.7) * std::fabs(width) + real(-3, 3);
            // Held to the 16-bit range before the cast, because converting a double outside it is
            // undefined.
            return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        };
        std::vector<int16_t> first(pixels), second(pixels);
        for (auto& v : first)
            v = sample();
        for (auto& v : second)
            v = static_cast<int16_t>(uniform(-300, 300));
        std::vector<uint8_t> shutter(pixels);
        for (auto& m : shutter)
            m = static_cast<uint8_t>(uniform(0, 3) ? 255 : 0);

        // The exact minimum size, with no padding after the last row, so the output view is
        // refused if the kernel's and the test's idea of the layout part ways.
        std::vector<uint8_t> vectorOut((rows - 1) * stride + columns);
        for (auto& b : vectorOut)
            b = static_cast<uint8_t>(uniform(0, 255));
        // Copied before either run: both outputs start with the same random bytes, so the final
        // comparison covers the padding as well as the pixels.
        std::vector<uint8_t> scalarOut = vectorOut;

        WindowKernelArgs a = PlainArgs(first, rows, columns, centre, width, 8, vectorOut, stride);
        if (uniform(0, 1)) {
            a.source = {};
            a.mode = WINDOW_MODE_SUBTRACTION;
            a.live = Frame(first, rows, columns);
            a.mask = Frame(second, rows, columns);
        }
        a.inverted = uniform(0, 1);
        if (uniform(0, 1)) {
            a.shutterFlag = 1;
            a.shutterMask =
                ConstImageView::Make(SampleFormat::U8, columns, rows, columns, shutter.data(), pixels);
        }
        // Asked once mode, inversion and shutter are set, since the answer is about these complete
        // arguments. A true result adds one.
        vectorRuns += WindowKernelUsesVectorPath(a);
        ASSERT_TRUE(RunWindowKernel(a, KernelPath::Auto));
        // Only the output view is replaced, so both paths see identical input and flags.
        a.output =
            ImageView::Make(SampleFormat::U8, columns, rows, stride, scalarOut.data(), scalarOut.size());
        ASSERT_TRUE(RunWindowKernel(a, KernelPath::Scalar));
        // An assertion, so the first difference ends the test and its message describes the run to
        // look at.
        ASSERT_EQ(vectorOut, scalarOut) << "run " << run << ": centre " << centre << " width " << width << " "
                                        << rows << "x" << columns << " stride " << stride;
    }
    // Most windows fit the 16-bit lanes; the rest fall back to the scalar loop.
    EXPECT_GT(vectorRuns, kRuns / 2);
}

TEST(WindowKernel, TenByTenFrameIsTheSameOnBothPathsFirstAndLastPixelIncluded) {
    if (!UseSse2Kernels())
        GTEST_SKIP() << "no SSE2 path on this processor";
    std::vector<int16_t> source(100);
    // A ramp from -1800 to 99 x 37 - 1800 = 1863, which crosses the whole window. Neither a row of
    // 10 nor the 100 pixels is a multiple of 16, so some pixels are left after full 16-byte
    // blocks.
    for (int i = 0; i < 100; ++i)
        source[i] = static_cast<int16_t>(i * 37 - 1800);
    std::vector<uint8_t> vectorOut(100), scalarOut(100);
    WindowKernelArgs a = PlainArgs(source, 10, 10, 0, 3000, 8, vectorOut, 10);
    // Without this the test would still pass if both runs took the scalar loop.
    ASSERT_TRUE(WindowKernelUsesVectorPath(a));
    ASSERT_TRUE(RunWindowKernel(a, KernelPath::Auto));
    a.output = ImageView::Make(SampleFormat::U8, 10, 10, 10, scalarOut.data(), 100);
    ASSERT_TRUE(RunWindowKernel(a, KernelPath::Scalar));
    EXPECT_EQ(vectorOut, scalarOut);
    EXPECT_EQ(vectorOut.front(), 0);  // -1800 is below lower -1499
    EXPECT_EQ(vectorOut.back(), 255); // 1863 is above upper 1500
}

TEST(WindowKernel, HighBitOffsetDataTakesTheScalarPath) {
    if (!UseSse2Kernels())
        GTEST_SKIP() << "no SSE2 path on this processor";
    std::vector<int16_t> source(64, 0);
    std::vector<uint8_t> out(64);
    WindowKernelArgs a = PlainArgs(source, 8, 8, 0, 100, 8, out, 8);
    // The same arguments qualify for the vector path first, which ties the change below to
    // highBitOffset alone.
    EXPECT_TRUE(WindowKernelUsesVectorPath(a));
    a.highBitOffset = 1;
    EXPECT_FALSE(WindowKernelUsesVectorPath(a));
}

} // namespace
