// The image view's cine modes: the automatic cine (a worker stepping the series tree) and the manual cine
// (the control reports drags, which page through the series).
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewFrame.h"

ISeriesView* ImageViewSeriesLoaderPort();

namespace {

// The series loader reaches the viewports through the image view; installed once this file is part of
// the program, which every image view is.
const bool kSeriesPortInstalled = [] {
    gSeriesView = ImageViewSeriesLoaderPort();
    return true;
}();

CDicomView* FirstControl(const CImageView& view) {
    CDicomView* v = view.GetViewport(0);
    return v && v->m_bCreated && v->m_hWnd ? v : nullptr;
}

// The grid shrinks to one viewport for a cine; the count is remembered to come back to.
void UseOneViewport(CImageView& view) {
    if (view.m_nSavedViewportCount == -1)
        view.m_nSavedViewportCount = view.GetViewportCount();
    const int before = view.GetViewportCount();
    view.SetViewportCount(1);
    if (before != view.GetViewportCount()) {
        CRect client;
        view.GetClientRect(&client);
        view.OnSize(0, client.Width(), client.Height());
    }
}

void ResetOrientations(CImageView& view) {
    if (CDicomView* control = FirstControl(view))
        control->SetEtatCour(1, "LTRB", 0, TRUE);
    SyncLock lock;
    gSyncRecords[0].current.Set("LTRB");
    gSyncRecords[0].lastSent.Set("LTRB");
    for (ViewportSyncRecord& record : gSyncRecords)
        record.current.Set("LTRB");
}

void RestoreViewportCount(CImageView& view, int mode) {
    if (mode == kCineEndKeepOneViewport || view.m_nSavedViewportCount == -1)
        return;
    const int before = view.GetViewportCount();
    view.SetViewportCount(view.m_nSavedViewportCount);
    view.m_nSavedViewportCount = -1;
    if (before != view.GetViewportCount()) {
        if (mode == kCineEndRestoreGrid) {
            CRect client;
            view.GetClientRect(&client);
            view.OnSize(0, client.Width(), client.Height());
        }
    } else if (CDicomView* control = FirstControl(view)) {
        control->Refresh();
    }
}

} // namespace

BOOL CImageView::IsCineRunning() {
    return ::IsCineRunning();
}

void CImageView::StartAutoCine() {
    if (gCinePlayer || !gListTree)
        return;
    if (m_bTextShown == 1) {
        ToggleTextOverlay();
        m_bTextShown = 1; // still the user's choice, shown again when the cine stops
    }
    UseOneViewport(*this);
    ResetOrientations(*this);
    if (CDicomView* control = FirstControl(*this)) {
        control->CancelSelected();
        control->SetLockingStat(FALSE);
        control->SetModPlay(3);
    }
    gCinePlayer = new CThreadPlayer(gListTree->m_hWnd, gCineDirection);
    if (!gCinePlayer->Start()) {
        delete gCinePlayer;
        gCinePlayer = nullptr;
    }
}

void CImageView::StopCineThread() {
    if (!gCinePlayer)
        return;
    const bool wasRunning = gCinePlayer->IsRunning();
    gCinePlayer->Stop();
    delete gCinePlayer;
    gCinePlayer = nullptr;
    if (!wasRunning)
        return;
    if (m_bTextShown == 1)
        for (int j = 0; j < GetViewportCount(); ++j)
            if (CDicomView* v = GetViewport(j); v && v->m_bCreated && v->m_hWnd) {
                v->SetHideShowText(0);
                v->Refresh();
            }
    if (gImageViewFrame)
        gImageViewFrame->SetAutoCineActive(0);
    if (CDicomView* control = FirstControl(*this))
        control->EnableEffet(1, 0);
    // Nothing was read back while the cine ran: the frame describes the image it stopped on.
    ReadBackFocused();
}

void CImageView::EndAutoCine(int mode) {
    StopCineThread();
    if (CDicomView* control = FirstControl(*this))
        control->SetModPlay(0);
    RestoreViewportCount(*this, mode);
    if (gImageViewFrame)
        gImageViewFrame->UpdatePresetButtons();
}

void CImageView::StartManualCine() {
    if (m_bManualCine)
        return;
    m_bManualCine = 1;
    UseOneViewport(*this);
    ResetOrientations(*this);
    if (CDicomView* control = FirstControl(*this)) {
        control->SetLockingStat(FALSE);
        control->SetModPlay(1);
    }
    m_nDragPos = 0;
}

void CImageView::EndManualCine(int mode) {
    if (!m_bManualCine)
        return;
    m_bManualCine = 0;
    if (CDicomView* control = FirstControl(*this))
        control->SetModPlay(0);
    RestoreViewportCount(*this, mode);
}

void CImageView::EndCineModes() {
    const auto endMode = [this] {
        SetCineModeFlag(0);
        if (gImageViewFrame) {
            gImageViewFrame->EnableEffect(kCineModeEnded);
            gImageViewFrame->SetAutoCineActive(0);
        }
    };
    if (m_bManualCine) {
        EndManualCine(kCineEndRestoreCount);
        endMode();
    }
    if (::IsCineRunning()) {
        EndAutoCine(kCineEndRestoreCount);
        endMode();
    }
    if (gImageViewFrame)
        for (int group = 1; group <= 4; ++group)
            gImageViewFrame->ReleaseToolButtons(group);
}
