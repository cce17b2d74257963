// The mask subtraction table read from the Mask Subtraction Sequence of a multi-frame image: which frames are
// subtracted, from which mask, with which shift; and the frame numbers from the file held to the frames.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "pixels/PixelState.h"
#include "tests/pixels/LoadFixture.h"

namespace {

// One item of the sequence; an empty field is left out of the item.
struct MaskItem {
    std::string operation;
    std::vector<int> range; // first, last pairs
    std::vector<int> masks;
    std::vector<float> shift;
};

DicomBytes ItemContent(const MaskItem& m) {
    DicomBytes d;
    if (!m.operation.empty())
        d.Text(0x0028, 0x6101, "CS", m.operation);
    if (!m.range.empty())
        d.Element(0x0028, 0x6102, "US", Words16(m.range));
    if (!m.masks.empty())
        d.Element(0x0028, 0x6110, "US", Words16(m.masks));
    if (!m.shift.empty()) {
        std::string bytes(4 * m.shift.size(), '\0');
        std::memcpy(bytes.data(), m.shift.data(), bytes.size());
        d.Element(0x0028, 0x6114, "FL", bytes);
    }
    return d;
}

// A 1 x 1 image of `frames` frames with the sequence and, when given, the Recommended Viewing Mode.
ImageShape Subtracted(int frames, const std::vector<MaskItem>& items, const std::string& viewingMode) {
    ImageShape s;
    s.rows = s.columns = 1;
    s.frames = frames;
    for (int f = 0; f < frames; ++f)
        s.pixels += static_cast<char>(10 * f);
    if (s.pixels.size() & 1)
        s.pixels += '\0';
    s.after = [items, viewingMode](DicomBytes& d) {
        if (!viewingMode.empty())
            d.Text(0x0028, 0x1090, "CS", viewingMode);
        DicomBytes sequence;
        for (const MaskItem& m : items)
            sequence.DefinedItem(ItemContent(m));
        d.DefinedSequence(0x0028, 0x6100, sequence);
    };
    return s;
}

// What one frame's entry holds.
struct Entry {
    int enabled;
    int mask;
    bool several;
    bool operator==(const Entry& o) const {
        return enabled == o.enabled && mask == o.mask && several == o.several;
    }
};
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.enabled << ", " << e.mask << ", " << e.several << "}";
}

} // namespace

class MaskSubtraction : public LoadTest {};

TEST_F(MaskSubtraction, EntriesFollowTheSequence) {
    const struct {
        const char* name;
        int frames;
        std::vector<MaskItem> items;
        std::string viewingMode;
        int read;
        int active;
        std::vector<Entry> entries;
    } cases[] = {
        {"AVG_SUB viewed as SUB",
         4,
         {{"AVG_SUB", {2, 4}, {1}, {}}},
         "SUB",
         1,
         1,
         {{0, 0, false}, {1, 1, false}, {1, 1, false}, {1, 1, false}}},
        {"no Recommended Viewing Mode",
         3,
         {{"AVG_SUB", {2, 3}, {1}, {}}},
         "",
         1,
         0,
         {{0, 0, false}, {1, 1, false}, {1, 1, false}}},
        {"another operation",
         3,
         {{"REV_TID", {2, 3}, {1}, {}}},
         "SUB",
         0,
         0,
         {{0, 0, false}, {0, 1, false}, {0, 1, false}}},
        {"no range: every frame",
         3,
         {{"AVG_SUB", {}, {2}, {}}},
         "SUB",
         1,
         1,
         {{1, 2, false}, {1, 2, false}, {1, 2, false}}},
        {"mask beyond the frames",
         3,
         {{"AVG_SUB", {1, 3}, {7}, {}}},
         "SUB",
         1,
         1,
         {{1, 0, false}, {1, 0, false}, {1, 0, false}}},
        {"mask 0", 2, {{"AVG_SUB", {1, 2}, {0}, {}}}, "SUB", 1, 1, {{1, 0, false}, {1, 0, false}}},
        {"several masks",
         3,
         {{"AVG_SUB", {2, 3}, {1, 2}, {}}},
         "SUB",
         1,
         1,
         {{0, 0, false}, {1, 0, true}, {1, 0, true}}},
        {"second item keeps what it does not give",
         4,
         {{"AVG_SUB", {1, 2}, {1}, {}}, {"", {3, 4}, {2}, {}}},
         "SUB",
         1,
         1,
         {{1, 1, false}, {1, 1, false}, {1, 2, false}, {1, 2, false}}},
        {"reversed and empty ranges",
         3,
         {{"AVG_SUB", {3, 2, 0, 0, 2, 2}, {1}, {}}},
         "SUB",
         1,
         1,
         {{0, 0, false}, {1, 1, false}, {0, 0, false}}},
        {"single frame: no table", 1, {{"AVG_SUB", {1, 1}, {1}, {}}}, "SUB", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(LoadShape(Subtracted(c.frames, c.items, c.viewingMode)), nullptr)
            << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(slot->m_maskRead, c.read);
        EXPECT_EQ(slot->m_maskActive, c.active);
        std::vector<Entry> entries;
        for (const MaskSubtractionEntry& e : slot->m_maskEntries)
            entries.push_back({e.m_enabled, e.m_maskFrame, e.m_severalMasks != 0});
        EXPECT_EQ(entries, c.entries);
        for (std::size_t i = 0; i < slot->m_maskEntries.size(); ++i)
            EXPECT_EQ(slot->m_maskEntries[i].m_frameNumber, static_cast<int>(i + 1));
        // A frame whose mask is not one of the frames is shown unsubtracted, never read through a null mask.
        for (int f = 1; f <= c.frames; ++f)
            EXPECT_NE(PixelsOf(*slot).GetDisplayBuffer(f, 0, 0, 0, 0), nullptr) << "frame " << f;
    }
}

// A range reaching past the frames marks the frames there are and no more.
TEST_F(MaskSubtraction, RangeIsHeldToTheFrames) {
    ASSERT_NE(LoadShape(Subtracted(100, {{"AVG_SUB", {1, 500}, {1}, {}}}, "SUB")), nullptr);
    ASSERT_EQ(slot->m_maskEntries.size(), 100u);
    for (const MaskSubtractionEntry& e : slot->m_maskEntries)
        EXPECT_EQ(e.m_enabled, 1);
}

// Each item costs a pass over the frames: past 256 items the rest of the sequence is not read, and the log
// says so.
TEST_F(MaskSubtraction, ItemsBeyondTwoHundredAndFiftySixAreIgnored) {
    std::vector<MaskItem> items(256, MaskItem{"AVG_SUB", {2, 2}, {1}, {}});
    items.resize(300, MaskItem{"AVG_SUB", {2, 2}, {3}, {}});
    ASSERT_NE(LoadShape(Subtracted(3, items, "SUB")), nullptr) << ::testing::PrintToString(log.Lines());
    ASSERT_EQ(slot->m_maskEntries.size(), 3u);
    EXPECT_EQ(slot->m_maskEntries[1].m_maskFrame, 1) << "the 257th item and later are not read";
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || line.find("Mask Subtraction Sequence : trop d'items, les suivants sont ignores") !=
                               std::string::npos;
    EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
}

// Sub-pixel shifts are kept; a shift that is not a finite number, or larger than the image, is held.
TEST_F(MaskSubtraction, ShiftsAreKeptAndHeld) {
    const float infinity = std::numeric_limits<float>::infinity();
    ASSERT_NE(LoadShape(Subtracted(2, {{"AVG_SUB", {2, 2}, {1}, {0.5f, -0.25f}}}, "SUB")), nullptr);
    EXPECT_FLOAT_EQ(slot->m_maskEntries[1].m_shift1, 0.5f);
    EXPECT_FLOAT_EQ(slot->m_maskEntries[1].m_shift2, -0.25f);
    ASSERT_NE(LoadShape(Subtracted(2, {{"AVG_SUB", {2, 2}, {1}, {infinity, -1e9f}}}, "SUB")), nullptr);
    EXPECT_FLOAT_EQ(slot->m_maskEntries[1].m_shift1, 0.0f);
    EXPECT_FLOAT_EQ(slot->m_maskEntries[1].m_shift2, -1.0f) << "one row of image";
}
