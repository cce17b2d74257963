/*
 * Loads a multi-frame file shortly after its window is created, then plays it in a loop or steps
 * through it by hand. OnTimer calls Load and starts the thread, whose steps come in through
 * AdvanceOneFrame; manual steps go through StepManually and are ignored during play. Both paths
 * meet in GoToFrame and Draw, which run under m_drawLock because the thread and the window's
 * handlers share the bitmap, the layout and the current frame. The thread has to be stopped
 * without holding that lock, since a step in progress needs it to finish.
 */
#include "control/CWndMPlayer.h"

#include <algorithm>
#include <cstdio>

#include "control/MFramePlayerRules.h"
#include "pixels/LoadDicomImage.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/winuser.h"

namespace {

constexpr char kClassName[] = "AfxMyCWndMPlayer";
constexpr char kWaitText[] = "Veuillez patienter pendant le chargement...";
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kTextLevel = 1;
constexpr int kWindowValues = 2;

bool RegisterPlayerClass() {
    // The static runs the registration on the first call and keeps its result, a failure included,
    // so later players don't register the name again.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return ::RegisterClassA(&wc) != 0;
    }();
    return registered;
}

} // namespace

BEGIN_MESSAGE_MAP(CWndMPlayer, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_VSCROLL()
ON_MESSAGE(CWndMPlayer::kMsgFrameShown, OnFrameShown)
END_MESSAGE_MAP()

CWndMPlayer::CWndMPlayer() {
    m_dib.SetTextManager(&m_texts);
}

CWndMPlayer::~CWndMPlayer() {
    // The thread paints this window's bitmap: it ends before any member goes.
    m_thread.Stop();
    // m_texts is declared after m_dib and so destroyed before it; the bitmap must not keep a
    // pointer to it.
    m_dib.SetTextManager(nullptr);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWndMPlayer::CreatePlayer(CWnd* dialog, const RECT& rect, const char* path) {
    m_dialog = dialog;
    m_path = path ? path : "";
    // If the named class can't be registered, a class from AfxRegisterWndClass with the same
    // double-click style takes its place.
    const char* cls = RegisterPlayerClass() ? kClassName : AfxRegisterWndClass(CS_DBLCLKS);
    if (!Create(cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, dialog,
                kChildId))
        return FALSE;
    // Hidden until the file is read, which starts once the dialog is up.
    ShowWindow(SW_HIDE);
    SetTimer(kLoadTimer, kLoadDelayMs, nullptr);
    return TRUE;
}

int CWndMPlayer::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The window is set before any start, because Run returns at once without one.
    m_thread.SetWindow(this);
    m_thread.Init(this);
    CClientDC dc(this);
    m_texts.CreateFonts(&dc);
    return 0;
}

void CWndMPlayer::OnDestroy() {
    // The thread ends while the window handle still exists, since each of its steps takes a DC on
    // it.
    m_thread.Stop();
    m_playing = false;
    KillTimer(kLoadTimer);
    CWnd::OnDestroy();
}

void CWndMPlayer::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kLoadTimer)
        return;
    // A window timer repeats until killed; ending it before the load makes this a single shot.
    KillTimer(kLoadTimer);
    ShowWindow(SW_SHOW);
    SetScrollPos(SB_VERT, 1, TRUE);
    {
        CClientDC dc(this);
        CRect client;
        GetClientRect(&client);
        // OnEraseBkgnd paints nothing, so the area is blackened here before the waiting text.
        dc.FillSolidRect(&client, kBlack);
        dc.SetTextColor(kWaitTextColour);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(0, client.Height() - 50, kWaitText, static_cast<int>(sizeof kWaitText - 1));
    }
    Load();
    if (!IsLoaded())
        return;
    // m_playing is still false here, as StartThread refuses to play before a load, so the toggle
    // starts playback.
    m_thread.m_state = CThreadMFramePlayer::kPlaying;
    TogglePlay();
}

void CWndMPlayer::Load() {
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    // Lock order: the reload lock first, then the draw lock. The file is read before the draw lock
    // is taken, so drawing isn't held up by the read.
    CSingleLock reload(&m_reloadLock, TRUE);
    DcmData* slot = nullptr;
    // Frames the control already holds from this file, read again equal, are held once.
    const BYTE* first = m_shownFrames.IsEmpty() ? LoadDicomImage(m_path, &slot, 1, nullptr, nullptr, 1)
                                                : LoadDicomImageBeside(m_path, &slot, m_shownFrames);
    m_shownFrames.Init(); // the shares not taken go
    // Owns whatever the loader put in the slot, so each early return frees it.
    std::unique_ptr<DcmData> data(slot);
    CSingleLock draw(&m_drawLock, TRUE);
    if (!first || !data || !m_dib.Attach(data.get(), 1)) {
        // An unreadable file leaves the player empty: nothing is shown, played or stepped.
        m_dib.Reset();
        m_data.reset();
        m_frames = 0;
        ::SetCursor(previous);
        return;
    }
    // The bitmap is already attached to the new dataset, so one held from before can be freed
    // here. Moving the pointer leaves the dataset's address unchanged.
    m_data = std::move(data);
    // A dataset that gives no positive frame count is played as a single frame.
    m_frames = std::max(m_data->GetNumberOfFrames(), 1);
    m_imageWidth = m_data->m_columns;
    m_imageHeight = m_data->m_rows;
    m_currentFrame = 1;
    SetScrollRange(SB_VERT, 1, m_frames, FALSE);
    m_texts.SetTextsFromDataset(m_data.get());
    m_texts.ShowAllTexts();
    // The current interval goes in as the fallback for a file that names no frame increment.
    SetInterval(PlayerFrameInterval(m_data.get(), m_interval));
    if (m_dialog && m_dialog->m_hWnd) {
        // Whole frames per second, rounded down: 33 ms shows as 30.
        const int fps = static_cast<int>(1000u / GetInterval());
        m_dialog->SendDlgItemMessage(210, TBM_SETPOS, TRUE, PlayerSliderPosition(GetInterval()));
        char text[32];
        std::snprintf(text, sizeof text, "%d (fps)", fps);
        m_dialog->SetDlgItemText(218, text);
    }
    CClientDC dc(this);
    Draw(&dc, true);
    ::SetCursor(previous);
}

void CWndMPlayer::StartThread() {
    if (!IsLoaded())
        return;
    // A thread already running is kept, so a second call doesn't start another.
    if (!m_thread.IsRunning(10))
        m_thread.Start();
    m_playing = true;
}

void CWndMPlayer::TogglePlay() {
    if (m_playing) {
        m_thread.Stop();
        m_playing = false;
        return;
    }
    StartThread();
}

void CWndMPlayer::StopPlay() {
    m_thread.Stop();
    m_playing = false;
}

int CWndMPlayer::GetCurrentFrame() {
    CSingleLock lock(&m_drawLock, TRUE);
    return m_currentFrame;
}

// The layout isn't forced: frames share one image size, so the fit is recomputed only if the
// client area changed.
void CWndMPlayer::GoToFrame(int frame, CDC* dc) {
    m_currentFrame = frame;
    m_dib.SetFrame(frame);
    Draw(dc, false);
}

// Wraps at both ends: with 30 frames, forward play goes from 30 to 1 and backward play from 1 to
// 30. The new position is posted, not sent, because the window's thread may be inside Stop,
// waiting for this step to end.
void CWndMPlayer::AdvanceOneFrame() {
    CSingleLock lock(&m_drawLock, TRUE);
    if (!IsLoaded())
        return;
    int frame = m_currentFrame + (m_forward ? 1 : -1);
    if (frame > m_frames)
        frame = 1;
    if (frame < 1)
        frame = m_frames;
    CClientDC dc(this);
    GoToFrame(frame, &dc);
    // The scroll bar belongs to the window's thread.
    PostMessage(kMsgFrameShown, static_cast<WPARAM>(frame), 0);
}

LRESULT CWndMPlayer::OnFrameShown(WPARAM wParam, LPARAM) {
    SetScrollPos(SB_VERT, static_cast<int>(wParam), TRUE);
    return 0;
}

void CWndMPlayer::StepManually(int frame) {
    // During play the thread alone moves the frame, so buttons and scroll bar have no effect.
    if (m_playing || !IsLoaded())
        return;
    {
        CSingleLock lock(&m_drawLock, TRUE);
        CClientDC dc(this);
        // The clamp keeps a scroll position or a caller's number within 1..m_frames; std::clamp
        // needs m_frames to be at least 1, which IsLoaded has ensured.
        GoToFrame(std::clamp(frame, 1, m_frames), &dc);
    }
    SetScrollPos(SB_VERT, GetCurrentFrame(), TRUE);
}

void CWndMPlayer::NextFrame() {
    const int frame = GetCurrentFrame() + 1;
    // The wrap is decided here, since StepManually would clamp a step past the end to the last
    // frame.
    StepManually(frame > m_frames ? 1 : frame);
}

void CWndMPlayer::PreviousFrame() {
    const int frame = GetCurrentFrame() - 1;
    StepManually(frame < 1 ? m_frames : frame);
}

void CWndMPlayer::FirstFrame() {
    StepManually(1);
}

void CWndMPlayer::LastFrame() {
    StepManually(m_frames);
}

void CWndMPlayer::ToggleTexts() {
    m_showTexts = !m_showTexts;
    CSingleLock lock(&m_drawLock, TRUE);
    CClientDC dc(this);
    // A forced layout blackens the whole client area, which removes hidden texts lying outside the
    // image.
    Draw(&dc, true);
}

void CWndMPlayer::Draw(CDC* dc, bool forceLayout) {
    CRect client;
    GetClientRect(&client);
    // Also keeps zero image sides out of the divisions below.
    if (!IsLoaded() || m_imageWidth < 1 || m_imageHeight < 1 || client.IsRectEmpty()) {
        dc->FillSolidRect(&client, kBlack);
        return;
    }
    if (forceLayout || client != m_layout) {
        m_layout = client;
        const double fit = std::min(static_cast<double>(client.Width()) / m_imageWidth,
                                    static_cast<double>(client.Height()) / m_imageHeight);
        char text[32];
        // The fit is rounded to one decimal, so the image can slightly exceed the window. A
        // 512x512 image in a 600x500 client fits at 0.977, which becomes 1.0: the offset is (44,
        // -6) and 6 rows are cut at top and bottom.
        std::snprintf(text, sizeof text, "%.1f", fit);
        // A fit below 0.05 prints as 0.0; the floor of 0.1 keeps the image from vanishing.
        m_zoom = std::max(0.1f, static_cast<float>(std::atof(text)));
        const int width = static_cast<int>(m_imageWidth * m_zoom);
        const int height = static_cast<int>(m_imageHeight * m_zoom);
        m_offset = CPoint((client.Width() - width) / 2, (client.Height() - height) / 2);
        m_texts.SetViewRect(client);
        m_texts.SetZoomText(m_zoom);
        dc->FillSolidRect(&client, kBlack);
    }
    const CSize size(static_cast<int>(m_imageWidth * m_zoom), static_cast<int>(m_imageHeight * m_zoom));
    m_drawnSize = size;
    m_dib.Paint(dc, m_offset.x, m_offset.y, m_offset.x + size.cx, m_offset.y + size.cy);
    if (!m_showTexts)
        return;
    m_texts.Draw(kTextLevel, dc, kWindowValues);
    char counter[32];
    std::snprintf(counter, sizeof counter, "%d/%d", m_currentFrame, m_frames);
    // Top centre, clear of the corner texts.
    const int x = client.Width() / 2 - 12;
    dc->SetBkMode(TRANSPARENT);
    if (!m_counterText.IsEmpty()) {
        // The old counter goes whole: redrawn in black its smoothed edges stayed, and a shorter new one left
        // its last digits. The image was just painted, so only the box's part outside it is cleared.
        const CSize extent = dc->GetTextExtent(m_counterText, m_counterText.GetLength());
        const CRect box(x - 2, 2, x + extent.cx + 3, 4 + extent.cy + 2);
        const CRect image(m_offset, size);
        // The parts of the box above, below, left and right of the image. For a 512x512 image at
        // (0, 44) and a box from y 2 to 22, the first band is the whole box and the other three
        // come out empty and are skipped.
        const CRect bands[] = {{box.left, box.top, box.right, std::min(box.bottom, image.top)},
                               {box.left, std::max(box.top, image.bottom), box.right, box.bottom},
                               {box.left, box.top, std::min(box.right, image.left), box.bottom},
                               {std::max(box.left, image.right), box.top, box.right, box.bottom}};
        for (const CRect& band : bands)
            if (band.left < band.right && band.top < band.bottom)
                dc->FillSolidRect(&band, kBlack);
    }
    // Kept so that the next draw can measure and clear exactly this text.
    m_counterText = counter;
    dc->SetTextColor(kWhite);
    dc->TextOut(x, 4, m_counterText, m_counterText.GetLength());
}

void CWndMPlayer::OnPaint() {
    CPaintDC dc(this);
    CSingleLock lock(&m_drawLock, TRUE);
    // Forced, because the erase step leaves exposed areas untouched and only the layout branch
    // fills the background.
    Draw(&dc, true);
}

BOOL CWndMPlayer::OnEraseBkgnd(CDC*) {
    // Reports the background as erased; Draw blackens it itself.
    return TRUE;
}

void CWndMPlayer::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    const bool playing = m_playing;
    // Stopped before the lock is taken: a step waiting for the lock could never end while this
    // handler held it. Stop leaves m_playing as it was.
    m_thread.Stop();
    {
        CSingleLock lock(&m_drawLock, TRUE);
        // An empty rectangle differs from any drawable client area, so the next Draw fits the
        // image again.
        m_layout.SetRectEmpty();
    }
    if (playing)
        StartThread();
}

void CWndMPlayer::OnRButtonDown(UINT nFlags, CPoint point) {
    m_lastRightPoint = point;
    CWnd::OnRButtonDown(nFlags, point);
}

void CWndMPlayer::OnMouseMove(UINT nFlags, CPoint point) {
    // The right button must be the only one down; Ctrl or Shift may be held with it.
    if ((nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != MK_RBUTTON || !IsLoaded())
        return;
    CSingleLock lock(&m_drawLock, TRUE);
    if (m_dib.DragWindowLevel(m_lastRightPoint.x, m_lastRightPoint.y, point.x, point.y, m_currentFrame))
        m_texts.SetWindowLevelTexts(m_dib.GetWindowWidth(), m_dib.GetWindowCenter());
    // Each move counts from the previous one, so the drag adds up small steps.
    m_lastRightPoint = point;
    CClientDC dc(this);
    Draw(&dc, false);
}

void CWndMPlayer::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    switch (nSBCode) {
    case SB_LINEUP:
        PreviousFrame();
        break;
    case SB_LINEDOWN:
        NextFrame();
        break;
    // Acts when the thumb is released; StepManually sets the scroll position itself.
    case SB_THUMBPOSITION:
        StepManually(static_cast<int>(nPos));
        return;
    default:
        // The remaining standard codes, such as paging and thumb tracking, are dropped; only codes
        // above SB_ENDSCROLL reach the base class.
        if (nSBCode <= SB_ENDSCROLL)
            return;
        break;
    }
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}
