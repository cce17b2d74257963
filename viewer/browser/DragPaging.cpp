/*
 * Turns a vertical drag into a number of images to page back or forward.
 */
#include "viewer/browser/DragPaging.h"

#include <algorithm>
#include <cstdlib>

int DragStep(int cineSpeed) {
    return 101 - std::min(cineSpeed, 80);
}

DragMove DragThroughSeries(int dragPosition, int y, int cineSpeed) {
    const int step = DragStep(cineSpeed);
    DragMove move;
    move.dragPosition = dragPosition;
    move.distance = dragPosition - y;
    if (step <= 0 || y == dragPosition)
        return move;
    // At speed 80 the step is 21: dragging from 300 to 250 goes back 2 images and drops 8 pixels.
    if (move.distance >= step) {
        move.previous = move.distance / step;
        move.dragPosition = y;
    } else if (std::abs(move.distance) >= step) {
        move.next = std::abs(move.distance) / step;
        move.dragPosition = y;
    }
    return move;
}
