#pragma once
// The view steps of the display bitmap (mirrors and quarter turns as seen on the screen) and the numbered
// OrientationTransform sequences that take one OrientationState to another. Pure tables: they touch no
// pixels.

// One mirror or quarter turn of the picture as shown. Clockwise and left are as seen on the screen.
enum ViewStep {
    VIEW_FLIP_VERTICAL = 0,
    VIEW_FLIP_HORIZONTAL = 1,
    VIEW_ROTATE_LEFT = 2,
    VIEW_ROTATE_RIGHT = 3,
};

// The numbered combinations of steps between two OrientationState values.
enum OrientationTransform {
    ORIENTATION_NONE = -1,
    ORIENTATION_FLIP_VERTICAL = 0,
    ORIENTATION_FLIP_VERTICAL_ROTATE_RIGHT = 1,
    ORIENTATION_ROTATE_LEFT = 2,
    ORIENTATION_ROTATE_RIGHT = 3,
    ORIENTATION_FLIP_HORIZONTAL_ROTATE_RIGHT = 4,
    ORIENTATION_FLIP_HORIZONTAL = 5,
    ORIENTATION_FLIP_VERTICAL_FLIP_HORIZONTAL = 6,
    ORIENTATION_ROTATE_LEFT_FLIP_VERTICAL = 7,
    ORIENTATION_ROTATE_LEFT_FLIP_HORIZONTAL = 8,
    ORIENTATION_FLIP_HORIZONTAL_FLIP_VERTICAL = 9,
};

// The steps of transform 0..9 in order: their count (1 or 2), 0 for any other number.
int OrientationTransformSteps(int transform, ViewStep steps[2]);

// The transform from "LTRB" to the state (forward) or from the state back to "LTRB" (inverse). "LTRB",
// a null or unknown text give ORIENTATION_NONE.
int OrientationStateToTransform(const char* state, bool forward);

// One of the eight states a picture can be in through mirrors and quarter turns.
bool IsKnownOrientationState(const char* state);

// The state shows the picture turned a quarter, so its width and height are those of the file exchanged.
bool IsQuarterTurnedState(const char* state);

// Moves the four letters (left, top, right, bottom) as the step moves the picture: a vertical mirror swaps
// top and bottom, a horizontal one left and right, a left turn moves every letter one place left ("LTRB"
// becomes "TRBL"), a right turn one place right ("BLTR"). A text shorter than four letters is left alone.
void ApplyViewStepToLetters(char* letters, ViewStep step);
