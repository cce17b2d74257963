#pragma once
// The JPEG export of the lists: every image (its first frame) of the chosen series or study written as a
// JPEG file into a sub-folder named after the patient, inside a folder the user chooses, with a progress
// window the user can cancel between two files.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/timefn.h"
#include "viewer/shell/CProgressWnd.h"

class CWnd;

// The names of the export's output.
struct JpegExportName {
    // "<name>_<ID without its trailing blanks>" with every character that could leave the chosen folder or
    // that a file name cannot hold (separators, ':', '*', '?', '"', '<', '>', '|', control characters)
    // made '_': a name read from the disc never steers where a file goes. Never "." or "..".
    static std::string SubFolder(std::string_view patientName, std::string_view patientId);
    // "<day><month><year><hour><minute><second><millisecond>.jpg", each without leading zeros.
    static std::string FileName(const SYSTEMTIME& utc);
};

class JpegExporter {
public:
    // The UTC clock the file names come from; tests freeze it.
    using Clock = void (*)(SYSTEMTIME* utc);

    JpegExporter();
    ~JpegExporter();
    JpegExporter(const JpegExporter&) = delete;
    JpegExporter& operator=(const JpegExporter&) = delete;

    // 1 with the folder kept, 0 when the user cancels. The current folder is left as it was.
    int ChooseFolder();
    // The chosen folder's sub-folder of that name, made when missing; the chosen folder itself when it
    // cannot be made (logged).
    std::string MakeSubFolder(std::string_view name);
    // Writes each DICOM file (Windows-form paths) as a JPEG file into the folder: 1 when every path was
    // handled, 0 on cancel, for a folder that cannot be written into, or when an argument is missing. The
    // files that could not be exported are named in one message at the end; a target that refuses a file (a
    // full disk, a read-only folder) stops the export at once with a message naming that cause.
    int ExportFiles(std::span<const std::string> paths, const std::string& folder, std::string_view patientName);
    // 1 when the export ran (also after a cancel), 0 when an argument is missing or no folder was chosen.
    int ExportSeries(CWnd* list, std::span<const std::string> seriesUids, int totalImages, std::string_view studyUid,
                     std::string_view patientName, std::string_view patientId);
    int ExportStudy(CWnd* list, std::string_view studyUid, std::string_view patientName, int totalImages,
                    std::string_view patientId);

    const std::string& GetFolder() const { return m_folder; }
    CProgressWnd& GetProgress() { return m_progress; }

    static Clock SetClock(Clock clock);

private:
    bool BeginProgress(CWnd* list, int totalImages);
    // The message of a folder that refused a file, by the system's error (errno).
    void ShowTargetFailure(int error, const std::string& folder);
    // A file name of the folder that no file has yet: the clock's name, or that name with "_2", "_3"...
    std::string UniqueTarget(const std::string& folder);

    std::string m_folder;
    CProgressWnd m_progress;
};
