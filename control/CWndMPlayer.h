#pragma once
// The player window of a multi-frame player dialog: it reads the whole file into its own dataset, shows its
// frames fitted to the window with their overlay texts, changes the window level with a right drag, and
// plays the frames with its own thread.
#include <atomic>
#include <memory>

#include "control/CThreadMFramePlayer.h"
#include "dicomlib/DcmData.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxmt.h"

class CWndMPlayer : public CWnd {
public:
    static constexpr UINT kChildId = 111578;
    static constexpr UINT_PTR kLoadTimer = 4;
    static constexpr UINT kLoadDelayMs = 500;
    static constexpr DWORD kStartIntervalMs = 1000;
    static constexpr COLORREF kWaitTextColour = 0x2E80FF;
    // The scroll position follows a frame the thread showed (wParam: the frame).
    static constexpr UINT kMsgFrameShown = WM_APP + 0x240;

    CWndMPlayer();
    ~CWndMPlayer() override;

    // Shares of the frames a control shows from the player's file, kept until the load, which holds once
    // the frames it reads equal to them.
    void TakeShownFrames(CFrameBufferList&& frames) { m_shownFrames = std::move(frames); }
    // Registers the window class once, then creates the window as the dialog's child over `rect`.
    BOOL CreatePlayer(CWnd* dialog, const RECT& rect, const char* path);

    // ---- the dialog's buttons
    void TogglePlay();
    void StopPlay();
    void NextFrame();
    void PreviousFrame();
    void FirstFrame();
    void LastFrame();
    void SetForward(bool forward) { m_forward = forward; }
    bool IsForward() const { return m_forward; }
    void ToggleTexts();
    void SetInterval(DWORD milliseconds) { m_interval = milliseconds < 1 ? 1 : milliseconds; }
    DWORD GetInterval() const { return m_interval; }

    bool IsPlaying() const { return m_playing; }
    bool IsLoaded() const { return m_data != nullptr && m_frames > 0; }
    int GetCurrentFrame();
    int GetFrameCount() const { return m_frames; }
    float GetFitZoom() const { return m_zoom; }
    const DcmData* GetDataset() const { return m_data.get(); }

    // The thread's step: the next frame in the play direction, switched and painted under the draw lock.
    void AdvanceOneFrame();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnFrameShown(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Load();
    void StartThread();
    // Frame n (1..frames) switched; then painted on the DC. Under the draw lock.
    void GoToFrame(int frame, CDC* dc);
    // Refit when the client area changed, then the bitmap, the texts and the counter. Under the draw lock.
    void Draw(CDC* dc, bool forceLayout);
    void StepManually(int frame);

    CWnd* m_dialog = nullptr; // the owning dialog
    CString m_path;
    std::unique_ptr<DcmData> m_data;
    CFrameBufferList m_shownFrames; // until the load
    int m_frames = 0;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_forward{true};
    std::atomic<bool> m_showTexts{true};
    std::atomic<DWORD> m_interval{kStartIntervalMs};
    int m_currentFrame = 1; // under the draw lock
    CDIBWrapper m_dib;
    CTextManager m_texts;
    float m_zoom = 1.0f;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    CPoint m_offset{0, 0};
    CSize m_drawnSize{0, 0};
    CRect m_layout; // the client rectangle of the last layout
    CPoint m_lastRightPoint{0, 0};
    CString m_counterText;
    CCriticalSection m_drawLock;
    CCriticalSection m_reloadLock;
    CThreadMFramePlayer m_thread;
};
