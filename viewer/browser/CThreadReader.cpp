#include "viewer/browser/CThreadReader.h"

#include "viewer/browser/SeriesCache.h"

CThreadReader* gThreadReader = nullptr;

namespace {
const char kPrefetchLog[] = " CThreadReader :: ReadDataAndPixelFromFile :: ";
} // namespace

CThreadReader::~CThreadReader() {
    std::lock_guard<std::mutex> control(m_control);
    m_stop.store(true);
    {
        std::lock_guard<std::mutex> hold(m_state);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int CThreadReader::Start() {
    std::lock_guard<std::mutex> control(m_control);
    if (gNonDicomMode || !gSeriesFileList)
        return 0;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&CThreadReader::Run, this);
        } catch (const std::system_error&) {
            return 0;
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_state);
        // A prefetch under way and not told to stop reads on to the last file already.
        if (m_busy && !m_stop.load())
            return 1;
        m_stop.store(false);
        m_pending = true;
        m_running.store(true);
    }
    m_changed.notify_all();
    return 1;
}

int CThreadReader::Stop(int wait) {
    std::lock_guard<std::mutex> control(m_control);
    std::unique_lock<std::mutex> hold(m_state);
    m_stop.store(true);
    m_pending = false;
    // Waited for whether or not it still looks busy: a read in progress must end before its cache is freed.
    if (wait)
        m_changed.wait(hold, [&] { return !m_busy; });
    if (!m_busy)
        m_running.store(false);
    return 1;
}

void CThreadReader::Run() {
    std::unique_lock<std::mutex> hold(m_state);
    for (;;) {
        m_changed.wait(hold, [&] { return m_pending || m_quit; });
        if (m_quit)
            break;
        m_pending = false;
        m_busy = true;
        hold.unlock();
        Prefetch();
        hold.lock();
        m_busy = false;
        if (!m_pending)
            m_running.store(false);
        m_changed.notify_all();
    }
}

void CThreadReader::Prefetch() {
    for (int file = 0; !m_stop.load(); ++file) {
        bool wanted = false;
        {
            std::lock_guard<std::mutex> hold(gReaderLock);
            const SeriesFileList* list = gSeriesFileList;
            if (!list || gNonDicomMode || file >= list->count)
                break;
            // A file that cannot be read is passed over, so the files after it are still read ahead and a
            // restarted prefetch does not read it again; a viewport that needs it reads it on demand. A file
            // the UI thread reads now is its own.
            wanted = !list->loaded[file] && !list->failed[file] && !list->reading[file];
        }
        if (wanted)
            ReadSeriesFile(file, kPrefetchLog);
    }
}
