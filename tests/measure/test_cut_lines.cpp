// The reference-line store: references handed over as copies and merged, switched on and off, lines
// selected under a series key, found under a click, and drawn with the overlap rule, their shadows and
// their numbered labels, checked on an off-screen canvas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measure/CCutLines.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kWhite;

const COLORREF kLineGrey = CCutLines::kPenColours[CCutLines::kLinePen];
const COLORREF kLineOrange = CCutLines::kPenColours[CCutLines::kSelectedPen];

// A reference as a host builds it: lines with ids 0, 1, ... from (10, y) to (60, y), y from the list.
std::unique_ptr<CCutLineRef> Reference(const char* series, const char* image, std::vector<int> rows,
                                       int state = 1, int x1 = 10, int x2 = 60) {
    auto ref = std::make_unique<CCutLineRef>();
    ref->m_seriesUID = series;
    ref->m_imageUID = image;
    ref->m_state = state;
    EXPECT_TRUE(ref->SetLines(static_cast<int>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CCutLine& line = ref->m_lines[i];
        line.m_id = static_cast<int>(i);
        line.m_x1 = x1;
        line.m_x2 = x2;
        line.m_y1 = line.m_y2 = rows[i];
    }
    return ref;
}

// Hands one host reference over; the host frees it at once, as a host may.
void Hand(CCutLines& store, std::unique_ptr<CCutLineRef> ref) {
    store.AddReferences(ref.get());
}

std::vector<std::string> Series(const CCutLines& store) {
    std::vector<std::string> out;
    for (const CCutLineRef* ref = store.GetFirstNode(); ref; ref = ref->m_next)
        out.push_back(ref->m_seriesUID.GetString());
    return out;
}

const CCutLineRef* Node(const CCutLines& store, const char* series) {
    for (const CCutLineRef* ref = store.GetFirstNode(); ref; ref = ref->m_next)
        if (ref->m_seriesUID == series)
            return ref;
    return nullptr;
}

// The host's list is copied: the host frees every record right after handing it over (a sanitizer run sees
// any later touch), its flags and chain never reach the store. Handed twice with as many lines, a reference
// keeps the stored copy and its selections; with another count the new copy replaces it at the end, its
// selected lines forgotten; the others stay where they were. A host list that loops ends where it loops.
TEST(CutLines, HandedOverListsAreCopied) {
    CCutLines store;
    {
        auto first = Reference("S1", "I1", {10, 40});
        auto second = Reference("S2", "I1", {70});
        first->m_next = second.get();
        first->m_lines[0].m_clicked = 1;
        EXPECT_EQ(store.AddReferences(first.get()), 0);
    }
    EXPECT_EQ(Series(store), (std::vector<std::string>{"S1", "S2"}));
    const CCutLineRef* s1 = Node(store, "S1");
    ASSERT_NE(s1, nullptr);
    ASSERT_EQ(s1->m_lineCount, 2);
    EXPECT_EQ(s1->m_lines[1].m_y1, 40);
    EXPECT_EQ(s1->m_lines[0].m_next, &s1->m_lines[1]);
    EXPECT_EQ(s1->m_lines[0].m_clicked, 0) << "clicks are the store's own";

    const int ids[] = {1};
    EXPECT_TRUE(store.SelectLines("s1", "i1", ids, 1)); // UIDs compare ignoring case
    EXPECT_EQ(s1->m_lines[1].m_selected, 1);

    Hand(store, Reference("S1", "I1", {11, 41}));
    EXPECT_EQ(store.GetFirstNode(), s1);
    EXPECT_EQ(s1->m_lines[1].m_selected, 1);

    Hand(store, Reference("s1", "I1", {12, 42, 72}));
    EXPECT_EQ(Series(store), (std::vector<std::string>{"S2", "s1"}));
    EXPECT_EQ(store.GetFirstNode()->m_next->m_lineCount, 3);
    // The freed lines are out of the selection (a sanitizer run sees any touch of them).
    store.ClearSelections("s1");
    EXPECT_FALSE(store.SelectLines("S3", "I1", ids, 1));

    // A list that leads back into itself, and a line chain longer than its count.
    auto a = Reference("S4", "I2", {5, 6, 7});
    auto b = Reference("S5", "I2", {8});
    a->m_next = b.get();
    b->m_next = a.get();
    a->m_lineCount = 2;
    store.AddReferences(a.get());
    EXPECT_EQ(Series(store), (std::vector<std::string>{"S2", "s1", "S4", "S5"}));
    EXPECT_EQ(Node(store, "S4")->m_lineCount, 2);
    EXPECT_EQ(Node(store, "S4")->m_lines[1].m_next, nullptr);
    b->m_next = nullptr;
    store.AddReferences(nullptr);
    EXPECT_EQ(store.GetNodeCount(), 4u);
}

// The first listed id is clicked, every listed line selected under the series key; a new selection with the
// same key clears the earlier one.
TEST(CutLines, SelectionsAreKeptBySeries) {
    CCutLines store;
    Hand(store, Reference("S1", "I1", {10, 40, 70}));
    const CCutLine* lines = store.GetFirstNode()->m_lines;
    const int both[] = {2, 0};
    store.SelectLines("S1", "I1", both, 2);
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

// Switching on and off, and what the queries answer after each step.
TEST(CutLines, ActivationSteps) {
    CCutLines store;
    Hand(store, Reference("A", "I1", {10, 20}, 0));
    Hand(store, Reference("B", "I1", {30}, 0));
    Hand(store, Reference("C", "I2", {40}, 0));
    struct Step {
        const char* name;
        std::function<int()> run;
        int result;
        std::vector<int> states; // A, B, C after the step
    };
    CString otherImage, otherSeries;
    const int ids[] = {1};
    const std::vector<Step> steps = {
        {"nothing on", [&] { return store.HasActive(); }, FALSE, {0, 0, 0}},
        {"toggle A on", [&] { return store.Toggle("a", "i1"); }, 0, {1, 0, 0}},
        {"toggle unknown", [&] { return store.Toggle("Z", "I1"); }, 0, {1, 0, 0}},
        {"I1 active", [&] { return store.IsImageActive("I1"); }, TRUE, {1, 0, 0}},
        {"A on I1", [&] { return store.IsActive("I1", "A"); }, TRUE, {1, 0, 0}},
        {"B on I1", [&] { return store.IsActive("I1", "B"); }, FALSE, {1, 0, 0}},
        {"I1 off count", [&] { return store.CountByState("I1", 0); }, 1, {1, 0, 0}},
        {"A not clicked", [&] { return store.HasClickedLine("A", "I1"); }, FALSE, {1, 0, 0}},
        {"select A 1", [&] { return store.SelectLines("A", "I1", ids, 1); }, TRUE, {1, 0, 0}},
        {"A clicked", [&] { return store.HasClickedLine("A", "I1"); }, TRUE, {1, 0, 0}},
        {"other than I2", [&] { return store.GetOtherActive("I2", otherImage, otherSeries); }, 1, {1, 0, 0}},
        {"other than I1", [&] { return store.GetOtherActive("I1", otherImage, otherSeries); }, 0, {1, 0, 0}},
        {"toggle A off", [&] { return store.Toggle("A", "I1"); }, 1, {0, 0, 0}},
        {"A off, unselected", [&] { return store.HasClickedLine("A", "I1"); }, FALSE, {0, 0, 0}},
        {"toggle B, C on", [&] { return store.Toggle("B", "I1") + store.Toggle("C", "I2"); }, 0, {0, 1, 1}},
        {"deactivate C", [&] { return store.Deactivate("I2", "C"); }, 1, {0, 1, 0}},
        {"deactivate C again", [&] { return store.Deactivate("I2", "C"); }, 0, {0, 1, 0}},
        {"image I1 off", [&] { return store.DeactivateImage("I1"); }, TRUE, {0, 0, 0}},
        {"image I1 off again", [&] { return store.DeactivateImage("I1"); }, FALSE, {0, 0, 0}},
        {"all on, all off", [&] { return store.Toggle("A", "I1") + store.DeactivateAll(); }, TRUE, {0, 0, 0}},
        {"all off again", [&] { return store.DeactivateAll(); }, FALSE, {0, 0, 0}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.run(), s.result) << s.name;
        EXPECT_EQ((std::vector<int>{Node(store, "A")->m_state, Node(store, "B")->m_state,
                                    Node(store, "C")->m_state}),
                  s.states)
            << s.name;
    }
    EXPECT_EQ(Node(store, "A")->m_lines[1].m_selected, 0) << "switching off cleared the selection";
}

// The hit test on two lines of 100 pixels at rows 40 and 48 of the image, at the view's offset and zoom:
// nearer than 4 pixels as drawn finds a line, the nearer of two wins, a click never finds a line already
// clicked, and a zoom of 0 finds nothing.
TEST(CutLines, HitTestFindsTheLineUnderTheClick) {
    struct Case {
        const char* name;
        float zoom;
        CPoint offset, click;
        int id; // -1: none
    };
    const Case cases[] = {
        {"on the line", 1, {0, 0}, {60, 40}, 0},
        {"3 px above", 1, {0, 0}, {60, 37}, 0},
        {"5 px above", 1, {0, 0}, {60, 35}, -1},
        {"3 px below the second", 1, {0, 0}, {60, 51}, 1},
        {"5 px below the second", 1, {0, 0}, {60, 53}, -1},
        {"between, nearer the first", 1, {0, 0}, {60, 43}, 0},
        {"between, nearer the second", 1, {0, 0}, {60, 45}, 1},
        {"halfway between", 1, {0, 0}, {60, 44}, -1},
        {"beyond the end", 1, {0, 0}, {116, 40}, -1},
        {"zoom 2, 3 px", 2, {5, 7}, {125, 90}, 0},
        {"zoom 2, 5 px", 2, {5, 7}, {125, 82}, -1},
        {"zoom 2, 2 px past the end", 2, {5, 7}, {227, 87}, -1},
        {"zoom 0.5, 3 px", 0.5f, {20, 0}, {50, 17}, 0},
        {"zoom 0.5, 5 px", 0.5f, {20, 0}, {50, 15}, -1},
        {"zoom 0.5, second", 0.5f, {20, 0}, {50, 24}, 1},
        {"zoom 0", 0, {0, 0}, {60, 40}, -1},
        {"zoom negative", -1, {0, 0}, {-60, -40}, -1},
    };
    for (const Case& c : cases) {
        CCutLines store;
        Hand(store, Reference("S1", "I1", {40, 48}, 1, 10, 110));
        Hand(store, Reference("S2", "I2", {40}, 1, 10, 110)); // another image's
        int id = -1;
        const CCutLineRef* hit =
            store.HitTest("i1", c.offset.x, c.offset.y, c.zoom, c.click.x, c.click.y, &id);
        EXPECT_EQ(hit ? id : -1, c.id) << c.name;
        if (c.id < 0) {
            EXPECT_EQ(hit, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(hit, store.GetFirstNode()) << c.name;
        EXPECT_EQ(hit->m_lines[c.id].m_clicked, 1) << c.name;
        EXPECT_EQ(store.HitTest("I1", c.offset.x, c.offset.y, c.zoom, c.click.x, c.click.y, &id), nullptr)
            << c.name << ": clicked already";
        // The click is taken once.
        int taken = -1;
        EXPECT_EQ(store.TakeClickedLine(&taken), hit) << c.name;
        EXPECT_EQ(taken, c.id) << c.name;
        EXPECT_EQ(store.TakeClickedLine(&taken), nullptr) << c.name;
    }
    // Lines of a reference that is off are never found.
    CCutLines store;
    Hand(store, Reference("S1", "I1", {40}, 0));
    int id = -1;
    EXPECT_EQ(store.HitTest("I1", 0, 0, 1, 30, 40, &id), nullptr);
}

// A line whose two ends lie within 20 pixels of a line already drawn shows only when selected; lines of
// references that are off, or of another image, never show. Each line keeps its colour over its black
// shadow, one pixel right and down, a diagonal one too.
TEST(CutLines, OverlappingLinesDrawOnlyWhenSelected) {
    CCutLines store;
    Hand(store, Reference("S1", "I1", {10, 50}));
    Hand(store, Reference("S2", "I1", {15}));
    Hand(store, Reference("S3", "I1", {30}, 0));
    Hand(store, Reference("S4", "I2", {40}));

    Canvas canvas(80, 80, kBlue);
    CDC* dc = CDC::FromHandle(canvas.dc());
    store.Draw("I1", 0, 0, 1.0f, dc);
    canvas.Save("cut_lines_overlap");
    // Probes right of the labels, which sit at the start of each line.
    for (const auto& [y, colour] : std::vector<std::pair<int, COLORREF>>{
             {10, kLineGrey}, {50, kLineGrey}, {15, kBlue}, {30, kBlue}, {40, kBlue}})
        EXPECT_EQ(canvas.At(40, y), colour) << "row " << y;
    EXPECT_EQ(canvas.At(40, 11), kBlack) << "the shadow";

    const int ids[] = {0};
    store.SelectLines("S2", "I1", ids, 1);
    canvas.Fill(kBlue);
    store.Draw("I1", 0, 0, 1.0f, dc);
    canvas.Save("cut_lines_overlap_selected");
    EXPECT_EQ(canvas.At(40, 15), kLineOrange);
    EXPECT_EQ(canvas.At(40, 10), kLineGrey);

    CCutLines diagonal;
    auto ref = Reference("S1", "I1", {0});
    ref->m_lines[0].m_x1 = ref->m_lines[0].m_y1 = 20;
    ref->m_lines[0].m_x2 = ref->m_lines[0].m_y2 = 70;
    Hand(diagonal, std::move(ref));
    canvas.Fill(kBlue);
    diagonal.Draw("I1", 0, 0, 1.0f, dc);
    canvas.Save("cut_lines_diagonal");
    for (int t = 35; t < 70; t += 5)
        EXPECT_EQ(canvas.At(t, t), kLineGrey) << "diagonal at " << t;
}

// Labels are "id + 1" beside the start point, in the lines' order: left of it when the neighbouring line (the
// next one for the first line, the previous one for the others) starts as far right or further, right of it
// otherwise. Each label is compared with the number drawn alone where it belongs.
TEST(CutLines, LabelsNumberTheSlicesInOrder) {
    // A fan whose starts move right (labels left) and one whose starts move left (labels right).
    struct Fan {
        const char* name;
        std::vector<int> starts;
        std::vector<bool> left;
    };
    const Fan fans[] = {{"starts moving right", {40, 50, 60}, {true, false, false}},
                        {"starts moving left", {60, 50, 40}, {false, true, true}}};
    for (const Fan& fan : fans) {
        CCutLines store;
        auto ref = Reference("S1", "I1", {20, 50, 80}, 1, 0, 110);
        for (int i = 0; i < 3; ++i)
            ref->m_lines[i].m_x1 = fan.starts[i];
        Hand(store, std::move(ref));
        Canvas canvas(120, 100, kBlue);
        store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas.dc()));
        canvas.Save(std::string("cut_lines_labels_") + std::to_string(fan.starts[0]));

        CFont font;
        ASSERT_TRUE(font.CreateFont(13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
        // The near-white pixels of a number drawn alone, in white, one pixel right and down of its box.
        auto matches = [&](int number, int x, int y, bool leftOfStart) {
            Canvas alone(120, 100, kBlue);
            CDC* dc = CDC::FromHandle(alone.dc());
            dc->SelectObject(&font);
            dc->SetBkMode(TRANSPARENT);
            const std::string text = std::to_string(number);
            const CSize extent = dc->GetTextExtent(text.c_str(), static_cast<int>(text.size()));
            const int left = leftOfStart ? x - extent.cx : x;
            CRect box(left + 1, y - extent.cy / 2 + 1, left + 1 + extent.cx,
                      y - extent.cy / 2 + 1 + extent.cy);
            dc->SetTextColor(kWhite);
            dc->DrawText(text.c_str(), -1, box, DT_VCENTER);
            auto bright = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200; };
            int whites = 0, same = 0;
            for (int py = box.top; py < box.bottom; ++py)
                for (int px = box.left; px < box.right; ++px)
                    if (bright(alone.At(px, py))) {
                        ++whites;
                        same += bright(canvas.At(px, py));
                    }
            EXPECT_GT(whites, 3) << number;
            return same == whites;
        };
        for (int i = 0; i < 3; ++i) {
            const int y = 20 + 30 * i;
            EXPECT_TRUE(matches(i + 1, fan.starts[i], y, fan.left[i])) << fan.name << " label " << i + 1;
            EXPECT_FALSE(matches(i + 2, fan.starts[i], y, fan.left[i])) << fan.name << " not " << i + 2;
            EXPECT_FALSE(matches(i + 1, fan.starts[i], y, !fan.left[i]))
                << fan.name << " other side " << i + 1;
        }
    }
}

// A number that would cover a text of the view (an orientation letter at the middle of the left edge, a
// letter at the top) moves to the other side of its line's start, or else beside the text; a number clear
// of every text stays where it was.
TEST(CutLines, LabelsKeepClearOfTheViewsTexts) {
    struct Row {
        const char* name;
        int start;               // x of the line's start, at y 50
        std::vector<RECT> clear; // the view's texts
        RECT expectedFree;       // no label pixel inside
        bool stays;              // drawn where it is without texts
    };
    const Row rows[] = {
        {"a letter right of the start: the other side", 20, {{20, 40, 34, 60}}, {20, 40, 34, 60}, false},
        {"letters on both sides: below", 20, {{4, 40, 40, 50}}, {4, 40, 40, 50}, false},
        {"letters on both sides: above", 20, {{4, 50, 40, 62}}, {4, 50, 40, 62}, false},
        {"a text elsewhere", 60, {{4, 2, 20, 14}}, {4, 2, 20, 14}, true},
    };
    const auto bright = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas plain(120, 100, kBlue), kept(120, 100, kBlue);
        for (Canvas* canvas : {&plain, &kept}) {
            CCutLines store;
            Hand(store, Reference("S1", "I1", {50}, 1, row.start, 110));
            store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas->dc()), {},
                       canvas == &kept ? row.clear : std::vector<RECT>());
        }
        kept.Save(std::string("cut_lines_keep_clear_") + std::to_string(&row - rows));
        int inside = 0, shown = 0, moved = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool lit = bright(kept.At(x, y));
                shown += lit;
                moved += lit != bright(plain.At(x, y));
                const RECT& r = row.expectedFree;
                inside += lit && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            }
        EXPECT_GT(shown, 3) << "the number is drawn";
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(moved == 0, row.stays);
    }
}

// Numbers moved beside the same text keep clear of each other as well: the second goes past the first.
TEST(CutLines, MovedLabelsKeepClearOfEachOther) {
    const std::vector<RECT> clear{{4, 40, 40, 62}};
    const auto bright = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200; };
    // The lit pixels of the lines given (start at (20, y), ends far apart), their ids from 0 or from `first`.
    const auto draw = [&](std::vector<int> rows, int first, const std::string& name) {
        Canvas canvas(120, 120, kBlue);
        CCutLines store;
        auto ref = Reference("S1", "I1", rows, 1, 20, 110);
        for (int i = 0; i < ref->m_lineCount; ++i) {
            ref->m_lines[i].m_id = first + i;
            ref->m_lines[i].m_y2 = 30 * i + 20;
        }
        Hand(store, std::move(ref));
        store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas.dc()), {}, clear);
        canvas.Save(name);
        int lit = 0, inside = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 40; ++x) {
                lit += bright(canvas.At(x, y));
                inside += bright(canvas.At(x, y)) && y >= 40 && y < 62;
            }
        EXPECT_EQ(inside, 0) << name;
        return lit;
    };
    const int one = draw({54}, 0, "cut_lines_moved_label_1");
    const int two = draw({58}, 1, "cut_lines_moved_label_2");
    ASSERT_GT(one, 3);
    ASSERT_GT(two, 3);
    EXPECT_EQ(draw({54, 58}, 0, "cut_lines_moved_labels_apart"), one + two) << "no digit over another";
}

// Numbers of lines close together keep clear of each other without any text about: the later one moves past
// the earlier, and both are drawn whole.
TEST(CutLines, NumbersOfCloseLinesKeepClearOfEachOther) {
    const auto bright = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200; };
    // Two lines from (20, y), their ends 30 apart, their numbers by the starts: the lit pixels of rows 30 to
    // 79 there.
    const auto draw = [&](int first, int second, const std::string& name) {
        Canvas canvas(120, 120, kBlue);
        CCutLines store;
        auto ref = Reference("S1", "I1", {first, second}, 1, 20, 110);
        for (int i = 0; i < 2; ++i)
            ref->m_lines[i].m_y2 = 30 * i + 20;
        Hand(store, std::move(ref));
        store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas.dc()));
        canvas.Save(name);
        int lit = 0;
        for (int y = 30; y < 80; ++y)
            for (int x = 0; x < 40; ++x)
                lit += bright(canvas.At(x, y));
        return lit;
    };
    const int one = draw(50, 110, "cut_lines_close_label_1"); // "2" far below
    const int two = draw(5, 58, "cut_lines_close_label_2");   // "1" far above
    ASSERT_GT(one, 3);
    ASSERT_GT(two, 3);
    EXPECT_EQ(draw(50, 58, "cut_lines_close_labels_apart"), one + two) << "no digit over another";
}

// No line runs through a number: its own line, which starts under it, and a neighbour's passing close by
// stop at the number's box and go on past it; every number is drawn whole.
TEST(CutLines, NoLineRunsThroughANumber) {
    struct Row {
        const char* name;
        std::vector<RECT> lines; // from (left, top) to (right, bottom); the first from (20, 50) to (110, 50)
    };
    const Row rows[] = {
        {"its own line", {{20, 50, 110, 50}}},
        {"a neighbour's line through it", {{20, 50, 110, 50}, {10, 40, 110, 100}}},
    };
    CFont font;
    ASSERT_TRUE(font.CreateFont(13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCutLines store;
        auto ref = Reference("S1", "I1", std::vector<int>(row.lines.size(), 0));
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            CCutLine& line = ref->m_lines[i];
            line.m_x1 = row.lines[i].left;
            line.m_y1 = row.lines[i].top;
            line.m_x2 = row.lines[i].right;
            line.m_y2 = row.lines[i].bottom;
        }
        Hand(store, std::move(ref));
        Canvas canvas(120, 100, kBlue);
        store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas.dc()));
        canvas.Save(std::string("cut_lines_number_clear_") + std::to_string(&row - rows));
        // The first line's number, right of its start (its neighbour, if any, starts further left).
        CDC* dc = CDC::FromHandle(canvas.dc());
        CFont* old = dc->SelectObject(&font);
        const CSize extent = dc->GetTextExtent("1", 1);
        dc->SelectObject(old);
        const CRect number(20, 50 - extent.cy / 2, 20 + extent.cx + 1, 50 - extent.cy / 2 + extent.cy + 1);
        int struck = 0, digit = 0;
        for (int y = number.top; y < number.bottom; ++y)
            for (int x = number.left; x < number.right; ++x) {
                const COLORREF c = canvas.At(x, y);
                struck += c == kLineGrey || c == kLineOrange;
                digit += GetRValue(c) > 200 && GetGValue(c) > 200;
            }
        EXPECT_EQ(struck, 0) << "line pixels inside the number's box " << number.left << "," << number.top;
        EXPECT_GT(digit, 3) << "the number is drawn";
        EXPECT_EQ(canvas.At(number.right + 4, 50), kLineGrey) << "its line goes on past it";
    }
}

// Lines are handed in stored pixels and follow the picture through each of the eight turns and mirrors of
// the view: a 100 x 60 image, a line from (10, 20) to (30, 20), drawn at the mapped place, and a click on it
// as drawn finds it.
TEST(CutLines, LinesFollowTheViewsOrientation) {
    struct Case {
        const char* letters;
        POINT from, to; // in the view's pixels
    };
    // Columns 100, rows 60: the distance from the edge at the view's left and from the edge at its top.
    const Case cases[] = {
        {"LTRB", {10, 20}, {30, 20}}, {"RTLB", {89, 20}, {69, 20}}, {"LBRT", {10, 39}, {30, 39}},
        {"RBLT", {89, 39}, {69, 39}}, {"BLTR", {39, 10}, {39, 30}}, {"TRBL", {20, 89}, {20, 69}},
        {"TLBR", {20, 10}, {20, 30}}, {"BRTL", {39, 89}, {39, 69}},
    };
    for (const Case& c : cases) {
        CCutLines store;
        auto ref = Reference("S1", "I1", {20}, 1, 10, 30);
        Hand(store, std::move(ref));
        const CutLineTurn turn{c.letters, 100, 60};
        Canvas canvas(120, 120, kBlue);
        store.Draw("I1", 0, 0, 1.0f, CDC::FromHandle(canvas.dc()), turn);
        const POINT mid{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2};
        EXPECT_EQ(canvas.At(mid.x, mid.y), kLineGrey) << c.letters;
        int id = -1;
        EXPECT_NE(store.HitTest("I1", 0, 0, 1.0f, mid.x + 2, mid.y + 2, &id, turn), nullptr) << c.letters;
        EXPECT_EQ(id, 0) << c.letters;
    }
}

} // namespace
