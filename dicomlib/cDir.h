#pragma once
// File-system helpers of the dataset library. Failures are appended to "erreur.log" in the current folder,
// only when that file already exists. Strings returned by GetFullPath and GetParentDir are new[] arrays
// owned by the caller.
#include <cstddef>
#include <memory>

// The module's working folder, the fallback of GetFullPath; empty in the viewer program.
extern char gWorkingFolder[1024];

class cDir {
public:
    cDir();
    virtual ~cDir();
    cDir(const cDir&) = delete;
    cDir& operator=(const cDir&) = delete;

    char* GetFullPath(const char* path);
    bool IsDriveRoot(const char* path);
    char* GetParentDir(const char* path);
    bool IsDirectory(const char* path);
    bool FileExists(const char* path);
    int RemoveFile(const char* path);
    void CreateDirTree(const char* path);
    // Viewer only: creates the folder's tree, then its subfolder `name`; 1 when that subfolder was created.
    int JoinPath(const char* folder, const char* name);
    void LogError(int err, const char* path);

    // The fallback of GetFullPath: the path composed on gWorkingFolder.
    static char* ComposeOnWorkingFolder(const char* path);

private:
    static constexpr std::size_t kLogNameSize = 1000;
    std::unique_ptr<char[]> m_errorLog;
};
