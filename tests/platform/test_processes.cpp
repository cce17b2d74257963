// Starting programs: the Windows errors of every way a start can fail, the program's working folder,
// arguments and inherited files, its handle and exit code, names no shell could take, and no zombie left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/shellapi.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include "platform/win32/processes.h"
#include "platform/win32/sync.h"
#include "tests/platform/last_error.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::kSentinel;

// A file of the folder, with its access rights.
void WriteFile(const TempDir& dir, const std::string& name, const std::string& text, mode_t mode) {
    dir.Write(name, text);
    chmod((dir / name).c_str(), mode);
}

// Waits up to 10 s for the condition (a bound, not a measure: a start takes milliseconds).
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::string WinPath(const std::string& native) {
    return winpath::FromNative(native);
}

BOOL Start(const std::string& program, const char* folder, PROCESS_INFORMATION& started, DWORD flags = 0) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, flags, nullptr, folder, &startup,
                          &started);
}

// Every way a start fails, as CreateProcess and the shell's open report it.
TEST(Processes, StartFailuresGiveTheirWindowsErrors) {
    TempDir dir;
    WriteFile(dir, "plain.exe", "#!/bin/sh\nexit 0\n", 0644);
    WriteFile(dir, "garbage.exe", "MZ this is no program of this system\n", 0755);
    WriteFile(dir, "nointerpreter.exe", "#!/nonexistent/interpreter\n", 0755);
    WriteFile(dir, "busy.exe", "#!/bin/sh\nexit 0\n", 0755);
    WriteFile(dir, "good.exe", "#!/bin/sh\nexit 0\n", 0755);
    std::filesystem::create_directories(dir / "folder.exe");
    // A program still open for writing cannot run.
    const int writer = ::open((dir / "busy.exe").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    struct Row {
        const char* program;
        const char* folder; // relative to the temporary folder, nullptr for none
        DWORD error;
        INT_PTR shellCode;
    };
    const Row rows[] = {
        {"missing.exe", nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {"nofolder/missing.exe", nullptr, ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
        {"good.exe/inside.exe", nullptr, ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
        {"plain.exe", nullptr, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
        {"folder.exe", nullptr, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
        {"garbage.exe", nullptr, ERROR_BAD_EXE_FORMAT, ERROR_BAD_FORMAT},
        {"nointerpreter.exe", nullptr, ERROR_MOD_NOT_FOUND, SE_ERR_DLLNOTFOUND},
        {"busy.exe", nullptr, ERROR_SHARING_VIOLATION, SE_ERR_SHARE},
        {"good.exe", "nofolder", ERROR_DIRECTORY, SE_ERR_PNF},
        {"good.exe", "good.exe", ERROR_DIRECTORY, SE_ERR_PNF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        const std::string program = WinPath(dir / row.program);
        const std::string folder = row.folder ? WinPath(dir / row.folder) : std::string();
        const char* folderArg = row.folder ? folder.c_str() : nullptr;
        PROCESS_INFORMATION started{};
        SetLastError(kSentinel);
        EXPECT_FALSE(Start(program, folderArg, started));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(row.error));
        EXPECT_EQ(started.hProcess, nullptr);
        const auto code =
            reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", program.c_str(), nullptr, folderArg, 1));
        EXPECT_EQ(code, row.shellCode);
    }
    ::close(writer);
}

// What the system never passes is refused rather than half done.
TEST(Processes, UnusedArgumentsAreRefused) {
    TempDir dir;
    WriteFile(dir, "good.exe", "#!/bin/sh\nexit 0\n", 0755);
    const std::string program = WinPath(dir / "good.exe");
    char commandLine[] = "good.exe --flag";
    char environment[] = "A=1\0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    struct Row {
        const char* what;
        LPCSTR application;
        LPSTR commandLine;
        DWORD flags;
        LPVOID environment;
        LPSTARTUPINFOA startup;
        LPPROCESS_INFORMATION information;
    };
    const Row rows[] = {
        {"no application", nullptr, nullptr, 0, nullptr, &startup, &started},
        {"empty application", "", nullptr, 0, nullptr, &startup, &started},
        {"a command line", program.c_str(), commandLine, 0, nullptr, &startup, &started},
        {"suspended", program.c_str(), nullptr, 0x4, nullptr, &startup, &started},
        {"an environment", program.c_str(), nullptr, 0, environment, &startup, &started},
        {"no startup information", program.c_str(), nullptr, 0, nullptr, nullptr, &started},
        {"no process information", program.c_str(), nullptr, 0, nullptr, &startup, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetLastError(kSentinel);
        EXPECT_FALSE(CreateProcessA(row.application, row.commandLine, nullptr, nullptr, FALSE, row.flags,
                                    row.environment, nullptr, row.startup, row.information));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", program.c_str(), "--flag", nullptr, 1)), 0);
}

// The program runs in its working folder with its own path as its one argument and only the standard
// streams; its handle is signalled when it ends, with its exit code, and it is collected.
TEST(Processes, StartedProgramRunsInItsFolderAndItsHandleTellsItsEnd) {
    TempDir dir;
    std::filesystem::create_directories(dir / "work");
    // A descriptor this process holds without close-on-exec must not reach the program.
    const int held = ::open((dir / "work").c_str(), O_RDONLY);
    ASSERT_GE(held, 3);
    WriteFile(dir, "prog.exe",
              "#!/bin/sh\n"
              "{ pwd; echo \"$#\"; echo \"$0\"; [ -e /proc/$$/fd/" +
                  std::to_string(held) +
                  " ] && echo inherited || echo alone; echo $$; } > report.part\n"
                  "mv report.part report\n"
                  "while [ ! -e release ]; do sleep 0.01; done\n"
                  "exit 7\n",
              0755);
    PROCESS_INFORMATION started{};
    const std::string program = WinPath(dir / "prog.exe");
    ASSERT_TRUE(Start(program, WinPath(dir / "work").c_str(), started));
    ::close(held);
    ASSERT_TRUE(Eventually([&] { return dir.Exists("work/report"); }));
    std::ifstream report(dir / "work/report");
    std::string folder, count, argument0, inherited, pid;
    std::getline(report, folder);
    std::getline(report, count);
    std::getline(report, argument0);
    std::getline(report, inherited);
    std::getline(report, pid);
    EXPECT_EQ(folder, std::filesystem::canonical(dir / "work").string());
    EXPECT_EQ(count, "0");
    EXPECT_EQ(argument0, dir / "prog.exe");
    EXPECT_EQ(inherited, "alone");
    EXPECT_EQ(pid, std::to_string(started.dwProcessId));
    EXPECT_EQ(started.dwThreadId, started.dwProcessId);

    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    dir.Write("work/release", "");
    EXPECT_EQ(WaitForSingleObject(started.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(started.hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid));
    EXPECT_TRUE(CloseHandle(started.hThread));
    EXPECT_TRUE(CloseHandle(started.hProcess));
    SetLastError(kSentinel);
    EXPECT_FALSE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A program started by the shell's open runs on its own: in a session of its own, and collected when it
// ends although nobody holds it. Its folder's name reaches no shell.
TEST(Processes, OpenedProgramIsDetachedAndCollected) {
    TempDir dir;
    const std::string odd = "it's a \"disc\"; $(touch pwned) & `touch pwned` | * ? <x> #";
    std::filesystem::create_directories(dir / odd);
    WriteFile(dir, odd + "/Prog.EXE",
              "#!/bin/sh\n"
              "{ echo $$; cut -d' ' -f6 /proc/$$/stat; } > ran.part\n"
              "mv ran.part ran\n"
              "while [ ! -e release ]; do sleep 0.01; done\n",
              0755);
    const std::string folder = WinPath(dir / odd);
    // The name in another case, as a copied disc may have it.
    const std::string program = folder + "\\PROG.exe";
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", program.c_str(), nullptr, folder.c_str(), 1));
    EXPECT_GT(code, 32);
    ASSERT_TRUE(Eventually([&] { return dir.Exists(odd + "/ran"); }));
    std::ifstream ran(dir / (odd + "/ran"));
    std::string pid, session;
    std::getline(ran, pid);
    std::getline(ran, session);
    EXPECT_EQ(session, pid);
    EXPECT_FALSE(dir.Exists("pwned"));
    EXPECT_FALSE(dir.Exists(odd + "/pwned"));
    dir.Write(odd + "/release", "");
    // Gone from the process table, not waiting there as a zombie for a parent that never asks.
    EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists("/proc/" + pid); }));
}

TEST(Processes, ModuleFileNameIsTheProgramsFile) {
    char name[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(winpath::Resolve(name), std::filesystem::read_symlink("/proc/self/exe").string());
    char small[5];
    SetLastError(kSentinel);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), std::string(name, 4));
    SetLastError(kSentinel);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x1234), name, sizeof name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
