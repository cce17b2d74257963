// The common dialogs' calls: the records checked and filled, the questions handed to the presenters.
#include "platform/ui/commdlg.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/detail/msgbox_qt.h"
#include "platform/ui/detail/no_file_target.h"
#include "platform/ui/ui_language.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

namespace {

// Null in any of these means that nobody installed a presenter, and Choose then decides.
std::atomic<platform::FileDialogPresenter> s_file{nullptr};
std::atomic<platform::FontDialogPresenter> s_font{nullptr};
std::atomic<platform::ColorDialogPresenter> s_color{nullptr};
std::atomic<platform::FolderDialogPresenter> s_folder{nullptr};
std::atomic<platform::PrintDialogPresenter> s_print{nullptr};

// Kept per thread, so a dialog on one thread does not disturb the code another thread reads. The
// file, colour, font and print calls reset it first, so 0 after their FALSE means a cancelled
// dialog.
thread_local DWORD t_error = 0;

// With nobody to answer, every dialog is cancelled, and says so.
bool Unanswered(const char* what) {
    std::fprintf(stderr, "%s: no one can answer the dialog here; cancelled\n", what);
    return false;
}
// The Cancel functions have the presenters' signatures, so Choose can return them in place of a
// real dialog. Their false reads as a cancel, and the caller's record stays as it was.
bool CancelFile(const platform::FileDialogRequest&, platform::FileDialogAnswer&) {
    return Unanswered("file dialog");
}
bool CancelFont(HWND, DWORD, LOGFONTA&, COLORREF&) {
    return Unanswered("font dialog");
}
bool CancelColor(HWND, COLORREF&, COLORREF*) {
    return Unanswered("colour dialog");
}
bool CancelFolder(HWND, const std::string&, std::string&) {
    return Unanswered("folder browser");
}
bool CancelPrint(const platform::PrintDialogRequest&, platform::PrintDialogAnswer&) {
    return Unanswered("print dialog");
}

// An installed presenter wins even where no message box can be shown, so a program without a
// screen can answer for itself. The pointer is loaded once: the value tested is the value
// returned.
template <class P> P Choose(const std::atomic<P>& installed, P qt, P cancel) {
    if (P p = installed.load())
        return p;
    return winui::CanShowMessageBox() ? qt : cancel;
}

// A NUL-ended text of at most max bytes (the record's buffer may hold no terminator).
std::string Bounded(LPCSTR text, std::size_t max) {
    if (!text)
        return std::string();
    return std::string(text, strnlen(text, max));
}

// "desc\0*.a;*.b\0...\0\0", at most 64 KiB read.
std::vector<std::pair<std::string, std::string>> ParseFilters(LPCSTR filter) {
    // Reads pairs until an empty string or the limit. In "Text\0*.txt\0\0" the description moves
    // at from 0 to 5, the patterns move it to 11, and the NUL there ends the loop.
    std::vector<std::pair<std::string, std::string>> filters;
    if (!filter)
        return filters;
    constexpr std::size_t kLimit = 65536;
    std::size_t at = 0;
    while (at < kLimit && filter[at]) {
        const std::string description = Bounded(filter + at, kLimit - at);
        at += description.size() + 1;
        if (at >= kLimit || !filter[at])
            break; // a description without patterns ends the list
        const std::string patterns = Bounded(filter + at, kLimit - at);
        at += patterns.size() + 1;
        filters.emplace_back(description, patterns);
    }
    return filters;
}

bool Exists(const std::string& winPath) {
    return GetFileAttributesA(winPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Index of the first character after the last separator: 8 for "C:\docs\a.txt". It is 0 without a
// separator and the full length when the path ends in one, so substr can split folder and name at
// it in each case.
std::size_t NameOffset(const std::string& winPath) {
    const std::size_t slash = winPath.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The file dialog's own texts (Windows-1252), in the program's language.
struct FileDialogTexts {
    const char* saveAs;
    const char* open;
    const char* notFound; // after the path
    const char* replace;  // after the path
    const char* noFile;   // after the path
};

const FileDialogTexts& TextsOfLanguage() {
    static const FileDialogTexts english = {
        "Save As", "Open", "\nFile not found.\nCheck the file name and try again.",
        " already exists.\nDo you want to replace it?",
        "\nThis is not a file: nothing can be saved there.\nChoose another name."};
    // Some literals are split after a \x escape because the escape takes in all hex digits that
    // follow: joined up, \xE9 would swallow the first letter of "essayez".
    static const FileDialogTexts french = {
        "Enregistrer sous", "Ouvrir",
        "\nFichier introuvable.\nV\xE9rifiez le nom du fichier et r\xE9"
        "essayez.",
        " existe d\xE9j\xE0.\nVoulez-vous le remplacer ?",
        "\nCe n'est pas un fichier : rien ne peut y \xEAtre enregistr\xE9.\n"
        "Choisissez un autre nom."};
    static const FileDialogTexts spanish = {
        "Guardar como", "Abrir",
        "\nNo se encuentra el archivo.\nCompruebe el nombre del archivo e int\xE9ntelo de nuevo.",
        " ya existe.\n\xBF"
        "Desea reemplazarlo?",
        "\nNo es un archivo: no se puede guardar nada ah\xED.\nElija otro nombre."};
    const std::string language = platform::GetUiLanguage();
    return language == "fr" ? french : language == "es" ? spanish : english;
}

// Serves both open and save: checks the record, builds the request, asks the presenter until an
// answer is accepted, then writes the result back. A cancel returns false with t_error still 0 and
// the record untouched.
bool RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
    t_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        t_error = CDERR_STRUCTSIZE;
        return false;
    }
    // lpstrFile is input and output at once: it brings the proposed name and receives the chosen
    // path.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_error = CDERR_INITIALIZATION;
        return false;
    }
    platform::FileDialogRequest request;
    request.owner = ofn->hwndOwner;
    request.save = save;
    request.title = Bounded(ofn->lpstrTitle, 4096);
    request.filters = ParseFilters(ofn->lpstrFilter);
    // The record counts filters from 1 and the request from 0, so 2 becomes 1. With 0 or an index
    // past the list the request keeps its default.
    if (ofn->nFilterIndex > 0 && ofn->nFilterIndex <= request.filters.size())
        request.filterIndex = static_cast<int>(ofn->nFilterIndex) - 1;
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        request.initialFolder = winpath::Resolve(Bounded(ofn->lpstrInitialDir, MAX_PATH));
    const std::string proposed = Bounded(ofn->lpstrFile, ofn->nMaxFile);
    const std::size_t offset = NameOffset(proposed);
    // A folder in the proposed name takes precedence over lpstrInitialDir.
    if (offset > 0)
        request.initialFolder = winpath::Resolve(proposed.substr(0, offset));
    request.fileName = Cp1252ToUtf8(proposed.substr(offset));
    request.multiSelect = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
    // Without a title of its own the dialog is named by what it does, in the program's language, as the
    // system's own dialogs are.
    const FileDialogTexts& texts = TextsOfLanguage();
    if (request.title.empty())
        request.title = save ? texts.saveAs : texts.open;
    const std::string caption = request.title;
    const std::string defExt = Bounded(ofn->lpstrDefExt, 32);

    // Chosen once, before the loop, so a repeated question goes to the same presenter.
    const platform::FileDialogPresenter presenter =
        Choose(s_file, &platform::QtFileDialogPresenter, &CancelFile);
    platform::FileDialogAnswer answer;
    std::vector<std::string> chosen;
    for (;;) {
        // Cleared for each round, so paths from a refused answer do not mix with the new ones.
        answer = platform::FileDialogAnswer{};
        if (!presenter(request, answer) || answer.paths.empty())
            return false;
        chosen.clear();
        for (const std::string& native : answer.paths)
            chosen.push_back(winpath::FromNative(native));
        // A reference into chosen: the extension added below is thus part of the path returned,
        // and the checks see the name that will really be used.
        std::string& first = chosen.front();
        // The search starts at the name, so a dot in a folder does not count: with "txt",
        // "C:\v1.2\plan" becomes "C:\v1.2\plan.txt", while "plan.a" stays as it is.
        if (save && !defExt.empty() && first.find('.', NameOffset(first)) == std::string::npos)
            first += "." + defExt;
        // The person reads the path as the dialog showed it: native.
        const std::string shown = Utf8ToCp1252(winpath::Resolve(first));
        // What is no file (a FIFO, a device, a folder) takes no output: what is written there goes to a
        // reader that may never come, or to the device, and no file is made.
        if (!save ||
            !platform::detail::RefuseNoFileTarget(ofn->hwndOwner, winpath::Resolve(first), caption)) {
            // A break accepts the answer. A file reported missing, a replacement not confirmed
            // with Yes, or a save target already refused falls through to the lines that prepare
            // the next round.
            if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(first)) {
                const std::string text = shown + texts.notFound;
                MessageBoxA(ofn->hwndOwner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            } else if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(first)) {
                const std::string text = shown + texts.replace;
                if (MessageBoxA(ofn->hwndOwner, text.c_str(), caption.c_str(),
                                MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
                    break;
            } else {
                break;
            }
        }
        // Asked again where the person was.
        request.initialFolder = winpath::Resolve(first.substr(0, NameOffset(first)));
        request.fileName = Cp1252ToUtf8(first.substr(NameOffset(first)));
    }

    // One file: its path. Several: the folder, then each name, each NUL-ended, then a NUL.
    std::string result;
    if (chosen.size() == 1) {
        result = chosen.front();
    } else {
        // The folder without its last separator, unless it is a drive root.
        std::string folder = chosen.front().substr(0, NameOffset(chosen.front()));
        // "C:\" has 3 characters and keeps its separator; "C:\docs\" has 8 and becomes "C:\docs".
        if (folder.size() > 3)
            folder.pop_back();
        result = folder;
        for (const std::string& path : chosen) {
            result.push_back('\0');
            result += path.substr(NameOffset(path));
        }
        // Together with the terminator written further down this gives the double NUL that ends
        // the list.
        result.push_back('\0');
    }
    // Counts the terminator: "C:\a.txt" has 8 characters and needs 9. The second limit keeps the
    // offsets below within a WORD.
    const std::size_t needed = result.size() + 1;
    if (needed > ofn->nMaxFile || needed > 0xFFFF) {
        t_error = FNERR_BUFFERTOOSMALL;
        // The caller learns the size it needs from the first two bytes of its buffer, so there
        // must be room for them; a larger size is given as 0xFFFF.
        if (ofn->nMaxFile >= 2) {
            const WORD size = static_cast<WORD>(needed > 0xFFFF ? 0xFFFF : needed);
            std::memcpy(ofn->lpstrFile, &size, sizeof size);
        }
        return false;
    }
    // Copied by length, since a result for several files has NULs inside it.
    std::memcpy(ofn->lpstrFile, result.data(), result.size());
    ofn->lpstrFile[result.size()] = '\0';
    const std::string& path = chosen.front();
    const std::size_t nameAt = NameOffset(path);
    // For "C:\docs\a.txt" this is 8, the start of the name. For several files in C:\docs the
    // folder's NUL is at 7, so the first name also starts at 8.
    ofn->nFileOffset = static_cast<WORD>(chosen.size() == 1 ? nameAt : result.find('\0') + 1);
    const std::size_t dot = path.find_last_of('.');
    // Index just after the dot: in "C:\docs\a.txt" the dot is at 9, which gives 10. A dot before
    // nameAt belongs to a folder and is ignored. Several files leave 0.
    ofn->nFileExtension =
        static_cast<WORD>(chosen.size() == 1 && dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
    if (chosen.size() == 1 && ofn->nFileExtension == 0)
        ofn->nFileExtension = static_cast<WORD>(path.size()); // no extension: the terminator
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        const std::string name = path.substr(nameAt);
        // A long title is cut to fit with its terminator, whereas a path that does not fit fails
        // the call.
        const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    // Back to counting from 1; without filters the caller's index is left alone.
    if (!request.filters.empty())
        ofn->nFilterIndex = static_cast<DWORD>(answer.filterIndex) + 1;
    return true;
}

// Falls back to 96 when there is no screen DC or no positive figure, so ChooseFontA has a usable
// divisor.
int ScreenDpiY() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The prefix that marks an item list as one of the browser's.
constexpr char kPathItem[] = "path:";

} // namespace

namespace platform {

namespace detail {

// True means that the owner has been told and the save must not go on to this target; false means
// nothing was shown. The path comes in as UTF-8 and is converted because the message box takes
// Windows-1252.
bool RefuseNoFileTarget(HWND owner, const std::string& native, const std::string& caption) {
    if (!winfile::IsNoFileOutput(native))
        return false;
    const std::string text = Utf8ToCp1252(native) + TextsOfLanguage().noFile;
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

} // namespace detail

// In these setters exchange hands back the presenter installed before, so the caller can restore
// it later. Setting null returns the decision to Choose.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter) {
    return s_file.exchange(presenter);
}
FontDialogPresenter SetFontDialogPresenter(FontDialogPresenter presenter) {
    return s_font.exchange(presenter);
}
ColorDialogPresenter SetColorDialogPresenter(ColorDialogPresenter presenter) {
    return s_color.exchange(presenter);
}
FolderDialogPresenter SetFolderDialogPresenter(FolderDialogPresenter presenter) {
    return s_folder.exchange(presenter);
}
PrintDialogPresenter SetPrintDialogPresenter(PrintDialogPresenter presenter) {
    return s_print.exchange(presenter);
}

} // namespace platform

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, false) ? TRUE : FALSE;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, true) ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() {
    // Read without being cleared, so it can be asked more than once until the next dialog call on
    // this thread that resets it.
    return t_error;
}

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
    t_error = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Required whatever the flags say, because the presenter is given the array itself and may
    // change it.
    if (!cc->lpCustColors) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // A COLORREF has its colour in the low 24 bits, so the top byte is dropped. Without CC_RGBINIT
    // the dialog starts from black. The presenter works on this copy, and a cancel leaves
    // rgbResult unchanged.
    COLORREF colour = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0x00FFFFFF) : 0;
    const auto presenter = Choose(s_color, &platform::QtColorDialogPresenter, &CancelColor);
    if (!presenter(cc->hwndOwner, colour, cc->lpCustColors))
        return FALSE;
    cc->rgbResult = colour & 0x00FFFFFF;
    return TRUE;
}

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
    t_error = 0;
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!cf->lpLogFont) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // A working copy, written back to lpLogFont only when the presenter accepts. Without
    // CF_INITTOLOGFONTSTRUCT it starts from the default GUI font.
    LOGFONTA font{};
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT)
        font = *cf->lpLogFont;
    else
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // The caller's face name may fill the whole array, so an end is forced before a presenter
    // reads it, and again afterwards in case the presenter filled it.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    COLORREF colour = cf->rgbColors & 0x00FFFFFF;
    const auto presenter = Choose(s_font, &platform::QtFontDialogPresenter, &CancelFont);
    if (!presenter(cf->hwndOwner, cf->Flags, font, colour))
        return FALSE;
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    *cf->lpLogFont = font;
    const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    // iPointSize is in tenths of a point, hence 72 * 10. A height of 16 at 96 dots per inch gives
    // 16 * 720 / 96 = 120, that is 12 points. The sign of lfHeight tells only which height is
    // meant, so it is dropped first.
    cf->iPointSize = MulDiv(height, 720, ScreenDpiY());
    if (cf->Flags & CF_EFFECTS)
        cf->rgbColors = colour & 0x00FFFFFF;
    return TRUE;
}

BOOL PrintDlgA(LPPRINTDLGA pd) {
    t_error = 0;
    if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Zeroed, so without an hDevMode no dmFields bit is set and the request below falls back to
    // the record's own nCopies and Flags.
    DEVMODEA mode{};
    if (pd->hDevMode) {
        const auto* given = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode));
        // A block smaller than the structure would be read past its end. The lock is given back
        // before the call fails.
        if (!given || GlobalSize(pd->hDevMode) < sizeof(DEVMODEA)) {
            if (given)
                GlobalUnlock(pd->hDevMode);
            t_error = CDERR_INITIALIZATION;
            return FALSE;
        }
        mode = *given;
        GlobalUnlock(pd->hDevMode);
    }
    platform::PrintDialogRequest request;
    request.owner = pd->hwndOwner;
    request.flags = pd->Flags;
    // A DEVMODE value counts only when its dmFields bit is set, and then it goes before the
    // record's: dmCopies 3 with nCopies 1 starts the dialog at 3. An nCopies of 0 is raised to 1.
    // Collation follows the same order.
    request.copies = (mode.dmFields & DM_COPIES) && mode.dmCopies > 0 ? mode.dmCopies
                                                                      : static_cast<short>(std::max<WORD>(pd->nCopies, 1));
    request.collate = (mode.dmFields & DM_COLLATE) ? mode.dmCollate == DMCOLLATE_TRUE : (pd->Flags & PD_COLLATE) != 0;
    if ((mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE)
        request.orientation = DMORIENT_LANDSCAPE;

    const auto presenter = Choose(s_print, &platform::QtPrintDialogPresenter, &CancelPrint);
    platform::PrintDialogAnswer answer;
    if (!presenter(request, answer))
        return FALSE;

    // Cleared and used again for the answer, so nothing of the caller's old settings remains. The
    // zeroed last byte also ends a printer name that strncpy had to cut.
    std::memset(&mode, 0, sizeof mode);
    std::strncpy(reinterpret_cast<char*>(mode.dmDeviceName), answer.target.printer.c_str(), CCHDEVICENAME - 1);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_PRINTQUALITY;
    mode.dmOrientation = answer.orientation;
    mode.dmPaperSize = answer.paperSize;
    mode.dmCopies = std::max<short>(answer.copies, 1);
    mode.dmCollate = answer.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    mode.dmPrintQuality = static_cast<short>(answer.dotsPerInch);
    // The caller's block, whose size was checked above, is used again when there is one. A block
    // allocated here is freed if it cannot be locked; otherwise it passes to the caller in
    // hDevMode.
    HGLOBAL block = pd->hDevMode ? pd->hDevMode : GlobalAlloc(GHND, sizeof(DEVMODEA));
    auto* out = block ? static_cast<DEVMODEA*>(GlobalLock(block)) : nullptr;
    if (!out) {
        if (block && block != pd->hDevMode)
            GlobalFree(block);
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    *out = mode;
    GlobalUnlock(block);
    pd->hDevMode = block;
    pd->hDevNames = nullptr;
    // With this flag copies and collation are left to the DEVMODE, and nCopies is 1 so that the
    // caller does not repeat them: three copies give dmCopies 3 and nCopies 1. Without it both
    // hold 3.
    if (pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) {
        pd->nCopies = 1;
        pd->Flags &= ~static_cast<DWORD>(PD_COLLATE);
    } else {
        pd->nCopies = static_cast<WORD>(mode.dmCopies);
        pd->Flags = answer.collate ? (pd->Flags | PD_COLLATE) : (pd->Flags & ~static_cast<DWORD>(PD_COLLATE));
    }
    pd->hDC = nullptr;
    if (pd->Flags & PD_RETURNDC) {
        // Made from the same mode that was stored in hDevMode, so the DC and the returned settings
        // agree.
        pd->hDC = platform::CreatePrinterDC(answer.target, mode);
        if (!pd->hDC) {
            t_error = CDERR_INITIALIZATION;
            return FALSE;
        }
    }
    return TRUE;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi) {
    if (!bi)
        return nullptr;
    std::string folder;
    // The browser starts in the current folder; if that cannot be read, folder stays empty.
    char current[MAX_PATH];
    if (GetCurrentDirectoryA(sizeof current, current) > 0)
        folder = winpath::Resolve(current);
    const auto presenter = Choose(s_folder, &platform::QtFolderDialogPresenter, &CancelFolder);
    if (!presenter(bi->hwndOwner, Bounded(bi->lpszTitle, 4096), folder) || folder.empty())
        return nullptr;
    const std::string path = winpath::FromNative(folder);
    const std::string item = std::string(kPathItem) + path;
    // One item: its 16-bit size, the prefixed path and a NUL. "C:\docs" gives 12 characters with
    // the prefix, so the item takes 2 + 12 + 1 = 15 bytes, and 17 are allocated with the closing
    // zero size.
    const std::size_t itemSize = sizeof(USHORT) + item.size() + 1;
    // The size field has 16 bits and could not state a longer item.
    if (itemSize > 0xFFFF)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(std::malloc(itemSize + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    const auto cb = static_cast<USHORT>(itemSize);
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, item.c_str(), item.size() + 1);
    // An item of size zero ends the list.
    std::memset(bytes + itemSize, 0, sizeof(USHORT));
    if (bi->pszDisplayName) {
        const std::string name = path.substr(NameOffset(path));
        const std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(bi->pszDisplayName, name.data(), n);
        bi->pszDisplayName[n] = '\0';
    }
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// Takes apart the layout written by SHBrowseForFolderA and accepts no other kind of list. path is
// made empty first, so it holds a valid string on the later failures as well; the caller's buffer
// must have room for MAX_PATH characters.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
    if (!pidl || !path)
        return FALSE;
    path[0] = '\0';
    USHORT cb = 0;
    // Copied out bytewise, so the list need not be aligned for a USHORT.
    std::memcpy(&cb, pidl, sizeof cb);
    const std::size_t prefix = sizeof kPathItem - 1;
    // The smallest item has 2 + 5 + 1 = 8 bytes: size, prefix and NUL. The test also keeps the
    // subtraction below from wrapping round.
    if (cb < sizeof(USHORT) + prefix + 1)
        return FALSE;
    const auto* text = reinterpret_cast<const char*>(pidl) + sizeof(USHORT);
    const std::size_t textSize = cb - sizeof(USHORT);
    // The final NUL is checked because the copy below relies on it to end the path.
    if (std::memcmp(text, kPathItem, prefix) != 0 || text[textSize - 1] != '\0')
        return FALSE;
    // For "C:\docs" textSize is 13, so length is 13 - 1 - 5 = 7, and 8 bytes are copied with the
    // terminator.
    const std::size_t length = textSize - 1 - prefix;
    if (length >= MAX_PATH)
        return FALSE;
    std::memcpy(path, text + prefix, length + 1);
    return TRUE;
}

void ILFree(LPITEMIDLIST pidl) {
    // Matches the malloc in SHBrowseForFolderA; null is allowed.
    std::free(pidl);
}
