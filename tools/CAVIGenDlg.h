#pragma once
// The video export: the dialog that exports every frame of a file to an AVI file, and the slot that holds
// the export's worker while it runs. The dialog and its writer come with the export tool; until then its
// modal run reports that no dialog could be shown, and nothing is written.
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/mfc/CString.h"

class CWnd;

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

class CAVIGenDlg {
public:
    static constexpr unsigned kDialogId = 213;

    explicit CAVIGenDlg(CWnd* parent);
    virtual ~CAVIGenDlg();
    CAVIGenDlg(const CAVIGenDlg&) = delete;
    CAVIGenDlg& operator=(const CAVIGenDlg&) = delete;

    // -1: the dialog could not be shown, nothing was exported.
    intptr_t DoModal();

    int16_t m_frameCount = 0;
    CString m_outputPath;
    CString m_sourcePath;

private:
    [[maybe_unused]] CWnd* m_parent; // the control, borrowed
};
