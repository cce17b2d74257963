#pragma once
// Test support for outputs: the entries no output may write (a FIFO, a socket, a character device, a
// folder) made at chosen names, and a guard on a FIFO that tells whether anything opened it for writing. A
// writer that opens a FIFO waits there until a reader comes: the guard comes as that reader after a while, so
// that a test of code that waits fails instead of holding the test run for good.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace outputtest {

struct NoFile {
    std::string what; // "FIFO", "socket", "device", "folder"
    std::string path; // native
};

// A character device like /dev/null at `path`: made with mknod when the test may (as root), where a program
// that wrongly replaced it would replace only the test's own node; otherwise a link to /dev/null, which no
// one but root may replace. False when neither could be made.
inline bool MakeDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return true;
    return ::symlink("/dev/null", path.c_str()) == 0;
}

// A listening Unix socket's node at `path` (the socket itself closed: the node stays).
inline bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// The four kinds at "<folder>/<stem>_<kind><extension>"; the kinds that could not be made are left out (a
// test checks the count when it needs them all).
inline std::vector<NoFile> MakeNoFiles(const std::string& folder, const std::string& stem,
                                       const std::string& extension) {
    std::vector<NoFile> made;
    const auto name = [&](const char* kind) { return folder + "/" + stem + "_" + kind + extension; };
    if (::mkfifo(name("fifo").c_str(), 0666) == 0)
        made.push_back({"FIFO", name("fifo")});
    if (MakeSocket(name("socket")))
        made.push_back({"socket", name("socket")});
    if (MakeDevice(name("device")))
        made.push_back({"device", name("device")});
    std::error_code error;
    if (std::filesystem::create_directory(name("folder"), error))
        made.push_back({"folder", name("folder")});
    return made;
}

// What stands at a path, as lstat sees it (the node itself, links not followed): its type and identity.
struct Node {
    mode_t type = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Node&) const = default;
};
inline Node NodeAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {st.st_mode & S_IFMT, st.st_ino, st.st_rdev};
}

class FifoGuard {
public:
    // Watches the FIFO; after `releaseAfter` a writer still waiting in its open is let through.
    explicit FifoGuard(const std::string& fifo,
                       std::chrono::milliseconds releaseAfter = std::chrono::seconds(3))
        : m_fifo(fifo) {
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch >= 0)
            ::inotify_add_watch(m_watch, fifo.c_str(), IN_CLOSE_WRITE);
        m_releaser = std::thread([this, releaseAfter] {
            const auto until = std::chrono::steady_clock::now() + releaseAfter;
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_stop)
                return;
            // The reading end, read until every writer has gone.
            const int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return;
            m_released = true;
            char buffer[4096];
            for (int idle = 0; !m_stop && idle < 200;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                idle = n > 0 ? 0 : idle + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(fd);
        });
    }
    ~FifoGuard() {
        m_stop = true;
        if (m_releaser.joinable())
            m_releaser.join();
        if (m_watch >= 0)
            ::close(m_watch);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Whether a writer opened the FIFO (and closed it again) so far.
    bool Written() {
        alignas(inotify_event) char events[4096];
        while (m_watch >= 0 && ::read(m_watch, events, sizeof events) > 0)
            m_written = true;
        return m_written;
    }
    // Whether the guard came as a reader: the test still ran after the delay (something may have waited in
    // the FIFO's open).
    bool Released() const { return m_released; }

private:
    std::string m_fifo;
    int m_watch = -1;
    bool m_written = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_releaser;
};

} // namespace outputtest
