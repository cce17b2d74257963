#pragma once
// A small pop-up with a text, a progress bar and a Cancel button for a long job run on the user-interface
// thread (the JPEG export of a series). The job calls PumpMessages between its steps and stops once
// m_bCancelled is set. Made modal, it disables the main window until it is destroyed. Its position is kept
// in the application profile ("Settings", "X" and "Y").
#include "platform/mfc/CButton.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CProgressCtrl.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

class CProgressWnd : public CWnd {
public:
    static constexpr int kProgressId = 1;
    static constexpr int kCancelId = 3;
    static constexpr int kTextId = 4;

    CProgressWnd();
    ~CProgressWnd() override;

    // pParent null: the main window. Nonzero on success; nothing is shown on failure.
    BOOL Create(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth = FALSE);
    // Creates the window when there is none, then disables the main window.
    BOOL BeginModal(LPCSTR pszTitle = "Progress", BOOL bSmooth = FALSE);

    void SetRange(int nLower, int nUpper, int nStep = 1);
    // The bar's previous position (m_nPos without a window).
    int SetPos(int nPos);
    int StepIt();
    void SetText(LPCSTR fmt);
    // Dispatches what is queued until the queue is empty or the user cancelled.
    void PumpMessages(BOOL bCancelOnEscape = TRUE);

    BOOL DestroyWindow() override;

    // The percentage of the position in the current range (0 for an empty or reversed range).
    static int Percent(int nPos, int nMin, int nMax);

    BOOL m_bCancelled = 0;
    BOOL m_bModal = 0;
    BOOL m_bPersistentPosition = 1;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    void ResizeWindow();
    void RestorePosition();
    void SavePosition();
    void CentreOnOwner();

    CButton m_CancelButton;
    CStatic m_Text;
    CProgressCtrl m_wndProgress;
    CFont m_font;
    CString m_strTitle = "Progress";
    CString m_strCancelLabel = " Cancel ";
    int m_nPos = 0;
    int m_nPrevPercent = 0;
    int m_nStep = 1;
    int m_nMaxValue = 100;
    int m_nMinValue = 0;
    int m_nNumTextLines = 4;
};
