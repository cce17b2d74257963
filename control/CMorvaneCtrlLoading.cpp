// How an image reaches a control and leaves it: a dataset of the host, a file read by the control's loader,
// and the control emptied again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/cDir.h"
#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CClientDC.h"
#include "platform/ui/resources.h"
#include "platform/win32/live_objects.h"
#include "tools/PartZoomDlg.h"

namespace {

ControlSharedState* Shared() {
    MorvaneModuleObjects* module = GetMorvaneModule();
    return module ? &module->m_shared : nullptr;
}

} // namespace

void CMorvaneCtrl::CopyIdentity(const CDicomObject& identity) {
    CopyBounded(m_state.m_sopUid, sizeof m_state.m_sopUid, identity.m_InstanceUID);
    CopyBounded(m_state.m_seriesUid, sizeof m_state.m_seriesUid, identity.m_SeriesUID);
    CopyBounded(m_state.m_studyUid, sizeof m_state.m_studyUid, identity.m_StudyUID);
    CopyBounded(m_state.m_patientName, sizeof m_state.m_patientName, identity.m_PatientName);
    CopyBounded(m_state.m_path, sizeof m_state.m_path, identity.m_Path);
}

void CMorvaneCtrl::NotePatient(DcmData* data) {
    const CString name = data ? CDicomObject::TagText(data, tags::kPatientName) : CString();
    if (std::strncmp(name, m_lastPatient, sizeof m_lastPatient - 1) == 0)
        return;
    CopyBounded(m_lastPatient, sizeof m_lastPatient, name);
    // The ventricle analysis's patient data are this patient's no longer.
    m_lva->SetPatient(0, 0, 0, "");
}

void CMorvaneCtrl::BuildBitmapFromDcmData(LONGLONG dataset, SHORT index, LPCSTR path) {
    DcmData* data = reinterpret_cast<DcmData*>(static_cast<intptr_t>(dataset));
    if (index < 0 || !data)
        return;
    // An address that is not a whole live dataset is never read.
    if (!platform::IsLiveObject(data, platform::LiveKind::Dataset))
        return;
    try {
        CDicomObject identity;
        identity.SetFromDcmData(data);
        // The same image is shown once; a host that replaced the dataset behind the same instance gets it
        // shown, so the control never keeps a dataset the host has freed.
        if (data == m_dataset && identity.m_InstanceUID == m_state.m_sopUid)
            return;
        StopDisplayThread();
        DropCardiacResults();
        if (IsViewerMode())
            data->SetReducedCompanion(false);
        // Fitted, with the zoom steps and the pan kept. Left to the host, an image would start at zoom 1 from
        // the top-left corner wherever the host asks for no fit (the viewer fits only the focused viewport
        // after a load): most of a large image out of sight, a small one in a corner.
        AttachDataset(data, identity, path,
                      {.reset = DatasetAttach::Reset::OutsideDependentMode,
                       .fit = DatasetAttach::Fit::KeepingPan,
                       .announceFocus = true,
                       .invalidate = false});
    } catch (const std::exception&) {
        m_state.m_imageLoaded = false;
    }
}

void CMorvaneCtrl::EndTextEditing() {
    // A text being typed is kept in its image's layer; its editor would otherwise stay over the next image.
    // The host may have emptied the store through its pointer: a layer freed with its record is not touched.
    if (CDrawManager* layer = m_engine->GetLayer(); layer && IsHeldLayer(layer))
        layer->EndTextEdit();
}

void CMorvaneCtrl::LayerTakesDataset(DcmData* data) {
    if (CDrawManager* layer = m_engine->GetLayer()) {
        layer->SetDataset(data);
        // The image may come back turned otherwise than its annotations were drawn (its series was turned
        // meanwhile, a print cell copied them): they follow it. A new layer takes the orientation shown.
        if (m_state.m_imageLoaded)
            m_engine->LayerFollowsPicture();
        layer->UpdateAllMeasures();
    }
}

BOOL CMorvaneCtrl::ShowDataset(DcmData* data, const char* path, BOOL draw) {
    if (!data || !path)
        return FALSE;
    StopDisplayThread();
    // The same dataset shown again keeps what was measured on it.
    if (data != m_dataset)
        DropCardiacResults();
    CDicomObject identity;
    identity.SetFromDcmData(data);
    identity.m_Path = path;
    const bool shown = AttachDataset(data, identity, path,
                                     {.reset = DatasetAttach::Reset::OutsideDependentModeOrOtherSeries,
                                      .fit = DatasetAttach::Fit::WindowKeepingPan,
                                      .announceFocus = false,
                                      .invalidate = draw != FALSE});
    return shown ? TRUE : FALSE;
}

bool CMorvaneCtrl::AttachDataset(DcmData* data, const CDicomObject& identity, const char* path,
                                 const DatasetAttach& how) {
    EndTextEditing();
    // Reset before the image's record is read: a reset after it would throw away the zoom and orientation
    // the record keeps for this image.
    const bool otherSeries = how.reset == DatasetAttach::Reset::OutsideDependentModeOrOtherSeries &&
                             !identity.IsSeries(m_state.m_seriesUid);
    if (how.reset != DatasetAttach::Reset::Never && (!IsDependentMode() || otherSeries)) {
        ResetViewState();
        if (how.reset == DatasetAttach::Reset::OutsideDependentModeOrOtherSeries)
            RestoreSeriesPan(identity);
    }
    // The record's automatic window is looked up on the new dataset.
    DcmData* previous = m_engine->GetDataset();
    // Points clicked on the former image are never measured on this one, even at the same address.
    if (MorvaneModuleObjects* module = GetMorvaneModule(); module && data != previous)
        module->m_analysisPoints.Release(this);
    m_engine->UseDataset(data);
    AttachImageState(identity);
    m_engine->UseDataset(previous);
    CopyIdentity(identity);
    if (path)
        CopyBounded(m_state.m_path, sizeof m_state.m_path, path);
    m_dataset = data;
    int frames = 0, width = 0, centre = 0;
    m_state.m_imageLoaded = m_engine->SetDataset(nullptr, data, &frames, &width, &centre) != FALSE;
    m_orgWidth = width;
    m_orgCentre = centre;
    if (m_state.m_imageLoaded) {
        m_state.m_modality = GetModality();
        switch (how.fit) {
        case DatasetAttach::Fit::None:
            break;
        case DatasetAttach::Fit::KeepingPan:
            m_engine->FitKeepingPan();
            break;
        case DatasetAttach::Fit::WindowKeepingPan: {
            CRect client;
            if (m_hWnd)
                GetClientRect(&client);
            m_engine->SetClientRect(client);
            m_engine->FitKeepingPan();
            break;
        }
        }
        if (how.invalidate && m_hWnd)
            Invalidate(FALSE);
        const ControlSharedState* shared = Shared();
        if (how.announceFocus && shared && shared->m_focusedIndex == m_state.m_index)
            FireNewFocus(m_state.m_index);
    }
    // The loupe shows what lies under it: the new image.
    RefreshLoupe();
    LayerTakesDataset(data);
    NotePatient(data);
    return m_state.m_imageLoaded;
}

void CMorvaneCtrl::RestoreSeriesPan(const CDicomObject& identity) {
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module || !module->m_shared.m_seriesPanStored || m_state.m_printWindowMode)
        return;
    int x = 0, y = 0;
    {
        CSingleLock lock(&module->m_storeLock, TRUE);
        module->m_annotManager.GetSeriesPan(identity.m_SeriesUID, x, y);
    }
    m_engine->SetPan(CPoint(x, y));
}

void CMorvaneCtrl::SetFrameRange(int count, int position) {
    if (!m_hWnd || m_scrollFrozen)
        return;
    SetScrollRange(SB_VERT, 1, count < 1 ? 1 : count, FALSE);
    SetScrollPos(SB_VERT, position, TRUE);
}

SHORT CMorvaneCtrl::FailLoad(const char* path) {
    m_loader.Close();
    SetFrameRange(1, 1);
    char line[kLoadPathChars + 64];
    std::snprintf(line, sizeof line, "Erreur lors de la lecture du fichier %s", path ? path : "");
    gLogFile.LOG_fn_Write(line);
    m_state.m_imageLoaded = true; // so that ClearBitmap empties everything
    ClearBitmap();
    return kLoadFailed;
}

SHORT CMorvaneCtrl::BuildBitmapFromFile(LPCSTR path, BOOL draw, LONG frame, BOOL companion) {
    if (!path)
        return FailLoad("");
    // A path that does not fit the loader's buffer is refused rather than cut to another file's name.
    const std::size_t length = std::strlen(path);
    if (length + (companion ? 4 : 0) > kLoadPathChars - 1u)
        return FailLoad(path);
    EndTextEditing();
    char file[kLoadPathChars];
    const std::string companionPath = std::string(path) + ".std";
    cDir dir;
    if (companion && dir.FileExists(companionPath.c_str())) {
        CopyBounded(file, sizeof file, companionPath.c_str());
    } else {
        CopyBounded(file, sizeof file, path);
        companion = FALSE;
    }
    // Already shown only when the control shows the loader's dataset: after a dataset of the host the loader
    // still holds the last file, which is no longer on screen.
    if (m_state.m_imageLoaded && m_loader.GetDataset() && m_dataset == m_loader.GetDataset() &&
        m_loader.GetPath().CompareNoCase(file) == 0) {
        if (m_sameFileReload) {
            m_sameFileReload = false;
            ShowDataset(m_loader.GetDataset(), file, draw);
            m_loader.GetDataset()->SetReducedCompanion(companion);
            SetModifiedFlag();
            Refresh();
        }
        return kAlreadyShown;
    }
    m_sameFileReload = false;
    return LoadAndShow(file, companion, frame, draw, false);
}

SHORT CMorvaneCtrl::LoadAndShow(const char* file, BOOL companion, LONG frame, BOOL draw, bool fromHost,
                                ProgressCallback progress, void* progressDatum) {
    // Nothing may point at the loader's dataset once it closes it to read the next file: no paint, no
    // failure path, no later call touches a freed dataset; a playback ends first.
    StopDisplayThread();
    DropCardiacResults();
    m_engine->Clear();
    m_engine->UseDataset(nullptr);
    m_dataset = nullptr;
    m_state.m_imageLoaded = false;
    if (!m_loader.OpenFile(file, progress, progressDatum))
        return FailLoad(file);
    DcmData* data = m_loader.GetDataset();
    data->SetReducedCompanion(companion);
    data->SetPrintMark(m_state.m_printWindowMode);
    if (m_loader.IsPaletteColor()) {
        if (!m_loader.LoadFile(file))
            return FailLoad(file);
    } else if (!m_loader.LoadNextFrame()) {
        return FailLoad(file);
    }
    data = m_loader.GetDataset();
    CopyBounded(m_state.m_path, sizeof m_state.m_path, file);
    const int rate = m_loader.GetFrameRate();
    m_frameDelayMs = rate > 0 ? 1000 / rate : 40;
    int mask = 0;
    if (m_loader.GetMaskFrame(1, mask) && !m_loader.IsFrameLoaded(mask) && !m_loader.LoadFrame(mask))
        return FailLoad(file);
    const int frames = m_loader.GetFrameCount() < 1 ? 1 : m_loader.GetFrameCount();
    if (frame > 0) {
        // A frame that cannot be read ends the load without a message; the host asked for that frame.
        if (!m_loader.IsFrameLoaded(frame) && !m_loader.LoadFrame(frame))
            return kLoadFailed;
        ShowDataset(data, file, draw);
        m_currentFrame = frame < frames ? frame : frames;
        // The dataset is shown at its first frame: the frame asked for is switched in, with its mask, so
        // that the picture, the scroll bar and the frame text agree.
        if (m_state.m_imageLoaded && m_currentFrame > 1) {
            if (!LoadFrameWithMask(m_currentFrame) || !SwitchFrame(m_currentFrame, FALSE))
                m_currentFrame = GetShownFrame();
        }
        SetFrameRange(frames, m_currentFrame);
    } else {
        ShowDataset(data, file, draw);
        m_currentFrame = 1;
        SetFrameRange(frames, 1);
    }
    if (!m_state.m_imageLoaded)
        return FailLoad(file);
    char text[64];
    std::snprintf(text, sizeof text, "Frame courant : %d/%d", m_currentFrame, frames);
    FireNewFrame(m_state.m_index, text, 0, m_currentFrame);
    if (draw || fromHost)
        Refresh();
    NotePatient(data);
    return kShown;
}

struct CMorvaneCtrl::LoadProgress {
    SpinnerContext spinner;
    ProgressCallback observer = nullptr;
    void* observerDatum = nullptr;
};

void CMorvaneCtrl::SetAll(LPCSTR path, LPCSTR sopUid, LPCSTR seriesUid, LONG coarseSteps, BOOL ownWindow,
                          LONG centre, LONG width, LONG panX, LONG panY, LPCSTR state, LONG frame) {
    if (!path || std::strlen(path) > kLoadPathChars - 1u) {
        FailLoad(path ? path : "");
        return;
    }
    if (sopUid && *sopUid)
        CopyBounded(m_state.m_sopUid, sizeof m_state.m_sopUid, sopUid);
    if (seriesUid && *seriesUid)
        CopyBounded(m_state.m_seriesUid, sizeof m_state.m_seriesUid, seriesUid);
    m_engine->TakeHostView(ownWindow, centre, width, coarseSteps, CPoint(panX, panY), state);
    m_sameFileReload = false;
    // The spinner turns in the client area while the file opens; the image then paints over it.
    LoadProgress progress{};
    std::unique_ptr<CClientDC> dc;
    if (m_hWnd && LoadSpinnerBitmaps()) {
        dc = std::make_unique<CClientDC>(this);
        progress.spinner.pDC = dc.get();
        GetClientRect(&progress.spinner.rect);
        for (std::size_t i = 0; i < m_spinnerDCs.size(); ++i)
            progress.spinner.spinners[i] = &m_spinnerDCs[i];
        progress.observer = m_progressObserver;
        progress.observerDatum = m_progressDatum;
    }
    LoadAndShow(path, FALSE, frame, TRUE, true, dc ? SpinnerProgress : nullptr, &progress);
}

int CMorvaneCtrl::SpinnerProgress(int percent, void* datum) {
    LoadProgress* progress = static_cast<LoadProgress*>(datum);
    LoaderProgressSpinner(percent, &progress->spinner);
    if (progress->observer)
        progress->observer(percent, progress->observerDatum);
    return 1;
}

int CMorvaneCtrl::LoaderProgressSpinner(int percent, void* context) {
    const SpinnerContext* c = static_cast<const SpinnerContext*>(context);
    if (!c || !c->pDC)
        return 1;
    c->pDC->FillSolidRect(&c->rect, RGB(0, 0, 0));
    // The last percentage of each phase but the last.
    static constexpr int kPhaseEnds[kSpinnerSteps - 1] = {12, 25, 37, 50, 64, 75, 88};
    const auto phase =
        std::lower_bound(std::begin(kPhaseEnds), std::end(kPhaseEnds), percent) - std::begin(kPhaseEnds);
    if (CDC* source = c->spinners[static_cast<std::size_t>(phase)]) {
        const int x = c->rect.right / 2;
        const int y = c->rect.top + (c->rect.bottom - c->rect.top) / 2;
        c->pDC->BitBlt(x - kSpinnerSize / 2, y - kSpinnerSize / 2, kSpinnerSize, kSpinnerSize, source, 0, 0,
                       SRCCOPY);
    }
    return 1;
}

BOOL CMorvaneCtrl::LoadSpinnerBitmaps() {
    if (m_spinnerLoaded)
        return TRUE;
    const HINSTANCE resources = MorvaneResourceHandle();
    if (!resources)
        return FALSE;
    for (std::size_t i = 0; i < m_spinnerBitmaps.size(); ++i) {
        CBitmap& bitmap = m_spinnerBitmaps[i];
        CDC& dc = m_spinnerDCs[i];
        if (!bitmap.GetSafeHandle() &&
            !bitmap.Attach(LoadBitmapA(resources, MAKEINTRESOURCE(IDB_MORVANE_SPINNER_FIRST + i))))
            return FALSE;
        if (!dc.GetSafeHdc()) {
            if (!dc.CreateCompatibleDC(nullptr))
                return FALSE;
            dc.SelectObject(&bitmap);
        }
    }
    m_spinnerLoaded = true;
    return TRUE;
}

void CMorvaneCtrl::ClearBitmap() {
    if (!m_state.m_imageLoaded)
        return;
    StopDisplayThread();
    if (m_hWnd)
        KillTimer(1);
    // A print page's tools may ask to keep the windows of the cell (for its raster) or to end them.
    if (!m_state.m_printWindowMode || std::exchange(m_deletePartZoom, false))
        CloseAllLocalZoomWindows();
    m_zoomSelectedPart = false;
    DropCardiacResults();
    EndTextEditing();
    m_engine->Clear();
    m_engine->SetLayer(nullptr);
    m_engine->UseDataset(nullptr);
    m_state.m_sopUid[0] = '\0';
    m_state.m_imageStateKey[0] = '\0';
    m_state.m_path[0] = '\0';
    m_state.m_imageLoaded = false;
    m_dataset = nullptr;
    m_loader.Close();
    SetFrameRange(1, 1);
    m_state.m_modality.Empty();
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CMorvaneCtrl::UpdateLocalAdresses(LONGLONG, SHORT) {
    StopDisplayThread();
    m_engine->UseDataset(nullptr);
    return TRUE;
}

void CMorvaneCtrl::FreeBuffer32Pixel(LONGLONG dataset) {
    const void* address = reinterpret_cast<const void*>(static_cast<intptr_t>(dataset));
    if (!platform::IsLiveObject(address, platform::LiveKind::Dataset))
        return;
    DcmData* data = reinterpret_cast<DcmData*>(static_cast<intptr_t>(dataset));
    // The display thread may be windowing into these buffers.
    if (data == m_dataset || data == m_engine->GetDataset())
        StopDisplayThread();
    PixelsOf(*data).FreeDisplayBuffers();
}

void CMorvaneCtrl::SetDroitVoirVIP(BOOL right) {
    SetModifiedFlag();
    if (m_dataset)
        m_dataset->SetVipRight(right);
    if (DcmData* shown = m_engine->GetDataset()) {
        shown->SetVipRight(right);
        m_engine->ReloadTexts();
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMorvaneCtrl::SetLockingStat(BOOL pin) {
    SetModifiedFlag();
    // An unpin switches the reference lines off: the image's own when it was pinned, all of them else.
    if (MorvaneModuleObjects* module = GetMorvaneModule(); module && !pin) {
        CCutLines& lines = module->m_cutLines;
        if (!m_engine->IsPinned())
            lines.DeactivateAll();
        else if (lines.IsImageActive(m_state.m_sopUid))
            lines.DeactivateImage(m_state.m_sopUid);
    }
    m_engine->SetPinned(pin);
}

void CMorvaneCtrl::LoadAndFixeImg(LPCSTR path) {
    if (BuildBitmapFromFile(path, FALSE, 0, TRUE) != kShown)
        return;
    if (m_state.m_printWindowMode || m_engine->IsPinned())
        return;
    m_engine->SetPinned(TRUE);
    FireSendFixedParam(m_state.m_index, m_controlStat, path, 0);
}
