// Rewriting files all together or not at all: whichever step fails — a write, the copy of a former content,
// a rename, even the putting back after a rename — no target is left truncated, the targets hold either
// all their new contents or all their former ones (or, when even the putting back fails, the former content
// is kept and named in the log), and no temporary file stays in the folder. A replaced file keeps its
// permission bits, and a file named through a symbolic link is rewritten behind the link, which stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/FileRewrite.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// The file operations with the n-th call of each kind made to fail (0: none).
class FailingRewrite : public FileRewrite {
public:
    int failWrite = 0, failCopy = 0, failReplace = 0, failRestore = 0;

protected:
    Step WriteWhole(const char* path, const BYTE* bytes, uint64_t size) override {
        if (++m_writes == failWrite) {
            // Half the bytes reach the disc before the failure, as on a full disc.
            FileRewrite::WriteWhole(path, bytes, size / 2);
            return kWrite;
        }
        return FileRewrite::WriteWhole(path, bytes, size);
    }
    bool CopyWhole(const char* from, const char* to) override {
        return ++m_copies != failCopy && FileRewrite::CopyWhole(from, to);
    }
    bool Replace(const char* from, const char* to) override {
        ++m_replaces;
        if (m_replaces == failReplace || m_replaces == failRestore)
            return false;
        return FileRewrite::Replace(from, to);
    }

private:
    int m_writes = 0, m_copies = 0, m_replaces = 0;
};

class FileRewriteTest : public ::testing::Test {
protected:
    FileRewriteTest() {
        dir.RelocatePlatformFolders();
        dir.Write("a.dcm", "former A");
        dir.Write("b.dcm", "former B, a longer file");
    }
    std::string Path(const std::string& name) const { return winpath::FromNative(dir / name); }
    mode_t Mode(const std::string& name) const {
        struct stat st {};
        return stat((dir / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Every file of the folder but the platform's own folders.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.is_regular_file())
                names.insert(e.path().filename().string());
        return names;
    }
    bool AddBoth(FileRewrite& rewrite) {
        return rewrite.Add(Path("a.dcm").c_str(), reinterpret_cast<const BYTE*>(kNewA.data()),
                           kNewA.size()) &&
               rewrite.Add(Path("b.dcm").c_str(), reinterpret_cast<const BYTE*>(kNewB.data()), kNewB.size());
    }

    const std::string kNewA = "new content of A";
    const std::string kNewB = "new B";
    TempDir dir;
    LogCapture log;
};

TEST_F(FileRewriteTest, AllFilesOrNoneWhicheverStepFails) {
    struct Case {
        const char* name;
        int failWrite, failCopy, failReplace;
        bool done;
        FileRewrite::Step step;
    } cases[] = {
        {"nothing fails", 0, 0, 0, true, FileRewrite::kNone},
        {"the first write", 1, 0, 0, false, FileRewrite::kWrite},
        {"the second write", 2, 0, 0, false, FileRewrite::kWrite},
        {"the copy of the former content", 0, 1, 0, false, FileRewrite::kWrite},
        {"the first rename", 0, 0, 1, false, FileRewrite::kReplace},
        {"the second rename, after the first", 0, 0, 2, false, FileRewrite::kReplace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("a.dcm", "former A");
        dir.Write("b.dcm", "former B, a longer file");
        // Modes a new file never gets by default, whether it holds the new content or the former one.
        ASSERT_EQ(chmod((dir / "a.dcm").c_str(), 0600), 0);
        ASSERT_EQ(chmod((dir / "b.dcm").c_str(), 0664), 0);
        FailingRewrite rewrite;
        rewrite.failWrite = c.failWrite;
        rewrite.failCopy = c.failCopy;
        rewrite.failReplace = c.failReplace;
        ASSERT_TRUE(AddBoth(rewrite));
        EXPECT_EQ(rewrite.Commit(), c.done);
        EXPECT_EQ(rewrite.GetFailedStep(), c.step);
        EXPECT_EQ(dir.Read("a.dcm"), c.done ? kNewA : "former A");
        EXPECT_EQ(dir.Read("b.dcm"), c.done ? kNewB : "former B, a longer file");
        EXPECT_EQ(Files(), (std::set<std::string>{"a.dcm", "b.dcm"}));
        EXPECT_EQ(Mode("a.dcm"), 0600u);
        EXPECT_EQ(Mode("b.dcm"), 0664u);
        EXPECT_FALSE(rewrite.Commit()); // once only
    }
}

TEST_F(FileRewriteTest, AFileNamedThroughALinkIsRewrittenBehindIt) {
    // The image in another folder, the link beside the other file: the new content must not be renamed
    // over the link, nor be left in the link's folder.
    dir.Write("disc/a.dcm", "former A");
    ASSERT_EQ(chmod((dir / "disc/a.dcm").c_str(), 0640), 0);
    ASSERT_EQ(symlink("disc/a.dcm", (dir / "link.dcm").c_str()), 0);
    ASSERT_EQ(symlink("disc/gone.dcm", (dir / "dangling.dcm").c_str()), 0);
    auto isLink = [this](const std::string& name) {
        struct stat st {};
        return lstat((dir / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };

    FileRewrite rewrite;
    const BYTE byte = 0;
    ASSERT_TRUE(
        rewrite.Add(Path("link.dcm").c_str(), reinterpret_cast<const BYTE*>(kNewA.data()), kNewA.size()));
    EXPECT_FALSE(rewrite.Add(Path("disc/a.dcm").c_str(), &byte, 1)); // the same file by its own name
    ASSERT_TRUE(
        rewrite.Add(Path("b.dcm").c_str(), reinterpret_cast<const BYTE*>(kNewB.data()), kNewB.size()));
    ASSERT_TRUE(rewrite.Commit());
    EXPECT_TRUE(isLink("link.dcm"));
    EXPECT_EQ(dir.Read("disc/a.dcm"), kNewA);
    EXPECT_EQ(Mode("disc/a.dcm"), 0640u);
    EXPECT_EQ(dir.Read("b.dcm"), kNewB);
    EXPECT_EQ(dir.Read("a.dcm"), "former A");
    EXPECT_EQ(Files(), (std::set<std::string>{"a.dcm", "b.dcm", "link.dcm"}));
    std::set<std::string> disc;
    for (const auto& e : std::filesystem::directory_iterator(dir / "disc"))
        disc.insert(e.path().filename().string());
    EXPECT_EQ(disc, (std::set<std::string>{"a.dcm"}));

    // A link to nothing is no file to rewrite: it stays as it was and nothing is created behind it.
    FileRewrite broken;
    ASSERT_TRUE(broken.Add(Path("dangling.dcm").c_str(), &byte, 1));
    EXPECT_FALSE(broken.Commit());
    EXPECT_EQ(broken.GetFailedStep(), FileRewrite::kOpen);
    EXPECT_TRUE(isLink("dangling.dcm"));
    EXPECT_FALSE(dir.Exists("disc/gone.dcm"));
}

TEST_F(FileRewriteTest, WhenEvenThePuttingBackFailsTheFormerContentIsKeptAndNamed) {
    FailingRewrite rewrite;
    rewrite.failReplace = 2; // b.dcm
    rewrite.failRestore = 3; // a.dcm back
    ASSERT_TRUE(AddBoth(rewrite));
    EXPECT_FALSE(rewrite.Commit());
    EXPECT_EQ(dir.Read("a.dcm"), kNewA);
    EXPECT_EQ(dir.Read("b.dcm"), "former B, a longer file");
    std::set<std::string> files = Files();
    ASSERT_EQ(files.size(), 3u);
    files.erase("a.dcm");
    files.erase("b.dcm");
    const std::string kept = *files.begin();
    EXPECT_EQ(dir.Read(kept), "former A");
    bool named = false;
    for (const std::string& line : log.Lines())
        named = named || (line.find("could not be put back") != std::string::npos &&
                          line.find(kept) != std::string::npos);
    EXPECT_TRUE(named);
}

TEST_F(FileRewriteTest, AReadOnlyTargetFailsBeforeAnythingIsWritten) {
    ASSERT_EQ(chmod((dir / "b.dcm").c_str(), 0444), 0);
    FileRewrite rewrite;
    ASSERT_TRUE(AddBoth(rewrite));
    EXPECT_FALSE(rewrite.Commit());
    EXPECT_EQ(rewrite.GetFailedStep(), FileRewrite::kOpen);
    EXPECT_EQ(dir.Read("a.dcm"), "former A");
    EXPECT_EQ(dir.Read("b.dcm"), "former B, a longer file");
    EXPECT_EQ(Files(), (std::set<std::string>{"a.dcm", "b.dcm"}));
}

TEST_F(FileRewriteTest, TargetsAreCheckedWhenAdded) {
    FileRewrite rewrite;
    const BYTE byte = 0;
    EXPECT_TRUE(rewrite.Add(Path("a.dcm").c_str(), &byte, 1));
    EXPECT_FALSE(rewrite.Add(Path("A.DCM").c_str(), &byte, 1)); // the same file, named in another case
    EXPECT_FALSE(rewrite.Add(nullptr, &byte, 1));
    EXPECT_FALSE(rewrite.Add(Path("b.dcm").c_str(), nullptr, 1));
    EXPECT_FALSE(FileRewrite().Commit()); // nothing to do is no success
    FileRewrite missing;
    ASSERT_TRUE(missing.Add(Path("none.dcm").c_str(), &byte, 1));
    EXPECT_FALSE(missing.Commit());
    EXPECT_FALSE(dir.Exists("none.dcm"));
}

} // namespace
