/*
 * Turns a four-letter picture state into a transform number, and that number into its one or two
 * view steps, through two constant tables. Applying those steps in order to the letters of the
 * starting state gives the letters of the target state. Nothing is kept between calls.
 */
#include "pixels/OrientationTransform.h"

#include <cstring>
#include <utility>

namespace {

// With a count of 1 the second step merely repeats the first and must not be applied.
struct StepSequence {
    int count;
    ViewStep steps[2];
};

// Indexed by OrientationTransform.
constexpr StepSequence kSequences[10] = {
    {1, {VIEW_FLIP_VERTICAL, VIEW_FLIP_VERTICAL}},   {2, {VIEW_FLIP_VERTICAL, VIEW_ROTATE_RIGHT}},
    {1, {VIEW_ROTATE_LEFT, VIEW_ROTATE_LEFT}},       {1, {VIEW_ROTATE_RIGHT, VIEW_ROTATE_RIGHT}},
    {2, {VIEW_FLIP_HORIZONTAL, VIEW_ROTATE_RIGHT}},  {1, {VIEW_FLIP_HORIZONTAL, VIEW_FLIP_HORIZONTAL}},
    {2, {VIEW_FLIP_VERTICAL, VIEW_FLIP_HORIZONTAL}}, {2, {VIEW_ROTATE_LEFT, VIEW_FLIP_VERTICAL}},
    {2, {VIEW_ROTATE_LEFT, VIEW_FLIP_HORIZONTAL}},   {2, {VIEW_FLIP_HORIZONTAL, VIEW_FLIP_VERTICAL}},
};

struct StateTransforms {
    const char* state;
    int forward;
    int inverse;
};

// Each row can be checked by hand: for "TLBR" the forward steps take "LTRB" to "LBRT" and then
// "TLBR", and the inverse steps lead back through "LBRT".
constexpr StateTransforms kStates[] = {
    {"LBRT", ORIENTATION_FLIP_VERTICAL, ORIENTATION_FLIP_VERTICAL},
    {"TLBR", ORIENTATION_FLIP_VERTICAL_ROTATE_RIGHT, ORIENTATION_ROTATE_LEFT_FLIP_VERTICAL},
    {"TRBL", ORIENTATION_ROTATE_LEFT, ORIENTATION_ROTATE_RIGHT},
    {"BLTR", ORIENTATION_ROTATE_RIGHT, ORIENTATION_ROTATE_LEFT},
    {"BRTL", ORIENTATION_FLIP_HORIZONTAL_ROTATE_RIGHT, ORIENTATION_ROTATE_LEFT_FLIP_HORIZONTAL},
    {"RTLB", ORIENTATION_FLIP_HORIZONTAL, ORIENTATION_FLIP_HORIZONTAL},
    {"RBLT", ORIENTATION_FLIP_VERTICAL_FLIP_HORIZONTAL, ORIENTATION_FLIP_HORIZONTAL_FLIP_VERTICAL},
};

bool SameState(const char* a, const char* b) {
    // The fifth character is read only after four letters have matched, so a shorter text is not
    // read past its end and a longer one is refused.
    return std::strncmp(a, b, 4) == 0 && a[4] == '\0';
}

} // namespace

int OrientationTransformSteps(int transform, ViewStep steps[2]) {
    if (transform < 0 || transform > 9)
        return 0;
    const StepSequence& s = kSequences[transform];
    // Both slots are written even when the count is 1, so the caller's array needs room for two.
    steps[0] = s.steps[0];
    steps[1] = s.steps[1];
    return s.count;
}

int OrientationStateToTransform(const char* state, bool forward) {
    if (!state)
        return ORIENTATION_NONE;
    for (const StateTransforms& entry : kStates)
        if (SameState(state, entry.state))
            return forward ? entry.forward : entry.inverse;
    return ORIENTATION_NONE;
}

bool IsKnownOrientationState(const char* state) {
    // The lookup gives ORIENTATION_NONE for "LTRB" as well as for unknown text, so the unturned
    // state is tested by itself.
    return state &&
           (SameState(state, "LTRB") || OrientationStateToTransform(state, true) != ORIENTATION_NONE);
}

bool IsQuarterTurnedState(const char* state) {
    // A quarter turn puts the top or bottom edge of the file at the view's left.
    return IsKnownOrientationState(state) && (state[0] == 'T' || state[0] == 'B');
}

void ApplyViewStepToLetters(char* letters, ViewStep step) {
    // Text after the fourth letter stays in place.
    if (!letters || std::strlen(letters) < 4)
        return;
    switch (step) {
    case VIEW_FLIP_VERTICAL:
        std::swap(letters[1], letters[3]);
        break;
    case VIEW_FLIP_HORIZONTAL:
        std::swap(letters[0], letters[2]);
        break;
    case VIEW_ROTATE_LEFT: {
        const char first = letters[0];
        letters[0] = letters[1];
        letters[1] = letters[2];
        letters[2] = letters[3];
        letters[3] = first;
        break;
    }
    case VIEW_ROTATE_RIGHT: {
        const char last = letters[3];
        letters[3] = letters[2];
        letters[2] = letters[1];
        letters[1] = letters[0];
        letters[0] = last;
        break;
    }
    }
}
