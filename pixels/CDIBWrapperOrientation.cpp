// CDIBWrapper: turns and mirrors of the picture, the numbered orientation transforms, the pending view and
// the orientation reset.
#include <cstring>

#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "pixels/PixelState.h"
#include "pixels/StoredImageOrientation.h"

namespace {

// The value feeds TransformOrientationLabels, so the letters drawn beside the picture take the
// same step as the pixels. A step outside the four gives 0.
int LabelTransformOf(ViewStep step) {
    switch (step) {
    case VIEW_FLIP_HORIZONTAL:
        return CTextManager::LABELS_FLIP_HORIZONTAL;
    case VIEW_FLIP_VERTICAL:
        return CTextManager::LABELS_FLIP_VERTICAL;
    case VIEW_ROTATE_RIGHT:
        return CTextManager::LABELS_ROTATE_RIGHT;
    case VIEW_ROTATE_LEFT:
        return CTextManager::LABELS_ROTATE_LEFT;
    }
    return 0;
}

// Edits a local copy of the letters, terminator included, and stores it back with Set. Only the
// letters change, no pixels move.
void StepState(OrientationState& state, ViewStep step) {
    char letters[OrientationState::kLength + 1];
    std::memcpy(letters, state.GetText(), sizeof letters);
    ApplyViewStepToLetters(letters, step);
    state.Set(letters);
}

} // namespace

// With DrawDib in use, a colour frame is put in bitmap order first and only then brought into
// step. The result is that of the second call alone.
bool CDIBWrapper::PrepareFrame(int frameNumber) {
    if (!m_data)
        return false;
    if (m_useDrawDib && IsColourPicture())
        PutStoredFrameInBitmapOrder(*m_data, frameNumber);
    return BringStoredFrameIntoStep(*m_data, frameNumber);
}

// The turns and mirrors below all move the pixels through here. Success clears the prepared flags,
// since the DrawDib and GDI+ copies show the old layout. After a failure they stay valid.
bool CDIBWrapper::TransformPicture(ViewStep step) {
    if (!m_data || !StoredImageStep(*m_data, step, m_useDrawDib && IsColourPicture()))
        return false;
    ClearPrepared();
    return true;
}

// With rebuild FALSE the pixels have moved but the bitmap is not rebuilt, so the caller must do
// that itself, for instance once after several steps. The other three turns and mirrors work the
// same way.
BOOL CDIBWrapper::FlipVertical(BOOL rebuild) {
    if (!TransformPicture(VIEW_FLIP_VERTICAL))
        return 0;
    if (rebuild)
        RebuildBitmap();
    return 1;
}

BOOL CDIBWrapper::FlipHorizontal(BOOL rebuild) {
    if (!TransformPicture(VIEW_FLIP_HORIZONTAL))
        return 0;
    if (rebuild)
        RebuildBitmap();
    return 1;
}

BOOL CDIBWrapper::RotateLeft(BOOL rebuild) {
    if (!TransformPicture(VIEW_ROTATE_LEFT))
        return 0;
    if (rebuild)
        RebuildBitmap();
    return 1;
}

BOOL CDIBWrapper::RotateRight(BOOL rebuild) {
    if (!TransformPicture(VIEW_ROTATE_RIGHT))
        return 0;
    if (rebuild)
        RebuildBitmap();
    return 1;
}

// A mirror is given the middle of the image rectangle, a turn its last column and row. For a 512
// by 256 rectangle that is 256, 128 for a mirror and 511, 255 for a turn.
void CDIBWrapper::ApplyStepToLayer(ViewStep step, AnnotationLayerTransforms* layer) {
    if (!layer)
        return;
    const CRect rect = layer->GetImageRect();
    switch (step) {
    case VIEW_FLIP_VERTICAL:
        layer->FlipVertical(rect.Width() / 2, rect.Height() / 2);
        break;
    case VIEW_FLIP_HORIZONTAL:
        layer->FlipHorizontal(rect.Width() / 2, rect.Height() / 2);
        break;
    case VIEW_ROTATE_LEFT:
        layer->RotateLeft(rect.Width() - 1, rect.Height() - 1);
        break;
    case VIEW_ROTATE_RIGHT:
        layer->RotateRight(rect.Width() - 1, rect.Height() - 1);
        break;
    }
}

// Runs the one or two steps of a numbered transform without rebuilding the bitmap. If the second
// step fails, the first stays applied, so a caller that gets 0 must take the orientation from the
// pixels again.
BOOL CDIBWrapper::ApplyOrientationTransform(int transform, CTextManager* texts,
                                            AnnotationLayerTransforms* layer) {
    ViewStep steps[2];
    const int count = OrientationTransformSteps(transform, steps);
    if (count == 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        // The pixels first: letters and objects move only with a picture that did.
        if (!TransformPicture(steps[i]))
            return 0;
        ApplyStepToLayer(steps[i], layer);
        if (texts)
            texts->TransformOrientationLabels(LabelTransformOf(steps[i]));
        // A mirror after a turn works on the turned rectangle.
        if (layer && i == 0 && count == 2 &&
            (steps[0] == VIEW_ROTATE_LEFT || steps[0] == VIEW_ROTATE_RIGHT) &&
            (steps[1] == VIEW_FLIP_VERTICAL || steps[1] == VIEW_FLIP_HORIZONTAL)) {
            // A 512 by 256 rectangle becomes 256 by 512 here, so the mirror that follows gets the
            // middle 128, 256 instead of 256, 128.
            const CRect rect = layer->GetImageRect();
            layer->SetImageRect(CRect(0, 0, rect.Height(), rect.Width()));
        }
    }
    return 1;
}

// The callers here use FALSE for the transform that undoes a state and TRUE for the one that leads
// into it.
int CDIBWrapper::OrientationToTransform(const char* state, BOOL forward) {
    return OrientationStateToTransform(state, forward != FALSE);
}

// Works in two stages: back out of the orientation the pixels are in, then forth into the pending
// one. The inversion is matched first, even when no orientation is pending. A failed stage returns
// 0 and keeps m_pending, so a later call tries again.
BOOL CDIBWrapper::ApplyPendingOrientation(CTextManager* texts, AnnotationLayerTransforms* layer) {
    if (!m_data)
        return 0;
    if ((Pixels().GetInvert() != 0) != (m_invertState != FALSE)) {
        Invert();
        m_invertState = Pixels().GetInvert() ? TRUE : FALSE;
    }
    if (std::strcmp(m_pending.GetText(), kNoPendingState) == 0)
        return 0;
    // A pending text no view can take is dropped: the pixels and their letters stay as they are.
    if (!IsKnownOrientationState(m_pending)) {
        m_pending.Set(kNoPendingState);
        return 0;
    }
    // The Rotate and Flip Orientation methods may have changed m_orientation without moving a
    // pixel, so the way back starts from the pixels' own letters.
    m_orientation.Set(Pixels().GetOrientation());
    const int back = OrientationToTransform(m_orientation, FALSE);
    // A transform without steps returns 0 just as a failure does, so ORIENTATION_NONE is kept out
    // of the call. The texts are not passed, because their labels are restored as a whole before
    // the second stage.
    if (back != ORIENTATION_NONE && !ApplyOrientationTransform(back, nullptr, layer)) {
        SyncLabels(texts);
        m_orientation.Set(Pixels().GetOrientation());
        RebuildBitmap();
        return 0;
    }
    if (texts)
        texts->RestoreOrientationLabels();
    const int forth = OrientationToTransform(m_pending, TRUE);
    if (forth != ORIENTATION_NONE && !ApplyOrientationTransform(forth, texts, layer)) {
        // The labels follow the pixels, wherever they stopped.
        SyncLabels(texts);
        m_orientation.Set(Pixels().GetOrientation());
        RebuildBitmap();
        return 0;
    }
    RebuildBitmap();
    m_orientation.Set(Pixels().GetOrientation());
    m_pending.Set(kNoPendingState);
    // The view's own letters, also when the texts were not given (a new image taking the orientation of
    // the one before).
    SyncLabels(nullptr);
    return 1;
}

void CDIBWrapper::SyncLabels(CTextManager* texts) {
    if (!m_data)
        return;
    if (texts)
        texts->SyncOrientationLabels(Pixels().GetOrientation());
    if (m_textManager && m_textManager != texts)
        m_textManager->SyncOrientationLabels(Pixels().GetOrientation());
}

// Inversion, turn and display window are all put back before the single rebuild, so the new bitmap
// shows them together. The result of the turn is not checked: the letters are read from the pixels
// afterwards and match them either way.
void CDIBWrapper::ResetOrientation() {
    if (m_data) {
        Pixels().SetInvert(0);
        m_invertState = FALSE;
        // The dataset's state is the one its pixels are in.
        const int back = OrientationToTransform(Pixels().GetOrientation(), FALSE);
        if (back != ORIENTATION_NONE)
            ApplyOrientationTransform(back, nullptr, nullptr);
        // A -1 in either value means none was remembered, and the current display window is kept.
        if (m_rememberedWidth != -1 && m_rememberedCenter != -1) {
            Pixels().SetDisplayWindow(m_rememberedCenter, m_rememberedWidth);
        }
        RebuildBitmap();
        SyncLabels(nullptr);
    }
    m_orientation.Set(m_data ? Pixels().GetOrientation() : "LTRB");
    m_pending.Set(kNoPendingState);
}

// Only records the wish; ApplyPendingOrientation checks the letters and moves the pixels. Null, or
// the letters already in m_orientation, leaves m_pending as it was.
void CDIBWrapper::SetPendingOrientation(const char* state) {
    if (!state || std::strcmp(state, m_orientation.GetText()) == 0)
        return;
    m_pending.Set(state);
}

void CDIBWrapper::RotateOrientationLeft() {
    StepState(m_orientation, VIEW_ROTATE_LEFT);
}

void CDIBWrapper::RotateOrientationRight() {
    StepState(m_orientation, VIEW_ROTATE_RIGHT);
}

void CDIBWrapper::FlipOrientationVertical() {
    StepState(m_orientation, VIEW_FLIP_VERTICAL);
}

void CDIBWrapper::FlipOrientationHorizontal() {
    StepState(m_orientation, VIEW_FLIP_HORIZONTAL);
}
