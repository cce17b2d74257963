#pragma once
// The prefetch worker: after a load it reads the remaining files of the series on screen into the dataset
// cache, one file per hold of the reader lock, so that paging and cine find them ready. It shows nothing.
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

class CThreadReader {
public:
    CThreadReader() = default;
    ~CThreadReader();
    CThreadReader(const CThreadReader&) = delete;
    CThreadReader& operator=(const CThreadReader&) = delete;

    // TRUE when a prefetch runs after the call. A prefetch already told to stop is waited for (its current
    // file only) and a new one started; FALSE in non-DICOM mode or without a series.
    int Start();
    // Tells the prefetch to stop; with wait 1 also waits for the thread to end, so no read it started is
    // still writing into the cache afterwards. Never called with the reader lock held when wait is 1.
    int Stop(int wait);
    // The on-demand read of file i, called with the reader lock held: 1 when it was read now, 0 without a
    // list, when already loaded or when the read failed.
    int ReadFile(int file);
    bool IsRunning() const { return m_running.load(); }

private:
    void Run();

    std::mutex m_control; // Start and Stop may come from the UI thread and from a test's thread
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};

// Created by the series tree, deleted with it.
extern CThreadReader* gThreadReader;
