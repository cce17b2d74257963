/*
 * Checks how Windows-form paths are turned into native files, and how the C runtime and Win32 file
 * calls behave when given such paths. Most tests make a temporary folder, convert its native path
 * with winpath::FromNative, append names with backslashes or different case, and compare the
 * result with what is on disk. Some tests change state of the whole process, such as the current
 * folder, environment variables or the last error, so they set what they need before the call they
 * check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/win32/crt.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

namespace {

// The text alone decides, and none of these paths has to exist. In the fourth case two ".." remove
// b and a, and the third finds nothing left to remove, so x lands at the root. Any drive letter
// comes out as C:.
TEST(Paths, FullPathIsLexicalWithEitherSeparatorAndAnyDrive) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\a\\b\\c.txt", "C:\\a\\b\\c.txt"},
        {"Z:\\disc\\PELLIX\\dicom.dic", "C:\\disc\\PELLIX\\dicom.dic"},
        {"C:/a//b/./c", "C:\\a\\b\\c"},
        {"C:\\a\\b\\..\\..\\..\\x", "C:\\x"}, // ".." at the root stays at the root
        {"/usr/share", "C:\\usr\\share"},
        {"C:\\", "C:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(winpath::FullWinPath(c.in), c.out) << c.in;
}

TEST(Paths, RelativePathsStartAtTheCurrentFolder) {
    TempDir dir;
    dir.MakeCurrent();
    std::string here = winpath::FromNative(dir.path());
    // The parent is worked out by the same function, so the test needs no knowledge of where the
    // temporary folder lies.
    EXPECT_EQ(winpath::FullWinPath("..//Pellix//Language.lang"),
              winpath::FullWinPath(here + "\\..") + "\\Pellix\\Language.lang");
    EXPECT_EQ(winpath::FullWinPath(".\\dicom.dic"), here + "\\dicom.dic");

    char buf[MAX_PATH + 1];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA("sub\\f.dcm", sizeof buf, buf, &filePart);
    // On success the count leaves out the terminating null, unlike the size reported for a short
    // buffer in the next test.
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_EQ(std::string(buf), here + "\\sub\\f.dcm");
    // filePart points at the last component inside buf, so it is valid only as long as buf is.
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "f.dcm");
}

TEST(Paths, GetFullPathNameReportsTheSizeNeededWhenTheBufferIsShort) {
    char small[4] = "xyz";
    DWORD need = GetFullPathNameA("C:\\abcdef", sizeof small, small, nullptr);
    // "C:\abcdef" has 9 characters, so 10 is returned, the null included. A result larger than the
    // buffer size tells the caller to retry with that much room.
    EXPECT_EQ(need, std::strlen("C:\\abcdef") + 1);
    EXPECT_STREQ(small, "xyz"); // untouched
    SetLastError(0xDEAD);
    EXPECT_EQ(GetFullPathNameA("", sizeof small, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST(Paths, ComponentsDifferingInCaseResolveToTheExistingFile) {
    TempDir dir;
    dir.Write("DICOM/Ser1/IMG0001", "x");
    std::string base = winpath::FromNative(dir.path());
    // Each component is matched against the disk in turn: dicom finds DICOM, SER1 finds Ser1,
    // img0001 finds IMG0001.
    EXPECT_EQ(winpath::Resolve(base + "\\dicom\\SER1\\img0001"), dir / "DICOM/Ser1/IMG0001");
    // A file to create in an existing folder lands in that folder, under the name given.
    EXPECT_EQ(winpath::Resolve(base + "\\Dicom\\new.txt"), dir / "DICOM/new.txt");
    // Below a folder that does not exist, names are kept as given.
    EXPECT_EQ(winpath::Resolve(base + "\\nothere\\Sub\\F"), dir / "nothere/Sub/F");
}

// Needs a file system that tells case apart. Both spellings are asked for, so taking the first
// match in folder order would fail one of the two checks.
TEST(Paths, AnExactMatchWinsOverOneDifferingInCase) {
    TempDir dir;
    dir.Write("a/File", "1");
    dir.Write("a/FILE", "2");
    std::string base = winpath::FromNative(dir.path());
    EXPECT_EQ(winpath::Resolve(base + "\\a\\FILE"), dir / "a/FILE");
    EXPECT_EQ(winpath::Resolve(base + "\\a\\File"), dir / "a/File");
}

TEST(Paths, AccentedNamesMatchIgnoringCaseInWindows1252) {
    TempDir dir;
    dir.Write("G\xc3\xa9n\xc3\xa9rale.txt", "x"); // "Générale.txt" in UTF-8 on disk
    std::string base = winpath::FromNative(dir.path());
    struct crt::_stat st;
    // Byte C9 is É in Windows-1252; it has to match é, stored on disk as the two bytes C3 A9. The
    // hex escapes end where they should because N and R are not hex digits.
    EXPECT_EQ(crt::_stat((base + "\\G\xc9N\xc9RALE.TXT").c_str(), &st), 0); // "GÉNÉRALE.TXT" in Windows-1252
}

// A name that climbs above the folder is refused, not held at the root as FullWinPath does.
// "a\..\b" goes down, back and down again and passes; "a\..\..\x" steps above the start and fails.
// Rooted, drive and empty names fail as well.
TEST(Paths, NamesFromOutsideInputStayInsideTheirFolder) {
    struct Case {
        const char* rel;
        bool ok;
    } cases[] = {
        {"DICOM\\IM1", true},     {"a\\..\\b", true},      {"..\\x", false},     {"a\\..\\..\\x", false},
        {"\\etc\\passwd", false}, {"/etc/passwd", false},  {"C:\\x", false},     {"", false},
        {"a/./b/../c", true},     {"a\\b\\..\\..\\..\\c", false},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(winpath::JoinInside("C:\\disc", c.rel, out), c.ok) << c.rel;
        if (c.ok) {
            // rfind with position 0 tests for a prefix. The trailing backslash in it keeps a
            // sibling such as "C:\disc2" from passing.
            EXPECT_EQ(out.rfind("C:\\disc\\", 0), 0u) << out;
        }
    }
}

// The file behind a link, in Windows form, and the rights a replacement takes over from the file it replaces.
TEST(Paths, FinalPathFollowsLinksAndRightsCopy) {
    TempDir dir;
    dir.Write("real.dcm", "x");
    dir.Write("other.dcm", "y");
    const std::string win = winpath::FromNative(dir.path());
    ASSERT_EQ(symlink((dir.path() + "/real.dcm").c_str(), (dir.path() + "/link.dcm").c_str()), 0);
    // gone.dcm is never made, so this link leads nowhere.
    ASSERT_EQ(symlink((dir.path() + "/gone.dcm").c_str(), (dir.path() + "/dangling.dcm").c_str()), 0);
    std::string out = "unchanged";
    ASSERT_TRUE(winpath::FinalPath(win + "\\LINK.DCM", out)); // names match ignoring case
    EXPECT_EQ(out, win + "\\real.dcm");
    ASSERT_TRUE(winpath::FinalPath(win + "\\real.dcm", out));
    EXPECT_EQ(out, win + "\\real.dcm");
    // out still holds the last success, so it is reset to show that failing calls leave it alone.
    out = "unchanged";
    EXPECT_FALSE(winpath::FinalPath(win + "\\dangling.dcm", out));
    EXPECT_FALSE(winpath::FinalPath(win + "\\missing.dcm", out));
    EXPECT_EQ(out, "unchanged");

    ASSERT_EQ(chmod((dir.path() + "/real.dcm").c_str(), 0640), 0);
    // The two files start with different rights, so 0640 on other.dcm afterwards can only come
    // from the copy.
    ASSERT_EQ(chmod((dir.path() + "/other.dcm").c_str(), 0600), 0);
    ASSERT_TRUE(winpath::CopyAccessRights(win + "\\real.dcm", win + "\\other.dcm"));
    struct stat st;
    ASSERT_EQ(stat((dir.path() + "/other.dcm").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(winpath::CopyAccessRights(win + "\\missing.dcm", win + "\\other.dcm"));
    EXPECT_FALSE(winpath::CopyAccessRights(win + "\\real.dcm", win + "\\missing.dcm"));
}

TEST(Paths, VolumeRootIsTheNativeRoot) {
    TempDir dir;
    EXPECT_TRUE(winpath::IsVolumeRootNative("/"));
    EXPECT_FALSE(winpath::IsVolumeRootNative(dir.path()));
    EXPECT_FALSE(winpath::IsVolumeRootNative(dir / "missing"));
}

TEST(Paths, WindowsAndTempFoldersFollowTheEnvironment) {
    TempDir dir;
    setenv("PLATFORM_WINDOWS_DIR", (dir / "win").c_str(), 1);
    setenv("TMPDIR", dir.path().c_str(), 1);
    char buf[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buf, sizeof buf);
    // The returned length excludes the null, so it can be used directly as the string's length.
    EXPECT_EQ(std::string(buf, n), winpath::FromNative(dir / "win"));
    EXPECT_TRUE(dir.Exists("win")); // created on first use
    GetTempPathA(sizeof buf, buf);
    // The temp path ends in a backslash, while the Windows folder above does not.
    EXPECT_EQ(std::string(buf), winpath::FromNative(dir.path()) + "\\");
    // The variables belong to the whole process and would otherwise reach later tests.
    unsetenv("PLATFORM_WINDOWS_DIR");
    unsetenv("TMPDIR");
}

TEST(Crt, TextModeDropsTheCarriageReturnBeforeALineFeedOnly) {
    TempDir dir;
    // The length 15 counts every byte. In "\r\r\n" the first return is followed by another return
    // and stays, while the second is dropped, giving "\r\n". The return at the end of the file has
    // no line feed after it and stays too.
    dir.Write("t.txt", std::string("a\r\nb\rc\r\n\r\r\nend\r", 15));
    std::string path = winpath::FromNative(dir / "t.txt");
    for (const char* mode : {"r", "rb"}) {
        std::FILE* f = crt::fopen(path.c_str(), mode);
        ASSERT_NE(f, nullptr);
        std::string got;
        // An int keeps EOF distinct from a byte of value 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            got += static_cast<char>(c);
        std::fclose(f);
        // For "r" this index reads the string's terminating null, so it is valid for both modes.
        if (mode[1] == 'b') {
            EXPECT_EQ(got, std::string("a\r\nb\rc\r\n\r\r\nend\r", 15));
        } else {
            EXPECT_EQ(got, std::string("a\nb\rc\n\r\nend\r"));
        }
    }
}

TEST(Crt, RemoveRenameAndAccessUseWindowsPaths) {
    TempDir dir;
    dir.Write("Ro.txt", "x");
    std::string base = winpath::FromNative(dir.path());
    ASSERT_EQ(crt::_chmod((base + "\\RO.TXT").c_str(), _S_IREAD), 0);
    // Mode 2 asks for write access and mode 0 only whether the file exists.
    EXPECT_NE(crt::_access((base + "\\ro.txt").c_str(), 2), 0); // not writable
    EXPECT_EQ(crt::_access((base + "\\ro.txt").c_str(), 0), 0);
    dir.Write("other", "y");
    // POSIX rename() would replace the target. The source must survive the refusal, since the next
    // line moves it.
    EXPECT_NE(crt::rename((base + "\\other").c_str(), (base + "\\ro.txt").c_str()), 0); // never replaces
    EXPECT_EQ(crt::rename((base + "\\other").c_str(), (base + "\\moved").c_str()), 0);
    EXPECT_TRUE(dir.Exists("moved"));
    EXPECT_NE(crt::remove(base.c_str()), 0); // a folder is not a file
}

TEST(FileApi, AttributesAndDirectoriesFollowWin32) {
    TempDir dir;
    std::string base = winpath::FromNative(dir.path());
    EXPECT_TRUE(CreateDirectoryA((base + "\\New").c_str(), nullptr));
    SetLastError(0xDEAD);
    EXPECT_FALSE(CreateDirectoryA((base + "\\NEW").c_str(), nullptr)); // exists ignoring case
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Other attribute bits may be set as well, so only the directory bit is compared.
    EXPECT_EQ(GetFileAttributesA((base + "\\new").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    SetLastError(0xDEAD);
    EXPECT_EQ(GetFileAttributesA((base + "\\none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    dir.Write("a", "1");
    dir.Write("b", "2");
    // "B" names the existing file b, so without the flag the move is refused. With it, b gets the
    // content of a and keeps its spelling on disk.
    EXPECT_FALSE(MoveFileExA((base + "\\a").c_str(), (base + "\\B").c_str(), 0));
    EXPECT_TRUE(MoveFileExA((base + "\\a").c_str(), (base + "\\B").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(dir.Read("b"), "1");
    EXPECT_FALSE(dir.Exists("a"));
    EXPECT_TRUE(DeleteFileA((base + "\\b").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((base + "\\new").c_str()));
}

} // namespace

namespace {
// The type is asked for a folder deep below the root, not for a drive root as is usual on Windows.
// A missing folder gives DRIVE_NO_ROOT_DIR, even though its parent exists.
TEST(FileApi, DriveTypeOfAWritableFolderIsFixed) {
    TempDir dir;
    EXPECT_EQ(GetDriveTypeA(winpath::FromNative(dir.path()).c_str()), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(GetDriveTypeA((winpath::FromNative(dir.path()) + "\\missing").c_str()),
              static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}
} // namespace
