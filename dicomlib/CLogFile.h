#pragma once
// The log of one module: lines stamped with the local time and the writing thread's id, serialised across
// threads and processes by one named mutex, rotated to a date-stamped name when it grows too large.
#include <atomic>
#include <cstdint>

#include "dicomlib/cFMM.h"
#include "platform/mfc/CString.h"

class CMutex;

class CLogFile {
public:
    static constexpr uint32_t kDefaultSizeLimit = 50000000;

    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    int Open(const char* path, int retry, int rotate);
    int Close();
    int LOG_fn_Write(const char* text);
    int LOG_fn_Write(const CString& text) { return LOG_fn_Write(static_cast<const char*>(text)); }
    int Trace(const char* text);
    int Trace(const CString& text) { return Trace(static_cast<const char*>(text)); }
    int Trace_DICOM(const char* text);
    int Trace_DICOM(const CString& text) { return Trace_DICOM(static_cast<const char*>(text)); }

    bool IsOpen() const { return m_bInitialized != 0; }
    const CString& GetFileName() const { return m_fileName; }
    // Tests use a small limit; the system keeps the default.
    void SetSizeLimit(uint32_t bytes) { m_sizeLimit = bytes; }

private:
    // The line, or the rotation it starts, with the mutex held.
    int WriteLocked(const char* text);
    int WriteBanner();
    int RotateAndReopen(const char* path);
    bool MutexExists() const;

    int m_limitReached = 0;
    cFMM m_file;
    int m_trace = 0;
    int m_traceDicom = 0;
    int m_bInitialized = 0;
    CString m_fileName;
    uint32_t m_sizeLimit = kDefaultSizeLimit;
};

// The session number of the current process.
uint32_t GetSessionId();
// The notice to a synchronisation manager; none runs with this system, so nothing is ever delivered.
int ForwardLogToSyncManager(const char* text);
// The named mutex that serialises every log write of the session.
CMutex& gLogFileCriticalSection();

extern CLogFile gLogFile;
// 1 while a size rotation is in progress.
extern std::atomic<int32_t> m_isTailleLimite;
