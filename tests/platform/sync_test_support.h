#pragma once
// Helpers of the synchronisation tests: a thread made by CreateThread that runs a lambda, and a child
// process driven through pipes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "platform/win32/errors.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"

constexpr DWORD kSentinelError = 0xDEADBEEF;

// The thread is waited for and its handle closed on destruction.
class TestThread {
public:
    explicit TestThread(std::function<DWORD()> body, DWORD flags = 0) : m_body(std::move(body)) {
        m_handle = CreateThread(nullptr, 0, &Run, this, flags, &m_id);
    }
    ~TestThread() {
        if (m_handle) {
            WaitForSingleObject(m_handle, INFINITE);
            CloseHandle(m_handle);
        }
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    HANDLE Handle() const { return m_handle; }
    DWORD Id() const { return m_id; }
    // The exit code, once the thread has ended.
    DWORD Join() {
        WaitForSingleObject(m_handle, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(m_handle, &code);
        return code;
    }

private:
    static DWORD WINAPI Run(LPVOID self) { return static_cast<TestThread*>(self)->m_body(); }
    std::function<DWORD()> m_body;
    HANDLE m_handle = nullptr;
    DWORD m_id = 0;
};

// A forked child that runs body(child) and exits with its result. Parent and child talk one byte at a time;
// Receive gives 0 when the other side has gone. Only the platform calls under test, the pipes and _exit run
// in the child: it never returns into the test framework.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body) {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            m_in = toChild[0];
            m_out = fromChild[1];
            _exit(body(*this));
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_out = toChild[1];
        m_in = fromChild[0];
    }
    // A test waits for its children; one still running here was left behind by a failed assertion.
    ~ChildProcess() {
        if (m_out >= 0)
            close(m_out);
        if (m_in >= 0)
            close(m_in);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Send(char c) {
        if (write(m_out, &c, 1) != 1)
            return;
    }
    char Receive() {
        char c = 0;
        return read(m_in, &c, 1) == 1 ? c : 0;
    }
    // The exit status, or -1 when the child did not exit normally.
    int Wait() {
        int status = 0;
        pid_t pid = m_pid;
        m_pid = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};
