#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

#include "platform/mfc/CFile.h"
#include "platform/module_beside.h"
#include "platform/shared_blocks.h"
#include "platform/win32/crt.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

namespace {

std::string Win(const TempDir& dir, const std::string& name) {
    return winpath::FromNative(dir.path()) + "\\" + name;
}

TEST(CFile, OpenFailuresGiveTheirCause) {
    TempDir dir;
    dir.Write("ro.bin", "x");
    chmod((dir / "ro.bin").c_str(), 0444);
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {Win(dir, "missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {Win(dir, "nofolder\\x.bin"), CFile::modeRead, CFileException::badPath},
        {Win(dir, "nofolder\\x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {winpath::FromNative(dir.path()), CFile::modeRead, CFileException::accessDenied},
    };
    for (const auto& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
    if (geteuid() != 0) { // root may write anything
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(Win(dir, "ro.bin").c_str(), CFile::modeWrite, &e));
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
}

// A disc may carry any kind of entry at a file's name. Every door by which a file is opened (the file class,
// the C runtime's opens, a module's load) refuses a FIFO, a socket, a device or a folder at once, as Windows
// refuses a folder: access denied, nothing left open. A FIFO with no writer would hold a plain open for good:
// each attempt runs beside a watchdog, which, after a few seconds, opens the FIFO for writing itself to free
// the attempt and fails the case.
TEST(CFile, WhatIsNoFileIsRefusedAtOnceByEveryDoor) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir / "socket").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("/dev/null", (dir / "device").c_str()), 0); // a link to a device: the device
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    dir.Write("file", "bytes");

    using Door = std::function<bool(const std::string& windowsPath, const std::string& nativePath)>;
    const std::pair<const char*, Door> doors[] = {
        {"CFile read",
         [](const std::string& path, const std::string&) {
             CFile f;
             CFileException e;
             const BOOL opened = f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &e);
             EXPECT_TRUE(opened || e.m_cause == CFileException::accessDenied)
                 << path << " cause " << e.m_cause;
             return opened != FALSE;
         }},
        {"CFile write",
         [](const std::string& path, const std::string&) {
             CFile f;
             CFileException e;
             const BOOL opened =
                 f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, &e);
             EXPECT_TRUE(opened || e.m_cause == CFileException::accessDenied)
                 << path << " cause " << e.m_cause;
             return opened != FALSE;
         }},
        {"fopen text",
         [](const std::string& path, const std::string&) {
             std::FILE* f = crt::fopen(path.c_str(), "rt");
             EXPECT_TRUE(f || errno == EACCES) << path;
             return f && std::fclose(f) == 0;
         }},
        {"fopen append",
         [](const std::string& path, const std::string&) {
             std::FILE* f = crt::fopen(path.c_str(), "a+b");
             return f && std::fclose(f) == 0;
         }},
        {"_open",
         [](const std::string& path, const std::string&) {
             const int fd = crt::_open(path.c_str(), _O_RDONLY);
             return fd >= 0 && crt::_close(fd) == 0;
         }},
        {"module",
         [](const std::string&, const std::string& native) {
             std::string why;
             void* module = platform::LoadModule(native, why);
             // A plain file is no module either; what matters is that the load answered.
             return module != nullptr || why.find("not a file") == std::string::npos;
         }},
    };
    for (const char* entry : {"fifo", "socket", "device", "folder", "file"}) {
        const std::string native = dir / entry;
        const bool file = std::string(entry) == "file";
        for (const auto& [door, open] : doors) {
            SCOPED_TRACE(std::string(door) + " of " + entry);
            std::atomic<bool> done{false}, freed{false};
            std::thread watchdog([&] {
                for (int i = 0; i < 300 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (done)
                    return;
                // The attempt waits on the FIFO: a writer frees it.
                const int writer = ::open(native.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                freed = true;
            });
            const bool opened = open(Win(dir, entry), native);
            done = true;
            watchdog.join();
            EXPECT_FALSE(freed) << "the open waited";
            EXPECT_EQ(opened, file);
        }
    }
    ::close(sock);
}

// A file changed within the last tick of the file system's clock could change again and keep its identity,
// so it has none to trust yet: one written now, even with an old time of writing set on it.
TEST(CFile, AFileJustChangedHasNoIdentityYet) {
    TempDir dir;
    dir.Write("new.bin", "bytes");
    dir.Write("old.bin", "bytes");
    const timespec old[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "old.bin").c_str(), old, 0), 0);
    platform::FileIdentity identity;
    for (const char* name : {"new.bin", "old.bin"}) {
        CFile f;
        ASSERT_TRUE(f.Open(Win(dir, name).c_str(), CFile::modeRead)) << name;
        EXPECT_FALSE(f.Identify(identity)) << name;
    }
    EXPECT_FALSE(CFile().Identify(identity));
}

TEST(CFile, ErrnoMapsToTheCauses) {
    struct Case {
        int err;
        int cause;
    } cases[] = {
        {0, CFileException::none},           {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},  {EMFILE, CFileException::tooManyOpenFiles},
        {EACCES, CFileException::accessDenied}, {EROFS, CFileException::accessDenied},
        {EBADF, CFileException::invalidFile}, {ESPIPE, CFileException::badSeek},
        {EIO, CFileException::hardIO},       {ETXTBSY, CFileException::sharingViolation},
        {ENOLCK, CFileException::lockViolation}, {ENOSPC, CFileException::diskFull},
        {EPIPE, CFileException::genericException},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
}

TEST(CFile, CreateTruncatesUnlessNoTruncate) {
    TempDir dir;
    dir.Write("f.bin", "abcdef");
    {
        CFile f;
        ASSERT_TRUE(f.Open(Win(dir, "F.BIN").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
        EXPECT_EQ(f.GetLength(), 6u);
        f.SeekToEnd();
        f.Write("gh", 2);
    }
    EXPECT_EQ(dir.Read("f.bin"), "abcdefgh"); // the existing file was found ignoring case
    {
        CFile f(Win(dir, "f.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 0u);
    }
}

TEST(CFile, ReadSeekAndPositionFollowTheFile) {
    TempDir dir;
    dir.Write("f.bin", "0123456789");
    CFile f(Win(dir, "f.bin").c_str(), CFile::modeRead | CFile::typeBinary);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.Seek(-2, CFile::end), 8u);
    EXPECT_EQ(f.Read(buf, 8), 2u); // a short read at the end is not an error
    EXPECT_EQ(f.Read(buf, 8), 0u);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_THROW(f.Seek(-20, CFile::begin), CFileException);
    try {
        f.Seek(0, 3);
        FAIL();
    } catch (CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    EXPECT_EQ(f.Read(nullptr, 0), 0u);
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    EXPECT_THROW(f.Read(buf, 1), CFileException);
    f.Close(); // closing a closed file does nothing
}

TEST(CFile, WritingToAReadOnlyDescriptorThrows) {
    TempDir dir;
    dir.Write("f.bin", "x");
    CFile f(Win(dir, "f.bin").c_str(), CFile::modeRead);
    try {
        f.Write("y", 1);
        FAIL();
    } catch (CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}

} // namespace
