#pragma once
// Processes of Win32: a program started as a new process, its handle signalled when it ends, its exit code.
// A program is started by its own path, never looked up on the PATH and never through a shell, so nothing
// in a name (spaces, quotes, shell characters) can change what runs.
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/handles.h"
#include "platform/win32/threads.h"
#include "platform/win32/wintypes.h"

#define DETACHED_PROCESS 0x00000008

#define ERROR_NO_SYSTEM_RESOURCES 1450L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_BAD_EXE_FORMAT 193L

typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts applicationName (a Windows-form path, relative ones against the current folder, matched ignoring
// case like every path) in currentDirectory (null: the caller's). The program gets its own path as its only
// argument, the caller's environment and the standard input, output and error, nothing else: no other file
// is inherited, whatever inheritHandles says. With DETACHED_PROCESS it runs in a session of its own, so the
// end of the caller's terminal does not end it. Its handle (and hThread, a second handle of the same
// process: a program's first thread ends with it) is signalled when it ends; whether or not they are
// closed, the ended process is collected, never left as a zombie. dwThreadId is the process id, as the
// first thread's id is on Linux.
// FALSE with the last error: ERROR_FILE_NOT_FOUND (no such file), ERROR_PATH_NOT_FOUND (a folder of the
// path missing or not a folder), ERROR_DIRECTORY (currentDirectory is no folder), ERROR_ACCESS_DENIED (not
// executable), ERROR_BAD_EXE_FORMAT (not a program of this system), ERROR_MOD_NOT_FOUND (the file is there
// but the loader or interpreter it names is not), ERROR_SHARING_VIOLATION (open for writing),
// ERROR_NOT_ENOUGH_MEMORY, ERROR_NO_SYSTEM_RESOURCES (no process left), ERROR_INVALID_PARAMETER (no
// application name, a command line, an environment, other creation flags, no startup or process
// information: none of these is used by the system). Other errors of the system come as their closest
// Windows code.
PLATFORM_API BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                                 LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                 DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                                 LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);
inline BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                          LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                          LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                          LPPROCESS_INFORMATION processInformation) {
    return CreateProcessA(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,
                          creationFlags, environment, currentDirectory, startupInfo, processInformation);
}
// STILL_ACTIVE while the process runs; its exit status once it has ended (128 + the signal's number for a
// process a signal ended, as a shell tells it).
PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// The program's own file (module null), Windows form, at most size - 1 characters and a terminator: the
// length copied; size with ERROR_INSUFFICIENT_BUFFER when it was cut. 0 with ERROR_MOD_NOT_FOUND for any
// other module: a module's resource handle names no file here.
PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    return GetModuleFileNameA(module, fileName, size);
}
