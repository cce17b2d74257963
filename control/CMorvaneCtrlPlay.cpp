// Real-time playback of a multi-frame image in the control: the display thread's steps, the manual steps,
// the frame scroll bar, the speeds and play kinds, and the entries of the player dialog and the video
// export.
//
// Locks: the frame-cache lock, then the loader lock, then the engine's lock. The loader's queries and frame
// reads hold the loader lock; a frame read also holds the engine's, since it writes into the dataset the
// engine paints (a dataset has no lock of its own), so a paint reads it whole either way. A frame is never
// read under the frame-cache lock. Opening and closing the loader run with the display thread joined. The
// display thread never waits for the control's thread: the scroll bar and NewFrame follow on kCmdFrameShown.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "control/CMFramesDlg.h"
#include "control/CMorvaneCtrl.h"
#include "control/SaveDialogPlace.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/OutputFailureText.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tools/CAVIGenDlg.h"

namespace {

// Frames shown but not yet told: a stalled control thread never makes the list grow without bound.
constexpr std::size_t kMaxUntoldFrames = 4096;

} // namespace

bool CMorvaneCtrl::HasLoaderImage() const {
    return m_state.m_imageLoaded && m_dataset && m_dataset == m_loader.GetDataset() &&
           m_engine->GetDataset() == m_dataset;
}

bool CMorvaneCtrl::HasHostImage() const {
    return m_state.m_imageLoaded && m_dataset && m_dataset != m_loader.GetDataset() &&
           m_engine->GetDataset() == m_dataset;
}

int CMorvaneCtrl::GetFrameTotal() const {
    if (HasHostImage())
        return std::max(m_engine->DatasetFrameCount().value_or(1), 1);
    if (!HasLoaderImage())
        return 0;
    // The count is read from the dataset, which a frame read of the display thread may be changing.
    CSingleLock lock(&m_loaderLock, TRUE);
    return std::max(m_loader.GetFrameCount(), 1);
}

int CMorvaneCtrl::GetShownFrame() {
    return m_engine->GetShownFrame();
}

BOOL CMorvaneCtrl::IsAtLastFrame() {
    return GetShownFrame() >= GetFrameTotal();
}

BOOL CMorvaneCtrl::LoadFrameWithMask(int frame) {
    if (frame < 1 || frame > GetFrameTotal())
        return FALSE;
    // A host's dataset is the host's: its frames are shown as it holds them, never read into it here.
    if (HasHostImage())
        return m_engine->HoldsFrameWithMask(frame);
    CSingleLock loader(&m_loaderLock, TRUE);
    return m_engine->LoadFrameWithMask(m_loader, frame);
}

BOOL CMorvaneCtrl::SwitchFrame(int frame, BOOL paint) {
    CSingleLock cache(&m_frameCacheLock, TRUE);
    if (!(paint && m_hWnd))
        return m_engine->ShowFrameAndPaint(frame, nullptr);
    CClientDC dc(this);
    return m_engine->ShowFrameAndPaint(frame, &dc);
}

void CMorvaneCtrl::NoteFrameShown(int frame) {
    {
        std::lock_guard<std::mutex> guard(m_shownLock);
        if (m_shownFrames.size() >= kMaxUntoldFrames)
            m_shownFrames.pop_front();
        m_shownFrames.push_back(frame);
    }
    PostMessage(WM_COMMAND, kCmdFrameShown, 0);
}

void CMorvaneCtrl::FireFrameStatus(int frame) {
    char text[64];
    std::snprintf(text, sizeof text, "Frame courant : %d/%d", frame, GetFrameTotal());
    FireNewFrame(m_state.m_index, text, 0, frame);
}

void CMorvaneCtrl::MoveFrameScroll(int frame) {
    if (!m_hWnd || m_scrollFrozen)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollInfo(SB_VERT, &info, SIF_RANGE | SIF_PAGE))
        return;
    const int page = std::max<int>(static_cast<int>(info.nPage), 1);
    SetScrollPos(SB_VERT, std::min(info.nMax, frame * page), TRUE);
}

// ---- the display thread's steps

BOOL CMorvaneCtrl::PrepareNextFrame() {
    const int next = GetShownFrame() + 1;
    if (next > GetFrameTotal())
        return FALSE;
    return LoadFrameWithMask(next);
}

BOOL CMorvaneCtrl::ShowNextFrame(BOOL paint, BOOL wrap) {
    int next = GetShownFrame() + 1;
    if (next > GetFrameTotal()) {
        if (!wrap)
            return FALSE;
        next = 1;
    }
    // Read before the frame-cache lock is taken: a frame the preparation could not read is tried here.
    if (LoadFrameWithMask(next) && SwitchFrame(next, paint))
        NoteFrameShown(next);
    return FALSE;
}

void CMorvaneCtrl::PostPlayOnceEnded() {
    m_runEnded = true;
    PostMessage(WM_COMMAND, kCmdPlayOnceEnded, 0);
}

void CMorvaneCtrl::OnFrameShown() {
    std::deque<int> frames;
    {
        std::lock_guard<std::mutex> guard(m_shownLock);
        frames.swap(m_shownFrames);
    }
    if (frames.empty())
        return;
    MoveFrameScroll(frames.back());
    for (int frame : frames)
        FireFrameStatus(frame);
}

void CMorvaneCtrl::OnPlayOnceEnded() {
    // A run the host stopped and started again since is not this one.
    if (!m_runEnded.exchange(false))
        return;
    StopDisplayThread();
    FireNewFrame(m_state.m_index, " ", 1, GetShownFrame());
}

// ---- starting and stopping

LONG CMorvaneCtrl::PlayRealTimeXA() {
    if (!m_state.m_imageLoaded || !m_hWnd)
        return 0;
    if (IsPlaying())
        return 1;
    if (!IsMultiFrame() && gPlayKind == 0)
        return 0;
    m_engine->SetRealTimePlayback(TRUE);
    // The frames change under them: the image's local zoom windows end with the run's start.
    Refresh4LocalZoom(TRUE);
    m_runEnded = false;
    m_displayThread.SetControl(this);
    m_displayThread.m_notPlaying = 0;
    if (!m_displayThread.Start()) {
        m_displayThread.m_notPlaying = 1;
        ResetAfterPlay();
        return 0;
    }
    return 1;
}

void CMorvaneCtrl::EndDisplayThread() {
    m_displayThread.m_notPlaying = 1;
    // Joined, not waited for with a time limit: the next load frees the dataset the thread reads.
    m_displayThread.Stop();
    std::lock_guard<std::mutex> guard(m_shownLock);
    m_shownFrames.clear();
}

void CMorvaneCtrl::ResetAfterPlay() {
    m_engine->SetRealTimePlayback(FALSE);
    // A drag during the run hid the texts and its release left them hidden while frames went by.
    if (!TextsHiddenByHost())
        m_engine->SetTextLevel(1);
    MoveFrameScroll(GetShownFrame());
    if (m_hWnd)
        Invalidate(FALSE);
}

int CMorvaneCtrl::StopDisplayThread() {
    if (!IsPlaying())
        return 0;
    EndDisplayThread();
    ResetAfterPlay();
    return 1;
}

void CMorvaneCtrl::StopPlayImageMultiframe() {
    StopDisplayThread();
}

// ---- manual steps and the scroll bar

LONG CMorvaneCtrl::StepToFrame(int frame) {
    if (!LoadFrameWithMask(frame) || !SwitchFrame(frame, TRUE))
        return 0;
    FireFrameStatus(frame);
    MoveFrameScroll(frame);
    return 1;
}

LONG CMorvaneCtrl::NextXAFrame(BOOL wrap) {
    if (IsPlaying() || GetFrameTotal() < 1)
        return 0;
    int next = GetShownFrame() + 1;
    if (next > GetFrameTotal()) {
        if (!wrap)
            return 0;
        next = 1;
    }
    return StepToFrame(next);
}

LONG CMorvaneCtrl::PreviousXAFrame(BOOL wrap) {
    if (IsPlaying() || GetFrameTotal() < 1)
        return 0;
    int previous = GetShownFrame() - 1;
    if (previous < 1) {
        if (!wrap)
            return 0;
        previous = GetFrameTotal();
    }
    return StepToFrame(previous);
}

BOOL CMorvaneCtrl::ShowFrame(int frame) {
    const int total = GetFrameTotal();
    if (total < 1)
        return FALSE;
    frame = std::clamp(frame, 1, total);
    if (!LoadFrameWithMask(frame) || !SwitchFrame(frame, TRUE))
        return FALSE;
    NoteFrameShown(frame);
    return TRUE;
}

void CMorvaneCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (!m_state.m_imageLoaded)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollInfo(SB_VERT, &info, SIF_ALL))
        return;
    const int page = std::max<int>(static_cast<int>(info.nPage), 1);
    int position = info.nPos;
    switch (nSBCode) {
    case SB_LINEUP:
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBTRACK:
        position = static_cast<int>(nPos);
        break;
    default:
        break;
    }
    position = std::min(std::max(position, 1), info.nMax);
    if (position == info.nPos || !ShowFrame(position / page))
        return;
    SetScrollPos(SB_VERT, position, TRUE);
    COleControl::OnVScroll(nSBCode, nPos, pScrollBar);
}

// ---- speeds, kinds and modes

BOOL CMorvaneCtrl::IsMultiFrame() {
    if (const std::optional<int> frames = m_engine->DatasetFrameCount())
        return *frames > 1;
    return m_state.m_modality == "XA";
}

LONG CMorvaneCtrl::GetXASpeed() {
    CSingleLock lock(&m_loaderLock, TRUE);
    return m_loader.GetFrameRate();
}

void CMorvaneCtrl::SetXASpeed(LONG delayMs) {
    // A delay below 1 ms (0 or negative) would divide by zero in the speed or wait for weeks.
    m_frameDelayMs = delayMs < 1 ? 1u : static_cast<DWORD>(delayMs);
    SetModifiedFlag();
}

LONG CMorvaneCtrl::GetXACurrentSpeed() {
    const DWORD delay = m_frameDelayMs;
    return static_cast<LONG>(1000u / (delay < 1 ? 1u : delay));
}

void CMorvaneCtrl::SetPlayKind(BYTE kind) {
    gPlayKind = kind;
    SetModifiedFlag();
}

void CMorvaneCtrl::SetNbrZoom(LONG steps) {
    m_engine->SetCoarseSteps(steps);
    SetModifiedFlag();
}

void CMorvaneCtrl::SetModPlay(SHORT mode) {
    m_engine->ChangePlayMode(mode, m_savedZoomSteps);
}

void CMorvaneCtrl::BuildBmpForCineMode(LONGLONG dataset) {
    DcmData* data = reinterpret_cast<DcmData*>(static_cast<intptr_t>(dataset));
    if (!data)
        return;
    StopDisplayThread();
    // Another run on show: the results measured on the former one are its own.
    if (data != m_dataset)
        DropCardiacResults();
    CDicomObject identity;
    identity.SetFromDcmData(data);
    m_engine->BeginCineBuild();
    // The control's own road: what the host reads back and shows next is this run, not the image before.
    const bool shown = AttachDataset(data, identity, nullptr,
                                     {.reset = DatasetAttach::Reset::Never,
                                      .fit = DatasetAttach::Fit::None,
                                      .announceFocus = false,
                                      .invalidate = false});
    if (shown && m_state.m_stitchingMode && m_stitchingAdjust)
        m_engine->LayOutStitchingStrip();
    Refresh();
    m_engine->EndCineBuild();
}

// ---- the player dialog and the video export

void CMorvaneCtrl::OnUpdateLaunchPlayer(CCmdUI* pCmdUI) {
    // The player is the one way a person has to play a run from its viewport: offered for every run.
    pCmdUI->Enable(IsMultiFrame());
}

void CMorvaneCtrl::OnUpdateCreateVideo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsMultiFrame());
}

BOOL CMorvaneCtrl::LaunchMFrame() {
    if (!m_engine)
        return FALSE;
    const DcmData* data = m_engine->GetDataset();
    const int rows = data ? data->m_rows : 0;
    const int columns = data ? data->m_columns : 0;
    // The frames on show, read from the player's file, are offered to it: a long run the player reads
    // again is then held once. Taken under the frame-cache and loader locks, so that neither a frame switch
    // nor the display thread's frame reads change the list meanwhile.
    CFrameBufferList shown;
    if (data && std::strcmp(data->m_filePath, m_state.m_path) == 0) {
        CSingleLock cache(&m_frameCacheLock, TRUE);
        CSingleLock loader(&m_loaderLock, TRUE);
        const CFrameBufferList& frames = PixelsOf(*data).StoredFrames();
        shown.SetBlockSize(frames.GetBlockSize());
        shown.ShareAllFrom(frames);
    }
    return LaunchMultiFramePlayer(m_state.m_path, columns, rows, this, &shown) ? TRUE : FALSE;
}

BOOL CMorvaneCtrl::IsMFPlayerDlgLauched() {
    return IsMultiFramePlayerActive() ? TRUE : FALSE;
}

void CMorvaneCtrl::CleanMFrameRes() {
    CleanMultiFramePlayers();
}

namespace {

// The proposed name of a video, which is the file written when the person keeps it: the patient name and the
// image's exam and frame lines joined by '_', a field left empty adding no separator; blanks removed, the
// name separator '^' and what no file name can hold (':' among them) made '_'; ended by the ".avi" the writer
// would otherwise add, so that the name shown is the name written.
CString ProposedVideoName(const char* patient, const DcmData* data) {
    const char* fields[] = {patient, data ? data->m_annotationTexts.m_examLine : "",
                            data ? data->m_annotationTexts.m_frameLine : ""};
    std::string name;
    for (const char* field : fields) {
        std::string part;
        for (const char* p = field; p && *p; ++p)
            if (*p != ' ')
                part += *p == '^' || !FileNameCanHold(*p) ? '_' : *p;
        if (part.empty())
            continue;
        if (!name.empty())
            name += '_';
        name += part;
    }
    return CString((name + ".avi").c_str());
}

// Whether the video can be written at `path` as the writer will write it: a file made aside in the folder
// of the file it replaces, then removed; the chosen file, when it exists, is kept until the new video
// replaces it.
bool CanWriteVideoAt(const CString& path) {
    winfile::OutputFile probe;
    return probe.Open(path.GetString());
}

} // namespace

BOOL CMorvaneCtrl::CreateAVIFile() {
    if (!m_engine)
        return FALSE;
    const HWND owner = m_hWnd;
    const CString caption = gLangFile.GetText("MsgMorvaneCtrl_KX_Morvane");
    if (!IsMultiFrame()) {
        MessageBoxA(owner, gLangFile.GetText("MsgMorvaneCtrl_imagenotmultiframe"), caption, MB_OK);
        return FALSE;
    }
    const CString proposed = ProposedVideoName(m_state.m_patientName, m_engine->GetDataset());
    const CString filter = gLangFile.GetText("MsgMorvaneCtrl_video_filter");
    CString path;
    for (;;) {
        char folder[MAX_PATH] = {};
        if (!GetCurrentDirectoryA(sizeof folder, folder))
            return FALSE;
        CFileDialog dialog(FALSE, "avi", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
        const std::string start = SaveDialogFolder();
        dialog.m_ofn.lpstrInitialDir = start.c_str();
        const INT_PTR answer = dialog.DoModal();
        if (!SetCurrentDirectoryA(folder))
            return FALSE;
        if (answer != IDOK)
            return FALSE;
        path = dialog.GetPathName();
        if (CanWriteVideoAt(path))
            break;
        const std::string text =
            OutputFailureText("MsgQuenfor_cant_connect2DataBase", winfile::LastOutputFailure(), path);
        MessageBoxA(owner, text.c_str(), caption, MB_OK);
    }
    CAVIGenDlg dialog(this);
    const int frames = m_engine->DatasetFrameCount().value_or(0);
    dialog.m_frameCount = static_cast<int16_t>(std::min(frames, 32767));
    dialog.m_outputPath = path;
    dialog.m_sourcePath = m_state.m_path;
    dialog.DoModal();
    gVideoExportThread().EndVideoExport();
    return TRUE;
}

BOOL CMorvaneCtrl::IsCreatingAVIFileActive() {
    return gVideoExportThread().IsRunning() || CAVIGenDlg::IsGenerating() ? TRUE : FALSE;
}
