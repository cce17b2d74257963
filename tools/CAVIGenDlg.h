#pragma once
// The video export: the dialog that exports every frame of a multi-frame file to an AVI file with a chosen
// compressor, quality and frame size, and the slot that holds an export's worker while it runs. The
// generation runs inside the dialog's "Générer" command, its progress bar advancing with each frame.
#include <cstdint>
#include <memory>
#include <mutex>

#include "widgets/CColorButton.h"
#include "widgets/CMyEdit.h"
#include "pixels/CMultiFrameLoader.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/vfw/vfw.h"
#include "tools/CAviWriter.h"

class CVideoExportThread {
public:
    CVideoExportThread();
    // Ends the export.
    virtual ~CVideoExportThread();
    CVideoExportThread(const CVideoExportThread&) = delete;
    CVideoExportThread& operator=(const CVideoExportThread&) = delete;
};

// The process-wide slot of the running export. The slot owns the worker: both the dialog's caller and the
// engine's destructor end it through EndVideoExport, which deletes it once and empties the slot, so neither
// can delete it twice.
class VideoExportSlot {
public:
    constexpr VideoExportSlot() = default;
    VideoExportSlot(const VideoExportSlot&) = delete;
    VideoExportSlot& operator=(const VideoExportSlot&) = delete;

    // Ends a worker still in the slot first.
    void Start(std::unique_ptr<CVideoExportThread> worker);
    // TRUE when a worker was ended.
    BOOL EndVideoExport();
    BOOL IsRunning() const;

private:
    mutable std::mutex m_lock;
    std::unique_ptr<CVideoExportThread> m_worker;
};

VideoExportSlot& gVideoExportThread();

class CAVIGenDlg : public CDialog {
public:
    enum : UINT { IDD = 213 };
    static constexpr unsigned kDialogId = IDD;
    enum : int {
        IDC_PROGRESS = 192,
        IDC_CODEC = 64,
        IDC_QUALITY = 63,
        IDC_QUALITY_LABEL = 66,
        IDC_QUALITY_VALUE = 67,
        IDC_WIDTH = 72,
        IDC_HEIGHT = 73,
        IDC_IMAGE_WIDTH = 74,
        IDC_IMAGE_HEIGHT = 75,
        IDC_FORMATS = 70,
        IDC_CLOSE = 3,
        IDC_CONFIGURE = 65,
        IDC_ABOUT = 32796,
        // The labels, given ids of their own so their texts follow the language.
        IDC_CODEC_LABEL = 1101,
        IDC_WIDTH_LABEL = 1102,
        IDC_HEIGHT_LABEL = 1103,
        IDC_FORMATS_LABEL = 1104,
    };
    // The caption of every message of the dialog.
    static constexpr const char* kMessageCaption = "Ovrel.";

    explicit CAVIGenDlg(CWnd* parent);
    ~CAVIGenDlg() override;

    BOOL OnInitDialog() override;
    // While a generation runs (in any dialog of the process).
    static bool IsGenerating();

    int16_t m_frameCount = 0;
    CString m_outputPath;
    CString m_sourcePath;

protected:
    void OnOK() override;
    // Escape does not close the dialog: "Fermer" does.
    void OnCancel() override {}
    afx_msg void OnClose() {}
    afx_msg void OnFermer();
    afx_msg void OnSelchangeCodec();
    afx_msg void OnConfigure();
    afx_msg void OnAbout();
    afx_msg void OnChangeWidth();
    afx_msg void OnChangeHeight();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void FillCompressors();
    void DescribeFormats();
    void ShowQuality(int position);
    void CloseCompressor();
    // The message of the key, with the dialog's caption and the information icon.
    void ShowInformation(const char* key);
    // "MsgZT_AVIGenDlg_EchecOperation", with the file and the cause when the target refused it.
    void ShowFailure();
    // Disables, while frames are written, the two buttons that wait for the end and the controls that would
    // change the compressor being written with.
    void DisableDuringGeneration();
    int FieldValue(int id) const;
    void SetCoupled(int id, int value, bool empty);

    CMultiFrameLoader m_loader;
    CAviWriter m_writer;
    HIC m_compressor = nullptr;
    ICINFO m_compressorInfo{};
    CColorButton m_buttons[4];
    CMyEdit m_widthEdit;
    CMyEdit m_heightEdit;
    CBrush m_brush;
    int m_columns = 0;
    int m_rows = 0;
    bool m_coupling = false; // a value set in the other field starts no reverse update
};
