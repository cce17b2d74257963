/*
 * Exports the DICOM images of chosen series, or of a whole study, as JPEG files. ExportSeries and
 * ExportStudy ask for a folder, open the progress window, make the patient's sub-folder, collect
 * image paths from the directory records and hand them to ExportFiles. That method names, writes
 * and counts each file, and its 0 result tells ExportSeries to leave the remaining series alone.
 * The chosen folder and the progress window are members, so ChooseFolder must succeed before
 * MakeSubFolder is of use.
 */
#include "viewer/browser/JpegExporter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unistd.h>

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/cDir.h"
#include "pixels/JpegExport.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/win32/codepage.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/shell/CPathDialog.h"

namespace {

void UtcNow(SYSTEMTIME* utc) {
    GetSystemTime(utc);
}

// Atomic, so the clock can be swapped while another thread is naming a file.
std::atomic<JpegExporter::Clock> gClock{&UtcNow};

// Cuts NULs as well as blanks, because DICOM pads values to an even length with either one.
std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// Bytes from 0x80 up pass, so accented letters of an 8-bit text stay in the name.
bool FileNameSafe(unsigned char c) {
    if (c < 0x20 || c == 0x7F)
        return false;
    switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return false;
    default:
        return true;
    }
}

// A path as the choosers show it: native, in the interface's Windows-1252 text.
std::string Shown(const std::string& windowsPath) {
    return Utf8ToCp1252(winpath::Resolve(windowsPath));
}

bool Exists(const std::string& path) {
    return ::access(winpath::Resolve(path).c_str(), F_OK) == 0;
}

// The text with its first "%s" replaced by a, its second by b, and "\n" made a line break. Texts come
// from the language file, so they are never used as a printf format.
std::string Format(std::string_view text, const std::string& a, const std::string& b = {}) {
    std::string out;
    // Counts the placeholders filled: the first takes a, the second b, and a third "%s" is copied
    // as it stands. Inserted text is not scanned again, so a folder such as "c:\new" keeps its
    // "\n" as two characters.
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (used < 2 && text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            out += used++ ? b : a;
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Where the folder chooser opens: the user's own folder, this system's counterpart of the drive root the
// chooser opened at on the system it was made for; that root when the environment names no such folder.
std::string StartFolder() {
    const char* home = std::getenv("HOME");
    std::error_code ec;
    // The overload with an error code does not throw; a folder that cannot be examined simply
    // counts as none.
    if (home && *home == '/' && std::filesystem::is_directory(home, ec))
        return winpath::FromNative(home);
    return "c:\\";
}

} // namespace

std::string JpegExportName::SubFolder(std::string_view patientName, std::string_view patientId) {
    std::string name(patientName);
    name += '_';
    name += TrimTrailingBlanks(patientId);
    // The separators inside the name are replaced too: "DUPONT/A" with ID "12 " gives
    // "DUPONT_A_12".
    for (char& c : name)
        if (!FileNameSafe(static_cast<unsigned char>(c)))
            c = '_';
    if (name.find_first_not_of('.') == std::string::npos)
        name.assign(name.size(), '_'); // "." and ".." name no folder of their own
    return name;
}

std::string JpegExportName::FileName(const SYSTEMTIME& utc) {
    // Seven 16-bit values take at most 35 digits, so 64 bytes hold the name with its extension. 5
    // March 2024, 09:07:03.045 gives "53202497345.jpg". Without separators two dates can read
    // alike (1 November and 11 January both start "111"), so the name alone is not unique.
    char name[64];
    std::snprintf(name, sizeof name, "%d%d%d%d%d%d%d.jpg", utc.wDay, utc.wMonth, utc.wYear, utc.wHour, utc.wMinute,
                  utc.wSecond, utc.wMilliseconds);
    return name;
}

JpegExporter::JpegExporter() = default;

JpegExporter::~JpegExporter() {
    if (::IsWindow(m_progress.m_hWnd))
        m_progress.DestroyWindow();
}

JpegExporter::Clock JpegExporter::SetClock(Clock clock) {
    // Returns the clock in use before, so a caller can put it back; null restores the system
    // clock.
    return gClock.exchange(clock ? clock : &UtcNow);
}

int JpegExporter::ChooseFolder() {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string start = StartFolder();
    CPathDialog dialog("R\xE9pertoire d'export",
                       "Veuillez choisir un r\xE9pertoire pour stocker les images export\xE9"
                       "es",
                       start.c_str(), nullptr);
    const bool chosen = dialog.DoModal() == IDOK;
    // Restored before the result is looked at, so that a cancel leaves the current folder
    // unchanged too.
    SetCurrentDirectoryA(current);
    if (!chosen)
        return 0;
    m_folder = dialog.GetPathName().GetString();
    return 1;
}

std::string JpegExporter::MakeSubFolder(std::string_view name) {
    std::string path = m_folder;
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += name;
    cDir dir;
    // An existing sub-folder is reused, so exporting the same patient again adds files beside the
    // earlier ones.
    if (dir.IsDirectory(path.c_str()) || dir.JoinPath(m_folder.c_str(), std::string(name).c_str()))
        return path;
    gLogFile.LOG_fn_Write("cannot create additional directory for jpeg files");
    return m_folder;
}

std::string JpegExporter::UniqueTarget(const std::string& folder) {
    SYSTEMTIME utc{};
    gClock.load()(&utc);
    std::string base = JpegExportName::FileName(utc);
    base.resize(base.size() - 4); // without ".jpg"
    const std::string prefix = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\");
    std::string target = prefix + base + ".jpg";
    // Files written within one millisecond, or under a frozen clock, share a base name; the suffix
    // counts up from 2 until a name is free. This relies on each file being on disk before the
    // next name is asked for.
    for (int n = 2; Exists(target); ++n)
        target = prefix + base + "_" + std::to_string(n) + ".jpg";
    return target;
}

int JpegExporter::ExportFiles(std::span<const std::string> paths, const std::string& folder,
                              std::string_view patientName) {
    if (paths.empty() || folder.empty())
        return 0;
    // Tested before the first file, so a folder without write permission gives one message and no
    // attempts.
    if (::access(winpath::Resolve(folder).c_str(), W_OK) != 0) {
        AfxMessageBox(Format(gLangFile.GetText("Msgkx_export_read_only").GetString(), Shown(folder)).c_str(),
                      MB_OK | MB_ICONWARNING);
        return 0;
    }
    m_progress.SetText(Format("\n Export En Cours de: \n%s", std::string(patientName)).c_str());
    int failures = 0;
    std::string firstFailure;
    for (const std::string& path : paths) {
        const std::string target = UniqueTarget(folder);
        if (!ExportDicomToJpeg(path.c_str(), target.c_str(), 1)) {
            gLogFile.LOG_fn_Write("error in exporting dicom to JPEG format");
            // The target refused the file: every file after it would fail the same way, and the fault is
            // the folder's, not the image's.
            if (const int error = JpegExportWriteError()) {
                // Leaves at once, so image failures counted earlier in this call get no summary.
                ShowTargetFailure(error, folder);
                return 0;
            }
            // Only the first failure's text is built and kept; later ones just raise the count.
            if (!failures++) {
                cDir dir;
                firstFailure = Format(gLangFile
                                          .GetText(dir.FileExists(path.c_str()) ? "Msgkx_export_unreadable"
                                                                                : "Msgkx_export_missing")
                                          .GetString(),
                                      Shown(winpath::FullWinPath(path)));
            }
        }
        // A file that failed also moves the bar, which therefore counts files handled, not files
        // written.
        m_progress.StepIt();
        // Lets the window process a pending click before m_bCancelled is read; otherwise this loop
        // would keep the thread busy and a cancel would go unseen.
        m_progress.PumpMessages();
        if (m_progress.m_bCancelled) {
            AfxMessageBox(gLangFile.GetText("Msgkx_canceled_operation"), MB_OK);
            return 0;
        }
    }
    if (failures) {
        // Two failures among 40 files show as "2/40".
        const std::string counts = std::to_string(failures) + "/" + std::to_string(paths.size());
        AfxMessageBox(Format(gLangFile.GetText("Msgkx_export_failures").GetString(), counts, firstFailure).c_str(),
                      MB_OK | MB_ICONWARNING);
    }
    return 1;
}

void JpegExporter::ShowTargetFailure(int error, const std::string& folder) {
    const std::string native = Shown(folder);
    std::string text;
    // The causes every output tells apart, the folder named as the chooser showed it.
    const winfile::OutputFault fault = winfile::FaultOfErrno(error);
    if (fault == winfile::OutputFault::Full)
        text = Format(gLangFile.GetText("Msgkx_export_disk_full").GetString(), native);
    else if (fault == winfile::OutputFault::ReadOnly)
        text = Format(gLangFile.GetText("Msgkx_export_folder_read_only").GetString(), native);
    else
        text =
            Format(gLangFile.GetText("Msgkx_export_write_failed").GetString(), std::strerror(error), native);
    gLogFile.LOG_fn_Write(("cannot write the jpeg files: " + std::string(std::strerror(error))).c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
}

bool JpegExporter::BeginProgress(CWnd* list, int totalImages) {
    // The window is created on the first export and kept; later exports only reset its range and
    // position.
    if (!::IsWindow(m_progress.m_hWnd) && !m_progress.Create(list, "Export En Cours..."))
        return false;
    m_progress.BeginModal();
    m_progress.SetRange(0, totalImages, 1);
    m_progress.SetPos(0);
    return true;
}

int JpegExporter::ExportSeries(CWnd* list, std::span<const std::string> seriesUids, int totalImages,
                               std::string_view studyUid, std::string_view patientName,
                               std::string_view patientId) {
    // The arguments are tested first, so the folder chooser does not open for an export that could
    // not run.
    if (!list || seriesUids.empty() || totalImages <= 0 || !ChooseFolder())
        return 0;
    if (!BeginProgress(list, totalImages))
        return 0;
    const std::string folder = MakeSubFolder(JpegExportName::SubFolder(patientName, patientId));
    // Each series gets its own ExportFiles call, hence its own failure summary, while the progress
    // bar runs on across them. A UID without a record is skipped.
    for (const std::string& uid : seriesUids) {
        const DirStudyRecord* study = CListTree::FindStudyRecord(patientName, patientId, studyUid);
        const DirSeriesRecord* series = study ? study->firstSeries : nullptr;
        while (series && series->seriesInstanceUid != uid)
            series = series->next;
        if (!series)
            continue;
        std::vector<std::string> paths;
        for (const DirImageRecord* image = series->firstImage; image; image = image->next)
            paths.push_back(browser::DiscImagePath(image->referencedFileId));
        // ExportFiles also returns 0 for an empty list, so a series without images must be kept
        // from it or it would end the loop like a cancel.
        if (!paths.empty() && !ExportFiles(paths, folder, patientName))
            break;
    }
    return 1;
}

int JpegExporter::ExportStudy(CWnd* list, std::string_view studyUid, std::string_view patientName, int totalImages,
                              std::string_view patientId) {
    if (!list || totalImages <= 0 || !ChooseFolder())
        return 0;
    if (!BeginProgress(list, totalImages))
        return 0;
    // The whole study goes into one list, so its failures are summed up in a single message.
    std::vector<std::string> paths;
    if (const DirStudyRecord* study = CListTree::FindStudyRecord(patientName, patientId, studyUid))
        for (const DirSeriesRecord* series = study->firstSeries; series; series = series->next)
            for (const DirImageRecord* image = series->firstImage; image; image = image->next)
                paths.push_back(browser::DiscImagePath(image->referencedFileId));
    const std::string folder = MakeSubFolder(JpegExportName::SubFolder(patientName, patientId));
    if (!paths.empty())
        ExportFiles(paths, folder, patientName);
    return 1;
}
