#include "tools/CAVIGenDlg.h"

#include <utility>

namespace {

constinit VideoExportSlot gSlot;

} // namespace

CVideoExportThread::CVideoExportThread() = default;

CVideoExportThread::~CVideoExportThread() = default;

void VideoExportSlot::Start(std::unique_ptr<CVideoExportThread> worker) {
    std::unique_ptr<CVideoExportThread> previous;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        previous = std::exchange(m_worker, std::move(worker));
    }
    // Ended outside the lock: a worker's end may wait for its thread, which may look at the slot.
}

BOOL VideoExportSlot::EndVideoExport() {
    std::unique_ptr<CVideoExportThread> worker;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        worker = std::move(m_worker);
    }
    return worker ? TRUE : FALSE;
}

BOOL VideoExportSlot::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_worker ? TRUE : FALSE;
}

VideoExportSlot& gVideoExportThread() {
    return gSlot;
}

CAVIGenDlg::CAVIGenDlg(CWnd* parent) : m_parent(parent) {}

CAVIGenDlg::~CAVIGenDlg() = default;

intptr_t CAVIGenDlg::DoModal() {
    return -1;
}
