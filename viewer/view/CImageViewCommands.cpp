// The commands the main frame, the lists and the loader send to the display controls.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "measure/DrawObjKind.h"
#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewFrame.h"

namespace {

// The tool codes are the control's annotation types: each arms the tool of the kind the control's table
// gives it.
constexpr bool ArmsKind(int tool, DrawObjKind kind) {
    // A code the table does not know gives a null row and so false, and a row of another kind
    // gives false too.
    const DrawObjKindTraits* row = TraitsOfAnnotType(tool);
    return row && row->kind == kind;
}
// Checked while compiling, so a tool code that drifts from the control's table stops the build
// instead of arming another tool at run time.
static_assert(ArmsKind(kToolDistance, KindLine) && ArmsKind(kToolRectangle, KindRectangle) &&
              ArmsKind(kToolEllipse, KindEllipse) && ArmsKind(kToolText, KindText) &&
              ArmsKind(kToolFreehand, KindFreehand) && ArmsKind(kToolArrow, KindArrow) &&
              ArmsKind(kToolSelectPart, KindSelectRect) && ArmsKind(kToolAngle, KindAngle) &&
              ArmsKind(kToolCobbAngle, KindCobbAngle) && ArmsKind(kToolDistanceLines, KindParallelLines));

// The orientation types of the control's ApplyOrientation.
enum OrientationType : short { kMirrorLeftRight = 1, kMirrorTopBottom = 2, kTurnRight = 3, kTurnLeft = 4 };

} // namespace

// Runs fn at once, in grid order, for each slot that holds a control, and passes the slot's index
// with it. Empty slots are skipped, so callers need no null check, and the second bound keeps the
// index inside the 20 slots whatever the count says.
template <class Fn> static void ForEachControl(CImageView& view, Fn fn) {
    for (int i = 0; i < view.m_nViewportCount && i < kMaxViewports; ++i)
        if (CDicomView* control = view.GetViewport(i))
            fn(*control, i);
}

// ---- tools ----

static void SetToolOnAll(CImageView& view, short tool) {
    // The tool goes to every viewport, not just the focused one, so the user can draw in whichever
    // one is clicked next.
    ForEachControl(view, [tool](CDicomView& control, int) { control.SetAnnotType(tool); });
}

void CImageView::SetToolDistance() {
    SetToolOnAll(*this, kToolDistance);
}
void CImageView::SetToolRectangle() {
    SetToolOnAll(*this, kToolRectangle);
}
void CImageView::SetToolEllipse() {
    SetToolOnAll(*this, kToolEllipse);
}
void CImageView::SetToolText() {
    SetToolOnAll(*this, kToolText);
}
void CImageView::SetToolFreehand() {
    SetToolOnAll(*this, kToolFreehand);
}
void CImageView::SetToolArrow() {
    SetToolOnAll(*this, kToolArrow);
}
void CImageView::SetToolSelectPart() {
    SetToolOnAll(*this, kToolSelectPart);
}
void CImageView::SetToolAngle() {
    SetToolOnAll(*this, kToolAngle);
}
void CImageView::SetToolMeasurePoint() {
    SetToolOnAll(*this, kToolMeasurePoint);
}
void CImageView::SetToolCobbAngle() {
    SetToolOnAll(*this, kToolCobbAngle);
}
void CImageView::SetToolDistanceLines() {
    SetToolOnAll(*this, kToolDistanceLines);
}

// Control 0 answers for the grid, since the tool setters above give all controls the same type; -1
// means there is no control to ask.
int CImageView::GetAnnotType() {
    CDicomView* first = GetViewport(0);
    return first ? first->GetAnnotType() : -1;
}

void CImageView::CancelAnnotateOnAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.CancelAnnotate(); });
}

// ---- orientation, inversion and zoom, with synchronisation ----

// The pass never runs while the focused control changes its own view; in multi-mode the control reports
// the change, which queues it for the others.
template <class Fn> static void OnFocusedWithSync(CImageView& view, bool orientation, Fn fn) {
    // Stopped before the sync records and the control are touched, and started again at the end
    // even when the focused slot is empty. The thread object must therefore exist before any of
    // these commands is called.
    view.GetSyncThread()->Stop();
    const int focused = view.m_nFocused;
    if (CDicomView* control = view.GetViewport(focused)) {
        // The accumulator has its own record in the same array, so only an index below it is taken
        // as a viewport's record.
        if (orientation && focused < kSyncAccumulator) {
            // An orientation still pending for this viewport goes first, so the turn starts from it.
            OrientationState pending;
            bool send = false;
            {
                SyncLock lock;
                ViewportSyncRecord& record = gSyncRecords[focused];
                // A difference means an orientation was queued for this viewport but not yet sent.
                // Marking it as sent here, under the lock, keeps the restarted pass from sending
                // the same one again.
                if (!(record.current == record.lastSent)) {
                    pending = record.current;
                    record.lastSent = record.current;
                    send = true;
                }
            }
            // Sent from the local copy after the lock is released, so the lock is not held during
            // a call into the control.
            if (send)
                control->SetEtatCour(1, pending.GetText(), 0, TRUE);
        }
        fn(*control);
    }
    view.GetSyncThread()->Start();
}

void CImageView::FlipHorizontal() {
    // The flip is about the horizontal axis, so top and bottom change places; FlipVertical
    // exchanges left and right.
    OnFocusedWithSync(*this, true, [](CDicomView& c) { c.ApplyOrientation(kMirrorTopBottom); });
}
void CImageView::FlipVertical() {
    OnFocusedWithSync(*this, true, [](CDicomView& c) { c.ApplyOrientation(kMirrorLeftRight); });
}
void CImageView::RotateRight() {
    OnFocusedWithSync(*this, true, [](CDicomView& c) { c.ApplyOrientation(kTurnRight); });
}
void CImageView::RotateLeft() {
    OnFocusedWithSync(*this, true, [](CDicomView& c) { c.ApplyOrientation(kTurnLeft); });
}
void CImageView::InvertImage() {
    // Inversion and zoom do not build on the orientation, so false leaves a pending one to the
    // pass.
    OnFocusedWithSync(*this, false, [](CDicomView& c) { c.InverserImage(1); });
}
void CImageView::ZoomIn() {
    OnFocusedWithSync(*this, false, [](CDicomView& c) { c.ZoomIn(); });
}
void CImageView::ZoomOut() {
    OnFocusedWithSync(*this, false, [](CDicomView& c) { c.ZoomOut(); });
}

void CImageView::UndoZoom() {
    // Unlike ZoomIn and ZoomOut, this leaves the synchronisation thread running around the call.
    if (CDicomView* control = GetViewport(m_nFocused))
        control->UndoZoomAndDeplacement(1);
}

void CImageView::UndoAllTransformationsOnAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.UndoAllTransformations(); });
}

// ---- annotations, selection, overlay ----

void CImageView::DeleteAnnotationsOnAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.SupAnnotation(TRUE); });
}

void CImageView::UndoLastAnnotation() {
    if (CDicomView* control = GetViewport(m_nFocused))
        control->UndoLastAnnotate();
}

void CImageView::EnableSelectionOnAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.SetbSelect(); });
}

void CImageView::CancelSelectedOnAll(int skipFocused) {
    ForEachControl(*this, [this, skipFocused](CDicomView& control, int i) {
        // Only the value 1 spares the focused viewport; any other value cancels the selection
        // everywhere.
        if (!(skipFocused == 1 && i == m_nFocused))
            control.CancelSelected();
    });
}

// The control answers its selection as four 32-bit values, left, top, right, bottom in screen coordinates,
// over the first 16 bytes of the variant; the variant has no type of its own and is not cleared.
static RECT UnpackSelection(const VARIANT& value) {
    int32_t edges[4];
    static_assert(sizeof(VARIANT) >= sizeof edges);
    std::memcpy(edges, &value, sizeof edges);
    return RECT{edges[0], edges[1], edges[2], edges[3]};
}

// Reads the focused control's selection into m_rcCopy and answers 1 when it has an area. With no
// focused control the rectangle of the last read stays and is what gets answered.
int CImageView::GetSelectionRect(RECT* rect) {
    if (CDicomView* control = GetViewport(m_nFocused)) {
        m_rcCopy = UnpackSelection(control->GetSelectedRect());
    }
    // A drag to the left or upwards may give swapped edges, which IsRectEmpty would call empty.
    // Left 300 and right 100 become 100 and 300 here, so the selection counts; equal edges still
    // count as empty.
    RECT ordered = {std::min(m_rcCopy.left, m_rcCopy.right), std::min(m_rcCopy.top, m_rcCopy.bottom),
                    std::max(m_rcCopy.left, m_rcCopy.right), std::max(m_rcCopy.top, m_rcCopy.bottom)};
    // The caller gets the edges as the control gave them, not the ordered ones, so left may be
    // greater than right.
    if (rect)
        *rect = m_rcCopy;
    m_bHasSelection = IsRectEmpty(&ordered) ? 0 : 1;
    return m_bHasSelection;
}

void CImageView::DisableMouseMove() {
    if (CDicomView* control = GetViewport(m_nFocused))
        control->DisActiveMousMove();
}

void CImageView::RefreshAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.Refresh(); });
}

void CImageView::ToggleTextOverlay() {
    m_bTextShown = m_bTextShown ? 0 : 1;
    // The control takes a hide flag, the opposite of the stored state: text shown sends 0, text
    // hidden sends 1.
    const LONG hide = m_bTextShown ? 0 : 1;
    ForEachControl(*this, [hide](CDicomView& control, int) {
        control.SetHideShowText(hide);
        control.Refresh();
    });
}

void CImageView::SetRulers(int vertical, int horizontal) {
    // Each ruler has its own pair of command words, so two calls are needed to set both.
    ForEachControl(*this, [vertical, horizontal](CDicomView& control, int) {
        control.SetAffichReglette(vertical ? "V_Actif" : "V_Desatif");
        control.SetAffichReglette(horizontal ? "H_Actif" : "H_Desatif");
    });
}

void CImageView::ShowLoupe() {
    if (CDicomView* control = GetViewport(m_nFocused))
        control->ShowGlass(1);
}

void CImageView::CloseLoupeOnAll() {
    ForEachControl(*this, [](CDicomView& control, int) { control.CloseLope(); });
}

// ---- control 0 and single viewports ----

void CImageView::EnableEffects(int flag) {
    if (CDicomView* first = GetViewport(0))
        first->EnableEffet(static_cast<short>(flag), 0);
}

void CImageView::SetControlStat(int viewport, int value) {
    if (CDicomView* control = GetViewport(viewport))
        control->SetControlStat(static_cast<short>(value));
}

void CImageView::SetCineModeFlag(int flag) {
    if (CDicomView* first = GetViewport(0))
        first->SetStatOfflagModCine(flag);
}

void CImageView::ClearAnnotationHistory() {
    if (CDicomView* first = GetViewport(0))
        first->RemoveAllHistoAnn();
}

void CImageView::CleanMultiFrame() {
    if (CDicomView* first = GetViewport(0))
        first->CleanMFrameRes();
}

BOOL CImageView::IsMultiFramePlaying() {
    CDicomView* first = GetViewport(0);
    return first ? first->IsPlayMFrameActive() : FALSE;
}

BOOL CImageView::LaunchMultiFrame() {
    CDicomView* control = GetViewport(m_nFocused);
    return control ? control->LaunchMFrame() : FALSE;
}

void CImageView::SetDisplaySetting(int mode) {
    // The mode is given to control 0 alone, but every control is repainted afterwards.
    if (CDicomView* first = GetViewport(0))
        first->SetDisplySetting(static_cast<short>(mode));
    RefreshAll();
}

void CImageView::UpdateAnnotParamsOnAll(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                        LONG penWidth) {
    ForEachControl(*this, [&](CDicomView& control, int) {
        control.UpdateAnnotParams(showInfo, font, colour, penStyle, penWidth);
    });
}

void CImageView::UpdateAnnotParamsFirst(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                        LONG penWidth) {
    if (CDicomView* first = GetViewport(0))
        first->UpdateAnnotParams(showInfo, font, colour, penStyle, penWidth);
}

// ---- readouts and windows ----

void CImageView::ShowMeasureValues() {
    CDicomView* control = GetViewport(m_nFocused);
    if (!control || !gImageViewFrame)
        return;
    // A density is passed on only for a CT image; for others 255 and 0.0 take its place, so no
    // value of an earlier image stays. The surface is sent in both cases.
    const short kind = control->CurAnnType();
    if (control->IsImageCT())
        gImageViewFrame->ShowDensity(kind, control->CurAnnDens());
    else
        gImageViewFrame->ShowDensity(255, 0.0);
    gImageViewFrame->ShowSurface(kind, control->CurAnnSurf());
}

void CImageView::ShowCurrentContrast() {
    CDicomView* control = GetViewport(m_nFocused);
    if (!control || !gImageViewFrame)
        return;
    const int preset = control->GetCurContrastSelected();
    // A preset past the frame's list is treated like none, and the control's own width and centre
    // are shown. With 5 presets, 4 selects the last one and 5 shows the user values.
    if (preset == -1 || preset >= gImageViewFrame->GetPresetCount())
        gImageViewFrame->ShowUserContrast(control->GetCurWidth(), control->GetCurCenter());
    else
        gImageViewFrame->SelectContrastPreset(preset);
}

void CImageView::ApplyContrast(int width, int centre, int preset) {
    CDicomView* focused = GetViewport(m_nFocused);
    if (!focused)
        return;
    // The others follow only in multi-mode and only when the focused viewport is not locked;
    // otherwise the change stays in the focused viewport.
    const bool follow = !focused->GetLockingStat() && gMultiMode;
    if (!follow) {
        focused->SetCurContrastSelected(static_cast<short>(preset));
    } else {
        ForEachControl(*this, [preset](CDicomView& control, int) {
            // Locked viewports keep the preset they have.
            if (!control.GetLockingStat())
                control.SetCurContrastSelected(static_cast<short>(preset));
        });
        // The synchronisation thread shares the records, so the preset is stored under the lock,
        // which ends with this block before QueueWindow is called.
        SyncLock lock;
        gSyncRecords[kSyncAccumulator].preset = preset;
    }
    // Preset 0 stands for the image's own window, so the values passed in are dropped. If 400 and
    // 40 are passed and the image has 350 and 50, then 350 and 50 are applied and also queued for
    // the others.
    if (preset == 0) {
        width = focused->GetOrgWidth();
        centre = focused->GetOrgCenter();
    }
    focused->ApplyNewContrast(width, centre);
    if (follow) {
        // The queue takes the centre first, the reverse of ApplyNewContrast. The thread is
        // restarted only after the window is queued, so the new pass finds it.
        QueueWindow(centre, width, m_nFocused);
        m_pSyncThread->Stop();
        m_pSyncThread->Start();
    }
}

void CImageView::ApplyAnnotateLevel(const char* level, const char* levelOff, int choice) {
    if (choice < 0 || choice > 2)
        return; // the settings' initial value: every control keeps what it got when it was made
    // A null text is sent to the controls as an empty one.
    const char* chosen = level ? level : "";
    const char* off = levelOff ? levelOff : "";
    ForEachControl(*this, [&](CDicomView& control, int i) {
        // Choice 0 gives every control the chosen text. Choice 1 gives it to control 0 and the off
        // text to the rest; choice 2 does the reverse, so control 0 gets the off text and control
        // 1 the chosen one.
        const char* text = choice == 0 ? chosen : (choice == 1) == (i == 0) ? chosen : off;
        control.SetAnnotateLevel(text);
    });
}

void CImageView::ApplyMultiModeSetting() {
    CDicomView* first = GetViewport(0);
    if (!first)
        return;
    // Control 0 is told of both states, on and off; the reset below is done only when multi-mode
    // is on.
    first->SetMultiMod(static_cast<short>(gMultiMode ? 1 : 0));
    if (gMultiMode != 1)
        return;
    // The sync state is reset before the views are, so the viewports start multi-mode from a
    // common base. Pinned viewports are left out and keep their zoom, position and orientation.
    ResetSync(0);
    ForEachControl(*this, [this](CDicomView& control, int i) {
        if (!IsPinned(i))
            control.UndoAllTransformations();
    });
}
