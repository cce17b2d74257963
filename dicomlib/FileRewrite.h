#pragma once
// Replaces whole files with new contents so that a failure never leaves one truncated or half written: each
// new content goes to a temporary file in its target's folder, and the targets are replaced by rename only
// once every temporary file is complete and on disk. With several targets, each one but the last is copied
// aside before the renames, so that a rename that fails puts the earlier targets back: all the files are
// rewritten or none. A target the system may not write (read-only file or medium) fails before anything
// is written. A replaced file keeps its permission bits, and a target named through a symbolic link has
// the file the link points to rewritten: the link stays. What stands at each name is looked at as every
// output looks (platform/win32/output_file.h): what is no file (a FIFO, a device, a folder) is refused
// unopened, and a failure leaves its cause in winfile::LastOutputFailure.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

class FileRewrite {
public:
    // The step a failed Commit stopped at.
    enum Step { kNone, kOpen, kWrite, kReplace };

    FileRewrite() = default;
    // Removes the temporary files a Commit that did not run to its end left behind.
    virtual ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // A file (Windows form) and its new bytes, which must stay valid until Commit returns. False for a
    // null path, bytes missing, or a file already added.
    bool Add(const char* path, const BYTE* bytes, uint64_t size);
    // Rewrites every file added, in the order added. True when each holds its new bytes; false, logged,
    // with each as it was (GetFailedStep says where it stopped). Runs once.
    bool Commit();
    Step GetFailedStep() const { return m_failedStep; }

protected:
    // The file operations, which tests replace to make one of them fail; the others are true on success.
    // Creates `path` holding exactly the bytes, flushed to the medium: kNone, or the step that failed
    // (kOpen when the file cannot be created, kWrite when its bytes cannot all be written).
    virtual Step WriteWhole(const char* path, const BYTE* bytes, uint64_t size);
    // Creates `to` holding the bytes of `from`, flushed to the medium.
    virtual bool CopyWhole(const char* from, const char* to);
    // Renames `from` over `to`, replacing it in one step.
    virtual bool Replace(const char* from, const char* to);
    virtual bool Remove(const char* path);

private:
    struct Target {
        std::string path;      // as the caller named it
        std::string file;      // the file replaced, links followed; "" when it cannot be named
        std::string temporary; // the new content, until renamed over the path
        std::string kept;      // a copy of the former content, while a later target may still fail
        const BYTE* bytes = nullptr;
        uint64_t size = 0;
        bool replaced = false;
    };

    bool CanReplace(const Target& target) const;
    bool Fail(Step step);
    // The failure's cause for the person (winfile::LastOutputFailure), `error` the system's when it gave one.
    void RecordFailure(const Target& target, int error) const;
    // Puts the former content back into every target already replaced; false when one could not be.
    bool RestoreReplaced();
    void RemoveLeftovers();

    std::vector<Target> m_targets;
    Step m_failedStep = kNone;
    bool m_committed = false;
};
