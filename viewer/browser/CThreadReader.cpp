#include "viewer/browser/CThreadReader.h"

#include "viewer/browser/SeriesCache.h"

CThreadReader* gThreadReader = nullptr;

namespace {
const char kPrefetchLog[] = " CThreadReader :: ReadDataAndPixelFromFile :: ";
} // namespace

CThreadReader::~CThreadReader() {
    Stop(1);
}

int CThreadReader::Start() {
    std::lock_guard<std::mutex> hold(m_control);
    if (gNonDicomMode || !gSeriesFileList)
        return 0;
    if (m_running.load() && !m_stop.load())
        return 1;
    // A prefetch told to stop ends after its current file; the new one starts where the loaded flags say.
    if (m_thread.joinable())
        m_thread.join();
    m_stop.store(false);
    m_running.store(true);
    try {
        m_thread = std::thread(&CThreadReader::Run, this);
    } catch (const std::system_error&) {
        m_running.store(false);
        return 0;
    }
    return 1;
}

int CThreadReader::Stop(int wait) {
    std::lock_guard<std::mutex> hold(m_control);
    m_stop.store(true);
    // Joined whether or not it still looks busy: a read in progress must end before its cache is freed.
    if (wait && m_thread.joinable())
        m_thread.join();
    return 1;
}

int CThreadReader::ReadFile(int file) {
    if (!gSeriesFileList || !gSeriesFileList->Valid(file) || gSeriesFileList->loaded[file])
        return 0;
    return ReadSeriesFile(file, kPrefetchLog);
}

void CThreadReader::Run() {
    for (int file = 0; !m_stop.load(); ++file) {
        std::lock_guard<std::mutex> hold(gReaderLock);
        const SeriesFileList* list = gSeriesFileList;
        if (!list || gNonDicomMode || file >= list->count)
            break;
        // A file that cannot be read is passed over, so the files after it are still read ahead and a
        // restarted prefetch does not read it again; a viewport that needs it reads it on demand.
        if (!list->loaded[file] && !list->failed[file])
            ReadSeriesFile(file, kPrefetchLog);
    }
    m_running.store(false);
}
