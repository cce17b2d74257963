// Raw monochrome frames into signed 16-bit bottom-up stored frames: Rescale Slope and Intercept, the Modality
// LUT, the high-bit offset of unsigned data, saturation, the default window, multi-frame images and refused
// sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pixels/DcmDataPipeline.h"
#include "pixels/ModalityLut.h"
#include "pixels/PixelState.h"
#include "tests/pixels/MonochromeFixture.h"

namespace {

enum Kind { U16, S16, U8, S8 };

class RescaleTest : public MonochromeTest {
protected:
    // A one-row image of the given samples of `kind`, converted in one call; the stored samples, or
    // nothing when the conversion failed.
    std::vector<int16_t> ConvertRow(DcmData& d, Kind kind, const std::vector<int>& samples) {
        const auto n = static_cast<WORD>(samples.size());
        Image(d, 1, n, kind == U16 || kind == S16 ? 16 : 8, kind == S16 || kind == S8 ? 1 : 0);
        CFrameBufferList raw;
        switch (kind) {
        case U16:
            Raw(raw, n, std::vector<std::vector<uint16_t>>(1, {samples.begin(), samples.end()}));
            break;
        case S16:
            Raw(raw, n, std::vector<std::vector<int16_t>>(1, {samples.begin(), samples.end()}));
            break;
        case U8:
            Raw(raw, n, std::vector<std::vector<uint8_t>>(1, {samples.begin(), samples.end()}));
            break;
        case S8:
            Raw(raw, n, std::vector<std::vector<int8_t>>(1, {samples.begin(), samples.end()}));
            break;
        }
        return Convert(d, kind, raw, 0, n) ? Stored(d, 1) : std::vector<int16_t>{};
    }
    static int Convert(DcmData& d, Kind kind, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
        switch (kind) {
        case U16:
            return ConvertFramesU16(d, raw, start, end);
        case S16:
            return ConvertFramesS16(d, raw, start, end);
        case U8:
            return ConvertFramesU8(d, raw, start, end);
        case S8:
            return ConvertFramesS8(d, raw, start, end);
        }
        return -1;
    }
    static std::vector<int16_t> Samples(std::initializer_list<int> values) {
        return {values.begin(), values.end()};
    }
};

} // namespace

TEST_F(RescaleTest, ReadRescaleIsDecidedByTheIntercept) {
    struct Case {
        const char* intercept; // null: absent
        const char* slope;
        int32_t state;
        double interceptValue;
        double slopeValue;
    };
    const Case cases[] = {
        {"-1024", "1", 1, -1024.0, 1.0},
        {nullptr, "2", 0, 0.0, 2.0}, // a slope alone is read but not applied
        {"5", nullptr, 1, 5.0, 1.0},
        {" +7.5\\3", "0.5", 1, 7.5, 0.5}, // "%lf" reading: blanks and '+' skipped, first value only
        {"abc", "3", 0, 0.0, 3.0},
        {"nan", "inf", 0, 0.0, 1.0}, // never a rescale that is not finite
        {"", "", 0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intercept ? c.intercept : "(absent)");
        DcmData d;
        if (c.intercept)
            Text(d, 0x0028, 0x1052, c.intercept);
        if (c.slope)
            Text(d, 0x0028, 0x1053, c.slope);
        EXPECT_EQ(ReadRescale(d), c.state);
        EXPECT_DOUBLE_EQ(d.m_rescaleIntercept, c.interceptValue);
        EXPECT_DOUBLE_EQ(d.m_rescaleSlope, c.slopeValue);
    }
}

TEST_F(RescaleTest, ReadRescaleReadsTheElementsOnce) {
    DcmData d;
    EXPECT_EQ(ReadRescale(d), 0);
    Text(d, 0x0028, 0x1052, "10");
    EXPECT_EQ(ReadRescale(d), 0);
    d.m_rescaleState = -1; // as DeleteAllElts leaves it
    EXPECT_EQ(ReadRescale(d), 1);
}

TEST_F(RescaleTest, EachSampleKindWithAndWithoutRescale) {
    struct Case {
        const char* name;
        Kind kind;
        const char* intercept;
        const char* slope;
        std::vector<int> raw;
        std::vector<int16_t> stored;
    };
    const Case cases[] = {
        {"U16 -1024/1", U16, "-1024", "1", {0, 1024, 40000}, Samples({-1024, 0, 32766})},
        {"U16 plain saturates high",
         U16,
         nullptr,
         nullptr,
         {0, 32766, 32767, 65535},
         Samples({0, 32766, 32766, 32766})},
        {"U16 slope without intercept", U16, nullptr, "2", {1, 2, 3}, Samples({1, 2, 3})},
        {"S16 plain", S16, nullptr, nullptr, {-32768, -1, 32767}, Samples({-32768, -1, 32767})},
        {"S16 rescale saturates", S16, "-10", "2", {-20000, 0, 20000}, Samples({-32767, -10, 32766})},
        {"U8 plain", U8, nullptr, nullptr, {0, 128, 255}, Samples({0, 128, 255})},
        {"U8 100/2", U8, "100", "2", {0, 1, 255}, Samples({100, 102, 610})},
        {"S8 plain", S8, nullptr, nullptr, {-128, 0, 127}, Samples({-128, 0, 127})},
        {"S8 -1000/-3", S8, "-1000", "-3", {-128, 0, 127}, Samples({-616, -1000, -1381})},
        {"U16 huge slope", U16, "0", "1e300", {0, 1, 2}, Samples({0, 32766, 32766})},
        {"S16 huge negative slope", S16, "0", "-1e300", {-1, 0, 1}, Samples({32766, 0, -32767})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData d;
        if (c.intercept)
            Text(d, 0x0028, 0x1052, c.intercept);
        if (c.slope)
            Text(d, 0x0028, 0x1053, c.slope);
        EXPECT_EQ(ConvertRow(d, c.kind, c.raw), c.stored);
    }
}

// The product and the intercept are added in double precision, and the sum is truncated toward zero.
TEST_F(RescaleTest, FractionalRescaleTruncatesTheSumTowardZero) {
    struct Case {
        const char* intercept;
        const char* slope;
        std::vector<int> raw;
        std::vector<int16_t> stored;
    };
    const Case cases[] = {
        {"0.7", "0.5", {3, -3, -5, 0}, Samples({2, 0, -1, 0})},       // 2.2, -0.8, -1.8, 0.7
        {"-1024", "0.5", {1, 3, -1}, Samples({-1023, -1022, -1024})}, // -1023.5, -1022.5, -1024.5
        {"-0.5", "1", {0, 1, -1}, Samples({0, 0, -1})},               // -0.5, 0.5, -1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intercept) + "/" + c.slope);
        DcmData d;
        Text(d, 0x0028, 0x1052, c.intercept);
        Text(d, 0x0028, 0x1053, c.slope);
        EXPECT_EQ(ConvertRow(d, S16, c.raw), c.stored);
    }
}

TEST_F(RescaleTest, ConversionConsumesTheRescaleValues) {
    DcmData d;
    Text(d, 0x0028, 0x1052, "-1024");
    Text(d, 0x0028, 0x1053, "2");
    ASSERT_FALSE(ConvertRow(d, U16, {0, 1}).empty());
    EXPECT_EQ(ReadRescale(d), 0);
    EXPECT_EQ(d.m_rescaleIntercept, 0.0);
    EXPECT_EQ(d.m_rescaleSlope, 1.0);
}

TEST_F(RescaleTest, StoredFramesAreBottomUp) {
    DcmData d;
    Image(d, 3, 2, 16, 0);
    CFrameBufferList raw;
    Raw(raw, 6, std::vector<std::vector<uint16_t>>{{1, 2, 3, 4, 5, 6}});
    ASSERT_EQ(ConvertFramesU16(d, raw, 0, 6), 1);
    EXPECT_EQ(Stored(d, 1), Samples({5, 6, 3, 4, 1, 2}));
}

TEST_F(RescaleTest, FirstConversionDerivesTheDefaultWindow) {
    struct Case {
        std::vector<int> raw;
        int32_t fileCenter, fileWidth; // as the reader left them
        int32_t center, width;         // display window afterwards
        int32_t keptCenter, keptWidth; // file window integers afterwards
    };
    const Case cases[] = {
        {{-1000, 0, 3000}, DcmData::kUnset, DcmData::kUnset, 1000, 4000, 1000, 4000},
        {{-3, -1, 0}, DcmData::kUnset, DcmData::kUnset, -2, 3, -2, 3}, // the shift rounds down
        {{-1000, 3000}, 40, 400, 1000, 4000, 40, 400},                 // the file's own window stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileCenter);
        DcmData d;
        d.m_fileWindowCenter = c.fileCenter;
        d.m_fileWindowWidth = c.fileWidth;
        ASSERT_FALSE(ConvertRow(d, S16, c.raw).empty());
        EXPECT_EQ(PixelsOf(d).GetDisplayCenter(), c.center);
        EXPECT_EQ(PixelsOf(d).GetDisplayWidth(), c.width);
        EXPECT_EQ(d.m_fileWindowCenter, c.keptCenter);
        EXPECT_EQ(d.m_fileWindowWidth, c.keptWidth);
        EXPECT_EQ(d.m_storedFramesConverted, 1);
    }
}

// Unsigned 16-bit data with more than 1000 samples above 33000 in the frame at the head of the raw list is
// taken to carry an offset of 32768, for this conversion and every later one.
TEST_F(RescaleTest, HighBitOffsetNeedsMoreThan1000SamplesAbove33000) {
    struct Case {
        int high;      // samples of this value at the start of the frame
        int highCount; // how many
        bool offset;
    };
    const Case cases[] = {
        {40000, 1000, false}, {40000, 1001, true}, {33000, 1050, false}, {33001, 1001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.highCount) + " x " + std::to_string(c.high));
        DcmData d;
        std::vector<int> raw(1100, 100);
        std::fill(raw.begin(), raw.begin() + c.highCount, c.high);
        raw[1098] = 32768;
        raw[1099] = 0;
        const std::vector<int16_t> stored = ConvertRow(d, U16, raw);
        ASSERT_EQ(stored.size(), raw.size());
        EXPECT_EQ(d.m_highBitOffset, c.offset ? 1 : 0);
        if (c.offset) {
            EXPECT_EQ(stored[1098], 0);
            EXPECT_EQ(stored[1099], -32768);
            EXPECT_EQ(stored[0], c.high - 32768);
        } else {
            EXPECT_EQ(stored[1098], 32766);
            EXPECT_EQ(stored[1099], 0);
        }
    }
}

TEST_F(RescaleTest, HighBitOffsetLastsForLaterConversions) {
    DcmData d;
    Image(d, 1, 1100, 16, 0);
    std::vector<uint16_t> bright(1100, 40000), plain(1100, 0);
    CFrameBufferList raw;
    Raw(raw, 1100, std::vector<std::vector<uint16_t>>{bright});
    ASSERT_EQ(ConvertFramesU16(d, raw, 0, 1100), 1);
    raw.Clear();
    Raw(raw, 1100, std::vector<std::vector<uint16_t>>{plain});
    ASSERT_EQ(ConvertFramesU16(d, raw, 1100, 2200), 1);
    EXPECT_EQ(Stored(d, 2)[0], -32768);
}

TEST_F(RescaleTest, ModalityLutMapsSignedSamples) {
    struct Case {
        const char* name;
        std::vector<int> descriptor; // entry count, first mapped value, bits per entry
        std::string data;
        BYTE order;
        const char* intercept; // a rescale wins over the table
        std::vector<int> raw;
        std::vector<int16_t> stored;
    };
    const std::string bytes8 = "\x05\x06\xFF";
    const Case cases[] = {
        {"16-bit",
         {3, -100, 16},
         Words({10, 20, 40000}),
         1,
         nullptr,
         {-100, -200, -99, -98, 500},
         Samples({10, 10, 20, 32766, 32766})},
        {"16-bit big endian",
         {3, -100, 16},
         Words({10, 20, 30}, 2),
         2,
         nullptr,
         {-100, -99, -98},
         Samples({10, 20, 30})},
        {"8-bit", {3, 0, 8}, bytes8 + '\0', 1, nullptr, {-5, 1, 2, 9}, Samples({5, 6, 255, 255})},
        {"count 0 is 65536",
         {0, 0, 16},
         std::string(2 * 65536, '\x01'),
         1,
         nullptr,
         {-5, 1000, 32767},
         Samples({257, 257, 257})},
        {"count 0 without the data", {0, 0, 16}, Words({1, 2, 3}), 1, nullptr, {-5, 7}, Samples({-5, 7})},
        {"data shorter than the count", {4, 0, 16}, Words({1, 2, 3}), 1, nullptr, {0, 1}, Samples({0, 1})},
        {"rescale wins", {3, 0, 16}, Words({10, 20, 30}), 1, "5", {0, 1}, Samples({5, 6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData d;
        if (c.intercept)
            Text(d, 0x0028, 0x1052, c.intercept);
        Word(d, 0x0028, 0x0103, 1);
        ModalityLutSequence(d, {Read(0x0028, 0x3002, VR_US, Words(c.descriptor, c.order), c.order),
                                Read(0x0028, 0x3006, VR_US, c.data, c.order)});
        EXPECT_EQ(ConvertRow(d, S16, c.raw), c.stored);
        EXPECT_EQ(ReadRescale(d), 0);
    }
}

TEST_F(RescaleTest, ModalityLutNeedsDescriptorAndData) {
    struct Case {
        const char* name;
        bool withItem;
        std::string descriptor; // empty: absent
        std::string data;       // empty: absent
    };
    const Case cases[] = {
        {"no item", false, "", ""},
        {"empty item", true, "", ""},
        {"short descriptor", true, Words({2, 0}), Words({1, 2})},
        {"no data", true, Words({2, 0, 16}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData d;
        if (c.withItem) {
            std::vector<IOD*> elements;
            if (!c.descriptor.empty())
                elements.push_back(Read(0x0028, 0x3002, VR_US, c.descriptor));
            if (!c.data.empty())
                elements.push_back(Read(0x0028, 0x3006, VR_US, c.data));
            ModalityLutSequence(d, elements);
        } else {
            ASSERT_NE(d.CreateElt(0x0028, 0x3000), nullptr);
        }
        ModalityLut lut;
        EXPECT_EQ(GetModalityLut(d, lut), 0);
    }
}

// Every frame of a multi-frame image gets the modality transformation of the first, whether the frames are
// converted in one call or one at a time in any order.
TEST_F(RescaleTest, MultiFrameImageRescalesEveryFrame) {
    const std::vector<std::vector<uint16_t>> frames = {{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}};
    const std::vector<std::vector<int16_t>> expected = {
        Samples({-96, -94, -100, -98}), Samples({-76, -74, -80, -78}), Samples({-56, -54, -60, -58})};

    DcmData whole;
    Text(whole, 0x0028, 0x1052, "-100");
    Text(whole, 0x0028, 0x1053, "2");
    Image(whole, 2, 2, 16, 0);
    CFrameBufferList raw;
    Raw(raw, 4, frames);
    ASSERT_EQ(ConvertFramesU16(whole, raw, 0, 12), 1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Stored(whole, n), expected[n - 1]) << "frame " << n;

    DcmData onDemand;
    Text(onDemand, 0x0028, 0x1052, "-100");
    Text(onDemand, 0x0028, 0x1053, "2");
    Image(onDemand, 2, 2, 16, 0);
    for (int n : {2, 3, 1}) {
        CFrameBufferList head;
        Raw(head, 4, std::vector<std::vector<uint16_t>>{frames[n - 1]});
        ASSERT_EQ(ConvertFramesU16(onDemand, head, 4 * (n - 1), 4 * n), 1);
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Stored(onDemand, n), expected[n - 1]) << "frame " << n;
    // The window stays the one of the first frame converted (frame 2: -80 to -74).
    EXPECT_EQ(PixelsOf(onDemand).GetDisplayCenter(), -77);
    EXPECT_EQ(PixelsOf(onDemand).GetDisplayWidth(), 6);
}

TEST_F(RescaleTest, RescaleOfAnEmptiedDatasetIsNotReused) {
    DcmData d;
    Text(d, 0x0028, 0x1052, "-100");
    ASSERT_EQ(ConvertRow(d, S16, {1}), Samples({-99}));
    ASSERT_TRUE(d.DeleteAllElts());
    EXPECT_EQ(ConvertRow(d, S16, {1}), Samples({1}));
}

TEST_F(RescaleTest, RefusedSizesConvertNothing) {
    struct Case {
        const char* name;
        WORD rows;
        int64_t rawBlock;    // block size of the raw list
        int rawFrames;       // frames it holds
        int64_t storedBlock; // block size of the stored list
        uint64_t start, end;
    };
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    const Case cases[] = {
        {"no rows", 0, 8, 1, 8, 0, 4},
        {"empty range", 2, 8, 1, 8, 4, 4},
        {"end before start", 2, 8, 1, 8, 4, 0},
        {"no raw frame", 2, 8, 0, 8, 0, 4},
        {"fewer raw frames than the range", 2, 8, 1, 8, 0, 8},
        {"raw block smaller than a frame", 2, 6, 1, 8, 0, 4},
        {"stored block unset", 2, 8, 1, CFrameBufferList::kUnsetBlockSize, 0, 4},
        {"stored block smaller than a frame", 2, 8, 1, 6, 0, 4},
        {"positions beyond any list", 2, 8, 1, 8, kHuge - 8, kHuge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData d;
        Image(d, c.rows, 2, 16, 0);
        PixelsOf(d).StoredFrames().SetBlockSize(c.storedBlock);
        CFrameBufferList raw;
        raw.SetBlockSize(c.rawBlock);
        for (int i = 0; i < c.rawFrames; ++i)
            ASSERT_EQ(raw.Reserve(i), 1);
        EXPECT_EQ(ConvertFramesU16(d, raw, c.start, c.end), 0);
        EXPECT_TRUE(PixelsOf(d).StoredFrames().IsEmpty());
        EXPECT_EQ(d.m_storedFramesConverted, 0);
    }
}

// Whole slopes and intercepts take an integer path, eight or sixteen samples a step where the slope is 1, and
// so do the samples kept without rescale: every sample of every kind gives what the sum in double precision,
// truncated and held in range, gives (without rescale: unsigned 16-bit samples held below 32767, the others
// as they are), up to the largest whole values that path takes and just past them. Each half of a 16-bit
// kind's samples is one row (the upper unsigned half carries the offset of 32768, which is subtracted
// first); an 8-bit row holds its 256 values and seven more, so a last group is shorter than a step.
TEST_F(RescaleTest, WholeRescaleEqualsTheSumInDoublesForEverySample) {
    struct Case {
        const char* intercept; // null: no rescale
        const char* slope;
    };
    const Case cases[] = {{"-1024", "1"},   {"0", "1"},       {"-32768", "1"},          {"1000", "-3"},
                          {"-7", "2"},      {"1048576", "1"}, {"-1048576", "-1048576"}, {"1048577", "1"},
                          {"0", "1048577"}, {"5", "0"},       {nullptr, nullptr}};
    for (const Case& c : cases)
        for (const Kind kind : {U16, S16, U8, S8})
            for (const int half : {0, 1}) {
                const bool wide = kind == U16 || kind == S16;
                if (!wide && half == 1)
                    continue;
                SCOPED_TRACE(std::string(c.intercept ? c.intercept : "none") + "/" +
                             (c.slope ? c.slope : "none") + " kind " + std::to_string(kind) + " half " +
                             std::to_string(half));
                const bool rescale = c.intercept != nullptr;
                const double intercept = rescale ? std::stod(c.intercept) : 0,
                             slope = rescale ? std::stod(c.slope) : 1;
                const int offset = kind == U16 && half == 1 ? 32768 : 0;
                const int lowest = kind == S16 ? -32768 : kind == S8 ? -128 : 0;
                std::vector<int> raw(wide ? 32768 : 256 + 7);
                std::vector<int16_t> expected(raw.size());
                for (std::size_t i = 0; i < raw.size(); ++i) {
                    const int sample = wide ? static_cast<int>(i) + 32768 * half + lowest
                                            : static_cast<int>(i % 256) + lowest;
                    raw[i] = sample;
                    const double v = intercept + slope * (sample - offset);
                    if (!rescale)
                        expected[i] = static_cast<int16_t>(kind == U16 && v > 32766 ? 32766 : v);
                    else
                        expected[i] = static_cast<int16_t>(v > 32766     ? 32766
                                                           : v >= -32767 ? static_cast<int32_t>(v)
                                                                         : -32767);
                }
                DcmData d;
                if (rescale) {
                    Text(d, 0x0028, 0x1052, c.intercept);
                    Text(d, 0x0028, 0x1053, c.slope);
                }
                EXPECT_EQ(ConvertRow(d, kind, raw), expected);
            }
}
