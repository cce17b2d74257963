#pragma once
// The patient data the ventricle analysis needs: weight, height and heart rate (and a hidden comment),
// entered as text and checked on OK by the whole number of their leading digits: weight 2 to 300 kg,
// height 30 to 250 cm, heart rate 10 to 300 beats per minute. A value outside its range keeps the dialog
// open with the message of the first failing field; the texts stay as typed for the caller.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CPatientInfoDlg : public CDialog {
public:
    enum : UINT { IDD = 243 };
    enum : int {
        IDC_WEIGHT = 54,
        IDC_HEIGHT = 56,
        IDC_HEART_RATE = 58,
        IDC_COMMENT = 59,
        IDC_COMMENT_LABEL = 60
    };

    struct Range {
        double low;
        double high;
        const char* key; // the message of a value outside the range
    };
    static constexpr Range kWeight{2.0, 300.0, "MsgQD_PtInfoDlg_Poid2and300"};
    static constexpr Range kHeight{30.0, 250.0, "MsgQD_PtInfoDlg_Taille30and250"};
    static constexpr Range kHeartRate{10.0, 300.0, "MsgQD_PtInfoDlg_Fr10and300"};

    explicit CPatientInfoDlg(CWnd* pParent = nullptr);
    ~CPatientInfoDlg() override;

    // The key of the first field out of range, in the order weight, height, heart rate; null when all three
    // are acceptable.
    static const char* Check(const char* weight, const char* height, const char* heartRate);

    CString m_weight;
    CString m_height;
    CString m_heartRate;
    CString m_comment;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
};
