#include "platform/win32/processes.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/win32/detail/waitable.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

extern char** environ;

namespace winkernel {
namespace {

class ProcessObject final : public Waitable {
public:
    explicit ProcessObject(pid_t pid) : Waitable(ObjectType::Process), m_pid(pid) {}

    Acquire TryAcquire(DWORD, bool&) override { return m_ended ? Acquire::Yes : Acquire::No; }

    const pid_t m_pid;
    // SyncMutex guards the rest.
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

DWORD ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    return static_cast<DWORD>(-1);
}

// Collects the process when it ends, whoever still holds its handles, and signals it. The thread holds the
// object, so it outlives its handles until then.
void* Collect(void* argument) {
    std::shared_ptr<ProcessObject> process;
    {
        auto* passed = static_cast<std::shared_ptr<ProcessObject>*>(argument);
        process = std::move(*passed);
        delete passed;
    }
    int status = 0;
    pid_t got;
    do {
        got = waitpid(process->m_pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    // Without a status (the system collected it itself, SIGCHLD being ignored) the code is unknown.
    const DWORD exitCode = got == process->m_pid ? ExitCodeOf(status) : static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> held(SyncMutex());
    process->m_exitCode = exitCode;
    process->m_ended = true;
    process->WakeWaiters();
    return nullptr;
}

bool IsFolder(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& native) {
    const std::size_t slash = native.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : native.substr(0, slash);
}

// The Windows error of a failed start of the program at `native`.
DWORD StartError(int error, const std::string& native) {
    switch (error) {
    case ENOENT: {
        struct stat st;
        if (stat(native.c_str(), &st) == 0)
            return ERROR_MOD_NOT_FOUND; // the file is there: its loader or "#!" interpreter is not
        return IsFolder(ParentOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
        return ERROR_BAD_EXE_FORMAT;
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
    case E2BIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EAGAIN:
        return ERROR_NO_SYSTEM_RESOURCES;
    default:
        return ErrnoToWin32Error(error);
    }
}

// posix_spawn's attributes and actions, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    bool ready = false;
    SpawnSetup() {
        if (posix_spawnattr_init(&attributes) != 0)
            return;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            posix_spawnattr_destroy(&attributes);
            return;
        }
        ready = true;
    }
    ~SpawnSetup() {
        if (ready) {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the program in the folder open as folderFd (-1: the current one): its errno, 0 with pid set.
int Spawn(const std::string& program, int folderFd, bool ownSession, pid_t& pid) {
    SpawnSetup setup;
    if (!setup.ready)
        return ENOMEM;
    // The program starts with no signal blocked or ignored, whatever this process's threads had set.
    sigset_t none, every;
    sigemptyset(&none);
    sigfillset(&every);
    sigdelset(&every, SIGKILL);
    sigdelset(&every, SIGSTOP);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    int error = posix_spawnattr_setflags(&setup.attributes, flags);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&setup.attributes, &every);
    if (error == 0 && folderFd >= 0)
        error = posix_spawn_file_actions_addfchdir_np(&setup.actions, folderFd);
    // Only the standard streams go to the program (the folder's descriptor is closed after the change).
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (error != 0)
        return error;
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    // posix_spawn, not posix_spawnp: no PATH search, and a file the system cannot run fails with ENOEXEC
    // instead of being handed to a shell.
    return posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
}

} // namespace
} // namespace winkernel

using namespace winkernel;

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
    if (!applicationName || !*applicationName || commandLine || environment ||
        (creationFlags & ~DWORD{DETACHED_PROCESS}) != 0 || !startupInfo || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string program = winpath::Resolve(applicationName);
    int folderFd = -1;
    if (currentDirectory) {
        folderFd = ::open(winpath::Resolve(currentDirectory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) {
            const int error = errno;
            const bool outOfFiles = error == EMFILE || error == ENFILE || error == ENOMEM;
            SetLastError(outOfFiles ? ErrnoToWin32Error(error) : ERROR_DIRECTORY);
            return FALSE;
        }
    }
    pid_t pid = 0;
    const int error = Spawn(program, folderFd, (creationFlags & DETACHED_PROCESS) != 0, pid);
    if (folderFd >= 0)
        ::close(folderFd);
    if (error != 0) {
        SetLastError(StartError(error, program));
        return FALSE;
    }
    std::shared_ptr<ProcessObject> process;
    std::shared_ptr<ProcessObject>* passed = nullptr;
    try {
        process = std::make_shared<ProcessObject>(pid);
        passed = new std::shared_ptr<ProcessObject>(process);
    } catch (const std::bad_alloc&) {
    }
    pthread_t collector;
    pthread_attr_t attributes;
    int threadError = ENOMEM;
    if (passed && pthread_attr_init(&attributes) == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        threadError = pthread_create(&collector, &attributes, Collect, passed);
        pthread_attr_destroy(&attributes);
    }
    if (threadError != 0) {
        // Nobody could collect it or tell its end: the program that just started is ended again.
        delete passed;
        ::kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        SetLastError(threadError == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    HANDLE processHandle = KernelHandles().Insert(process);
    HANDLE threadHandle = processHandle ? KernelHandles().Insert(process) : nullptr;
    if (!threadHandle) {
        // The program runs and is collected; only its handles could not be made.
        const DWORD lastError = GetLastError();
        if (processHandle)
            CloseHandle(processHandle);
        SetLastError(lastError);
        return FALSE;
    }
    processInformation->hProcess = processHandle;
    processInformation->hThread = threadHandle;
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ProcessObject> process =
        KernelHandles().ResolveAs<ProcessObject>(handle, ObjectType::Process);
    if (!process)
        return FALSE;
    std::lock_guard<std::mutex> held(SyncMutex());
    *exitCode = process->m_ended ? process->m_exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string native(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", native.data(), native.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= native.size()) {
        fileName[0] = '\0';
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    native.resize(static_cast<std::size_t>(length));
    const std::string path = winpath::FromNative(native);
    // A native name without a Windows form (a backslash in a folder's name) would name another file.
    if (winpath::ToNativeLexical(path) != native) {
        fileName[0] = '\0';
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::size_t copied = path.size() < size ? path.size() : size - 1;
    std::memcpy(fileName, path.data(), copied);
    fileName[copied] = '\0';
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(copied);
}
