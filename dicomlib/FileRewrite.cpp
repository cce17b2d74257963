#include "dicomlib/FileRewrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"
#include "platform/win32/threads.h"
#include "platform/win32/timefn.h"

namespace {

// cFMM moves at most this much in one call.
constexpr uint64_t kChunk = 64u * 1024 * 1024;

std::atomic<uint32_t> s_siblingCounter{0};

void Log(const char* format, const std::string& a, const std::string& b = std::string()) {
    char line[1200];
    std::snprintf(line, sizeof line, format, a.c_str(), b.c_str());
    gLogFile.LOG_fn_Write(line);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A name beside `path`, in its folder, that no file has yet. The process id, the time and a counter keep
// two rewrites, of this process or another, from choosing the same one.
std::string UnusedSiblingName(const std::string& path, const char* mark) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(
            suffix, sizeof suffix, ".%s%lu_%lu_%lu", mark, static_cast<unsigned long>(GetCurrentProcessId()),
            static_cast<unsigned long>(GetTickCount()), static_cast<unsigned long>(++s_siblingCounter));
        std::string name = path + suffix;
        if (!Exists(name))
            return name;
    }
    return std::string();
}

// The file a path names once every symbolic link is followed, in Windows form: the new content goes beside
// it and replaces it, so a link stays a link to the rewritten file. A path that does not exist is kept as
// given (the rewrite then fails when it checks the target); "" when the file cannot be named in Windows form.
std::string ReplacedFile(const char* path) {
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return path;
    std::string file;
    return winpath::FinalPath(path, file) ? file : std::string();
}

// Writes and flushes an open file; false at the first failure.
bool WriteAndFlush(cFMM& file, const BYTE* bytes, uint64_t size) {
    for (uint64_t done = 0; done < size;) {
        const uint32_t n = static_cast<uint32_t>(std::min(kChunk, size - done));
        if (!file.Write(bytes + done, n))
            return false;
        done += n;
    }
    try {
        file.m_cFile.Flush(); // on the medium before any rename relies on it
    } catch (const CFileException& e) {
        file.ReportFileError(e);
        return false;
    }
    return true;
}

} // namespace

FileRewrite::~FileRewrite() {
    RemoveLeftovers();
}

bool FileRewrite::Add(const char* path, const BYTE* bytes, uint64_t size) try {
    if (m_committed || !path || !*path || (!bytes && size))
        return false;
    // Two names of one file (a case, a link) are one target.
    const std::string file = ReplacedFile(path);
    for (const Target& t : m_targets)
        if (!file.empty() && winpath::Resolve(t.file) == winpath::Resolve(file))
            return false;
    Target target;
    target.path = path;
    target.file = file;
    target.bytes = bytes;
    target.size = size;
    m_targets.push_back(std::move(target));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

bool FileRewrite::CanReplace(const Target& target) const {
    if (target.file.empty())
        return false;
    // What stands at the name, looked at as every output looks (nothing is opened): what is no file (a
    // FIFO, a device, a folder) is never rewritten.
    std::string file;
    int error = 0;
    if (winfile::LocateOutput(winpath::Resolve(target.path), file, error) != winfile::OutputFault::None)
        return false;
    // A read-only file is refused as the system refuses to open it for writing, even where renaming over
    // it would be allowed (the folder is writable, or the process may write anything).
    const DWORD attributes = GetFileAttributesA(target.file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Opened for writing without truncation, which changes nothing: a read-only medium or a file of
    // another user fails here.
    cFMM probe;
    if (!probe.OpenWriteNoTruncate(target.file.c_str()))
        return false;
    probe.Close();
    return true;
}

bool FileRewrite::Fail(Step step) {
    m_failedStep = step;
    RemoveLeftovers();
    return false;
}

void FileRewrite::RecordFailure(const Target& target, int error) const {
    // The cause as the outputs tell it: what looking at the name finds, else the system's error of the write.
    winfile::OutputFailure failure;
    failure.path = winpath::Resolve(target.path);
    std::string file;
    int seen = 0;
    failure.fault = winfile::LocateOutput(failure.path, file, seen);
    failure.error = seen;
    if (failure.fault == winfile::OutputFault::None) {
        failure.error = error ? error : EIO;
        failure.fault = winfile::FaultOfErrno(failure.error);
    }
    winfile::SetLastOutputFailure(failure);
}

bool FileRewrite::Commit() try {
    if (m_committed || m_targets.empty())
        return false;
    m_committed = true;
    winfile::ClearLastOutputFailure();
    for (const Target& t : m_targets)
        if (!CanReplace(t)) {
            Log("cannot write the file %s", t.path);
            RecordFailure(t, EACCES);
            return Fail(kOpen);
        }
    for (Target& t : m_targets) {
        t.temporary = UnusedSiblingName(t.file, "new");
        Step failed = t.temporary.empty() ? kOpen : WriteWhole(t.temporary.c_str(), t.bytes, t.size);
        // A file created for the rewrite gets default rights, which the rename would carry over the original's.
        if (failed == kNone && !winpath::CopyAccessRights(t.file, t.temporary))
            failed = kWrite;
        if (failed != kNone) {
            const int error = errno;
            Log("error in writing the new content of %s", t.path);
            RecordFailure(t, error);
            return Fail(failed);
        }
    }
    // The last target needs no copy: nothing can fail after it is replaced.
    for (std::size_t i = 0; i + 1 < m_targets.size(); ++i) {
        Target& t = m_targets[i];
        t.kept = UnusedSiblingName(t.file, "old");
        if (t.kept.empty() || !CopyWhole(t.file.c_str(), t.kept.c_str()) ||
            !winpath::CopyAccessRights(t.file, t.kept)) {
            const int error = errno;
            Log("error in keeping a copy of %s", t.path);
            RecordFailure(t, error);
            return Fail(kWrite);
        }
    }
    for (Target& t : m_targets) {
        if (!Replace(t.temporary.c_str(), t.file.c_str())) {
            RecordFailure(t, errno);
            Log("error in replacing %s by %s", t.path, t.temporary);
            m_failedStep = kReplace;
            RestoreReplaced();
            RemoveLeftovers();
            return false;
        }
        t.replaced = true;
        t.temporary.clear();
    }
    RemoveLeftovers();
    return true;
} catch (const std::bad_alloc&) {
    gLogFile.LOG_fn_Write("Exeption catcher dans FileRewrite::Commit");
    m_failedStep = kWrite;
    RestoreReplaced();
    RemoveLeftovers();
    return false;
}

bool FileRewrite::RestoreReplaced() {
    bool ok = true;
    for (Target& t : m_targets) {
        if (!t.replaced)
            continue;
        if (!t.kept.empty() && Replace(t.kept.c_str(), t.file.c_str())) {
            t.kept.clear();
            t.replaced = false;
            continue;
        }
        // The copy stays where it is, named in the log, for a person to put back.
        Log("the former content of %s could not be put back: it is kept in %s", t.path, t.kept);
        t.kept.clear();
        ok = false;
    }
    return ok;
}

void FileRewrite::RemoveLeftovers() {
    for (Target& t : m_targets) {
        if (!t.temporary.empty()) {
            Remove(t.temporary.c_str());
            t.temporary.clear();
        }
        if (!t.kept.empty()) {
            Remove(t.kept.c_str());
            t.kept.clear();
        }
    }
}

FileRewrite::Step FileRewrite::WriteWhole(const char* path, const BYTE* bytes, uint64_t size) {
    if (size > 0xFFFFFFFFu)
        return kWrite;
    cFMM file;
    if (!file.OpenWriteOnly(path))
        return kOpen;
    const bool written = WriteAndFlush(file, bytes, size);
    file.Close();
    if (!written || file.HasError()) {
        Remove(path);
        return kWrite;
    }
    return kNone;
}

bool FileRewrite::CopyWhole(const char* from, const char* to) {
    cFMM source;
    if (!source.OpenReadOnly(from))
        return false;
    const uint32_t length = source.GetLength();
    std::vector<BYTE> bytes;
    try {
        bytes.resize(std::min<uint64_t>(length, kChunk));
    } catch (const std::bad_alloc&) {
        return false;
    }
    cFMM copy;
    if (!copy.OpenWriteOnly(to))
        return false;
    bool ok = true;
    for (uint64_t done = 0; ok && done < length;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(bytes.size(), length - done));
        ok = source.Read(bytes.data(), n) == n && copy.Write(bytes.data(), n);
        done += n;
    }
    if (ok) {
        try {
            copy.m_cFile.Flush();
        } catch (const CFileException& e) {
            copy.ReportFileError(e);
            ok = false;
        }
    }
    copy.Close();
    if (!ok || copy.HasError() || source.HasError()) {
        Remove(to);
        return false;
    }
    return true;
}

bool FileRewrite::Replace(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool FileRewrite::Remove(const char* path) {
    return DeleteFileA(path) != FALSE;
}
