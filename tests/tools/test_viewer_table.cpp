// The viewer table: slots handed out, kept and compacted, the table kept dense, and a full table refusing.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/FakeViewer.h"
#include "tools/ViewerTable.h"

namespace {

// Two viewers more than the table has slots: with 49 slots, viewers 0 to 48 fill it, and viewer 49
// can then be offered to a full table.
constexpr int kViewers = ViewerTable::kSlotCount + 2;

// Steps: "+n" registers viewer n, "-n" unregisters it ("-x" a viewer never registered, "-0n" null), "fill"
// registers viewers 0 to 48.
struct Case {
    const char* name;
    const char* steps;
    // A refused registration counts as -1; "fill" and the "-" steps add nothing here.
    std::vector<int> results; // of each "+n", in order
    const char* table;        // viewer numbers slot by slot, up to the first empty slot
};

// Removal shifts later viewers down, so slot numbers change. In "+0 +1 -0 +0", viewer 1 moves from
// slot 1 to slot 0 and viewer 0 comes back in slot 1, giving results 0, 1, 1 and table "1 0".
const Case kCases[] = {
    {"first free slots in order", "+0 +1 +2", {0, 1, 2}, "0 1 2"},
    {"registering twice keeps one entry", "+0 +1 +0 +1", {0, 1, 0, 1}, "0 1"},
    {"removing slot 0 moves the others down", "+0 +1 +2 -0", {0, 1, 2}, "1 2"},
    {"removing a middle slot", "+0 +1 +2 +3 -1", {0, 1, 2, 3}, "0 2 3"},
    {"removing the last slot only clears it", "+0 +1 +2 -2", {0, 1, 2}, "0 1"},
    {"a freed slot is taken again at the end", "+0 +1 -0 +0", {0, 1, 1}, "1 0"},
    {"an absent or null window changes nothing", "+0 +1 -x -null -1 -1", {0, 1}, "0"},
    {"null is never registered", "+null +0", {-1, 0}, "0"},
    {"the fiftieth is refused",
     "fill +49 +49",
     {-1, -1},
     "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 "
     "37 "
     "38 39 40 41 42 43 44 45 46 47 48"},
    {"a full table still finds its own",
     "fill +48 +0",
     {48, 0},
     "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 "
     "37 "
     "38 39 40 41 42 43 44 45 46 47 48"},
    {"the fiftieth enters slot 48 once one leaves",
     "fill +49 -10 +49",
     {-1, 48},
     "0 1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 "
     "38 "
     "39 40 41 42 43 44 45 46 47 48 49"},
    {"removing slot 48 of a full table",
     "fill -48 +49",
     {48},
     "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 "
     "37 "
     "38 39 40 41 42 43 44 45 46 47 49"},
};

class ViewerTableCases : public ::testing::TestWithParam<Case> {
protected:
    // Takes the step without its sign. Anything but "null" and "x" must be a number below
    // kViewers: std::stoi throws on other text, and the index is not checked.
    ViewerWindow* ViewerOf(const std::string& token) {
        if (token == "null")
            return nullptr;
        if (token == "x")
            return &m_stranger;
        return &m_viewers[std::stoi(token)];
    }
    // The index comes from pointer subtraction, so the pointer must be to an element of m_viewers;
    // null and m_stranger have no number.
    int NumberOf(const ViewerWindow* v) const {
        return static_cast<int>(static_cast<const FakeViewer*>(v) - m_viewers);
    }

    // The table as viewer numbers; fails when an occupied slot follows an empty one.
    std::string Layout(const ViewerTable& table) const {
        std::string out;
        // Stays true from the first empty slot on, so any viewer found later is reported as a gap.
        bool ended = false;
        for (int i = 0; i < ViewerTable::kSlotCount; ++i) {
            ViewerWindow* v = table.At(i);
            if (!v) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "slot " << i << " occupied after an empty slot";
            out += (out.empty() ? "" : " ") + std::to_string(NumberOf(v));
        }
        return out;
    }

    // One contiguous array, as NumberOf relies on. GoogleTest builds a new fixture for each case,
    // so no viewer carries over from another.
    FakeViewer m_viewers[kViewers];
    FakeViewer m_stranger;
};

TEST_P(ViewerTableCases, Steps) {
    const Case& c = GetParam();
    ViewerTable table;
    std::vector<int> results;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        if (step == "fill") {
            // Expects an empty table, since viewer i must land in slot i; the first mismatch ends
            // the test.
            for (int i = 0; i < ViewerTable::kSlotCount; ++i)
                ASSERT_EQ(table.Register(&m_viewers[i]), i);
        } else if (step[0] == '+') {
            results.push_back(table.Register(ViewerOf(step.substr(1))));
        } else {
            table.Unregister(ViewerOf(step.substr(1)));
        }
        // Called for its check alone, so a gap is caught after the step that made it, even if a
        // later step closes it.
        Layout(table);
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Layout(table), c.table);
    // Find and At must agree: a viewer reported in a slot must be the one held there.
    for (int i = 0; i < kViewers; ++i) {
        int slot = table.Find(&m_viewers[i]);
        if (slot >= 0) {
            EXPECT_EQ(table.At(slot), &m_viewers[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ViewerTable, ViewerTableCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows only letters, digits and underscores here, and
                             // names must be unique. The cast is needed because std::isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ViewerTable, SlotsOutsideTheTableAreEmpty) {
    ViewerTable table;
    FakeViewer v;
    table.Register(&v);
    for (int slot : {-1, ViewerTable::kSlotCount, 1000})
        EXPECT_EQ(table.At(slot), nullptr) << slot;
    // Empty slots read as null, so a plain pointer comparison would match the first of them;
    // looking up null must still give -1.
    EXPECT_EQ(table.Find(nullptr), -1);
}

TEST(ViewerTable, OnlyTheFirstClearEmptiesIt) {
    ViewerTable table;
    FakeViewer a, b;
    table.Register(&a);
    EXPECT_TRUE(table.ClearOnce());
    EXPECT_EQ(table.At(0), nullptr);
    // The table still accepts viewers after being cleared, and the refused second clear must leave
    // this one in slot 0.
    table.Register(&b);
    EXPECT_FALSE(table.ClearOnce());
    EXPECT_EQ(table.At(0), &b);
}

} // namespace
