// The control's view commands: zoom in every form, pan, turns and mirrors, the orientation state, the undo
// commands and the rulers; what each stores in the per-image state store and which event tells the host.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "measure/CDrawManager.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmt.h"

namespace {

// Serves only to bound the number of steps in Zoomer100pr100; it is not handed to the engine.
constexpr float kFineStep = 0.01f;
// Zoomer100pr100 stops a step short of a target it cannot reach exactly.
constexpr float kPercentTolerance = 0.009f;
// The farthest a walk to a print percentage goes: a tiny paper width or an absurd spacing from the host asks
// for a zoom millions of fine steps away, which would hold the control for hours.
constexpr float kLargestWalkZoom = 20.0f;

// The numbers the host passes to ApplyOrientation. They differ from those sent back in the event:
// a right turn comes in as 3 and is reported as 0.
enum OrientationType : short { kMirrorHorizontal = 1, kMirrorVertical = 2, kTurnRight = 3, kTurnLeft = 4 };

// SetEvenEff's effect of each transform.
enum Effect : short { kEffectTurnRight = 0, kEffectTurnLeft = 1, kEffectMirrorH = 3, kEffectMirrorV = 4 };

BSTR AllocViewText(const char* text) {
    return CString(text).AllocSysString();
}

// A counter the host gives as a float, truncated and held to what a step count can be.
int TruncSteps(float value) {
    // Tested before the clamp, because a NaN passes through std::clamp and its conversion to int
    // is undefined. Infinity gives 0 as well, while 40000 is held to 32767 and -2.9 becomes -2.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -32767.0f, 32767.0f));
}

// Holds a difference to the SHORT range instead of letting it wrap: -40000 becomes -32767, where a
// plain cast would give 25536.
SHORT ClampShort(int value) {
    return static_cast<SHORT>(std::clamp(value, -32767, 32767));
}

} // namespace

// ---- helpers

CDC* CMorvaneCtrl::ViewDC(CClientDC& dc) {
    // A control without a window hands the engine null, so a DC is passed on only when there is a
    // window to paint.
    return m_hWnd ? &dc : nullptr;
}

BOOL CMorvaneCtrl::LoupeOverThis() const {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module && module->m_loupe.GetSafeHwnd() && module->m_loupe.IsOverViewer(this);
}

// Decides where a view change is kept: nowhere for a pinned view, else with the series or with the
// single image. The mammo layout is considered only when withMammo is set, and it then turns a
// screen view to the image store.
CMorvaneCtrl::ViewStore CMorvaneCtrl::ChooseViewStore(bool withMammo) const {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || m_engine->IsPinned())
        return ViewStore::kNone;
    const ControlSharedState& shared = module->m_shared;
    const bool print = m_state.m_printWindowMode;
    const bool mammo = withMammo && m_engine->IsMammoLayout();
    // Dependent mode 1 on screen gives the series store. On a print sheet that mode is ignored, so
    // with m_printDependence off the image store is chosen even when the mode is 1.
    if ((shared.m_dependentMode == 1 && !mammo && !print) || (print && shared.m_printDependence))
        return ViewStore::kSeries;
    return ViewStore::kImage;
}

void CMorvaneCtrl::StoreZoomSteps(ViewStore where) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || where == ViewStore::kNone)
        return;
    // The order is fixed, coarse count first and fine count second; SetZoomImg builds its arrays
    // the same way.
    const int steps[2] = {m_engine->GetCoarseSteps(), m_engine->GetFineSteps()};
    if (where == ViewStore::kSeries)
        module->m_annotManager.SetSeriesZoom(m_state.m_seriesUid, steps, m_state.m_printWindowMode ? 1 : 0);
    else
        module->m_annotManager.SetZoom(m_state.m_imageStateKey, steps);
}

// Returns 0 when nothing could be stored, 1 when the series store accepted the state, and the
// image store's own result otherwise.
int CMorvaneCtrl::StoreOrientation() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    const ViewStore where = ChooseViewStore();
    if (!module || where == ViewStore::kNone)
        return 0;
    const char* state = m_engine->GetDib().GetOrientation();
    const int dependent = module->m_shared.m_dependentMode;
    // Held until the function returns, so it covers the store call made inside either return
    // statement.
    CSingleLock lock(&module->m_storeLock, TRUE);
    if (where == ViewStore::kSeries)
        return module->m_annotManager.SetSeriesOrientation(m_state.m_seriesUid, state, dependent,
                                                           m_state.m_printWindowMode ? 1 : 0)
                   ? 1
                   : 0;
    return module->m_annotManager.SetOrientation(m_state.m_imageStateKey, state, dependent);
}

// A print percentage stands only while the zoom is the one it asks for. Callers run this after a
// zoom step, and a zoom that has moved away resets the percentage to 0.
void CMorvaneCtrl::CheckPrintPercent() {
    const int percent = m_engine->GetPrintPercent();
    if (!m_state.m_printWindowMode || !percent)
        return;
    if (!SameZoom(m_engine->GetZoom(), m_engine->ZoomForPrintPercent(nullptr, percent)))
        m_engine->SetPrintPercent(0);
}

// The size is that of the bitmap; the engine's image rectangle lends only its top left corner.
CRect CMorvaneCtrl::GetImageRect() const {
    const CMorvane& engine = *m_engine;
    CRect rect(0, 0, engine.GetDib().GetWidth(), engine.GetDib().GetHeight());
    rect.OffsetRect(engine.GetImageRect().TopLeft());
    return rect;
}

// ---- context menu

void CMorvaneCtrl::OnZoomInCommand() {
    if (!m_state.m_imageLoaded)
        return;
    m_engine->ZoomIn(nullptr, 0);
    if (m_hWnd)
        Invalidate(FALSE);
    if (LoupeOverThis())
        RefreshLoupe();
    // The host hears of the step only from an unpinned view that is not playing.
    if (!m_engine->IsPinned() && m_engine->GetPlayMode() == 0)
        FireSenEvenZoom(m_state.m_index, SHORT(1));
}

void CMorvaneCtrl::OnZoomOutCommand() {
    if (!m_state.m_imageLoaded)
        return;
    // A refused step ends here, without repaint or event. The zoom in command makes no such test.
    if (!m_engine->ZoomOut(nullptr, 0))
        return;
    if (m_hWnd)
        Invalidate(FALSE);
    RefreshLoupe();
    if (!m_engine->IsPinned() && m_engine->GetPlayMode() == 0)
        FireSenEvenZoom(m_state.m_index, SHORT(-1));
}

// The shared path of the four turn and mirror commands: the engine step comes in as a member
// pointer, together with the effect number to report. Nothing is stored here; ApplyOrientation
// does that after the command.
void CMorvaneCtrl::TransformCommand(void (CMorvane::*step)(CDC*), SHORT effect) {
    if (!m_state.m_imageLoaded)
        return;
    {
        // Playback switches and paints frames on its own thread under this lock: a turn or a mirror never
        // comes between, half made.
        CSingleLock lock(&m_frameCacheLock, TRUE);
        CClientDC dc(this);
        (m_engine.get()->*step)(ViewDC(dc));
    }
    // The DC and the frame lock are both released by now, so neither the loupe nor the host's
    // event handler holds up playback.
    RefreshLoupe();
    if (!m_engine->IsPinned())
        FireSetEvenEff(m_state.m_index, effect, m_engine->GetDib().GetOrientation());
}

void CMorvaneCtrl::OnMirrorHorizontal() {
    TransformCommand(&CMorvane::FlipHorizontal, kEffectMirrorH);
}

void CMorvaneCtrl::OnMirrorVertical() {
    TransformCommand(&CMorvane::FlipVertical, kEffectMirrorV);
}

void CMorvaneCtrl::OnRotateRight() {
    TransformCommand(&CMorvane::RotateRight, kEffectTurnRight);
}

void CMorvaneCtrl::OnRotateLeft() {
    TransformCommand(&CMorvane::RotateLeft, kEffectTurnLeft);
}

void CMorvaneCtrl::OnUndoZoomCommand() {
    if (!m_state.m_imageLoaded)
        return;
    {
        // The block gives the DC back before the loupe is redrawn and the host is told.
        CClientDC dc(this);
        m_engine->ResetZoomAndPan(ViewDC(dc), 1);
    }
    RefreshLoupe();
    if (!m_engine->IsPinned())
        FireUndoZoomAndDep(m_state.m_index, SHORT(0), SHORT(0));
}

// The check mark follows the flag that SetAffichReglette sets after a successful ruler command.
void CMorvaneCtrl::OnUpdateRulerVertical(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_rulerVertical ? 1 : 0);
}

void CMorvaneCtrl::OnUpdateRulerHorizontal(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_rulerHorizontal ? 1 : 0);
}

// ---- zoom

void CMorvaneCtrl::ZoomIn() {
    // The command below makes the same test but returns nothing, so without this one the counters
    // would be stored for an empty viewport.
    if (!m_state.m_imageLoaded)
        return;
    OnZoomInCommand();
    // Stored after the command, so that the counters already include the step. A pinned view gets
    // kNone and stores nothing.
    StoreZoomSteps(ChooseViewStore());
}

void CMorvaneCtrl::ZoomOut() {
    if (!m_state.m_imageLoaded)
        return;
    OnZoomOutCommand();
    StoreZoomSteps(ChooseViewStore());
}

// Takes one fine step and tells whether the engine made it; Zoomer100pr100 relies on a FALSE to
// end its walk.
BOOL CMorvaneCtrl::SmallStep(BOOL in) {
    if (!m_state.m_imageLoaded)
        return FALSE;
    const BOOL changed = in ? m_engine->ZoomInFine(nullptr, 0) : m_engine->ZoomOutFine(nullptr, 0);
    if (changed && !m_engine->IsPinned() && m_engine->GetPlayMode() == 0)
        FireSenEvenZoom(m_state.m_index, SHORT(in ? 1 : -1));
    // Zooming in redraws the loupe only when it lies over this view, zooming out in every case.
    if (!in || LoupeOverThis())
        RefreshLoupe();
    Refresh();
    // The image store, or the series store of a print sheet whose images follow each other.
    MorvaneModuleObjects* module = GetMorvaneModule();
    // ChooseViewStore is not used here: a screen view stores its fine steps with the image even in
    // dependent mode 1.
    if (module && !m_engine->IsPinned())
        StoreZoomSteps(m_state.m_printWindowMode && module->m_shared.m_printDependence ? ViewStore::kSeries
                                                                                       : ViewStore::kImage);
    CheckPrintPercent();
    return changed;
}

void CMorvaneCtrl::ZoomInSmallStep() {
    SmallStep(TRUE);
}

void CMorvaneCtrl::ZoomOutSmallStep() {
    SmallStep(FALSE);
}

// One entry serves both directions, since the sign survives the cut to the low byte: 0x00FF is
// read as -1 and 0x0105 as 5. No view store is written on this path.
void CMorvaneCtrl::ZoomInSlider(SHORT position) {
    if (!m_state.m_imageLoaded)
        return;
    // The slider sends its position in the low byte, signed.
    const SHORT signedPosition = static_cast<signed char>(position & 0xFF);
    BOOL changed;
    {
        CClientDC dc(this);
        changed = m_engine->ZoomToSlider(ViewDC(dc), signedPosition);
    }
    if (changed) {
        if (!m_engine->IsPinned() && m_engine->GetPlayMode() == 0)
            FireSenEvenZoomSlider(m_state.m_index, signedPosition);
        RefreshLoupe();
    }
    // Repainted even when the zoom did not change.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMorvaneCtrl::ZoomOutSlider(SHORT position) {
    ZoomInSlider(position);
}

// Takes the whole SHORT, unlike ZoomInSlider: 255 stays 255 here. It fires no event and leaves the
// stores alone.
SHORT CMorvaneCtrl::ZoomImageSlider(SHORT position, SHORT draw) {
    // Without an image the engine's slider step is the model too: it only moves the counters and the zoom.
    m_engine->ZoomToSlider(nullptr, position);
    // Position 0 has already reached the engine above; only the text, the rectangle and the
    // repaint are skipped.
    if (!m_state.m_imageLoaded || position == 0)
        return 1;
    m_engine->UpdateZoomText();
    m_engine->UpdateImageRect();
    if ((m_state.m_printWindowMode || draw == 1) && m_hWnd)
        Invalidate(FALSE);
    RefreshLoupe();
    return 1;
}

// Reaches a print percentage by repeated SmallStep calls rather than by setting the zoom, so the
// step counters, the stores and the host's events follow each step.
void CMorvaneCtrl::Zoomer100pr100(LONG percent) {
    if (!m_state.m_imageLoaded)
        return;
    float target;
    {
        CClientDC dc(this);
        // At 100 percent, with 0.2 mm between columns, a print width of 1000 and paper 200 mm
        // wide, the target is 100 * 0.2 * 1000 / (200 * 100) = 1.0.
        target = m_engine->ZoomForPrintPercent(ViewDC(dc), static_cast<int>(percent));
    }
    // 0: no paper width or no spacing, nothing to walk to. A tiny paper width or an absurd spacing asks for
    // a zoom out of range: the walk stops at its end.
    if (!(target > 0))
        return;
    // Reached only by positive infinity, as a NaN already fails the test above.
    if (!std::isfinite(target))
        target = kLargestWalkZoom;
    target = std::min(std::max(target, CMorvane::kMinimumZoom), kLargestWalkZoom);
    // Never more steps than lie between the zoom and the target.
    const int steps =
        static_cast<int>(std::ceil(std::fabs(double(target) - m_engine->GetZoom()) / kFineStep)) + 2;
    // From zoom 1.0 to a target of 1.25 the bound is 28 steps: the quotient lies just above 25
    // because of the float step, is rounded up to 26, and 2 are added. The bound ends the walk
    // even if the zoom stops moving while SmallStep still reports a change.
    for (int step = 0; step < steps && target > m_engine->GetZoom(); ++step)
        if (!SmallStep(TRUE))
            break;
    // Brings down a zoom that began above the target or overshot it. With a target of 1.25, a zoom
    // of 1.255 is left alone because it lies below 1.259.
    for (int step = 0; step < steps && target + kPercentTolerance < m_engine->GetZoom(); ++step)
        if (!SmallStep(FALSE))
            break;
}

// ---- pan, undo and orientation

BOOL CMorvaneCtrl::SetInitPosition() {
    // Does what ResetViewState does and also drops the cached window.
    ResetViewState();
    m_engine->ForgetCachedWindow();
    return TRUE;
}

// Puts the view back without painting or storing. The orientation is only made pending here; it
// reaches the bitmap when the engine applies it.
void CMorvaneCtrl::ResetViewState() {
    m_engine->ResetView();
    m_engine->SetPendingOrientation("LTRB");
    m_engine->ForgetInvertState();
    m_pinnedWidth = CMorvane::kNoWindow;
    m_pinnedCentre = CMorvane::kNoWindow;
}

// Changes the engine's geometry only. It neither paints, stores nor tells the host, so the caller
// has to bring the view up to date.
void CMorvaneCtrl::UndoAllDep() {
    if (!m_state.m_imageLoaded)
        return;
    CMorvane& engine = *m_engine;
    const CRect client = engine.GetClientRect();
    const int width = engine.GetDib().GetWidth();
    const int height = engine.GetDib().GetHeight();
    float zoom = 1.0f;
    // An image larger than the client area in either direction is shrunk to fit: 1600 by 900 in
    // 800 by 600 gives the smaller of 0.5 and 0.67, so 0.5. A smaller image stays at 1.0, and an
    // empty bitmap never reaches the division.
    if (width > 0 && height > 0 && (client.Width() < width || client.Height() < height))
        zoom = static_cast<float>(std::min(double(client.Width()) / width, double(client.Height()) / height));
    engine.SetZoom(std::max(zoom, CMorvane::kMinimumZoom));
    // The fitted zoom counts as step zero, so later steps are counted from it.
    engine.SetZoomSteps(0, 0);
    engine.SetOrigin(CPoint(0, 0));
    engine.UpdateImageRect();
    engine.Recenter(client);
}

// A print sheet ignores the argument: it clears pan and origin and fits again. Elsewhere a set
// argument fits around the present pan, and a clear one zeroes pan and origin without fitting. The
// caller does the painting.
void CMorvaneCtrl::UndoDeplacement(BOOL fit) {
    CMorvane& engine = *m_engine;
    if (m_state.m_printWindowMode) {
        engine.SetOrigin(CPoint(0, 0));
        engine.SetPan(CPoint(0, 0));
        engine.FitAndCenter(engine.GetClientRect(), FALSE);
    } else if (fit) {
        engine.FitKeepingPan();
    } else {
        engine.SetPan(CPoint(0, 0));
        engine.SetOrigin(CPoint(0, 0));
    }
}

void CMorvaneCtrl::UndoZoomAndDeplacement(SHORT flag) {
    if (!m_state.m_imageLoaded) {
        // With no image there is only the engine's state to reset, so the call ends without event
        // or store.
        m_engine->ResetZoomAndPan(nullptr, -1);
        return;
    }
    {
        CClientDC dc(this);
        m_engine->ResetZoomAndPan(ViewDC(dc), flag);
    }
    RefreshLoupe();
    // Only flag 1, on an unpinned view that is not playing, is reported to the host and stored.
    if (m_engine->IsPinned() || flag != 1 || m_engine->GetPlayMode() != 0)
        return;
    FireUndoZoomAndDep(m_state.m_index, static_cast<SHORT>(m_engine->GetZoom()), flag);
    StoreZoomSteps(IsDependentMode() ? ViewStore::kSeries : ViewStore::kImage);
}

void CMorvaneCtrl::UndoAllTransformations() {
    if (!m_state.m_imageLoaded)
        return;
    {
        // Declared before the DC, so it is released after it: the DC is given back while playback
        // is still held off.
        CSingleLock lock(&m_frameCacheLock, TRUE);
        CClientDC dc(this);
        m_engine->UndoAllTransformations(ViewDC(dc));
    }
    RefreshLoupe();
    StoreZoomSteps(ChooseViewStore());
}

// The returned string is newly allocated on every path, the empty one included, and belongs to the
// caller.
BSTR CMorvaneCtrl::ApplyOrientation(SHORT type) {
    if (!m_state.m_imageLoaded)
        return AllocViewText("");
    // Stays null for an unknown type. The call then only refreshes and returns the present
    // orientation.
    void (CMorvaneCtrl::*command)() = nullptr;
    switch (type) {
    case kMirrorHorizontal:
        command = &CMorvaneCtrl::OnMirrorHorizontal;
        break;
    case kMirrorVertical:
        command = &CMorvaneCtrl::OnMirrorVertical;
        break;
    case kTurnRight:
        command = &CMorvaneCtrl::OnRotateRight;
        break;
    case kTurnLeft:
        command = &CMorvaneCtrl::OnRotateLeft;
        break;
    default:
        break;
    }
    if (command) {
        (this->*command)();
        // The menu handlers only turn the picture and fire the event, so the new state has to be
        // stored here, after the turn.
        StoreOrientation();
    }
    Refresh();
    return AllocViewText(m_engine->GetDib().GetOrientation());
}

// Two operations share this entry: a set apply brings in an orientation, a zero apply inverts the
// grey levels and ignores the other arguments. The result is 1 only when a loaded image was worked
// on.
SHORT CMorvaneCtrl::SetEtatCour(SHORT apply, LPCSTR state, SHORT draw, BOOL init) {
    SHORT result = 0;
    if (apply) {
        if (!state || !state[0] || std::strcmp(state, m_engine->GetDib().GetOrientation()) == 0)
            return 0;
        // Set before the image check, so that a state sent ahead of the image is kept as pending
        // although the call returns 0.
        m_engine->SetPendingOrientation(state);
        if (!m_state.m_imageLoaded)
            return 0;
        {
            CClientDC dc(this);
            // A print sheet passes 1 for draw, whatever the host asked.
            m_engine->ApplyPendingOrientation(ViewDC(dc), m_state.m_printWindowMode ? 1 : draw, init);
        }
        StoreOrientation();
        result = 1;
    } else if (!m_state.m_imageLoaded) {
        // Without an image only the remembered invert state flips.
        m_engine->ToggleInvertState();
    } else {
        CClientDC dc(this);
        m_engine->Invert(ViewDC(dc));
        result = 1;
    }
    RefreshLoupe();
    return result;
}

BSTR CMorvaneCtrl::GetEtat() {
    return AllocViewText(m_engine->GetDib().GetOrientation());
}

// Mode 1 publishes this viewport's orientation and zoom counters for its series and changes
// nothing in the view. Other modes bring the view to the counters and pan the host gives, which
// are absolute values, and then store the result.
LONG CMorvaneCtrl::SetZoomImg(FLOAT coarse, SHORT panX, SHORT panY, SHORT mode, FLOAT fine) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return 1;
    ControlSharedState& shared = module->m_shared;
    const bool print = m_state.m_printWindowMode;
    const int steps[2] = {m_engine->GetCoarseSteps(), m_engine->GetFineSteps()};
    if (mode == 1) {
        {
            CSingleLock lock(&module->m_storeLock, TRUE);
            module->m_annotManager.SetSeriesOrientation(m_state.m_seriesUid,
                                                        m_engine->GetDib().GetOrientation(),
                                                        shared.m_dependentMode, print ? 1 : 0);
        }
        module->m_annotManager.SetSeriesZoom(m_state.m_seriesUid, steps, print ? 1 : 0);
        return 1;
    }
    if (!print)
        shared.m_seriesPanStored = true;
    // Absolute counts become differences: a coarse value of 5.0 against a counter of 2 gives 3
    // steps in.
    const int coarseDiff = TruncSteps(coarse) - steps[0];
    // On a print sheet the first float carries the fine count and the last argument is not read.
    const int fineDiff = TruncSteps(print ? coarse : fine) - steps[1];
    if (!print && (coarseDiff || fineDiff)) {
        // Set when only the fine count differs, which makes ZoomImage store the counters for the
        // series in dependent mode.
        m_scrollZoom = coarseDiff == 0;
        ZoomImage(ClampShort(coarseDiff == 0 ? fineDiff : coarseDiff), 0);
        // The client area is shifted by the origin before fitting, so that the fit keeps the
        // image's displacement.
        CRect target = m_engine->GetClientRect();
        target.OffsetRect(m_engine->GetOrigin());
        m_engine->FitAndCenter(target, FALSE);
    } else if (print && fineDiff) {
        ZoomImage(ClampShort(fineDiff), 0);
    }
    if (shared.m_dependentMode == 1 && !m_engine->IsMammoLayout() && !print) {
        // The coarse count comes from the engine after the step, the fine count from the host as
        // given.
        const int given[2] = {m_engine->GetCoarseSteps(), TruncSteps(fine)};
        module->m_annotManager.SetSeriesZoom(m_state.m_seriesUid, given, 0);
    } else if (print) {
        const int now[2] = {m_engine->GetCoarseSteps(), m_engine->GetFineSteps()};
        module->m_annotManager.SetSeriesZoom(m_state.m_seriesUid, now, 1);
        std::vector<CString>& stored = module->m_printWindowSeries;
        // The orientation is stored only the first time a series appears on a print sheet; later
        // calls find its UID in the list and leave the stored state alone.
        if (std::find(stored.begin(), stored.end(), CString(m_state.m_seriesUid)) == stored.end()) {
            stored.push_back(m_state.m_seriesUid);
            CSingleLock lock(&module->m_storeLock, TRUE);
            module->m_annotManager.SetSeriesOrientation(
                m_state.m_seriesUid, m_engine->GetDib().GetOrientation(), shared.m_dependentMode, 1);
        }
    }
    const CPoint pan = m_engine->GetPan();
    // MovImage expects a movement, so a wanted x of 30 with a pan of 10 sends 20. The pan is read
    // after the zoom, which may have changed it.
    MovImage(ClampShort(panX - pan.x), ClampShort(panY - pan.y), 0);
    return 1;
}

// The first two values are cut to one byte: 256 arrives as 0.
void CMorvaneCtrl::SetMammoOcxType(SHORT on, SHORT value, SHORT side) {
    m_engine->SetMammoLayout(static_cast<BYTE>(on), static_cast<BYTE>(value), side);
}

// ---- rulers

void CMorvaneCtrl::SetAffichReglette(LPCSTR command) {
    if (!command)
        return;
    struct RulerCommand {
        const char* text;
        BOOL horizontal;
        BOOL shown;
    };
    // Compared exactly, including case, so these spellings are what the host must send. A text
    // that matches none of them is ignored.
    static constexpr RulerCommand kCommands[] = {{"V_Actif", FALSE, TRUE},
                                                 {"V_Desatif", FALSE, FALSE},
                                                 {"H_Actif", TRUE, TRUE},
                                                 {"H_Desatif", TRUE, FALSE}};
    for (const RulerCommand& c : kCommands) {
        if (std::strcmp(command, c.text) != 0)
            continue;
        CDrawManager* layer = nullptr;
        CPoint at;
        // Supplies both the layer and the position. On failure the flag keeps its value, so the
        // menu's check mark still matches what is drawn.
        if (!RulerAnchor(c.horizontal, layer, at))
            return;
        layer->ShowRuler(at.x, at.y, c.shown, c.horizontal ? 1 : 0);
        (c.horizontal ? m_rulerHorizontal : m_rulerVertical) = c.shown ? 1 : 0;
        layer->InvalidateObject(nullptr);
        return;
    }
}
