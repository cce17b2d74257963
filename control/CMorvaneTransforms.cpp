// The engine's view transforms: turns, mirrors, inversion, the orientation carried over and the undo of
// every transformation. The pixels, the orientation letters and the annotation layer move together.
#include <cstring>

#include "control/CMorvane.h"
#include "dicomlib/DcmData.h"

namespace {

// TransformView uses these values as indexes into kLabels, so both lists must keep the same order.
enum Step { STEP_FLIP_VERTICAL, STEP_FLIP_HORIZONTAL, STEP_ROTATE_RIGHT, STEP_ROTATE_LEFT };

} // namespace

// Turns the bitmap and the orientation labels under the engine lock, then the annotation layer
// after the lock is released. With annotations, step must be one of the four Step values, because
// it indexes kLabels; the switch itself takes any other value as a left turn.
void CMorvane::TransformView(int step, CDC* dc, BOOL draw, BOOL withAnnotations) {
    // The layer is turned about the picture as it is before the turn, in exact pixels: sizes taken back
    // from the zoomed rectangle lose a pixel at many zooms, and the objects would drift with every turn.
    const int width = m_dib.GetWidth();
    // Both sizes are read before the switch because a quarter turn swaps them. For a 512 x 400
    // picture the layer gets 512 and 400, and LayerTransform turns it right with 511 and 399.
    const int height = m_dib.GetHeight();
    {
        CSingleLock lock(&m_engineLock, TRUE);
        switch (step) {
        case STEP_FLIP_VERTICAL:
            // A mirror without annotations leaves the bitmap's orientation letters as they were;
            // the quarter turns below change them in either case.
            if (withAnnotations)
                m_dib.FlipOrientationVertical();
            m_dib.FlipVertical(TRUE);
            m_texts.TransformOrientationLabels(CTextManager::LABELS_FLIP_VERTICAL);
            break;
        case STEP_FLIP_HORIZONTAL:
            if (withAnnotations)
                m_dib.FlipOrientationHorizontal();
            m_dib.FlipHorizontal(TRUE);
            m_texts.TransformOrientationLabels(CTextManager::LABELS_FLIP_HORIZONTAL);
            break;
        case STEP_ROTATE_RIGHT:
            m_dib.RotateOrientationRight();
            m_dib.RotateRight(TRUE);
            m_texts.TransformOrientationLabels(CTextManager::LABELS_ROTATE_RIGHT);
            break;
        default:
            m_dib.RotateOrientationLeft();
            m_dib.RotateLeft(TRUE);
            m_texts.TransformOrientationLabels(CTextManager::LABELS_ROTATE_LEFT);
            break;
        }
    }
    if (withAnnotations) {
        static constexpr int kLabels[] = {
            CTextManager::LABELS_FLIP_VERTICAL, CTextManager::LABELS_FLIP_HORIZONTAL,
            CTextManager::LABELS_ROTATE_RIGHT, CTextManager::LABELS_ROTATE_LEFT};
        LayerTransform(kLabels[step], width, height);
    }
    if (!draw)
        return;
    // The fit comes before the drawing, since a quarter turn has changed the picture's
    // proportions.
    m_redraw = TRUE;
    FitKeepingPan();
    DrawView(dc);
}

void CMorvane::FlipVertical(CDC* dc) {
    TransformView(STEP_FLIP_VERTICAL, dc, TRUE, TRUE);
}

void CMorvane::FlipHorizontal(CDC* dc) {
    TransformView(STEP_FLIP_HORIZONTAL, dc, TRUE, TRUE);
}

void CMorvane::FlipHorizontalNoDraw(BOOL withAnnotations) {
    // The null DC is never used: without draw, TransformView returns before it reaches DrawView.
    TransformView(STEP_FLIP_HORIZONTAL, nullptr, FALSE, withAnnotations);
}

void CMorvane::RotateRight(CDC* dc) {
    TransformView(STEP_ROTATE_RIGHT, dc, TRUE, TRUE);
}

void CMorvane::RotateLeft(CDC* dc) {
    TransformView(STEP_ROTATE_LEFT, dc, TRUE, TRUE);
}

void CMorvane::Invert(CDC* dc) {
    {
        // Both calls share one lock, so another holder of m_engineLock cannot come between them.
        CSingleLock lock(&m_engineLock, TRUE);
        m_dib.ToggleInvert();
        m_dib.Invert();
    }
    m_redraw = TRUE;
    FitKeepingPan();
    DrawView(dc);
}

int CMorvane::ApplyPendingOrientation(CDC* dc, int draw, BOOL withAnnotations) {
    {
        CSingleLock lock(&m_engineLock, TRUE);
        // A null layer keeps the annotations out of the change.
        m_dib.ApplyPendingOrientation(&m_texts, withAnnotations ? LayerTransforms() : nullptr);
    }
    if (draw == 1)
        DrawView(dc);
    return 1;
}

void CMorvane::UndoAllTransformations(CDC* dc) {
    // Taken before ResetOrientation, because the layer still has to be brought from this
    // orientation back to "LTRB" further down.
    const OrientationState kept(m_dib.GetOrientation());
    {
        CSingleLock lock(&m_engineLock, TRUE);
        m_dib.ResetOrientation();
    }
    // Refreshed before StoreForgetView, which may write these two values into the image's stored
    // record.
    m_cachedCentre = m_dib.GetWindowCenter();
    m_cachedWidth = m_dib.GetWindowWidth();
    m_dragging = FALSE;
    m_zoom = 1.0f;
    m_coarseSteps = 0;
    m_fineSteps = 0;
    m_pan = CPoint(0, 0);
    FitAndCenter(m_clientRect, FALSE);
    SetWindowTexts();
    m_texts.RestoreOrientationLabels();
    StoreForgetView();
    // Comes after the fit, so the layer is given the zoom that the fit leaves in m_zoom.
    LayerChangeOrientation(kept, "LTRB");
    m_redraw = TRUE;
    DrawView(dc);
}
