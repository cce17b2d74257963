#pragma once
// The prefetch worker: after a load it reads the remaining files of the series on screen into the dataset
// cache, so that paging and cine find them ready. It shows nothing. Its one thread lives as long as it does:
// the C library gives each new thread a heap of its own, and a thread per series left every closed series'
// freed blocks in a heap that the next series' thread did not use.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

class CThreadReader {
public:
    CThreadReader() = default;
    ~CThreadReader();
    CThreadReader(const CThreadReader&) = delete;
    CThreadReader& operator=(const CThreadReader&) = delete;

    // TRUE when a prefetch runs after the call: from the first file, passing over those already read or
    // being read. A prefetch told to stop and still reading its file goes on; FALSE in non-DICOM mode or
    // without a series.
    int Start();
    // Tells the prefetch to stop; with wait 1 also waits for the file it reads, so no read it started is
    // still writing into the cache afterwards. Never called with the reader lock held when wait is 1.
    int Stop(int wait);
    bool IsRunning() const { return m_running.load(); }

private:
    void Run();
    void Prefetch();

    std::mutex m_control; // Start and Stop may come from the UI thread and from a test's thread
    std::thread m_thread;
    std::mutex m_state; // guards the three flags below, told through m_changed
    std::condition_variable m_changed;
    bool m_pending = false; // a prefetch is asked for
    bool m_busy = false;    // the thread is in a prefetch
    bool m_quit = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};

// Created by the series tree, deleted with it.
extern CThreadReader* gThreadReader;
