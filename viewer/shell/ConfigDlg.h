#pragma once
// The cine settings: speed (images per second, 20 to 100) and direction, changed at once while the cine
// runs, and the window's place. One modeless window for the whole run: created once, then shown and hidden.
// Confirming (Enter, or CloseIfOpen) stores the values in the cine section of the settings.
#include "platform/mfc/CButton.h"
#include "platform/mfc/CScrollBar.h"
#include "viewer/shell/CSkinDialog.h"

class ConfigDlg : public CSkinDialog {
public:
    explicit ConfigDlg(CWnd* pParent = nullptr);

    // The modeless window, hidden until the frame shows it.
    BOOL CreateModeless(CWnd* pParent);
    // Confirms an open (or since shown) window: stores and hides it. 1 when it did.
    int CloseIfOpen();
    void EnableDirection(BOOL bEnable);

    int m_nPosX = -1;
    int m_nPosY = -1;
    int m_bClosed = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    // Widens the window until the window manager's caption fits.
    void WidenForCaption();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnAscending();
    afx_msg void OnDescending();
    DECLARE_MESSAGE_MAP()

protected:
    CButton m_btnOK;
    CButton m_btnUp;
    CButton m_btnDown;
    CScrollBar m_speed;
};
