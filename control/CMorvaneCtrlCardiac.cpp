// The control's cardiac analyses: the point entry with the mouse, the stenosis and calibration runs, the
// ventricle contours, the results dialog, the pixel spacing written into the image file and the patient
// data, with the events that tell the host how each ended.
//
// The entry state is the module's (one for every control), but the clicked points belong to the control and
// the image they were clicked on: a double click elsewhere never measures them on another image.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardiac/LvaReport.h"
#include "cardiac/QcaCalibration.h"
#include "cardiac/QcaCanvas.h"
#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/afxmt.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/win32/msgbox.h"
#include "tools/CPatientInfoDlg.h"

namespace {

// Can return null, so each caller in these methods tests the result before using the entry state.
MorvaneModuleObjects* Module() {
    return GetMorvaneModule();
}

// The value's text "%.1f" when it lies in the range, else empty and the value 0.
CString RangeText(float& value, const CPatientInfoDlg::Range& range) {
    // The test is negated so that a NaN, for which both comparisons are false, lands on the
    // out-of-range side with the values that are too low or too high.
    if (!(value >= range.low && value <= range.high)) {
        value = 0;
        return CString();
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// Text without a leading number gives 0, and trailing text is ignored: "72.5 kg" gives 72.5. The
// finite test turns "nan", "inf" and a number too large for a float into 0 as well.
float ReadNumber(const CString& text) {
    const float value = std::strtof(text, nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

// ---- point entry

AnalysisPointOwner CMorvaneCtrl::PointOwner() const {
    // The key that ties clicks to one control, one dataset and one frame. TakeAnalysisPoint stores
    // under it, and ComputeStenosis and SetLvaContour count under it, so all three must build it
    // here.
    return AnalysisPointOwner{this, m_dataset, m_engine->GetDib().GetCurrentFrame()};
}

// TRUE means the click was taken by the analysis, even when the list refused the point; FALSE
// leaves it to the caller. Clicks are taken only while the stenosis entry state is positive or the
// ventricle mode names a contour to draw.
BOOL CMorvaneCtrl::TakeAnalysisPoint(CPoint point) {
    MorvaneModuleObjects* module = Module();
    if (!module || !m_state.m_imageLoaded || !m_dataset)
        return FALSE;
    if (module->m_qcaEntryState <= 0 && module->m_lvaMode != kLvaDiastole && module->m_lvaMode != kLvaSystole)
        return FALSE;
    CDrawManager* layer = m_engine->BindLayer();
    if (!layer)
        return FALSE;
    // From window to image pixels: with an offset of 50 and a zoom of 2, a click at 250 gives (250
    // - 50) / 2 = 100. A zoom that is not positive counts as 1, which avoids a division by zero.
    // Truncation goes toward zero, so a click at 49 gives -0.5 and then 0.
    const double zoom = layer->m_fZoom > 0 ? layer->m_fZoom : 1.0;
    const int x = static_cast<int>(std::trunc((point.x - layer->m_nOffsetX) / zoom));
    const int y = static_cast<int>(std::trunc((point.y - layer->m_nOffsetY) / zoom));
    // The 101st point is refused; the click still does nothing else.
    if (module->m_analysisPoints.Add(PointOwner(), x, y, m_dataset->m_rows))
        layer->AddAnalysisPoint(x, y);
    Refresh();
    return TRUE;
}

// At most one recompute runs per call: when a stenosis request was taken, the ventricle request is
// not even asked for and waits for a later call.
void CMorvaneCtrl::ServeRecomputeRequests(CDrawManager& layer) {
    if (layer.TakeStenosisRecompute())
        RecomputeStenosis();
    else if (layer.TakeVentricleRecompute())
        RecomputeLva();
}

// The dialog goes first because SetPointers gave it the addresses of both analyses. They in turn
// let go of the dataset and the contours before the layer's objects are removed.
void CMorvaneCtrl::DropCardiacResults() {
    // A report made afterwards would read a freed header, or put these numbers under the next image's name.
    m_qcaDlg->HideAndDestroy();
    m_qca->Attach(nullptr);
    m_lva->Forget();
    if (CDrawManager* layer = m_engine->GetLayer(); IsHeldLayer(layer))
        layer->RemoveAnalysisObjects();
}

// The box is modal and holds the caller until it is dismissed, so callers leave the scope of their
// QcaWaitCursor before they come here.
void CMorvaneCtrl::CardiacMessage(const char* key) {
    MessageBoxA(m_hWnd, gLangFile.GetText(key), "", MB_OK | MB_ICONWARNING);
}

// ---- dispatch members

void CMorvaneCtrl::StartQCAAnalisys(LONG on) {
    SwitchQcaEntry(on, false);
}

void CMorvaneCtrl::StartQCACalibrage(LONG on) {
    SwitchQcaEntry(on, true);
}

// Common to both entries, which share one entry state and differ by the calibrating flag.
// Switching on or off empties the list of clicked points either way.
void CMorvaneCtrl::SwitchQcaEntry(LONG on, bool calibration) {
    MorvaneModuleObjects* module = Module();
    CDrawManager* layer = m_engine->BindLayer();
    if (!module || !layer)
        return;
    module->m_analysisPoints.Clear();
    if (on) {
        // A new calibration starts from no calibration at all, so an abandoned one leaves no
        // earlier value in force.
        if (calibration)
            ::SetQCACaliber(kQcaNoCalibration);
        module->m_qcaCalibrating = calibration;
        // Only a positive state means entry is under way. After a finished run it is -1, so a new
        // start passes this test, removes the old outline and begins afresh.
        if (module->m_qcaEntryState > 0)
            return; // the markers clicked so far stay
        layer->RemoveAnalysisObjects();
        module->m_qcaEntryState = 1;
        ShowCursor(IDC_MORVANE_CROSS);
    } else {
        if (calibration)
            module->m_qcaCalibrating = false;
        module->m_qcaEntryState = 0;
        layer->RemoveAnalysisObjects();
        ShowCursor(IDC_MORVANE_ARROW);
        // Only the calibration's switch-off closes the dialog; switching the stenosis entry off
        // leaves it as it is.
        if (calibration)
            m_qcaDlg->HideAndDestroyShown();
    }
    Refresh();
}

// The stored value as it stands, still multiplied by kQcaCalibrationScale; CalibrationShown does
// the division. Without a layer the answer is 0.
LONG CMorvaneCtrl::GetQCACaliber() {
    return m_engine->BindLayer() ? ::GetQCACaliber() : 0;
}

void CMorvaneCtrl::SetQCACaliber(LONG value) {
    if (m_engine->BindLayer())
        ::SetQCACaliber(value);
}

// Starting a ventricle contour ends any stenosis or calibration entry, since they share the
// clicked points. A contour type arms the mouse, the type already armed disarms it, and any other
// value closes the dialog and forgets both contours.
void CMorvaneCtrl::StartLVAAnalisys(LONG type) {
    MorvaneModuleObjects* module = Module();
    CDrawManager* layer = m_engine->BindLayer();
    if (!module || !layer)
        return;
    module->m_analysisPoints.Clear();
    module->m_qcaCalibrating = false;
    module->m_qcaEntryState = 0;
    layer->RemoveAnalysisObjects();
    // The same type again turns the entry off, the dialog and contours left as they are.
    if (module->m_lvaMode != kLvaOff && type == module->m_lvaMode) {
        module->m_lvaMode = kLvaOff;
        Refresh();
        return;
    }
    // Only the contour of the chosen type is discarded. The other one stays, so that diastole and
    // systole can be drawn one after the other and either can be redrawn alone.
    if (type == kLvaDiastole || type == kLvaSystole) {
        module->m_lvaMode = static_cast<BYTE>(type);
        // The contour of the type goes from the layer: the analysis lets go of it first.
        (type == kLvaDiastole ? m_lva->m_pDiastole : m_lva->m_pSystole) = nullptr;
        (type == kLvaDiastole ? m_lva->m_nDiastoleFrame : m_lva->m_nSystoleFrame) = 0;
        layer->RemoveLvaContours(type);
        ShowCursor(IDC_MORVANE_CROSS);
    } else {
        // The analysis forgets its contours before the layer removes them, because it holds plain
        // pointers to objects that live on the layer.
        module->m_lvaMode = kLvaOff;
        ShowQcaLvaDlg(0);
        m_lva->Forget();
        layer->RemoveLvaContours(0);
    }
    Refresh();
}

// Chooses the dialog's page from the module's state. The host is sent 1, 1 when a page was filled
// and 1, 0 when there was nothing to show; this method sends nothing itself when hiding or when
// the window cannot be created.
void CMorvaneCtrl::ShowQcaLvaDlg(LONG show) {
    MorvaneModuleObjects* module = Module();
    if (!module || !m_engine->BindLayer())
        return;
    QcaWaitCursor wait;
    if (!show) {
        m_qcaDlg->HideAndDestroyShown();
        return;
    }
    m_qcaDlg->SetPointers(&m_cardiacOwner, m_qca.get(), m_lva.get());
    if (!m_qcaDlg->CreateIfMissing(this))
        return;
    BOOL shown = FALSE;
    // Calibration is tested first because a calibration run also leaves a nonzero entry state and
    // would otherwise get the stenosis page. The second test is for nonzero, not positive, so a
    // finished run at -1 still has its page.
    if (module->m_qcaCalibrating)
        shown = m_qcaDlg->ShowCalibration(CalibrationShown());
    else if (module->m_qcaEntryState != 0)
        shown = m_qcaDlg->ShowStenosis();
    else if (module->m_lvaMode == kLvaDone && CheckLvaContours())
        shown = m_qcaDlg->ShowLva();
    if (shown) {
        m_qcaDlg->SetResultsVisible(true);
        FireSetQCAFormState(SHORT(1), SHORT(1));
        m_qcaDlg->ShowWindow(SW_SHOW);
        return;
    }
    m_qcaDlg->SetResultsVisible(false);
    m_qcaDlg->HideAndDestroy();
    FireSetQCAFormState(SHORT(1), SHORT(0));
}

// Gives 1 only when the spacing was written and the image was then rebuilt and shown. A failed
// rebuild gives 0 without the message, which speaks only of the write.
LONG CMorvaneCtrl::CaliberImage(FLOAT x, FLOAT y) {
    if (!m_engine->BindLayer() || !m_state.m_imageLoaded || !m_dataset)
        return 0;
    {
        QcaWaitCursor wait;
        // The display thread and the loader let go of the file before it is rewritten.
        StopDisplayThread();
        m_loader.CloseFile();
        // The file shown takes the spacing, a half-size companion too: the lengths the host calibrated with
        // were measured in its pixels.
        if (CaliberImageFile(m_state.m_path, x, y)) {
            // Emptied before the loader frees the dataset: the engine and the analyses let go of it first.
            m_state.m_imageLoaded = true; // so that ClearBitmap empties everything
            return RebuildFromFile() == kShown ? 1 : 0;
        }
    }
    CardiacMessage("MsgQD_MorvaneCtrl_CantSaveCalib");
    return 0;
}

void CMorvaneCtrl::SetPatientInfo() {
    if (!m_engine->BindLayer())
        return;
    CPatientInfoDlg dialog(this);
    CLvaAnalysis& lva = *m_lva;
    // RangeText takes the analysis's own fields by reference: one outside its range becomes 0
    // there and an empty box in the dialog, before the user has confirmed anything.
    dialog.m_weight = RangeText(lva.m_fWeight, CPatientInfoDlg::kWeight);
    dialog.m_height = RangeText(lva.m_fHeight, CPatientInfoDlg::kHeight);
    dialog.m_heartRate = RangeText(lva.m_fHeartRate, CPatientInfoDlg::kHeartRate);
    dialog.m_comment = lva.m_strComment;
    if (dialog.DoModal() != IDOK)
        return;
    // The body surface area follows (Mosteller: the square root of height x weight / 3600).
    lva.SetPatient(ReadNumber(dialog.m_weight), ReadNumber(dialog.m_height), ReadNumber(dialog.m_heartRate),
                   dialog.m_comment);
}

// ---- the runs

void CMorvaneCtrl::ShowOutline(bool withLine) {
    CDrawManager* layer = m_engine->BindLayer();
    if (!layer)
        return;
    const std::vector<CPoint> outline = m_qca->GetOutline();
    CPoint a, b;
    // When the line is not wanted, or the analysis has no minimum to give, the layer gets null
    // ends and draws the outline alone. The outline is a local copy that lives until the call
    // returns.
    if (withLine && m_qca->GetMinimumLine(a, b))
        layer->ShowQcaOutline(static_cast<int>(outline.size()), outline.data(), &a, &b);
    else
        layer->ShowQcaOutline(static_cast<int>(outline.size()), outline.data(), nullptr, nullptr);
}

// The leading :: picks the free function; the member of the same name would give 0 without a
// layer.
float CMorvaneCtrl::CalibrationShown() {
    return static_cast<float>(::GetQCACaliber() / kQcaCalibrationScale);
}

void CMorvaneCtrl::ShowDialog() {
    m_qcaDlg->ShowWindow(SW_SHOW);
}

// Puts the entry back to idle, drops the calibration and sends the host status 3, where a
// successful calibration sends -1. ComputeStenosis also ends here when the analysis returns 0.
void CMorvaneCtrl::FailCalibration() {
    MorvaneModuleObjects* module = Module();
    if (module) {
        module->m_qcaCalibrating = false;
        module->m_qcaEntryState = 0;
        module->m_analysisPoints.Clear();
    }
    ::SetQCACaliber(kQcaNoCalibration);
    FireSendQCAFinished(SHORT(3));
}

// Success is judged by the mean width alone, which keeps the value kQcaNoCalibration when the
// catheter gave none. On failure the state is already reset and the host told, so the caller has
// only the message left to show.
bool CMorvaneCtrl::FinishCalibration() {
    MorvaneModuleObjects* module = Module();
    QcaCatheterCalibration calibration;
    CalibrateOnCatheter(*m_qca, module ? module->m_catheterFrench : 0, calibration);
    if (calibration.meanWidth != kQcaNoCalibration)
        return true;
    FailCalibration();
    return false;
}

// Measures between the clicked points, for a calibration or a stenosis as the flag says. It
// returns 0 when the points are refused or the measurement fails, and 1 once measured, even if the
// dialog then has nothing to show.
int CMorvaneCtrl::ComputeStenosis() {
    MorvaneModuleObjects* module = Module();
    CDrawManager* layer = m_engine->BindLayer();
    if (!module || !layer || !m_dataset)
        return 0;
    AnalysisPointList& points = module->m_analysisPoints;
    const AnalysisPointOwner owner = PointOwner();
    // Points clicked on another image, frame or control do not count here, so they lead to the
    // same request for two points as no click at all.
    const int count = points.GetCountFor(owner);
    if (count < 2) {
        CardiacMessage("MsgQD_MorvaneCtrl_twoPt4Stenose");
        return 0;
    }
    const bool calibrating = module->m_qcaCalibrating;
    int result = 0;
    {
        QcaWaitCursor wait;
        m_qcaDlg->SetPointers(&m_cardiacOwner, m_qca.get(), m_lva.get());
        m_qca->Attach(nullptr);
        m_qca->Attach(m_dataset);
        m_qca->SetCatheterSize(module->m_catheterFrench);
        m_qca->SetCalibration(QcaCalibrationMillimetresPerPixel());
        // The run gets its own copy of the points, so the module's list can be emptied afterwards
        // whatever the outcome.
        const std::vector<CPoint> clicked(points.GetStoredPoints(), points.GetStoredPoints() + count);
        result = m_qca->QCA_CalculateStenosis(owner.frame, clicked.data(), count);
    }
    points.Clear();
    ShowCursor(IDC_MORVANE_ARROW);
    if (result < 0) {
        // The same point clicked twice: a refusal, entry goes on with fresh points.
        layer->RemoveAnalysisObjects();
        Refresh();
        CardiacMessage("MsgQD_MorvaneCtrl_twoPt4Stenose");
        ShowCursor(IDC_MORVANE_CROSS);
        return 0;
    }
    // -1 means a run has ended: TakeAnalysisPoint, which wants a positive state, takes no more
    // clicks, while ShowQcaLvaDlg, which wants a nonzero one, can still bring the results back.
    module->m_qcaEntryState = -1;
    if (result == 0) {
        CardiacMessage(calibrating ? "MsgQD_MorvaneCtrl_CalibrageError"
                                   : "MsgQD_MorvaneCtrl_ErrorCalculStenose");
        FailCalibration();
        return 0;
    }
    BOOL valid = FALSE;
    bool measured = true;
    {
        QcaWaitCursor wait;
        // For a stenosis the first half is already true and FinishCalibration is not called, so
        // the stored calibration is not replaced by the vessel being measured.
        measured = !calibrating || FinishCalibration();
        if (measured && calibrating) {
            ShowOutline(false);
            FireSendQCAFinished(SHORT(-1));
            if (m_qcaDlg->CreateIfMissing(this))
                valid = m_qcaDlg->ShowCalibration(CalibrationShown());
        } else if (measured) {
            ShowOutline(true);
            if (m_qcaDlg->CreateIfMissing(this))
                valid = m_qcaDlg->ShowStenosis();
        }
        // If the window could not be created, valid is still FALSE: the host gets 0, 0 and the
        // message below is shown.
        if (measured) {
            const SHORT c = valid ? 1 : 0;
            m_qcaDlg->SetResultsVisible(valid != FALSE);
            FireSetQCAFormState(c, c);
            // A run that left nothing to show (points beside the vessel) is said, not shown as a blank
            // dialog.
            if (valid)
                ShowDialog();
            else if (m_qcaDlg->m_hWnd)
                m_qcaDlg->ShowWindow(SW_HIDE);
            Refresh();
        }
    }
    // Failures are said once the wait cursor is gone.
    if (!measured) {
        // FinishCalibration has already reset the entry and sent status 3; only the user remains
        // to be told.
        CardiacMessage("MsgQD_MorvaneCtrl_CalibrageImpossible");
        return 0;
    }
    if (!valid)
        CardiacMessage(calibrating ? "MsgQD_MorvaneCtrl_CalibrageError" : "MsgQD_MorvaneCtrl_ErrorCalculStenose");
    return 1;
}

// Measures again from the outline as it now stands on the layer, without new clicks. A hidden
// dialog stays hidden and is not refilled.
void CMorvaneCtrl::RecomputeStenosis() {
    MorvaneModuleObjects* module = Module();
    CDrawManager* layer = m_engine->BindLayer();
    if (!module || !layer)
        return;
    int count = 0;
    const CPoint* outline = layer->GetAnalysisPolyline(count);
    if (!outline)
        return;
    // The measurement under the wait cursor; what failed, said once the cursor is gone.
    const char* failure = [&]() -> const char* {
        // The lambda gives the cursor a scope of its own: each return inside it restores the
        // cursor before the message is shown.
        QcaWaitCursor wait;
        if (!m_qca->RecomputeDiameters(outline, count))
            return "MsgQD_MorvaneCtrl_ErrorCalculStenose";
        m_qcaDlg->SetPointers(&m_cardiacOwner, m_qca.get(), m_lva.get());
        const bool visible = m_qcaDlg->m_hWnd && m_qcaDlg->IsWindowVisible();
        int refill = -1; // -1 none, else whether the refill succeeded
        if (module->m_qcaCalibrating) {
            if (!FinishCalibration())
                return "MsgQD_MorvaneCtrl_CalibrageImpossible";
            FireSendQCAFinished(SHORT(-1));
            if (visible)
                refill = m_qcaDlg->ShowCalibration(CalibrationShown()) ? 1 : 0;
        } else {
            CPoint a, b;
            // Without a minimum diameter the page is not refilled, the line on the layer is not
            // moved and no form state is sent.
            if (m_qca->GetMinimumLine(a, b)) {
                if (visible)
                    refill = m_qcaDlg->ShowStenosis() ? 1 : 0;
                // The line follows the new minimum even when the dialog is hidden.
                layer->SetAnalysisLine(&a, &b);
            }
        }
        if (refill >= 0) {
            m_qcaDlg->SetResultsVisible(refill == 1);
            if (refill == 1)
                ShowDialog();
            FireSetQCAFormState(SHORT(refill), SHORT(refill));
        }
        Refresh();
        return nullptr;
    }();
    if (failure)
        CardiacMessage(failure);
}

void CMorvaneCtrl::SetLvaContour() {
    MorvaneModuleObjects* module = Module();
    CDrawManager* layer = m_engine->BindLayer();
    if (!module || !layer || !m_dataset)
        return;
    const int mode = module->m_lvaMode;
    AnalysisPointList& points = module->m_analysisPoints;
    const AnalysisPointOwner owner = PointOwner();
    const int count = points.GetCountFor(owner);
    // A contour needs at least three points: two are refused, three accepted. After a refusal the
    // mode and the points stay, so the user can go on clicking.
    if (count <= 2) {
        CardiacMessage(mode == kLvaDiastole ? "MsgQD_MorvaneCtrl_twoPt4Diastol"
                                            : "MsgQD_MorvaneCtrl_twoPt4Systol");
        return;
    }
    {
        QcaWaitCursor wait;
        m_qcaDlg->SetPointers(&m_cardiacOwner, m_qca.get(), m_lva.get());
        // Called for its effect, not its answer: pointers to contours no longer on the layer are
        // cleared before SetContour works with them.
        CheckLvaContours();
        // The analysis puts the contour on the layer (the markers go) and forgets another dataset's.
        m_lva->SetContour(mode, points, m_dataset->m_rows, *layer, m_dataset, owner.frame);
        // Results need both contours, so after the first one the dialog is not opened and no form
        // state is sent.
        if (CheckLvaContours() && m_qcaDlg->CreateIfMissing(this)) {
            const BOOL valid = m_qcaDlg->ShowLva();
            m_qcaDlg->SetResultsVisible(valid != FALSE);
            FireSetQCAFormState(SHORT(valid ? 1 : 0), SHORT(valid ? 1 : 0));
            ShowDialog();
        }
    }
    Refresh();
    ShowCursor(IDC_MORVANE_ARROW);
    points.Clear();
    // The done mode stops further clicks and lets ShowQcaLvaDlg show the ventricle page. It also
    // makes the next start of the same type a fresh drawing instead of a switch-off.
    module->m_lvaMode = kLvaDone;
}

// The layer can lose a contour while the analysis still points to it, so the pointers are checked
// against the layer before use. With no layer both are cleared. TRUE means both contours are
// present.
BOOL CMorvaneCtrl::CheckLvaContours() {
    CDrawManager* layer = m_engine->BindLayer();
    for (CDrawObj** contour : {&m_lva->m_pDiastole, &m_lva->m_pSystole})
        if (*contour && (!layer || !layer->Contains(*contour)))
            *contour = nullptr;
    return m_lva->m_pDiastole && m_lva->m_pSystole;
}

void CMorvaneCtrl::RecomputeLva() {
    QcaWaitCursor wait;
    m_qcaDlg->SetPointers(&m_cardiacOwner, m_qca.get(), m_lva.get());
    // The contour check comes first so that stale pointers are cleared even when the dialog is
    // closed and nothing is recomputed.
    if (!CheckLvaContours() || !m_qcaDlg->m_hWnd || !m_qcaDlg->IsWindowVisible())
        return;
    m_lva->m_pDataset = m_dataset;
    if (m_qcaDlg->ShowLva()) {
        m_qcaDlg->SetResultsVisible(true);
        ShowDialog();
        FireSetQCAFormState(SHORT(1), SHORT(1));
    } else {
        m_qcaDlg->SetResultsVisible(false);
        FireSetQCAFormState(SHORT(0), SHORT(0));
    }
}

// ---- the context menu's calibration on a drawn line

void CMorvaneCtrl::OnCalibrateCommand() {
    CDrawManager* layer = m_engine->BindLayer();
    const CDrawObj* selected = layer ? layer->GetSelected() : nullptr;
    // Without a selected object there is no length to send, and the host gets no event.
    if (!selected)
        return;
    // A polyline's first segment, or the line's two ends.
    const bool polyline = selected->m_pPoints && selected->m_nPointCapacity >= 2;
    const CPoint a = polyline ? selected->m_pPoints[0] : selected->m_pt1.ToPoint();
    const CPoint b = polyline ? selected->m_pPoints[1] : selected->m_pt2.ToPoint();
    const long long dx = b.x - a.x, dy = b.y - a.y;
    FireCalibrerImage(static_cast<LONG>(std::min<long long>(dx * dx + dy * dy, INT32_MAX)));
}

// ---- the dialog's owner

void CMorvaneCtrl::CardiacDlgOwner::FireQcaFinished(short status) {
    m_ctrl.FireSendQCAFinished(SHORT(status));
}

void CMorvaneCtrl::CardiacDlgOwner::FireQcaFormState(short first, short second) {
    m_ctrl.FireSetQCAFormState(SHORT(first), SHORT(second));
}

// Draws the picture at its own size, one canvas pixel per image pixel, so the report does not
// depend on the window's zoom or pan. Without a layer the snapshot holds the picture alone and
// still succeeds.
bool CMorvaneCtrl::CardiacDlgOwner::MakeReportSnapshot(QcaPicture& snapshot) {
    CMorvane& engine = *m_ctrl.m_engine;
    const CDIBWrapper& dib = engine.GetDib();
    const int width = dib.GetWidth(), height = dib.GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    QcaCanvas canvas(width, height, kQcaWhite);
    if (!canvas.Ok())
        return false;
    CDC* dc = CDC::FromHandle(canvas.Dc());
    engine.DrawPictureInto(dc, width, height);
    if (CDrawManager* layer = engine.BindLayer()) {
        // Drawing at image scale uses the same layer as the screen, so its clip, offset and zoom
        // are kept here and put back afterwards.
        const CRect screenClip = layer->m_rcClip;
        const int offsetX = layer->m_nOffsetX, offsetY = layer->m_nOffsetY;
        const float zoom = layer->m_fZoom;
        layer->SetViewTransform(CRect(0, 0, width, height), 0, 0, 1.0f);
        layer->Draw(dc, 1);
        // The screen's transform again, for the hit tests that follow.
        layer->SetViewTransform(screenClip, offsetX, offsetY, zoom);
    }
    canvas.CopyTo(snapshot);
    return true;
}

// The steps depend on each other: both contours must exist before the schema is drawn, and the
// schema before the report is written. Each return of 0 first sets failureKey, which must not be
// null.
int CMorvaneCtrl::CardiacDlgOwner::MakeLvaReport(std::string* savedPath, const char** failureKey) {
    CLvaAnalysis& lva = *m_ctrl.m_lva;
    if (!m_ctrl.CheckLvaContours()) {
        *failureKey = kLvaCantCreateKey;
        return 0;
    }
    int width = 0, height = 0;
    if (!lva.DrawShema(*this, width, height)) {
        gLogFile.LOG_fn_Write("Failed when generating LVA DrawShema");
        *failureKey = LvaFailureKey(lva.GetFailure());
        // Here the key comes from the failure the analysis recorded, so the user learns the cause;
        // the other two failures share one general message.
        return 0;
    }
    if (!GenererRapportLVA(*this, lva, nullptr, savedPath)) {
        gLogFile.LOG_fn_Write("Failed when generating LVA GenererRapportLVA");
        *failureKey = kLvaCantCreateKey;
        return 0;
    }
    return 1;
}

CDrawManager* CMorvaneCtrl::CardiacDlgOwner::GetLvaLayer() {
    return m_ctrl.m_engine->BindLayer();
}

int CMorvaneCtrl::CardiacDlgOwner::GetLvaDisplayedFrame() {
    return m_ctrl.m_engine->GetDib().GetCurrentFrame();
}

CSize CMorvaneCtrl::CardiacDlgOwner::GetLvaImageSize() {
    const CDIBWrapper& dib = m_ctrl.m_engine->GetDib();
    return CSize(dib.GetWidth(), dib.GetHeight());
}

// The work runs before this returns, with the frame cache locked until the end of the scope. TRUE
// says only that it was handed to the engine, not how it ended.
BOOL CMorvaneCtrl::CardiacDlgOwner::WithLvaDisplay(const std::function<void(CDIBWrapper& display)>& work) {
    if (!m_ctrl.m_state.m_imageLoaded || !m_ctrl.m_dataset)
        return FALSE;
    // The frame switch's own order: the frame-cache lock, then the engine's.
    CSingleLock cache(&m_ctrl.m_frameCacheLock, TRUE);
    m_ctrl.m_engine->WorkOnPicture(work);
    return TRUE;
}
