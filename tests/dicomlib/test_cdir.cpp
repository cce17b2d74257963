/*
 * Runs cDir on Windows-style paths over a real temporary folder and compares its answers with what
 * the native disk then holds. Win spells that folder the Windows way for cDir, while dir looks at
 * the same files through native names. Strings that cDir hands back are wrapped in Owned, which
 * frees them. Tests that depend on relative names or on the log in the current folder call
 * MakeCurrent before using cDir.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "dicomlib/cDir.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

namespace {

// Takes over a string that must come from new char[], and frees it at the end of the full
// expression, after str() has made its copy. A null pointer becomes a visible text, so a missing
// result fails the comparison instead of building a std::string from null.
struct Owned {
    explicit Owned(char* p) : ptr(p) {}
    ~Owned() { delete[] ptr; }
    std::string str() const { return ptr ? ptr : "<null>"; }
    char* ptr;
};

std::string Win(const TempDir& dir, const std::string& rel = "") {
    std::string base = winpath::FromNative(dir.path());
    return rel.empty() ? base : base + "\\" + rel;
}

TEST(cDir, ParentDirAndDriveRoot) {
    cDir d;
    struct Case {
        const char* in;
        const char* parent;
    } cases[] = {
        {"C:\\a\\b", "C:\\a"}, {"C:\\a\\", "C:"}, {"C:\\", ""}, {"name", ""}, {"/x/y", "/x"}, {"a/b\\c", "a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Owned(d.GetParentDir(c.in)).str(), c.parent) << c.in;
    EXPECT_EQ(d.GetParentDir(nullptr), nullptr);
    EXPECT_EQ(d.GetParentDir(""), nullptr);

    struct Root {
        const char* in;
        bool root;
    } roots[] = {{"D:", true}, {"D:\\", true}, {"d:/", true}, {"D:\\x", false}, {"D:\\\\", false},
                 {"/", true},  {"C:\\tmp\\..", true}, {"", false},   {"x", false}};
    // One separator after the drive is accepted, two are not, and C:\tmp\.. counts as a root since
    // the dots cancel tmp.
    for (const auto& r : roots)
        EXPECT_EQ(d.IsDriveRoot(r.in), r.root) << r.in;
    EXPECT_FALSE(d.IsDriveRoot(nullptr));
}

TEST(cDir, FullPathResolvesRelativeNamesAndFallsBackOnTheWorkingFolder) {
    TempDir dir;
    dir.MakeCurrent();
    cDir d;
    EXPECT_EQ(Owned(d.GetFullPath("sub\\f.dcm")).str(), Win(dir, "sub\\f.dcm"));
    EXPECT_EQ(Owned(d.GetFullPath("D:\\")).str(), "D:\\");
    EXPECT_EQ(d.GetFullPath(nullptr), nullptr);
    std::string longName(400, 'n'); // beyond the classic 260 characters, never cut
    EXPECT_EQ(Owned(d.GetFullPath(longName.c_str())).str(), Win(dir, longName));

    // Leading dots are resolved against this global: from C:\p\q, the name ..\..\z drops q, then
    // p, and leaves C:\z.
    std::strcpy(gWorkingFolder, "C:\\p\\q");
    EXPECT_EQ(Owned(cDir::ComposeOnWorkingFolder("..\\x")).str(), "C:\\p\\x");
    EXPECT_EQ(Owned(cDir::ComposeOnWorkingFolder(".\\y")).str(), "C:\\p\\q\\y");
    EXPECT_EQ(Owned(cDir::ComposeOnWorkingFolder("..\\..\\z")).str(), "C:\\z");
    gWorkingFolder[0] = '\0';
    EXPECT_EQ(Owned(cDir::ComposeOnWorkingFolder("w")).str(), "\\w"); // the viewer's empty folder
}

TEST(cDir, ExistenceTestsWriteToTheErrorLogOnlyWhenItExists) {
    TempDir dir;
    dir.MakeCurrent();
    dir.Write("f.txt", "x");
    cDir d;
    EXPECT_FALSE(d.FileExists(Win(dir, "missing").c_str()));
    EXPECT_FALSE(dir.Exists("erreur.log")); // never created

    dir.Write("erreur.log", "");
    EXPECT_TRUE(d.FileExists(Win(dir, "F.TXT").c_str()));
    EXPECT_FALSE(d.FileExists(Win(dir).c_str())); // a folder, nothing logged
    EXPECT_TRUE(d.IsDirectory(Win(dir).c_str()));
    EXPECT_FALSE(d.IsDirectory(Win(dir, "f.txt").c_str()));
    EXPECT_EQ(dir.Read("erreur.log"), "");
    EXPECT_FALSE(d.FileExists("C:\\nowhere\\a"));
    EXPECT_FALSE(d.IsDirectory("C:\\nowhere\\b"));
    d.LogError(13, "C:\\ro");
    d.LogError(5, "C:\\ignored");
    // The whole log is compared, so this also shows that code 5 wrote nothing.
    EXPECT_EQ(dir.Read("erreur.log"), "Fichier introuvable : C:\\nowhere\\a\n"
                                      "R\xe9pertoire introuvable : C:\\nowhere\\b\n"
                                      "Fichier en lecture seule : C:\\ro\n");
}

TEST(cDir, CreateDirTreeMakesEveryMissingLevel) {
    TempDir dir;
    std::filesystem::create_directory(dir / "a");
    cDir d;
    d.CreateDirTree(Win(dir, "a\\b\\c").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    d.CreateDirTree(Win(dir, "A\\B\\c\\d").c_str()); // existing levels found ignoring case
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c/d"));
    d.CreateDirTree("C:\\");
}

TEST(cDir, RemoveFileRemovesReadOnlyFiles) {
    TempDir dir;
    dir.Write("ro.dcm", "x");
    chmod((dir / "ro.dcm").c_str(), 0444);
    cDir d;
    EXPECT_EQ(d.RemoveFile(Win(dir, "RO.dcm").c_str()), 1);
    EXPECT_FALSE(dir.Exists("ro.dcm"));
    EXPECT_EQ(d.RemoveFile(Win(dir, "ro.dcm").c_str()), 0);
    EXPECT_EQ(d.RemoveFile(nullptr), 0);
    EXPECT_EQ(d.RemoveFile(Win(dir).c_str()), 0); // never a folder
}

TEST(cDir, JoinPathCreatesTheSubfolderOnce) {
    TempDir dir;
    cDir d;
    // 1 means that the subfolder was created, so 0 covers both an existing one and a null
    // argument; missing parents are made on the way.
    EXPECT_EQ(d.JoinPath(Win(dir, "export\\jpeg").c_str(), "DOE"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "export/jpeg/DOE"));
    EXPECT_EQ(d.JoinPath((Win(dir, "export\\jpeg") + "\\").c_str(), "doe"), 0); // already there
    EXPECT_EQ(d.JoinPath(nullptr, "x"), 0);
    EXPECT_EQ(d.JoinPath(Win(dir).c_str(), nullptr), 0);
}

} // namespace
