#include "dicomlib/CLogFile.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "platform/mfc/afxmt.h"
#include "platform/win32/crt.h"
#include "platform/win32/errors.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"
#include "platform/win32/timefn.h"

CLogFile gLogFile;
std::atomic<int32_t> m_isTailleLimite{0};

CMutex& gLogFileCriticalSection() {
    // Built on first use so no module's static initialisation depends on another's.
    static CMutex mutex(FALSE, "Local/Local_log_file");
    return mutex;
}

namespace {

std::string LocalStamp(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tmLocal{};
    localtime_r(&now, &tmLocal);
    char buf[128];
    std::size_t n = std::strftime(buf, sizeof buf, format, &tmLocal);
    return std::string(buf, n);
}

// "%s_%d%d%d_%d%d%d.log": the path less ".log", then the UTC date and time without leading zeros.
std::string RotationName(const std::string& path) {
    SYSTEMTIME st;
    GetSystemTime(&st);
    std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "_%d%d%d_%d%d%d.log", st.wDay, st.wMonth, st.wYear, st.wHour,
                  st.wMinute, st.wSecond);
    return stem + suffix;
}

// Holds the log mutex for one scope.
class LogLock {
public:
    LogLock() { gLogFileCriticalSection().Lock(); }
    ~LogLock() { gLogFileCriticalSection().Unlock(); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};

} // namespace

uint32_t GetSessionId() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return 0;
    return session;
}

int ForwardLogToSyncManager(const char*) {
    HANDLE h = CreateMutexA(nullptr, FALSE, "Global\\Global_SINCRO_MANAGER");
    bool managerRuns = h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    if (h)
        CloseHandle(h);
    if (!managerRuns)
        return 1;
    // A manager would read the notice from a shared queue that this system never maps.
    return 0;
}

CLogFile::CLogFile() { m_file.SetIsLogFile(true); }

CLogFile::~CLogFile() = default;

bool CLogFile::MutexExists() const { return gLogFileCriticalSection().m_hObject != nullptr; }

int CLogFile::WriteBanner() {
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    char clock[64];
    std::snprintf(clock, sizeof clock, "%dh%dm%ds.%3d ) ********** ", utc.wHour, utc.wMinute, utc.wSecond,
                  utc.wMilliseconds);
    char session[96];
    std::snprintf(session, sizeof session, "********************    Id Session %d   *******************",
                  static_cast<int>(GetSessionId()));
    const std::string stars(58, '*');
    std::string banner = "\r\r" + stars + "\r" + LocalStamp(" ********** (%A, %B %d, %Y - ") + clock + "\r" +
                         session + "\r" + stars + "\r\r";
    return m_file.Write(banner.data(), static_cast<uint32_t>(banner.size()));
}

int CLogFile::RotateAndReopen(const char* path) {
    crt::rename(path, RotationName(path).c_str()); // a failed rename leaves the old file to be appended to
    if (!m_file.OpenWriteNoTruncate(path))
        return 0;
    m_file.Seek(0, 2);
    return 1;
}

int CLogFile::Open(const char* path, int retry, int rotate) {
    if (m_bInitialized)
        return 1;
    if (!path || !MutexExists())
        return 0;
    LogLock lock;
    if (rotate) {
        if (!RotateAndReopen(path))
            return 0;
    } else {
        std::FILE* probe = crt::fopen(path, "a+");
        if (!probe)
            return 0; // the log cannot be created: it stays closed, and says so
        std::fclose(probe);
        if (!m_file.OpenWriteNoTruncate(path))
            return 0;
        m_file.Seek(0, 2);
        if (m_file.GetPosition() > m_sizeLimit) {
            m_file.Close();
            Sleep(50);
            return Open(path, 1, 1);
        }
    }
    WriteBanner();
    m_bInitialized = 1;
    m_fileName = path;
    m_isTailleLimite = 0;
    (void)retry;
    return 1;
}

int CLogFile::Close() {
    if (!MutexExists())
        return 0;
    LogLock lock;
    if (m_bInitialized)
        m_file.Close();
    m_bInitialized = 0;
    return 1;
}

int CLogFile::LOG_fn_Write(const char* text) {
    if (m_isTailleLimite)
        return 0;
    // No exception leaves the log: an allocation that fails while a line is written drops the line.
    try {
        if (!MutexExists())
            return 0;
        LogLock lock;
        try {
            return WriteLocked(text);
        } catch (const std::exception&) {
            // A rotation cut short leaves the log closed, never every later line dropped.
            if (m_isTailleLimite) {
                m_file.Close();
                m_bInitialized = 0;
                m_isTailleLimite = 0;
            }
            return 1;
        }
    } catch (const std::exception&) {
        return 1;
    }
}

int CLogFile::WriteLocked(const char* text) {
    if (!m_bInitialized)
        return 1;
    // Other processes append to the same file under the same mutex: write at its current end.
    m_file.Seek(0, 2);
    uint32_t size = m_file.GetPosition();
    if (size <= m_sizeLimit) {
        std::string prefix = LocalStamp("%Hh%Mm%Ss - ");
        char suffix[32];
        int n = std::snprintf(suffix, sizeof suffix, " (%d)\r", static_cast<int>(GetCurrentThreadId()));
        m_file.Write(prefix.data(), static_cast<uint32_t>(prefix.size()));
        if (text)
            m_file.Write(text, static_cast<uint32_t>(std::char_traits<char>::length(text)));
        m_file.Write(suffix, static_cast<uint32_t>(n));
        return 1;
    }
    m_limitReached = 1;
    std::string limit = LocalStamp("%Hh%Mm%Ss - ") + "TAILLE LIMITE ATTEINTE !!!\r";
    m_file.Write(limit.data(), static_cast<uint32_t>(limit.size()));
    m_isTailleLimite = 1;
    Sleep(50);
    m_file.Close();
    CString path = m_fileName;
    CString notice;
    notice.Format("ATTENTION : %s TAILLE LIMITE ATTEINTE !!!", static_cast<const char*>(path));
    ForwardLogToSyncManager(notice);
    m_bInitialized = 0;
    if (!Open(path, 1, 1))
        m_isTailleLimite = 0; // the log stays closed; later lines are dropped by the closed state
    return 1;
}

int CLogFile::Trace(const char*) {
    if (m_isTailleLimite || !MutexExists())
        return 0;
    return 1; // the trace channel is never switched on
}

int CLogFile::Trace_DICOM(const char*) {
    if (m_isTailleLimite || !MutexExists())
        return 0;
    return 1;
}
