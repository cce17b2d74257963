#pragma once
// The results dialog of the cardiac analyses (template 242): modeless, one per control, made on first use
// with the control as parent. It shows the stenosis numbers with the diameter profile, the ejection
// fraction by both methods, or the pixel size of a calibration run, and its button makes the report page
// (or confirms the calibration). What it tells the host goes through its owner.
//
// Threads: the user-interface thread only.
#include <initializer_list>
#include <string>

#include "cardiac/QcaReport.h"
#include "platform/mfc/CDialog.h"

class CQcaAnalysis;
class CLvaAnalysis;

// What the dialog needs of the control that owns it.
class QcaLvaDlgOwner {
public:
    virtual ~QcaLvaDlgOwner() = default;
    virtual void FireQcaFinished(short status) = 0;
    virtual void FireQcaFormState(short first, short second) = 0;
    // The image on show at full size with its annotation layer drawn over it; false when it cannot be made.
    virtual bool MakeReportSnapshot(QcaPicture& snapshot) = 0;
    // The LVA pictures and report page; the saved path in *savedPath. 0 with the message key in *failureKey
    // when a step failed.
    virtual int MakeLvaReport(std::string* savedPath, const char** failureKey) = 0;
};

// The wait cursor for the scope of a step, the former cursor back afterwards.
class QcaWaitCursor {
public:
    QcaWaitCursor();
    ~QcaWaitCursor();
    QcaWaitCursor(const QcaWaitCursor&) = delete;
    QcaWaitCursor& operator=(const QcaWaitCursor&) = delete;

private:
    HCURSOR m_old;
};

class CQcaLvaDlg : public CDialog {
public:
    enum : UINT { IDD = 242 };
    enum : int {
        IDC_REPORT = 51,
        IDC_TEXT_52 = 52,
        IDC_TEXT_53 = 53,
        IDC_TEXT_54 = 54,
        IDC_TEXT_55 = 55,
        IDC_TEXT_56 = 56,
        IDC_TEXT_57 = 57,
        IDC_TEXT_58 = 58,
        IDC_TEXT_59 = 59,
        IDC_GROUP_SIMPSON = 60,
        IDC_GROUP_DODGE = 61,
        IDC_SAVE_IN_FILE = 62,
    };
    enum Mode : int { kModeCalibration = -1, kModeLva = 0, kModeQca = 1 };
    static constexpr int kSchemaWidth = 1430;
    static constexpr int kSchemaHeight = 380;
    // Where the schema is painted, in client pixels.
    static constexpr int kSchemaLeft = 2;
    static constexpr int kSchemaTop = 6;
    static constexpr int kSchemaShownWidth = 247;
    static constexpr int kSchemaShownHeight = 66;

    CQcaLvaDlg();
    ~CQcaLvaDlg() override;

    // The window, made when missing with the parent as its owner; FALSE when it cannot be made.
    BOOL CreateIfMissing(CWnd* parent);
    // The owner and the analyses a result needs (borrowed: the control owns all three).
    void SetPointers(QcaLvaDlgOwner* owner, CQcaAnalysis* qca, CLvaAnalysis* lva) {
        m_owner = owner;
        m_qca = qca;
        m_lva = lva;
    }

    // The stenosis numbers and profile; FALSE, results invalid, when the schema cannot be drawn.
    BOOL ShowStenosis();
    // The ejection fraction by both methods; FALSE when it cannot be computed.
    BOOL ShowLva();
    // The pixel size of a calibration run, in millimetres; TRUE.
    BOOL ShowCalibration(float value);
    // Shows or hides the four result texts and the report button.
    void SetResultsVisible(bool visible);
    // Hides the window and destroys it, when there is one.
    void HideAndDestroy();
    // The same for a window on the screen only: a hidden one is kept, where the person left it.
    void HideAndDestroyShown();

    int GetMode() const { return m_mode; }
    bool HasValidResults() const { return m_valid; }
    // The last report written (native path), empty before any.
    const std::string& GetLastReport() const { return m_lastReport; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnReport();
    afx_msg void OnSaveInFile();
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    DECLARE_MESSAGE_MAP()

private:
    void ShowItems(std::initializer_list<int> ids, bool visible);
    void SetText(int id, const char* text);
    // A report made: the event, and where it went said to the user.
    void ReportWritten(const std::string& path);

    QcaLvaDlgOwner* m_owner = nullptr;
    CQcaAnalysis* m_qca = nullptr;
    CLvaAnalysis* m_lva = nullptr;
    bool m_valid = false;
    int m_mode = kModeQca;
    int m_schemaWidth = kSchemaWidth;
    int m_schemaHeight = kSchemaHeight;
    std::string m_lastReport;
};

// The dialog templates and pictures of the cardiac analyses, registered once at first use.
HINSTANCE CardiacDialogModule();
