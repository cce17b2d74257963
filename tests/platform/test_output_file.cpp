// The outputs' one road: what stands at a name decides how an output is written there, found without opening
// it; the file is written aside and put in place whole; a failure says why and leaves the target as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/TempDir.h"

namespace {

using winfile::OutputFault;
namespace fs = std::filesystem;

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

bool WriteThrough(const std::string& native, const std::string& bytes) {
    winfile::OutputFile output;
    return output.OpenNative(native) && output.Write(bytes.data(), bytes.size()) && output.Commit();
}

// Each kind of entry at the name: where the output goes, or why it may not, found without an open (a FIFO
// with no reader would hold the call for good: the guard lets it through and says so).
TEST(OutputFile, WhatStandsAtTheNameDecidesWhereTheOutputGoes) {
    TempDir dir;
    dir.Write("plain.txt", "old");
    dir.Write("target.txt", "old");
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    fs::create_symlink("link.txt", dir / "link2.txt"); // relative, to a link
    fs::create_symlink("made.txt", dir / "dangling.txt");
    dir.Write("readonly.txt", "old");
    ::chmod((dir / "readonly.txt").c_str(), 0444);
    const std::vector<outputtest::NoFile> noFiles = outputtest::MakeNoFiles(dir.path(), "no", "");
    ASSERT_EQ(noFiles.size(), 4u);
    fs::create_symlink(noFiles[0].path, dir / "link_to_fifo");
    struct Row {
        std::string name;
        OutputFault fault;
        std::string file; // the file written, for the rows that may be
    };
    std::vector<Row> rows = {
        {"new.txt", OutputFault::None, dir / "new.txt"},
        {"plain.txt", OutputFault::None, dir / "plain.txt"},
        {"link.txt", OutputFault::None, dir / "target.txt"},
        {"link2.txt", OutputFault::None, dir / "target.txt"},
        {"dangling.txt", OutputFault::None, dir / "made.txt"},
        {"readonly.txt", OutputFault::ReadOnly, ""},
        {"missing/x.txt", OutputFault::MissingFolder, ""},
        {"plain.txt/x.txt", OutputFault::MissingFolder, ""},
        {"link_to_fifo", OutputFault::NotAFile, ""},
    };
    for (const outputtest::NoFile& n : noFiles)
        rows.push_back({fs::path(n.path).filename().string(), OutputFault::NotAFile, ""});
    outputtest::FifoGuard guard(noFiles[0].path);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const outputtest::Node before = outputtest::NodeAt(dir / row.name);
        std::string file;
        int error = 0;
        EXPECT_EQ(winfile::LocateOutput(dir / row.name, file, error), row.fault);
        if (row.fault == OutputFault::None) {
            EXPECT_EQ(file, row.file);
        }
        const bool written = WriteThrough(dir / row.name, "new");
        EXPECT_EQ(written, row.fault == OutputFault::None);
        const winfile::OutputFailure failure = winfile::LastOutputFailure();
        EXPECT_EQ(failure.fault, row.fault);
        if (!written) {
            EXPECT_EQ(failure.path, dir / row.name);
        }
        if (written) {
            EXPECT_EQ(dir.Read(row.name), "new");
        } else {
            EXPECT_EQ(outputtest::NodeAt(dir / row.name), before) << "what stood there is untouched";
        }
    }
    EXPECT_FALSE(guard.Written()) << "nothing opened the FIFO for writing";
    EXPECT_FALSE(guard.Released()) << "nothing waited on it";
    // Links stay links; the files they lead to hold the output.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "link2.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    EXPECT_EQ(dir.Read("target.txt"), "new");
    EXPECT_EQ(dir.Read("readonly.txt"), "old");
    // Nothing aside is left behind.
    for (const std::string& name : Entries(dir.path()))
        EXPECT_EQ(name.find(".txt."), std::string::npos) << name;
}

// A replaced file keeps its rights; a new file has those of any new file.
TEST(OutputFile, AReplacedFileKeepsItsRights) {
    TempDir dir;
    dir.Write("kept.bin", "old");
    ::chmod((dir / "kept.bin").c_str(), 0640);
    ASSERT_TRUE(WriteThrough(dir / "kept.bin", "new"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "kept.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteThrough(dir / "fresh.bin", "new"));
    ::umask(mask);
    ASSERT_EQ(::stat((dir / "fresh.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A medium that runs out while the file is written (the seam stands in for it), a writer's own failure, and
// an output abandoned: the earlier file stays whole, nothing is left beside it, the cause is kept.
TEST(OutputFile, AFailedOutputLeavesTheEarlierFileAndSaysWhy) {
    TempDir dir;
    dir.Write("report.png", "earlier");
    struct Full {
        static int Fault(const std::string&) { return ENOSPC; }
    };
    const winfile::OutputCommitFault previous = winfile::SetOutputCommitFault(&Full::Fault);
    EXPECT_FALSE(WriteThrough(dir / "report.png", "new"));
    winfile::SetOutputCommitFault(previous);
    EXPECT_EQ(winfile::LastOutputFailure().fault, OutputFault::Full);
    EXPECT_EQ(winfile::LastOutputFailure().error, ENOSPC);

    {
        winfile::OutputFile output;
        ASSERT_TRUE(output.OpenNative(dir / "report.png"));
        output.Fail(EROFS);
        EXPECT_FALSE(output.Commit());
        EXPECT_EQ(output.Failure().fault, OutputFault::ReadOnly);
    }
    {
        winfile::OutputFile output;
        ASSERT_TRUE(output.OpenNative(dir / "report.png"));
        ASSERT_TRUE(output.Write("new", 3));
        ASSERT_FALSE(output.AsidePath().empty());
        EXPECT_TRUE(fs::exists(output.AsidePath()));
    } // abandoned
    EXPECT_EQ(dir.Read("report.png"), "earlier");
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"report.png"});
}

// What was a file when the output began and is no file when it is put in place is not replaced.
TEST(OutputFile, ATargetThatBecameNoFileIsNotReplaced) {
    TempDir dir;
    winfile::OutputFile output;
    ASSERT_TRUE(output.OpenNative(dir / "out.pdf"));
    ASSERT_TRUE(output.Write("%PDF", 4));
    ASSERT_EQ(::mkfifo((dir / "out.pdf").c_str(), 0666), 0);
    EXPECT_FALSE(output.Commit());
    EXPECT_EQ(output.Failure().fault, OutputFault::NotAFile);
    EXPECT_EQ(outputtest::NodeAt(dir / "out.pdf").type, static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"out.pdf"});
}

// A Windows-form name is taken as the system names files: either separator, a drive for the root, and the
// failure names it in native form.
TEST(OutputFile, AWindowsNameIsWrittenAtItsNativePlace) {
    TempDir dir;
    winfile::OutputFile output;
    const std::string windows = winpath::FromNative(dir / "x.jpg");
    ASSERT_TRUE(output.Open(windows));
    ASSERT_TRUE(output.Write("jpg", 3));
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(dir.Read("x.jpg"), "jpg");
    winfile::OutputFile proc;
    EXPECT_FALSE(proc.Open("C:\\proc\\x.jpg"));
    EXPECT_EQ(proc.Failure().path, "/proc/x.jpg");
    EXPECT_EQ(proc.Failure().fault, OutputFault::ReadOnly) << "a folder that takes no new file";
}

TEST(OutputFile, SystemErrorsAreTheirCauses) {
    const struct {
        int error;
        OutputFault fault;
    } rows[] = {{ENOSPC, OutputFault::Full},
                {EDQUOT, OutputFault::Full},
                {EFBIG, OutputFault::Full},
                {EROFS, OutputFault::ReadOnly},
                {EACCES, OutputFault::ReadOnly},
                {ENOENT, OutputFault::MissingFolder},
                {ENOTDIR, OutputFault::MissingFolder},
                {EISDIR, OutputFault::NotAFile},
                {EIO, OutputFault::Other},
                {0, OutputFault::None}};
    for (const auto& row : rows) {
        EXPECT_EQ(winfile::FaultOfErrno(row.error), row.fault) << row.error;
        // A writer that tells its failure as a Windows error (the video files) keeps the same cause.
        if (row.fault != OutputFault::Other && row.fault != OutputFault::NotAFile) {
            EXPECT_EQ(winfile::FaultOfErrno(winfile::ErrnoOfWin32Error(ErrnoToWin32Error(row.error))),
                      row.fault)
                << row.error;
        }
    }
}

} // namespace
