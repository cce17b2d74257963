#pragma once
// The files a person names as an output (a print to a file, a JPEG, a video, a raster, a report page, the
// settings): what stands at the name is found by looking, never by opening (opening a FIFO waits for a
// reader that may never come, opening a device acts on it), and the file is written whole or not at all.
//
//  - nothing at the name: a new file, in a folder that must exist;
//  - a regular file, or a symbolic link (through any chain of links) to one: that file is replaced, the
//    links stay links; a link leading nowhere has the file it names made;
//  - anything else (a folder, a FIFO, a socket, a device, a link to one of them): refused, untouched.
//
// The new content goes to a file aside, in the folder of the file it replaces, and is renamed over it once
// complete and on the medium: a failure leaves the earlier file as it was and nothing beside it. A failure
// says why, as a person is told it: the output's cause and the path as it was named.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

namespace winfile {

// Why an output was not written.
enum class OutputFault {
    None,
    NotAFile,      // a folder, a FIFO, a socket or a device (or a link to one) stands at the name
    MissingFolder, // the folder the file goes in does not exist
    ReadOnly,      // the medium, the folder or the file may not be written
    Full,          // the medium has no room left
    Other,         // another refusal of the system (error says which)
};

struct OutputFailure {
    OutputFault fault = OutputFault::None;
    int error = 0;    // the system's error number behind it; 0 for what was seen by looking
    std::string path; // native, as named (links not followed): what the person is shown
};

// The cause of a system error met while creating, writing or renaming a file.
PLATFORM_API OutputFault FaultOfErrno(int error);
// The system error behind a Windows error code (GetLastError) of a failed write, for OutputFile::Fail: EIO
// for a code of no known cause.
PLATFORM_API int ErrnoOfWin32Error(DWORD code);

// The file an output named by a native path writes (links followed, in native form), found by looking
// only. OutputFault::None when it may be written there; otherwise the cause, with the system's error in
// `error` when it gave one.
PLATFORM_API OutputFault LocateOutput(const std::string& native, std::string& file, int& error);
// Whether something that is no file stands at a native path (a folder, a FIFO, a socket, a device, or a link
// to one): what no output may write, found without opening it.
PLATFORM_API bool IsNoFileOutput(const std::string& native);

class PLATFORM_API OutputFile {
public:
    OutputFile() = default;
    // An aside file never put in place is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Looks at the target and creates the file aside, open for writing: false, with Failure() set, when the
    // target may not be written. Open takes a path in the system's Windows form, OpenNative a native one.
    bool Open(std::string_view windowsPath);
    bool OpenNative(const std::string& native);

    // The file aside (native), open as Descriptor() until Commit or Abandon. A writer that writes it by name
    // closes what it opened before Commit and tells a failure with Fail.
    const std::string& AsidePath() const { return m_aside; }
    int Descriptor() const { return m_fd; }
    // Writes every byte at the end of what is written; false, the output failed, at the first refusal.
    bool Write(const void* bytes, std::size_t size);
    // The writer met the system error `error` (errno) writing the file aside: the output fails with it.
    void Fail(int error);
    // Flushes the file to the medium, gives it the rights of the file it replaces (a new file those of any
    // new file) and renames it over the target. False, nothing left aside, when any of it failed, or the
    // output failed before.
    bool Commit();
    // Removes the file aside; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return m_fd >= 0; }
    // The file replaced or made (native, links followed).
    const std::string& File() const { return m_file; }
    const OutputFailure& Failure() const { return m_failure; }

private:
    bool Refuse(OutputFault fault, int error);

    std::string m_file;
    std::string m_aside;
    int m_fd = -1;
    unsigned m_mode = 0; // the rights the file gets
    bool m_failed = false;
    OutputFailure m_failure;
};

// The failure of the last output this thread tried (Open clears it), as GetLastError holds the last error;
// a caller that reads it after a failed operation clears it when the operation starts.
PLATFORM_API OutputFailure LastOutputFailure();
PLATFORM_API void ClearLastOutputFailure();
// Records a failure for a writer of its own (a rewrite of several files at once), as OutputFile does.
PLATFORM_API void SetLastOutputFailure(const OutputFailure& failure);

// Tests: runs on each file aside once written, before it is put in place; a nonzero system error it
// returns fails the output with that error, as a medium that ran out of room (ENOSPC) does. Process-wide;
// returns the seam it replaces.
using OutputCommitFault = int (*)(const std::string& asidePath);
PLATFORM_API OutputCommitFault SetOutputCommitFault(OutputCommitFault fault);

} // namespace winfile
