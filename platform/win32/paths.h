#pragma once
// Windows-form paths ("C:\disc\PELLIX\dicom.dic", "..\Data\Temp", "..//Pellix//Language.lang") over a
// case-sensitive native file system. Either separator is accepted; any drive letter stands for the native
// root, shown as "C:"; relative paths are taken against the current folder. Discs and copied folders come
// with names in any case, so every component is matched exactly first, then ignoring case.
#include <string>
#include <string_view>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

namespace winpath {

// Lexical full path in Windows form ("C:\a\b"): separators folded, "." and ".." applied, no file access.
PLATFORM_API std::string FullWinPath(std::string_view path);
// Lexical native path (UTF-8) of a Windows-form path, without case resolution.
PLATFORM_API std::string ToNativeLexical(std::string_view path);
// Native path of an existing file or folder, or of one to create: each existing component is matched
// exactly, else ignoring case; the components that exist nowhere are kept as given.
PLATFORM_API std::string Resolve(std::string_view path);
// Windows form of a native path.
PLATFORM_API std::string FromNative(std::string_view nativePath);
// True for the native root and for any mount point (a mounted disc is a drive root).
PLATFORM_API bool IsVolumeRootNative(const std::string& nativePath);
// Joins a relative name read from outside input (a disc, a file) to a base folder. Fails for an absolute
// name, a drive letter, or a name whose ".." would leave the base; the result is in Windows form.
PLATFORM_API bool JoinInside(std::string_view baseFolder, std::string_view relativeName, std::string& out);
// The existing file a path names once every symbolic link is followed, in Windows form (as
// GetFinalPathNameByHandle gives it); false, out unchanged, when the file does not exist or its name has no
// Windows form.
PLATFORM_API bool FinalPath(std::string_view path, std::string& out);
// Gives file `to` the access rights of file `from` (what a replacement file takes over from the file it
// replaces); false when either cannot be reached or changed.
PLATFORM_API bool CopyAccessRights(std::string_view from, std::string_view to);

// The one door through which the system opens a file: open(2) of a native path with O_CLOEXEC, for a regular
// file only. A disc may carry any kind of entry at a file's name: the open never waits (a FIFO with no
// writer, a device not ready), and a folder, a FIFO, a socket or a device is refused with EACCES, unopened
// where it is seen first. -1 with errno set.
PLATFORM_API int OpenFileNative(const std::string& native, int flags, unsigned mode = 0644);
// Whether a native path names a regular file (through links), as it must before a module is loaded from it.
PLATFORM_API bool IsRegularFileNative(const std::string& native);

// The per-user "Windows folder" (settings, logs): $PLATFORM_WINDOWS_DIR, else $XDG_DATA_HOME/galdric/windows,
// else ~/.local/share/galdric/windows. Created when missing. Native form.
PLATFORM_API std::string WindowsFolderNative();
// The temporary folder: $TMPDIR, else /tmp. Native form.
PLATFORM_API std::string TempFolderNative();

} // namespace winpath

PLATFORM_API DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
PLATFORM_API DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
PLATFORM_API BOOL SetCurrentDirectoryA(LPCSTR path);
PLATFORM_API UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
PLATFORM_API DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5

// The kind of volume holding the path (null: the current folder). A disc file system (ISO 9660, UDF) or
// any read-only mount is a CD-ROM drive; network file systems are remote; everything else is fixed.
PLATFORM_API UINT GetDriveTypeA(LPCSTR rootPath);
PLATFORM_API DWORD GetFileAttributesA(LPCSTR path);
PLATFORM_API BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes);
PLATFORM_API BOOL RemoveDirectoryA(LPCSTR path);
PLATFORM_API BOOL DeleteFileA(LPCSTR path);
PLATFORM_API BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
