// The reference-line store: references handed over and merged, lines selected under a series key, and the
// lines of an image drawn with the overlap rule, checked on an off-screen canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/CCutLines.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;

// A reference as the host builds it: lines with ids 0, 1, ... from (10, y) to (60, y), y from the list.
CCutLineRef* Reference(const char* series, const char* image, std::vector<int> rows, int state = 1) {
    auto* ref = new CCutLineRef;
    ref->m_seriesUID = series;
    ref->m_imageUID = image;
    ref->m_state = state;
    EXPECT_TRUE(ref->SetLines(static_cast<int>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CCutLine& line = ref->m_lines[i];
        line.m_id = static_cast<int>(i);
        line.m_x1 = 10;
        line.m_x2 = 60;
        line.m_y1 = line.m_y2 = rows[i];
    }
    return ref;
}

std::vector<std::string> Series(const CCutLines& store) {
    std::vector<std::string> out;
    for (const CCutLineRef* ref = store.GetFirstNode(); ref; ref = ref->m_next)
        out.push_back(ref->m_seriesUID.GetString());
    return out;
}

// Handed twice, a reference with as many lines stays the first one; with another count the new one replaces
// it at the end, its selected lines forgotten; the others stay where they were.
TEST(CutLines, HandedOverReferencesMerge) {
    CCutLines store;
    CCutLineRef* first = Reference("S1", "I1", {10, 40});
    first->m_next = Reference("S2", "I1", {70});
    EXPECT_EQ(store.AddReferences(first), 0);
    EXPECT_EQ(Series(store), (std::vector<std::string>{"S1", "S2"}));

    const int ids[] = {1};
    EXPECT_TRUE(store.SelectLines("s1", "i1", ids, 1)); // UIDs compare ignoring case
    EXPECT_EQ(first->m_lines[1].m_selected, 1);

    store.AddReferences(Reference("S1", "I1", {11, 41}));
    EXPECT_EQ(store.GetFirstNode(), first);

    CCutLineRef* replacement = Reference("s1", "I1", {12, 42, 72});
    store.AddReferences(replacement);
    EXPECT_EQ(Series(store), (std::vector<std::string>{"S2", "s1"}));
    EXPECT_EQ(store.GetFirstNode()->m_next, replacement);
    // The freed lines are out of the selection (a sanitizer run sees any touch of them).
    store.ClearSelections("s1");
    EXPECT_FALSE(store.SelectLines("S3", "I1", ids, 1));
}

// The first listed id is clicked, every listed line selected under the series key; a new selection with the
// same key clears the earlier one.
TEST(CutLines, SelectionsAreKeptBySeries) {
    CCutLines store;
    CCutLineRef* ref = Reference("S1", "I1", {10, 40, 70});
    store.AddReferences(ref);
    const int both[] = {2, 0};
    store.SelectLines("S1", "I1", both, 2);
    const CCutLine* lines = ref->m_lines;
    EXPECT_EQ((std::vector<int>{lines[0].m_clicked, lines[1].m_clicked, lines[2].m_clicked}),
              (std::vector<int>{0, 0, 1}));
    EXPECT_EQ((std::vector<int>{lines[0].m_selected, lines[1].m_selected, lines[2].m_selected}),
              (std::vector<int>{1, 0, 1}));
    EXPECT_STREQ(lines[0].m_selectionKey, "S1");

    const int one[] = {1};
    store.SelectLines("S1", "I1", one, 1);
    EXPECT_EQ((std::vector<int>{lines[0].m_selected, lines[1].m_selected, lines[2].m_selected}),
              (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(lines[1].m_clicked, 1);
    EXPECT_EQ(lines[2].m_clicked, 0);
}

// A line whose two ends lie within 20 pixels of a line already drawn shows only when selected; lines of
// references that are off, or of another image, never show.
TEST(CutLines, OverlappingLinesDrawOnlyWhenSelected) {
    const COLORREF grey = CCutLines::kPenColours[CCutLines::kLinePen];
    const COLORREF orange = CCutLines::kPenColours[CCutLines::kSelectedPen];
    CCutLines store;
    CCutLineRef* near = Reference("S2", "I1", {15});
    store.AddReferences(Reference("S1", "I1", {10, 50}));
    store.AddReferences(near);
    store.AddReferences(Reference("S3", "I1", {30}, 0));
    store.AddReferences(Reference("S4", "I2", {40}));

    Canvas canvas(80, 80, kBlue);
    CDC* dc = CDC::FromHandle(canvas.dc());
    store.Draw("I1", 0, 0, 1.0f, dc);
    canvas.Save("cut_lines_overlap");
    // Probes right of the labels, which sit at the start of each line.
    for (const auto& [y, colour] :
         std::vector<std::pair<int, COLORREF>>{{10, grey}, {50, grey}, {15, kBlue}, {30, kBlue}, {40, kBlue}})
        EXPECT_EQ(canvas.At(40, y), colour) << "row " << y;
    EXPECT_EQ(canvas.At(40, 11), kBlack) << "the shadow";

    const int ids[] = {0};
    store.SelectLines("S2", "I1", ids, 1);
    canvas.Fill(kBlue);
    store.Draw("I1", 0, 0, 1.0f, dc);
    canvas.Save("cut_lines_overlap_selected");
    EXPECT_EQ(canvas.At(40, 15), orange);
    EXPECT_EQ(canvas.At(40, 10), grey);
}

} // namespace
