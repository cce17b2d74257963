#pragma once
// The multi-frame player dialog ("Contrôle des images dynamiques"): transport buttons, a speed slider in
// frames per second and an annotations check box above a player window that plays a control's file. Up to
// nine exist per process, each kept for reuse once closed.
#include <array>
#include <memory>

#include "control/CWndMPlayer.h"
#include "platform/mfc/CDialog.h"

class CMFramesDlg : public CDialog {
public:
    enum : UINT { IDD = 240 };
    enum : int {
        IDC_GROUP = 208,
        IDC_PLAY = 196,
        IDC_STOP = 211,
        IDC_NEXT = 198,
        IDC_PREVIOUS = 201,
        IDC_LAST = 203,
        IDC_FIRST = 205,
        IDC_SPEED = 210,
        IDC_BACKWARD = 214,
        IDC_FORWARD = 216,
        IDC_FPS = 218,
        IDC_TEXTS = 220,
        // The speed scale's labels: 1, 50 and 100 frames per second.
        IDC_SCALE_1 = 224,
        IDC_SCALE_50 = 225,
        IDC_SCALE_100 = 226,
    };

    explicit CMFramesDlg(CWnd* pParent = nullptr);
    ~CMFramesDlg() override;

    // Created modeless from the module's template, shown.
    BOOL CreatePlayerDialog(CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL IsActive() const { return m_active; }
    CWndMPlayer* GetPlayer() const { return m_player.get(); }

    CString m_path;
    int m_columns = 0;
    int m_rows = 0;
    // Shares of the frames the opening control showed from the same file, handed to the player, which
    // keeps those its own read finds equal.
    CFrameBufferList m_shownFrames;

protected:
    // Paints nothing of its own; the paint DC validates the area.
    afx_msg void OnPaint();
    afx_msg void OnPlayPause();
    afx_msg void OnStop();
    afx_msg void OnNext();
    afx_msg void OnPrevious();
    afx_msg void OnFirst();
    afx_msg void OnLast();
    afx_msg void OnBackward();
    afx_msg void OnForward();
    afx_msg void OnTexts();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    void OnCancel() override { OnClose(); }
    void OnOK() override {}
    DECLARE_MESSAGE_MAP()

private:
    int GroupBottom() const;
    // Each label of the speed scale centred under the slider's thumb at its value.
    void PlaceScaleLabels();
    void PlacePlayer();
    // The player stopped, its window destroyed and the object deleted.
    void ReleasePlayer();

    BOOL m_active = FALSE;
    std::unique_ptr<CWndMPlayer> m_player;
};

constexpr int kMultiFrameDialogSlots = 9;
// The process's player dialogs, each made on first use and kept until CleanMultiFramePlayers.
extern std::array<std::unique_ptr<CMFramesDlg>, kMultiFrameDialogSlots> gMultiFrameDialogs;

// Opens (or finds) the player dialog of the file; false when all nine slots hold active dialogs. `shown`,
// when given, holds shares of the frames a control shows from that file (taken from it).
bool LaunchMultiFramePlayer(const char* path, int columns, int rows, CWnd* parent,
                            CFrameBufferList* shown = nullptr);
bool IsMultiFramePlayerActive();
// Closes every dialog still open (its player thread stopped first) and empties the slots.
void CleanMultiFramePlayers();
// The module's dialog resources.
HINSTANCE MultiFrameDialogModule();
