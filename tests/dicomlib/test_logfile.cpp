/*
 * Exercises the log through real files in a temporary folder: most tests open a log, write, close
 * it and read the text back. The format tests fix the layout of a line and of the banner. The
 * rotation tests set the size limit a few bytes above the banner, so that the first line crosses
 * it and the next one moves the full file aside. Two tests cover concurrent writers: a second
 * thread that polls the rotation flag m_isTailleLimite, and a second process that runs this same
 * binary on one shared file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "platform/win32/paths.h"
#include "platform/win32/threads.h"
#include "tests/support/TempDir.h"

namespace {

class LogFileTest : public ::testing::Test {
protected:
    // The global log is closed before each test; the tests write through a CLogFile of their own.
    void SetUp() override { gLogFile.Close(); }
    // Open takes a Windows path while the file checks use native ones, so the same file is named
    // by Win(name) on one side and by dir / name on the other.
    std::string Win(const std::string& name) const { return winpath::FromNative(dir.path()) + "\\" + name; }
    int CountBanners(const std::string& text) const {
        int n = 0;
        for (std::size_t at = text.find("Id Session"); at != std::string::npos; at = text.find("Id Session", at + 1))
            ++n;
        return n;
    }
    TempDir dir;
};

TEST_F(LogFileTest, LinesCarryTimeTextThreadIdAndACarriageReturn) {
    CLogFile log;
    ASSERT_EQ(log.Open(Win("a.log").c_str(), 0, 0), 1);
    EXPECT_EQ(log.LOG_fn_Write("Fichier introuvable"), 1);
    log.Close();
    std::string text = dir.Read("a.log");
    // The closing anchor makes this line the last thing in the file, so Close may add nothing
    // after it.
    std::regex line("\\r\\d\\dh\\d\\dm\\d\\ds - Fichier introuvable \\(" +
                    std::to_string(GetCurrentThreadId()) + "\\)\\r$");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos); // a carriage return alone ends every line
}

TEST_F(LogFileTest, TheBannerIsWrittenOncePerOpening) {
    CLogFile log;
    ASSERT_EQ(log.Open(Win("a.log").c_str(), 0, 0), 1);
    ASSERT_EQ(log.Open(Win("a.log").c_str(), 0, 0), 1); // already open: nothing more
    log.Close();
    std::string text = dir.Read("a.log");
    EXPECT_EQ(CountBanners(text), 1);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: the banner must open the file.
    EXPECT_EQ(text.rfind("\r\r" + std::string(58, '*') + "\r **********", 0), 0u) << text;
    std::regex session("\\*{20}    Id Session " + std::to_string(GetSessionId()) + "   \\*{19}\\r");
    EXPECT_TRUE(std::regex_search(text, session));
    // The milliseconds take three places that may hold spaces as well as digits.
    EXPECT_TRUE(std::regex_search(text, std::regex(", \\d{4} - \\d+h\\d+m\\d+s\\.[ 0-9]{3} \\) \\*{10} \\r")));
}

TEST_F(LogFileTest, ALineBeyondTheLimitRotatesTheLog) {
    CLogFile log;
    ASSERT_EQ(log.Open(Win("x.log").c_str(), 0, 0), 1);
    uint32_t bannerSize = static_cast<uint32_t>(std::filesystem::file_size(dir / "x.log"));
    // The text alone is 21 characters, more than the 10 left, so this one line is enough to pass
    // the limit.
    log.SetSizeLimit(bannerSize + 10); // the first line starts within it and ends beyond
    EXPECT_EQ(log.LOG_fn_Write("first line of the log"), 1); // within the limit: written
    EXPECT_EQ(log.LOG_fn_Write("second"), 1);                 // the size is beyond it now: rotation
    log.LOG_fn_Write("after rotation");
    log.Close();

    std::vector<std::string> rotated;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename() != "x.log")
            rotated.push_back(e.path().filename().string());
    ASSERT_EQ(rotated.size(), 1u);
    EXPECT_TRUE(std::regex_match(rotated[0], std::regex("x_\\d{5,8}_\\d{3,6}\\.log"))) << rotated[0];
    std::string old = dir.Read(rotated[0]);
    EXPECT_NE(old.find("first line of the log"), std::string::npos);
    EXPECT_EQ(old.find("second"), std::string::npos); // replaced by the limit line
    // The limit line ends without a thread id, unlike an ordinary line, and nothing follows it in
    // the rotated file.
    EXPECT_TRUE(std::regex_search(old, std::regex("s - TAILLE LIMITE ATTEINTE !!!\\r$")));
    std::string fresh = dir.Read("x.log");
    EXPECT_EQ(CountBanners(fresh), 1);
    EXPECT_NE(fresh.find("after rotation"), std::string::npos);
}

// While one thread rotates the log, the lines another thread writes are dropped (0) and found in no file; a
// line that waited for the rotation to end lands once in the fresh file.
TEST_F(LogFileTest, LinesOfOtherThreadsAreDroppedWhileTheLogRotates) {
    CLogFile log;
    ASSERT_EQ(log.Open(Win("x.log").c_str(), 0, 0), 1);
    log.SetSizeLimit(static_cast<uint32_t>(std::filesystem::file_size(dir / "x.log")) + 10);
    ASSERT_EQ(log.LOG_fn_Write("first line of the log"), 1); // the next line rotates

    std::atomic<bool> ready{false}, done{false};
    // Filled by the other thread alone and read only after join, so it needs no lock. Entry i is
    // the return value for the text "other i".
    std::vector<int> results;
    std::thread other([&] {
        ready = true;
        // Spins until the rotation raises the flag; done lets the thread leave if it never saw the
        // flag up, so that join cannot hang.
        while (m_isTailleLimite.load() == 0 && !done) {
        }
        while (m_isTailleLimite.load() != 0)
            results.push_back(log.LOG_fn_Write(("other " + std::to_string(results.size())).c_str()));
    });
    while (!ready) {
    }
    EXPECT_EQ(log.LOG_fn_Write("rotating"), 1);
    done = true;
    other.join();
    log.Close();

    std::string all;
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        all += dir.Read(e.path().filename().string());
        ++files;
    }
    EXPECT_EQ(files, 2);
    int dropped = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The dash before and the parenthesis after keep "other 1" from matching inside "other
        // 10".
        const std::string line = "- other " + std::to_string(i) + " (";
        const std::size_t at = all.find(line);
        if (results[i] == 0) {
            ++dropped;
            EXPECT_EQ(at, std::string::npos) << line;
        } else {
            ASSERT_NE(at, std::string::npos) << line;
            EXPECT_EQ(all.find(line, at + 1), std::string::npos) << line;
        }
    }
    EXPECT_GT(dropped, 0); // the rotation holds the flag for 50 ms while the other thread keeps writing
}

TEST_F(LogFileTest, OpeningAnOversizeLogStartsAFreshOne) {
    dir.Write("big.log", std::string(1000, 'z'));
    CLogFile log;
    // Set before Open, because the size check under test happens on opening: 1000 bytes are
    // already there against a limit of 500.
    log.SetSizeLimit(500);
    ASSERT_EQ(log.Open(Win("big.log").c_str(), 0, 0), 1);
    log.Close();
    EXPECT_EQ(CountBanners(dir.Read("big.log")), 1);
    EXPECT_EQ(dir.Read("big.log").find('z'), std::string::npos);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    // The old content is kept under another name beside the fresh log, not deleted.
    EXPECT_EQ(files, 2);
}

TEST_F(LogFileTest, ALogThatCannotBeCreatedStaysClosedAndSaysSo) {
    CLogFile log;
    EXPECT_EQ(log.Open(Win("no\\such\\folder\\a.log").c_str(), 0, 0), 0);
    EXPECT_FALSE(log.IsOpen());
    // A closed log still answers 1, so that result does not prove that a line was written; 0 is
    // what a line dropped during a rotation gets.
    EXPECT_EQ(log.LOG_fn_Write("dropped"), 1);
    EXPECT_FALSE(dir.Exists("no"));
}

TEST_F(LogFileTest, TraceChannelsWriteNothing) {
    CLogFile log;
    ASSERT_EQ(log.Open(Win("a.log").c_str(), 0, 0), 1);
    // Taken with the log open and the banner already in the file, so the comparison below covers
    // Close as well as the trace calls.
    auto size = std::filesystem::file_size(dir / "a.log");
    EXPECT_EQ(log.Trace("t"), 1);
    EXPECT_EQ(log.Trace_DICOM("d"), 1);
    log.Close();
    EXPECT_EQ(std::filesystem::file_size(dir / "a.log"), size);
}

constexpr int kSharedLines = 200;

// Run as a separate process by the test below (a fork would share this process's lock descriptions).
TEST(LogFileChild, WritesLines) {
    // Set only for the spawned copy; in an ordinary run of the suite the test skips itself.
    const char* path = std::getenv("GALDRIC_LOG_CHILD_PATH");
    if (!path)
        GTEST_SKIP() << "started by TwoProcessesNeverOverwriteEachOthersLines";
    CLogFile log;
    ASSERT_EQ(log.Open(path, 0, 0), 1);
    for (int i = 0; i < kSharedLines; ++i)
        log.LOG_fn_Write(("child line " + std::to_string(i)).c_str());
    log.Close();
}

TEST_F(LogFileTest, TwoProcessesNeverOverwriteEachOthersLines) {
    std::string path = Win("shared.log");
    constexpr int kLines = kSharedLines;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=LogFileChild.WritesLines";
    std::string env = "GALDRIC_LOG_CHILD_PATH=" + path;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    // The child gets the parent's environment plus the log path. Only pointers are stored, so env,
    // like exe and filter, must outlive the spawn call.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    CLogFile log;
    ASSERT_EQ(log.Open(path.c_str(), 0, 0), 1);
    for (int i = 0; i < kLines; ++i)
        log.LOG_fn_Write(("parent line " + std::to_string(i)).c_str());
    log.Close();
    int status = 0;
    // The file is read only once the child has ended, when both writers have closed it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string text = dir.Read("shared.log");
    for (int i = 0; i < kLines; ++i) {
        EXPECT_NE(text.find("- child line " + std::to_string(i) + " ("), std::string::npos) << i;
        EXPECT_NE(text.find("- parent line " + std::to_string(i) + " ("), std::string::npos) << i;
    }
    // One banner for each process that opened the file.
    EXPECT_EQ(CountBanners(text), 2);
}

} // namespace
