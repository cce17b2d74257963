// The control's mouse, keyboard, focus and timer messages: what each button and key does in each mode,
// what goes to the annotation layer, and which events tell the host.
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/Tags.h"
#include "measure/CDrawManager.h"
#include "measure/DrawObjKind.h"
#include "measure/MouseToolState.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/afxmt.h"
#include "platform/ui/input.h"
#include "tools/PartZoomDlg.h"

namespace {

// Zoom change for each pixel the pointer moves up or down while both buttons are held.
constexpr float kTwoButtonZoomStep = 0.01f;
// A downward move is dropped unless its target stays above this value; an upward move is taken
// whatever the target.
constexpr float kMinimumTwoButtonZoom = 0.01f;
// Ends the stepping in SetZoom when the engine's steps never land within the tolerance of the
// wanted zoom.
constexpr int kMaxSetZoomSteps = 100;
// Pixels between the ruler's anchor and the bottom edge when horizontal, or the right edge when
// vertical.
constexpr int kRulerMargin = 25;
// A COLORREF holds blue, green and red from the high byte down, so this is pure green.
constexpr COLORREF kPrintMarkColour = 0xFF00;

// Null while there is no module, so callers test the result before they use it.
ControlSharedState* InputShared() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_shared : nullptr;
}

// Looks at the key recorded by OnKeyDown, not at the keyboard: another key pressed later replaces
// the space, and OnKeyUp clears it.
bool SpaceHeld() {
    return GetLastKey() == MouseTool::kSpaceKey;
}

bool ButtonHeld(int virtualKey) {
    // The high bit means the key is down, as of the message being handled rather than at this very
    // instant.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// The tools whose gesture the control must not interrupt: a freehand line and the guided constructions.
bool ToolKeepsGesture(ToolState tool) {
    return MouseTool::KeepsPointByPoint(tool);
}

// The first Pixel Spacing value (0028,0030) when the element holds two values and the first is positive;
// 0 otherwise. The ruler divides by it.
double RowSpacing(const DcmData& data) {
    if (!HasPixelSpacing(data))
        return 0.0;
    const std::string_view text = numtext::ElementText(data.FindElt(tags::kPixelSpacing));
    double spacing = 0.0;
    // Only the text before the backslash is read: "0.5\0.4" gives 0.5. Infinity and NaN are turned
    // away along with zero and negative values, as the result is a divisor.
    if (!numtext::ReadDouble(text.substr(0, text.find('\\')), spacing) || !std::isfinite(spacing) ||
        !(spacing > 0.0))
        return 0.0;
    return spacing;
}

} // namespace

BOOL CMorvaneCtrl::HoldsCapture() const {
    // The window is tested first: without one, a null capture would equal the null handle and
    // count as held.
    return m_hWnd && ::GetCapture() == m_hWnd;
}

void CMorvaneCtrl::ShowCursor(UINT id) {
    if (HCURSOR cursor = GetControlCursor(id))
        ::SetCursor(cursor);
}

// In stitching mode the left button works only with the stitch points tool or the selection tool.
// Press and release both ask this before they touch any state.
BOOL CMorvaneCtrl::LeftButtonGuarded() const {
    const ToolState tool = GetToolState();
    return m_state.m_stitchingMode && tool != ToolState::StitchPoints && tool != ToolState::Select;
}

void CMorvaneCtrl::SetFocusOLE() {
    if (m_hWnd)
        SetFocus();
}

void CMorvaneCtrl::CancelOldEffetandSetCursor(SHORT) {
    // The argument plays no part; the arrow is set only when another cursor is showing.
    HCURSOR arrow = GetControlCursor(IDC_MORVANE_ARROW);
    if (arrow && ::GetCursor() != arrow)
        ::SetCursor(arrow);
}

void CMorvaneCtrl::SetAnnotType(SHORT type) {
    // A dropped object leaves the coarse drawing of its creation on screen: drawn again in full, as Esc does.
    if (m_dataset && m_engine->SetToolFromAnnotType(type))
        Refresh();
    SetModifiedFlag();
}

// Walks to the wanted zoom in the engine's fine steps instead of setting it, and fires one event
// per step with its direction, so the host can repeat the same steps elsewhere. A difference up to
// 0.005 counts as reached: from 1.000, a target of 1.004 makes no step.
void CMorvaneCtrl::SetZoom(double zoom) {
    CClientDC dc(this);
    CDC* target = m_hWnd ? &dc : nullptr;
    const bool print = m_state.m_printWindowMode;
    for (int step = 0; step < kMaxSetZoomSteps; ++step) {
        const double now = m_engine->GetZoom();
        int direction = 0;
        if (now - 0.005 > zoom && m_engine->ZoomOutFine(target, -1))
            direction = -1;
        else if (now + 0.005 < zoom && m_engine->ZoomInFine(target, -1))
            direction = 1;
        // Either the zoom is within the tolerance or the engine refused the step; trying again
        // would change nothing.
        if (!direction)
            break;
        if (print)
            FireSenEvenZoom(m_state.m_index, static_cast<SHORT>(direction));
        else
            FireSenEvenZoomScroll(m_state.m_index, static_cast<SHORT>(direction));
    }
    // A pinned image keeps its zoom to itself, so its steps do not go to the store.
    if (m_engine->IsPinned())
        return;
    // The mammography layout does not keep this zoom apart.
    StoreZoomSteps(ChooseViewStore(false));
    CheckPrintPercent();
}

// ---- left button

void CMorvaneCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    // The press is offered in turn to the two-button zoom, the running space-bar pan, the print
    // page and the cardiac point entry. What none of them takes goes to the annotation layer and
    // starts a drag.
    if (LeftButtonGuarded())
        return;
    m_rightEndsZoom = false;
    // Manual scrolling is switched off for the length of the gesture, so a drag in these modes
    // pans instead. OnLButtonUp puts the saved value back under the same test of modes; the two
    // conditions must stay alike.
    if (m_state.m_printWindowMode || m_state.m_addImageMode || m_state.m_stitchingMode) {
        m_savedManualScroll = gPlayManualScroll.load();
        gPlayManualScroll = FALSE;
    }
    // The right button was down first, so the pair becomes a zoom. OnMouseMove measures its
    // vertical steps from this reference point.
    if (ButtonHeld(VK_RBUTTON)) {
        m_twoButtonZoom = true;
        m_engine->SetFullDrawing(FALSE);
        m_refPoint = point;
        Default();
        return;
    }
    if (SpaceHeld()) {
        m_refPoint = point;
        // Capture already held means a gesture is under way, and this press must not start
        // another.
        if (HoldsCapture())
            return;
    }
    if (m_cineByte)
        return;
    if (m_state.m_dicomPrintMode) {
        FireOnLButtonDownS(static_cast<LONG>(nFlags), point.x, point.y, static_cast<LONG>(m_state.m_index));
        Default();
        return;
    }
    if (!m_state.m_imageLoaded) {
        Default();
        return;
    }
    // During a cardiac point entry the click is a point and nothing else.
    if (TakeAnalysisPoint(point))
        return;
    if (CDrawManager* layer = m_engine->BindLayer()) {
        const bool toolArmed = GetToolState() != ToolState::Select;
        if (GetToolState() == ToolState::Freehand)
            m_engine->SetFullDrawing(FALSE);
        layer->OnLButtonDown(nFlags, point);
        // A host answering an event may load another image, and the layer go with the old one: what the
        // events need is read first.
        const BOOL creating = layer->m_bCreating ? TRUE : FALSE;
        const int guided = layer->m_nGuidedStatus;
        const CString prompt = layer->m_strGuidedPrompt;
        // A status of 0 is reset before any event goes out, and is reported below as "Fin". A
        // status of 1 sends the layer's prompt, and other values send nothing.
        if (guided == 0)
            layer->ResetGuidedStatus();
        // Once the events below have fired, this pointer is only compared with null and never
        // followed, because its layer may be gone by then.
        const CDrawObj* current = layer->GetSelected();
        if (current) {
            // The zoom window is not made on the press. The flag tells OnLButtonUp to create one
            // for the new object rather than update the window of an existing one.
            if (current->m_nKind == KindLocalZoom && toolArmed)
                m_localZoomRequest = true;
            m_engine->SetFullDrawing(FALSE);
        }
        FireDesactiveMiniview(creating);
        if (guided == 1)
            FireSendMessageCoxoGono(static_cast<const char*>(prompt));
        else if (guided == 0)
            FireSendMessageCoxoGono("Fin");
        // A press on no annotation may be on a reference line.
        if (!current)
            ClickOnProjection(point.x, point.y);
    }
    // Ctrl with a press in a print cell arms a drag to the print page. OnMouseMove starts it only
    // while this timer id is set, and OnTimer clears the id once the pointer has left the window.
    if (m_state.m_printWindowMode && ButtonHeld(VK_CONTROL))
        m_dragTimer = SetTimer(kPrintDragTimer, kPrintDragPeriodMs, nullptr);
    // With the capture, moves and the release still arrive when the pointer is outside the window.
    SetCapture();
    m_refPoint = point;
    // This point stays where the press was, while m_refPoint advances with each move; OnMouseMove
    // needs both.
    m_leftDownPoint = point;
    if (!m_engine->IsPinned())
        FireMouseDown(SHORT(1), m_state.m_index, point.x, point.y);
    Default();
}

void CMorvaneCtrl::PanStep(int dx, int dy, CDC* dc) {
    const CRect& clip = m_engine->GetClientRect();
    // A blocked or refused step falls through to the last line, which lifts the block, so
    // m_panBlocked costs exactly one step.
    if (!m_panBlocked && m_engine->CanPan(dx, dy, clip.left, clip.top, clip.right, clip.bottom)) {
        // The first permitted step only arms the drag. Its shift is dropped for good, since the
        // callers have already moved m_refPoint on.
        if (!m_dragArmed) {
            m_dragArmed = true;
            return;
        }
        ShowCursor(IDC_MORVANE_PAN);
        // The engine's pan is updated before it is read back for the store, so the stored value
        // includes this step.
        m_engine->AddPan(dx, dy);
        m_engine->MoveImage(dx, dy, dc, 1);
        // The image keeps its pan for when it is shown again; in dependent mode the series' views follow
        // through the host instead.
        MorvaneModuleObjects* module = GetMorvaneModule();
        if (module && !IsDependentMode() && !m_state.m_printWindowMode) {
            const CPoint pan = m_engine->GetPan();
            module->m_annotManager.SetPan(m_state.m_imageStateKey, pan.x, pan.y);
            // RestoreImagePan reads the stored pan only while this flag is set.
            module->m_shared.m_panStored = true;
            module->m_shared.m_seriesPanStored = false;
        }
        if (!m_engine->IsPinned()) {
            if (m_state.m_printWindowMode)
                FireSendEvenDepPrint(m_state.m_index, static_cast<SHORT>(dx), static_cast<SHORT>(dy),
                                     PrintShareUid());
            else
                FireSendEvenDep(m_state.m_index, static_cast<SHORT>(dx), static_cast<SHORT>(dy));
        }
        RefreshLoupe();
        return;
    }
    m_panBlocked = false;
}

void CMorvaneCtrl::WindowDragStep(UINT nFlags, CPoint point) {
    m_engine->SetTextLevel(0);
    // Stays set until the right button is released, which OnRButtonUp handles before anything
    // else.
    m_scrollFrozen = true;
    BOOL changed;
    {
        // The lock covers the drag alone and ends with this block, so no event below is fired
        // while it is held.
        CSingleLock lock(&m_frameCacheLock, TRUE);
        CClientDC dc(this);
        changed = m_engine->DragWindow(nFlags, point.x, point.y, &dc);
    }
    if (!changed)
        return;
    // State 1 records that the window changed. OnRButtonUp then starts a short timer, and OnTimer
    // moves the state to 2 and draws the view again.
    m_engine->SetTextDrawState(1);
    RefreshLoupe();
    // A window set by hand on a pinned image matches no preset, and neither the host nor the store
    // hears of it.
    if (m_engine->IsPinned()) {
        m_engine->SetPresetIndex(-1);
        return;
    }
    // Print cells do not report each step; OnRButtonUp sends their final window once.
    if (!m_state.m_printWindowMode)
        FireSenEvenCont(m_state.m_index, static_cast<LONG>(m_engine->GetCachedCentre()),
                        static_cast<LONG>(m_engine->GetCachedWidth()));
    FireUpdateCurContrastSelected();
    StoreWindow();
}

void CMorvaneCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    // Kept before any early return, because OnKeyDown starts the space-bar pan from this point.
    m_pointer = point;
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (m_state.m_printWindowMode && module && module->m_printLayout.m_middleButtonMove) {
        ShowCursor(IDC_MORVANE_PRINTDRAG);
        return;
    }
    if (m_rightEndsZoom) {
        // Until the right button goes up, wherever it is let go.
        if (nFlags & MK_RBUTTON) {
            Default();
            return;
        }
        m_rightEndsZoom = false;
    }
    if (m_twoButtonZoom) {
        ShowCursor(IDC_MORVANE_ZOOM2);
        const int dy = point.y - m_refPoint.y;
        m_refPoint = point;
        // Client y grows downwards, so moving up enlarges: from zoom 1.00, dy = -5 gives 1.05 and
        // dy = 5 gives 0.95. The reference point has moved on even if the step is then dropped.
        const float target = m_engine->GetZoom() - static_cast<float>(dy) * kTwoButtonZoomStep;
        if (dy < 0 || target > kMinimumTwoButtonZoom) {
            if (!m_engine->IsPinned())
                FireIsTwoBtnZoomType();
            SetZoom(target);
            m_engine->SetFullDrawing(FALSE);
            Refresh();
        }
        Default();
        return;
    }
    if (m_state.m_dicomPrintMode) {
        FireOnMouseMoveS(static_cast<LONG>(nFlags), point.x, point.y);
        if (m_state.m_printWindowMode)
            FireOnMouseMoveS(static_cast<LONG>(nFlags), point.x, point.y);
        Default();
        return;
    }
    const bool leftHeld = (nFlags & MK_LBUTTON) != 0;
    if (!m_state.m_imageLoaded) {
        // An empty viewport can still scroll: the host receives the shift since the last move.
        if (leftHeld && gPlayManualScroll) {
            ShowCursor(IDC_MORVANE_SCROLL);
            m_engine->SetFullDrawing(TRUE);
            const CSize d = point - m_refPoint;
            m_refPoint = point;
            FireSendEvenScrollImage(m_state.m_index, static_cast<SHORT>(d.cx), static_cast<SHORT>(d.cy));
        }
        Default();
        return;
    }
    CClientDC dc(this);
    bool panned = false;
    if (SpaceHeld() && m_engine->GetPlayMode() != 1) {
        ShowCursor(IDC_MORVANE_PAN);
        if (leftHeld) {
            const CSize d = point - m_refPoint;
            m_refPoint = point;
            PanStep(d.cx, d.cy, &dc);
            // Set even when PanStep moved nothing, so the annotation layer does not also act on a
            // move that belongs to the space-bar pan.
            panned = true;
        }
    }
    // The zoom window of a selected local zoom hears the move first, since the layer may take it
    // and end the handler.
    CDrawManager* layer = m_engine->BindLayer();
    if (PartZoomDlg* window = layer ? LocalZoomWindowOf(layer->GetSelected()) : nullptr)
        window->FollowControlMove(nFlags, point.x, point.y);
    if (layer && !panned && layer->OnMouseMove(nFlags, point))
        return;
    // Without the capture this is mere hovering, and only play mode 3 goes further.
    if (!HoldsCapture() && m_engine->GetPlayMode() != 3)
        return;
    // The layer asks for a full redraw once; the request is cleared after the drawing so that
    // later moves do not repeat it.
    if (layer && layer->m_bFullRedraw) {
        m_engine->SetFullDrawing(TRUE);
        m_engine->DrawView(&dc);
        layer->ClearFullRedraw();
    }
    if (leftHeld) {
        // Windows can send a move message although the pointer stayed in place; such a message
        // must not turn a click into a drag.
        if (point == m_leftDownPoint) {
            Default();
            return;
        }
        if (m_state.m_printWindowMode && (nFlags & MK_CONTROL)) {
            FireOnMouseMoveS(static_cast<LONG>(nFlags), point.x, point.y);
            if (m_dragTimer) {
                // The image goes to the print page; the drag holds the mouse until it ends.
                // The drag takes the release: the control hears it afterwards, its capture then let go.
                CRect client;
                GetClientRect(&client);
                m_dropSource.StartDrag(BuildDragPayload(), client, point, m_hWnd);
            }
            Default();
            return;
        }
        m_engine->SetTextLevel(0);
        if (gPlayManualScroll) {
            ShowCursor(IDC_MORVANE_SCROLL);
            m_engine->SetFullDrawing(TRUE);
            const CSize d = point - m_refPoint;
            m_refPoint = point;
            FireSendEvenScrollImage(m_state.m_index, static_cast<SHORT>(d.cx), static_cast<SHORT>(d.cy));
            return;
        }
        if (m_engine->GetPlayMode() == 1) {
            // This event carries screen coordinates, whereas FireOnMouseMoveS is given client
            // coordinates.
            CPoint screen = point;
            ClientToScreen(&screen);
            FireMouseMove(SHORT(1), SHORT(0), screen.x, screen.y);
        } else {
            // The space-bar pan has already made its step above. A selection drag that takes the
            // move also keeps the image still.
            bool noPan = SpaceHeld();
            if (!m_engine->IsRealTimePlayback() && m_engine->DrawSelectionDrag(&dc, point.x, point.y, this))
                noPan = true;
            if (!noPan) {
                // Drawn without texts while the image moves; the release draws the whole view again.
                m_engine->SetFullDrawing(FALSE);
                const CSize d = point - m_refPoint;
                m_refPoint = point;
                PanStep(d.cx, d.cy, &dc);
            }
        }
    } else if ((nFlags & MK_RBUTTON) && HoldsCapture()) {
        // The capture shows that a press was accepted. Moves after a press that OnRButtonDown left
        // to an annotation tool should not change the window.
        WindowDragStep(nFlags, point);
    }
    if (m_state.m_printWindowMode)
        FireOnMouseMoveS(static_cast<LONG>(nFlags), point.x, point.y);
    Default();
}

// Turns the texts back on after a gesture, except during playback. A print cell follows its own
// overlay flag; other controls follow the shared one, and without a module the texts count as
// visible.
void CMorvaneCtrl::RestoreOverlay() {
    if (m_engine->GetTextLevel() != 0 || m_engine->GetPlayMode() == 3 || m_engine->IsRealTimePlayback())
        return;
    const ControlSharedState* shared = InputShared();
    if (m_state.m_printWindowMode) {
        if (m_printOverlay)
            m_engine->SetTextLevel(1);
        return;
    }
    if (!shared || !shared->m_textsHidden)
        m_engine->SetTextLevel(1);
}

void CMorvaneCtrl::EndGestureDrawing() {
    // The text level is compared before and after the restore: texts that have just come back are
    // missing from the screen even if full drawing was never switched off, so they too call for a
    // redraw.
    const bool textless = m_engine->GetTextLevel() == 0;
    RestoreOverlay();
    const bool textsBack = textless && m_engine->GetTextLevel() != 0;
    if (!m_state.m_imageLoaded || m_engine->GetPlayMode() == 3 || m_engine->IsRealTimePlayback())
        return;
    if (m_engine->IsFullDrawing() && !textsBack)
        return;
    m_engine->SetFullDrawing(TRUE);
    CClientDC dc(this);
    m_engine->DrawView(&dc);
}

void CMorvaneCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
    if (LeftButtonGuarded())
        return;
    if (m_state.m_printWindowMode || m_state.m_addImageMode || m_state.m_stitchingMode)
        gPlayManualScroll = m_savedManualScroll;
    if (m_twoButtonZoom) {
        // The zoom ends with the first button let go; the right one still held changes no window.
        m_twoButtonZoom = false;
        m_rightEndsZoom = true;
        EndGestureDrawing();
        if (HoldsCapture())
            ReleaseCapture();
        return;
    }
    if (m_state.m_dicomPrintMode) {
        Default();
        return;
    }
    CDrawManager* layer = m_engine->BindLayer();
    // The layer still gets its release, but its results are ignored: a space-bar pan neither
    // finishes a tool nor asks the other controls to follow.
    if (SpaceHeld()) {
        // The space-bar pan ends here; the control gives the mouse back, or no other window would get it.
        if (layer) {
            int labelSizeChanged = 0;
            layer->OnLButtonUp(nFlags, point, labelSizeChanged);
        }
        EndGestureDrawing();
        if (HoldsCapture())
            ReleaseCapture();
        return;
    }
    if (layer) {
        int mirror = 0;
        layer->OnLButtonUp(nFlags, point, mirror);
        ServeRecomputeRequests(*layer);
        // Taken from the layer before the first event goes out, after which the layer may no
        // longer exist.
        const bool finished = layer->TakeToolFinished();
        if (mirror)
            FireSendCommandToAllOcx(SHORT(0));
        if (finished)
            FireUpdateCheckedPoint(m_state.m_index, SHORT(2));
        // The events may have brought another image, so the layer is fetched again rather than
        // reused. An object still being created gets no zoom window yet.
        layer = m_engine->BindLayer();
        CDrawObj* current = layer && !layer->m_bCreating ? layer->GetSelected() : nullptr;
        if (current && current->m_nKind == KindLocalZoom) {
            if (m_localZoomRequest)
                CreateLocalZoomWindow(current);
            else
                UpdateLocalZoomWindow(current);
        }
    }
    if (!m_state.m_imageLoaded || m_engine->IsRealTimePlayback()) {
        Default();
        CancelOldEffetandSetCursor(0);
        if (HoldsCapture())
            ReleaseCapture();
        if (!m_engine->IsPinned())
            FireMouseUp(SHORT(1), m_state.m_index, point.x, point.y);
        return;
    }
    if (!m_dragArmed) {
        m_dragArmed = true;
        Default();
        return;
    }
    const bool textless = m_engine->GetTextLevel() == 0;
    RestoreOverlay();
    // A space-bar pan whose key went up first left the texts off with the whole drawing on.
    const bool textsBack = textless && m_engine->GetTextLevel() != 0;
    const ToolState tool = GetToolState();
    // The coarse drawing is kept while an object is unfinished or a freehand or point-by-point
    // tool is active, because the gesture continues after this release.
    if ((!m_engine->IsFullDrawing() || textsBack) && m_engine->GetPlayMode() != 3 &&
        !m_engine->IsRealTimePlayback() && layer && !layer->m_bCreating && tool != ToolState::Freehand &&
        !ToolKeepsGesture(tool)) {
        m_engine->SetFullDrawing(TRUE);
        CClientDC dc(this);
        if (!m_hWnd)
            gLogFile.LOG_fn_Write("Fatal Error:!! pDC NULL in MorvaneCtrl");
        m_engine->DrawView(&dc);
    }
    if (!m_engine->IsPinned())
        FireMouseUp(SHORT(1), m_state.m_index, point.x, point.y);
    if (HoldsCapture())
        ReleaseCapture();
    if (m_state.m_printWindowMode) {
        CClientDC dc(this);
        // A selected cell gets its mark painted straight onto the window; any other cell has its
        // view drawn again, over any earlier mark.
        if (m_engine->IsPrintSelected()) {
            dc.SetTextColor(kPrintMarkColour);
            dc.SetBkColor(RGB(0, 0, 1));
            dc.TextOut(10, 10, "S");
        } else {
            m_engine->DrawView(&dc);
        }
        FireLButtonUp();
    }
    if (gPlayManualScroll) {
        CClientDC dc(this);
        m_engine->DrawView(&dc);
    }
    Default();
}

void CMorvaneCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (!m_state.m_imageLoaded) {
        Default();
        return;
    }
    if (m_state.m_stitchingMode) {
        m_engine->SetZoom(1.0f);
        m_engine->SetZoomSteps(0, 0);
        // Adding the negated pan brings it to zero. The image is then fitted into a rectangle
        // three viewports wide around the visible one: a client area from 0 to 100 becomes -100 to
        // 200.
        m_engine->AddPan(-m_engine->GetPan().x, -m_engine->GetPan().y);
        CRect wide = m_engine->GetClientRect();
        const int width = wide.Width();
        wide.right += 2 * width;
        wide.OffsetRect(-width, 0);
        m_engine->FitAndCenter(wide, TRUE);
        Refresh();
        Default();
        return;
    }
    if (m_cineState == 1) {
        Default();
        return;
    }
    // While a stenosis or ventricle entry is running, the double click completes that entry and
    // does not reach the pin toggle below. Print cells skip this.
    if (MorvaneModuleObjects* module = GetMorvaneModule(); module && !m_state.m_printWindowMode) {
        if (module->m_qcaEntryState > 0) {
            ComputeStenosis();
            return;
        }
        if (module->m_lvaMode == kLvaDiastole || module->m_lvaMode == kLvaSystole) {
            SetLvaContour();
            return;
        }
    }
    CDrawManager* layer = m_engine->BindLayer();
    if (layer && layer->OnLButtonDblClk(nFlags, point)) {
        FireUpdateCheckedPoint(m_state.m_index, SHORT(2));
        return;
    }
    if (m_state.m_printWindowMode) {
        Default();
        return;
    }
    if (!m_engine->IsPinned()) {
        // Pinning keeps this image's view apart from the series. The zoom steps and window of this
        // moment are saved, and the host is told with 0 here and with 1 on release.
        m_engine->SetPinned(TRUE);
        m_pinnedCoarse = m_engine->GetCoarseSteps();
        m_pinnedWidth = m_engine->GetCachedWidth();
        m_pinnedCentre = m_engine->GetCachedCentre();
        FireSendFixedParam(m_state.m_index, m_controlStat, m_state.m_path, SHORT(0));
    } else {
        // An inversion made while pinned stays with this image, not with the next one shown here, nor with
        // this one once it follows the series again: the host applies the series' own inversion anew.
        if (GetInvers()) {
            CClientDC dc(this);
            m_engine->Invert(m_hWnd ? &dc : nullptr);
            RefreshLoupe();
        }
        m_engine->ForgetInvertState();
        if (IsDependentMode()) {
            // Back to the series' view: the zoom steps folded, no pan, fitted again, the window unset.
            m_engine->SetPinned(FALSE);
            m_engine->UpdateZoomText();
            m_pinnedCoarse = 0;
        } else {
            m_engine->ReleasePin();
        }
        // Set ahead of the event, so a load made from within the host's handler already finds it.
        m_sameFileReload = true;
        FireSendFixedParam(m_state.m_index, m_controlStat, m_state.m_path, SHORT(1));
    }
    Default();
}

// ---- right button

void CMorvaneCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
    m_rightEndsZoom = false;
    CDrawManager* layer = m_engine->BindLayer();
    // An object under construction or a point-by-point tool owns the right button. The release
    // makes the same test, so neither a window drag nor the menu interrupts it.
    if (m_state.m_imageLoaded && layer && (layer->m_bCreating || ToolKeepsGesture(GetToolState())))
        return;
    if (ButtonHeld(VK_LBUTTON)) {
        m_twoButtonZoom = true;
        m_refPoint = point;
        Default();
        return;
    }
    if (m_state.m_dicomPrintMode)
        return;
    if (!m_state.m_imageLoaded) {
        Default();
        return;
    }
    if (layer)
        layer->OnRButtonDown(nFlags, point);
    m_engine->BeginWindowDrag(point.x, point.y);
    SetCapture();
    ControlSharedState* shared = InputShared();
    // The event marks a change of focus; further presses in the same control do not repeat it.
    if (shared && shared->m_focusedIndex != m_state.m_index) {
        shared->m_focusedIndex = m_state.m_index;
        FireNewFocus(m_state.m_index);
    }
    // The release compares its own position with this one to tell a click from a window drag.
    m_rightDownPoint = point;
    Default();
}

void CMorvaneCtrl::OnRButtonUp(UINT /*nFlags*/, CPoint point) {
    // Cleared before any of the returns below, so no path leaves scrolling frozen.
    m_scrollFrozen = false;
    if (m_twoButtonZoom) {
        // The zoom ends here; the left button's release then ends as any left release does.
        m_twoButtonZoom = false;
        EndGestureDrawing();
        Default();
        return;
    }
    if (m_rightEndsZoom) {
        m_rightEndsZoom = false;
        if (HoldsCapture())
            ReleaseCapture();
        Default();
        return;
    }
    CDrawManager* layer = m_engine->BindLayer();
    if (m_state.m_imageLoaded && layer && (layer->m_bCreating || ToolKeepsGesture(GetToolState())))
        return;
    if (ButtonHeld(VK_LBUTTON) || m_state.m_dicomPrintMode) {
        Default();
        return;
    }
    if (!m_state.m_imageLoaded) {
        CancelOldEffetandSetCursor(0);
        if (HoldsCapture())
            ReleaseCapture();
        // No press point is kept without an image: every release opens the menu of the empty viewport.
        OpenContextMenu(point);
        return;
    }
    const bool textless = m_engine->GetTextLevel() == 0;
    RestoreOverlay();
    const bool textsBack = textless && m_engine->GetTextLevel() != 0;
    if ((!m_engine->IsFullDrawing() || textsBack) && !m_engine->IsRealTimePlayback()) {
        m_engine->SetFullDrawing(TRUE);
        CClientDC dc(this);
        m_engine->DrawView(&dc);
    }
    // Only a drag that really changed the window leaves state 1, so a plain click starts no timer.
    if (m_engine->GetTextDrawState() == 1)
        SetTimer(kWindowTextTimer, kWindowTextDelayMs, nullptr);
    m_engine->EndWindowDrag();
    CancelOldEffetandSetCursor(0);
    if (!m_engine->IsPinned())
        FireMouseUp(SHORT(2), m_state.m_index, point.x, point.y);
    if (HoldsCapture())
        ReleaseCapture();
    Default();
    if (m_menuOff)
        return;
    // Only a release on the very pixel of the press opens the menu; one pixel of movement already
    // counts as a window drag.
    if (point == m_rightDownPoint && !m_engine->IsRealTimePlayback()) {
        OpenContextMenu(point);
    } else if (point != m_rightDownPoint) {
        // A window drag ended.
        if (m_state.m_printWindowMode)
            FireSendEvenContrast(m_state.m_index, static_cast<SHORT>(m_engine->GetCachedCentre()),
                                 static_cast<SHORT>(m_engine->GetCachedWidth()), PrintShareUid());
        Refresh();
    }
    if (m_state.m_printWindowMode)
        FireRButtonUp();
}

// ---- timers

void CMorvaneCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kWindowTextTimer) {
        // Windows timers repeat, and this one is wanted once. The state is tested again because it
        // may have changed during the delay.
        KillTimer(kWindowTextTimer);
        if (m_engine->IsWindowTextShown() && m_engine->GetTextLevel() != 1 &&
            m_engine->GetTextDrawState() == 1) {
            m_engine->SetTextDrawState(2);
            CClientDC dc(this);
            m_engine->DrawView(&dc);
        }
        return;
    }
    if (nIDEvent == kPrintDragTimer) {
        POINT cursor{0, 0};
        CRect window;
        ::GetCursorPos(&cursor);
        GetWindowRect(&window);
        // Both the pointer and the rectangle are in screen coordinates. Leaving the window cancels
        // the armed drag, since OnMouseMove needs a non-zero id to start it.
        if (!window.PtInRect(cursor)) {
            KillTimer(kPrintDragTimer);
            m_dragTimer = 0;
        }
        return;
    }
    COleControl::OnTimer(nIDEvent);
}

// ---- keys

BOOL CMorvaneCtrl::RulerAnchor(BOOL horizontal, CDrawManager*& layer, CPoint& at) {
    // The layer is handed back even when the result is FALSE, but the position is set only on
    // TRUE. The zoom must be positive because the position is divided by it; the negated test also
    // catches NaN.
    layer = m_engine->BindLayer();
    if (!layer || !m_dataset || !(layer->m_fZoom > 0.0f))
        return FALSE;
    // A spacing of 0 in a file would make the length infinite.
    const double spacing = RowSpacing(*m_dataset);
    if (!(spacing > 0.0))
        return FALSE;
    // A step of 50 at zoom 2 and spacing 0.5 gives 200 pixels. In a 600 by 400 view the horizontal
    // ruler then starts at x = (600 - 200) / 2 = 200 and y = 400 - 25 = 375.
    const double length = GetScaleBarStepVertical(*m_dataset) * double(m_engine->GetZoom()) / spacing;
    // Converting a double beyond the range of int is undefined, so the length is checked first;
    // NaN fails this test too.
    if (!(std::fabs(length) < double(std::numeric_limits<int>::max())))
        return FALSE;
    const int l = static_cast<int>(length);
    const CRect& client = m_engine->GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    const CPoint screen =
        horizontal ? CPoint((w - l) / 2, h - kRulerMargin) : CPoint(w - kRulerMargin, (h - l) / 2);
    // From the screen to the layer's coordinates: with an offset of 100 and a layer zoom of 2,
    // screen x 200 becomes 50.
    at.x = static_cast<int>((screen.x - layer->m_nOffsetX) / layer->m_fZoom);
    at.y = static_cast<int>((screen.y - layer->m_nOffsetY) / layer->m_fZoom);
    return TRUE;
}

void CMorvaneCtrl::ToggleRulerByKey(BOOL horizontal) {
    CDrawManager* layer = nullptr;
    CPoint at;
    if (!RulerAnchor(horizontal, layer, at))
        return;
    layer->ToggleRuler(at.x, at.y, horizontal ? 1 : 0);
    layer->InvalidateObject(nullptr);
}

void CMorvaneCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Recorded before anything else, since the mouse handlers learn from it whether the space bar
    // is held.
    SetLastKey(static_cast<int>(nChar));
    if (nChar == VK_SPACE) {
        m_refPoint = m_pointer;
        if (HCURSOR pan = GetControlCursor(IDC_MORVANE_PAN)) {
            HCURSOR previous = ::SetCursor(pan);
            // A held key repeats this message, and by then the pan cursor is the current one.
            // Saving it would lose the cursor that OnKeyUp has to restore.
            if (previous != pan)
                m_cursorBeforeSpace = previous;
        }
    }
    switch (nChar) {
    case VK_ESCAPE:
        // The host hears of Esc only when an unfinished object was really dropped, through the
        // same event as a finished tool.
        if (m_engine->DropPendingObject(TRUE)) {
            Refresh();
            FireUpdateCheckedPoint(m_state.m_index, SHORT(2));
        }
        break;
    case VK_INSERT:
        OnLoadImageForPrint();
        break;
    case VK_ADD:
        FireClickPlusMoins(SHORT(1));
        OnZoomInCommand();
        Refresh();
        break;
    case VK_SUBTRACT:
        FireClickPlusMoins(SHORT(1));
        OnZoomOutCommand();
        Refresh();
        break;
    case VK_F5:
    case VK_F11:
        // F5 toggles the horizontal ruler and F11 the vertical one. Unlike the keys above, both
        // are also passed on to the host.
        ToggleRulerByKey(nChar == VK_F5);
        FireKeyDownInOcx(static_cast<LONG>(nChar), static_cast<LONG>(nRepCnt), static_cast<LONG>(nFlags));
        break;
    default:
        FireKeyDownInOcx(static_cast<LONG>(nChar), static_cast<LONG>(nRepCnt), static_cast<LONG>(nFlags));
        break;
    }
    Default();
}

void CMorvaneCtrl::OnKeyUp(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/) {
    if (SpaceHeld()) {
        if (m_cursorBeforeSpace)
            ::SetCursor(std::exchange(m_cursorBeforeSpace, nullptr));
        // Asked after the old cursor is back, so that the layer has the last word on the shape.
        if (CDrawManager* layer = m_engine->BindLayer())
            layer->UpdateCursor();
        // From here SpaceHeld is false, and the next left drag is an ordinary one.
        SetLastKey(0);
    }
    Default();
}
