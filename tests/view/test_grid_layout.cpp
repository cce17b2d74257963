// The cells of the grid for each number of viewports, from the frame rectangle's integer arithmetic.
#include <gtest/gtest.h>

#include "viewer/view/CImageView.h"

namespace viewtest {
namespace {

struct LayoutRow {
    int count, right, bottom;
    int cell;
    RECT expected;
};

TEST(GridLayout, CellsFollowTheCountTable) {
    CImageView view;
    const LayoutRow rows[] = {
        {1, 800, 600, 0, {0, 0, 800, 600}},
        {2, 800, 600, 1, {400, 0, 800, 600}},
        {4, 800, 600, 3, {400, 300, 800, 600}},
        {6, 800, 600, 5, {532, 300, 800, 600}},
        {8, 800, 600, 7, {600, 300, 800, 600}}, // two rows of four
        {9, 800, 600, 4, {266, 200, 533, 400}},
        {12, 800, 600, 11, {600, 400, 800, 600}},
        {16, 800, 600, 5, {200, 150, 400, 300}},
        {20, 800, 600, 19, {640, 450, 800, 600}},
        {3, 800, 600, 0, {0, 0, 800, 600}}, // not a grid: one cell
        // 1001 pixels in three columns: 0-333, 333-667, 666-1001 (neighbours may overlap by one pixel).
        {6, 1001, 600, 0, {0, 0, 333, 300}},
        {6, 1001, 600, 1, {333, 0, 667, 300}},
        {6, 1001, 600, 2, {666, 0, 1001, 300}},
    };
    for (const LayoutRow& row : rows) {
        view.LayoutCells(0, 0, row.right, row.bottom, row.count);
        const CRect& cell = view.GetCellRect(row.cell);
        EXPECT_EQ(cell, CRect(row.expected)) << row.count << " cells, cell " << row.cell;
    }
}

TEST(GridLayout, CellsBeyondTheCountAreEmpty) {
    CImageView view;
    view.LayoutCells(0, 0, 800, 600, 20);
    view.LayoutCells(0, 0, 800, 600, 3);
    for (int i = 1; i < kMaxViewports; ++i)
        EXPECT_TRUE(view.GetCellRect(i).IsRectEmpty()) << i;
}

} // namespace
} // namespace viewtest
