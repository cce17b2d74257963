#pragma once
// Paging through the series by dragging over an image in manual cine: upwards goes back, downwards
// forwards, one image per `step` pixels, step = 101 - min(cine speed, 80). Small moves add up until they
// reach a step; what is left over once a move is made is dropped.

struct DragMove {
    int previous = 0;     // images to go back
    int next = 0;         // images to go forward
    int dragPosition = 0; // the new drag position
    int distance = 0;     // drag position - y, as measured
};

int DragStep(int cineSpeed);
// dragPosition and y in the same coordinate system.
DragMove DragThroughSeries(int dragPosition, int y, int cineSpeed);
