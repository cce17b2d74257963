// The arithmetic of a viewport: the fitted image rectangle and the rectangles of the overlay texts, the
// orientation letters on their edges.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "pixels/ViewportLayout.h"

namespace {

// One row of the fit table: the inputs and the exact result expected. The zoom is the smaller of
// the two side ratios: 48 x 32 in 240 x 200 gives 240 / 48 = 5 and 200 / 32 = 6.25, so 5.
struct FitCase {
    const char* what;
    CRect client;
    int width;
    int height;
    double zoom;
    CRect image;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FitCase; otherwise a failing row is listed by its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.what;
}

// clang-format off
const FitCase kFitCases[] = {
    {"landscape in a squarer viewport: the width fills it", {0, 0, 240, 200}, 48, 32, 5.0, {0, 20, 240, 180}},
    {"portrait: the height fills it, centred across", {0, 0, 240, 200}, 32, 48, 200.0 / 48, {54, 0, 187, 200}},
    {"a ratio no float holds still fills the side", {0, 0, 108, 108}, 49, 49, 108.0 / 49, {0, 0, 108, 108}},
    {"odd sizes truncate the other side", {0, 0, 5, 4}, 2, 1, 2.5, {0, 1, 5, 3}},
    {"a client away from the origin keeps its centre", {10, 20, 310, 220}, 100, 100, 2.0, {60, 20, 260, 220}},
    {"smaller than the smallest zoom", {0, 0, 1, 1}, 1000, 500, 0.01, {-5, -2, 5, 3}},
    {"a client as wide as the coordinates reach", {INT_MIN, 0, INT_MAX, 10}, 1, 1, 10.0, {-5, 0, 5, 10}},
};
// clang-format on

class FitTable : public ::testing::TestWithParam<FitCase> {};

// The expected rectangles fix the rounding too. In the portrait row the width is 32 x 200 / 48 =
// 133.3, cut to 133; half of it, cut to 66, is taken from the centre 120, giving 54 to 187.
// Rounding any of these steps differently moves the image by a pixel.
TEST_P(FitTable, FitsAndCentres) {
    const FitCase& c = GetParam();
    ViewportFit fit;
    // Stops here on a refusal, since the fit then holds no result worth comparing.
    ASSERT_TRUE(FitPictureToViewport(c.client, c.width, c.height, fit));
    // The zoom may differ by a few units in the last place, but the rectangle below must match to
    // the pixel. In the 49 x 49 row a product just under 108 must not be cut to 107.
    EXPECT_DOUBLE_EQ(fit.m_zoom, c.zoom);
    EXPECT_EQ(fit.m_imageRect, c.image);
}

INSTANTIATE_TEST_SUITE_P(Viewports, FitTable, ::testing::ValuesIn(kFitCases));

// Empty and reversed clients and sizes of zero or less are refused, and the caller's earlier fit
// survives. The third client runs from 10 to 0, a width of -10, so a test for zero alone would let
// it through.
TEST(ViewportFit, NothingToFitLeavesTheFit) {
    const struct {
        CRect client;
        int width, height;
    } cases[] = {
        {{0, 0, 0, 10}, 4, 4},  {{0, 0, 10, 0}, 4, 4},   {{10, 0, 0, 10}, 4, 4},
        {{0, 0, 10, 10}, 0, 4}, {{0, 0, 10, 10}, 4, -1},
    };
    for (const auto& c : cases) {
        ViewportFit fit;
        // Marker values that none of these rows could produce, so any write to either field shows
        // up below.
        fit.m_zoom = 7.0;
        fit.m_imageRect = CRect(1, 2, 3, 4);
        EXPECT_FALSE(FitPictureToViewport(c.client, c.width, c.height, fit));
        EXPECT_EQ(fit.m_zoom, 7.0);
        EXPECT_EQ(fit.m_imageRect, CRect(1, 2, 3, 4));
    }
}

// Every character 6 pixels wide, every text 10 high.
CSize FixedExtent(const char* text) {
    // A fixed measure makes the rectangles independent of installed fonts: "WW 400" has 6
    // characters and is 36 wide, hence 162 to 198 in the expected list.
    return CSize(static_cast<int>(6 * std::strlen(text)), 10);
}

class ViewportTextsTest : public ::testing::Test {
protected:
    // Gives each test a fresh, filled text table. The expected rectangles depend on this exact
    // text and on the 200 x 100 view: with a margin of 2, texts on the right end at 198 and those
    // at the bottom at 98.
    ViewportTextsTest() {
        texts.SetText(CTextManager::SLOT_PRODUCT, "Tarvino");
        texts.SetText(CTextManager::SLOT_LABEL_LEFT, "[R]");
        texts.SetText(CTextManager::SLOT_LABEL_RIGHT, "[L]");
        texts.SetText(CTextManager::SLOT_LABEL_TOP, "[A]");
        texts.SetText(CTextManager::SLOT_LABEL_BOTTOM, "[P]");
        texts.SetText(CTextManager::SLOT_WINDOW_WIDTH, "WW 400");
        texts.SetTextsFromDataset(nullptr); // positions and lines
        texts.ShowAllTexts();
        texts.SetViewRect(CRect(0, 0, 200, 100));
    }
    CTextManager texts;
};

// Each letter slot sits in the middle of its own edge, and only letters sit there.
TEST_F(ViewportTextsTest, LetterSlotsAreTheEdgeMiddles) {
    // Counts through the edge constants, so they must stay consecutive from left to bottom.
    for (int edge = VIEWPORT_EDGE_LEFT; edge <= VIEWPORT_EDGE_BOTTOM; ++edge) {
        const int slot = LetterSlotOfEdge(edge);
        // A slot of -1 must not reach GetPosition on the next line.
        ASSERT_GE(slot, 0);
        EXPECT_EQ(LetterEdgeOfPosition(texts.GetPosition(slot)), edge) << ViewportEdgeName(edge);
    }
    // The reverse direction: no other slot may report an edge. The range test relies on the four
    // label slots being neighbours in the slot numbering.
    for (int slot = 0; slot < CTextManager::kSlotCount; ++slot)
        if (slot < CTextManager::SLOT_LABEL_LEFT || slot > CTextManager::SLOT_LABEL_BOTTOM) {
            EXPECT_EQ(LetterEdgeOfPosition(texts.GetPosition(slot)), VIEWPORT_EDGE_NONE) << slot;
        }
    EXPECT_EQ(LetterSlotOfEdge(VIEWPORT_EDGE_NONE), -1);
    EXPECT_EQ(LetterSlotOfEdge(4), -1);
    EXPECT_STREQ(ViewportEdgeName(VIEWPORT_EDGE_TOP), "top");
    // An unknown edge gives an empty string and not null, which EXPECT_STREQ tells apart.
    EXPECT_STREQ(ViewportEdgeName(9), "");
}

// Letters start at the middle of their edge instead of being centred on it: "[A]" runs from 100 to
// 118 in a view 200 wide, and "[R]" from 50 to 60 in one 100 high.
TEST_F(ViewportTextsTest, TextsAreWhereTheDrawingPutsThem) {
    const std::vector<ViewportText> placed = PlaceViewportTexts(texts, 1, 0, FixedExtent);
    const struct {
        const char* text;
        CRect rect;
    } expected[] = {
        {"Tarvino", {2, 2, 44, 12}}, {"WW 400", {162, 76, 198, 86}}, {"[R]", {2, 50, 20, 60}},
        {"[L]", {180, 50, 198, 60}}, {"[A]", {100, 2, 118, 12}},     {"[P]", {100, 88, 118, 98}},
    };
    // The sizes must agree before the loop indexes both lists. The order counts as well, because
    // entries are compared by index.
    ASSERT_EQ(placed.size(), std::size(expected));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_STREQ(placed[i].m_text.GetString(), expected[i].text);
        EXPECT_EQ(placed[i].m_rect, expected[i].rect) << expected[i].text;
        CRect slotRect;
        // A letter's rectangle is also asked for by slot, going from position to edge to slot.
        // Both routes must agree, or code that looks up one letter would find it elsewhere than
        // where it is placed.
        if (LetterEdgeOfPosition(placed[i].m_position) != VIEWPORT_EDGE_NONE) {
            ASSERT_TRUE(SlotTextRect(texts, LetterSlotOfEdge(LetterEdgeOfPosition(placed[i].m_position)),
                                     FixedExtent, slotRect));
            EXPECT_EQ(slotRect, placed[i].m_rect);
        }
    }
}

// Levels 0 and 2 to 4 draw no letters; level 0 draws only the forced window texts.
TEST_F(ViewportTextsTest, OtherLevelsPlaceNoLetters) {
    for (int level : {0, 2, 3, 4})
        for (const ViewportText& t : PlaceViewportTexts(texts, level, 1, FixedExtent))
            EXPECT_EQ(LetterEdgeOfPosition(t.m_position), VIEWPORT_EDGE_NONE)
                << level << " " << t.m_text.GetString();
    const std::vector<ViewportText> level0 = PlaceViewportTexts(texts, 0, 1, FixedExtent);
    // Guards the access to the first element below.
    ASSERT_EQ(level0.size(), 1u);
    EXPECT_STREQ(level0[0].m_text.GetString(), "WW 400");
    EXPECT_TRUE(PlaceViewportTexts(texts, 5, 1, FixedExtent).empty());
}

// A refused slot leaves the caller's rectangle as it was. kSlotCount is one past the last slot, so
// it checks the upper limit exactly.
TEST_F(ViewportTextsTest, SlotOutsideTheTableHasNoRect) {
    CRect rect(1, 1, 1, 1);
    EXPECT_FALSE(SlotTextRect(texts, -1, FixedExtent, rect));
    EXPECT_FALSE(SlotTextRect(texts, CTextManager::kSlotCount, FixedExtent, rect));
    EXPECT_FALSE(SlotTextRect(texts, CTextManager::SLOT_SHUTTER_ALERT, FixedExtent, rect)); // empty: no place
    EXPECT_EQ(rect, CRect(1, 1, 1, 1));
}

} // namespace
