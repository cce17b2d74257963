#pragma once
// The DICOM header dialog: the element listing of one image in a read-only text box, shown modally. The
// caller fills the text and the dataset before running it. The dialog and every control, the text box
// included, are painted with the pattern of bitmap 253 under transparent texts.
#include <cstdint>

#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class DcmData;

class CDicomImageInfo : public CDialog {
public:
    enum : UINT { IDD = 250 };
    enum : int { IDC_TEXT = 74, IDC_RAW = 75 };
    static constexpr unsigned kDialogId = IDD;

    explicit CDicomImageInfo(CWnd* pParent = nullptr);
    ~CDicomImageInfo() override;

    BOOL OnInitDialog() override;

    CString m_text;
    DcmData* m_data = nullptr; // borrowed from the caller for the modal run; not read here

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // The hidden "Génerer RAW Image" button does nothing.
    afx_msg void OnRawImage() {}
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brush; // the pattern of bitmap 253
};
