// Paging by dragging over an image in manual cine: the step from the cine speed and the moves a drag
// makes, as a table.
#include <gtest/gtest.h>

#include "viewer/browser/DragPaging.h"

namespace {

TEST(DragPaging, MovesAndNewDragPositionByCineSpeed) {
    struct Case {
        int speed, from, to;
        int previous, next, position;
    };
    const Case cases[] = {
        {50, 300, 420, 0, 2, 420}, // 120 down at 51 px a step: two forward, 18 px dropped
        {50, 300, 320, 0, 0, 300}, // 20 down: below a step, the drag position stays
        {50, 300, 360, 0, 1, 360}, // and from the same position 60 down is one
        {50, 300, 240, 1, 0, 240}, // upwards goes back
        {50, 300, 180, 2, 0, 180},  {20, 300, 360, 0, 0, 300}, // 81 px a step
        {20, 300, 180, 1, 0, 180},  {80, 300, 320, 0, 0, 300}, // 21 px a step
        {80, 300, 360, 0, 2, 360},  {80, 300, 180, 5, 0, 180},
        {100, 300, 421, 0, 5, 421}, // speeds above 80 step as 80
        {100, 300, 279, 1, 0, 279}, {50, 300, 300, 0, 0, 300},
    };
    for (const Case& c : cases) {
        const DragMove move = DragThroughSeries(c.from, c.to, c.speed);
        EXPECT_EQ(move.previous, c.previous) << c.speed << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(move.next, c.next) << c.speed << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(move.dragPosition, c.position) << c.speed << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(move.distance, c.from - c.to);
    }
}

} // namespace
