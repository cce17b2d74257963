#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/mfc/CFile.h"
#include "platform/shared_blocks.h"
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
