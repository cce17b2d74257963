#pragma once
// The common dialogs: colour, font, open and save file, and the shell's folder browser. Each hands its
// question to a presenter: unless a test installs its own, a person answers it in Qt's dialog when one can
// be shown, and otherwise (off-screen, no display) it answers as a person pressing Cancel would, with a
// line on the standard error. Paths are shown to the person in native form and come back in Windows form.
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/print.h"
#include "platform/platform_api.h"
#include "platform/ui/winuser.h"
#include "platform/win32/global_memory.h"

// ---- colour ----
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ANYCOLOR 0x00000100
#define CC_SOLIDCOLOR 0x00000080

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours, read and written back
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA, CHOOSECOLOR, *LPCHOOSECOLOR;

// ---- font ----
#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define CF_NOVECTORFONTS 0x00000800
#define CF_FORCEFONTEXIST 0x00010000
#define CF_TTONLY 0x00040000
#define CF_NOSCRIPTSEL 0x00800000

typedef struct tagCHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONTA lpLogFont;
    INT iPointSize; // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    WORD reserved;
    INT nSizeMin;
    INT nSizeMax;
} CHOOSEFONTA, *LPCHOOSEFONTA, CHOOSEFONT, *LPCHOOSEFONT;

// ---- files ----
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of description and patterns ("*.jpg;*.jpeg"), each NUL-ended, then a NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPSTR lpstrFile;    // in: the proposed name; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the file name alone
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt; // appended (after a '.') to a name typed without an extension
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAMEA, *LPOPENFILENAMEA, OPENFILENAME, *LPOPENFILENAME;

// ---- print ----
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_RETURNDC 0x00000100
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

typedef struct tagPDA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // a DEVMODEA: in, the settings to start from (may be null); out, the chosen ones
    HGLOBAL hDevNames; // not used: always null on return
    HDC hDC;           // out with PD_RETURNDC: a printer DC for the chosen printer or file
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
} PRINTDLGA, *LPPRINTDLGA, PRINTDLG, *LPPRINTDLG;

// CommDlgExtendedError's codes.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

// TRUE when the person chose; FALSE for Cancel, or for a fault that CommDlgExtendedError names (0 for
// Cancel). ChooseColor: rgbResult (the initial colour with CC_RGBINIT) and the custom colours.
PLATFORM_API BOOL ChooseColorA(LPCHOOSECOLORA cc);
// ChooseFont: *lpLogFont (the initial font with CF_INITTOLOGFONTSTRUCT; heights in pixels of the screen),
// iPointSize, and rgbColors with CF_EFFECTS.
PLATFORM_API BOOL ChooseFontA(LPCHOOSEFONTA cf);
// The chosen path into lpstrFile (FNERR_BUFFERTOOSMALL when it does not fit: the first two bytes then
// hold the size needed), nFileOffset and nFileExtension, the name into lpstrFileTitle, nFilterIndex. A save
// with OFN_OVERWRITEPROMPT asks before replacing an existing file ("No" asks for another name); one with
// OFN_FILEMUSTEXIST refuses a file that does not exist.
PLATFORM_API BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
PLATFORM_API BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
// The chosen settings into a device mode (a new block when hDevMode was null, which the caller frees with
// GlobalFree), and with PD_RETURNDC a printer DC (the caller deletes it). With PD_USEDEVMODECOPIESANDCOLLATE
// the copies and collation go into the device mode and nCopies is 1. The chosen printer may be a PDF file.
PLATFORM_API BOOL PrintDlgA(LPPRINTDLGA pd);
// The calling thread's last common dialog fault, 0 after a success or a Cancel.
PLATFORM_API DWORD CommDlgExtendedError();

// ---- the folder browser ----
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

// An item identifier list: items of cb bytes (cb counting itself) ended by an item of cb 0. The browser's
// lists hold one item, the folder's path in Windows form.
#pragma pack(push, 1)
typedef struct _SHITEMID {
    USHORT cb;
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
#pragma pack(pop)
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef struct _browseinfoA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName; // MAX_PATH characters: the chosen folder's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn; // never called (see SHBrowseForFolderA)
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *LPBROWSEINFOA, BROWSEINFO, *LPBROWSEINFO;

// The folder the person chose, as an item list freed by ILFree (or CoTaskMemFree); nullptr for Cancel.
// The browser is the desktop's folder dialog, with no window of ours inside it: lpfn is never called (no
// BFFM_INITIALIZED or BFFM_SELCHANGED), so whatever a caller checks of the folder (that it exists, that it
// may be created) it checks on the returned path, after the browser has closed.
PLATFORM_API LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi);
// The path of a browser's item list, at most MAX_PATH characters with the terminator; FALSE for a list that
// is not one of the browser's or a path that does not fit.
PLATFORM_API BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);
PLATFORM_API void ILFree(LPITEMIDLIST pidl);

#define ChooseColor ChooseColorA
#define ChooseFont ChooseFontA
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define PrintDlg PrintDlgA
#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA

namespace platform {

// What each presenter is asked, and answers. Texts are Windows-1252; paths are native.
struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;
    std::string title;
    // (description, patterns separated by ';'), in order.
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 0; // 0-based
    std::string initialFolder;
    std::string fileName; // proposed
    bool multiSelect = false;
};
struct FileDialogAnswer {
    std::vector<std::string> paths;
    int filterIndex = 0;
};
// True with at least one path when the person chose.
using FileDialogPresenter = bool (*)(const FileDialogRequest& request, FileDialogAnswer& answer);
// font: in the initial font, out the chosen one (lfHeight negative, in pixels of the screen); colour: in
// and out when the dialog shows effects.
using FontDialogPresenter = bool (*)(HWND owner, DWORD flags, LOGFONTA& font, COLORREF& colour);
// colour in and out; custom: the 16 custom colours, in and out.
using ColorDialogPresenter = bool (*)(HWND owner, COLORREF& colour, COLORREF* custom);
// folder: in the folder to start from (may be empty), out the chosen one.
using FolderDialogPresenter = bool (*)(HWND owner, const std::string& title, std::string& folder);

struct PrintDialogRequest {
    HWND owner = nullptr;
    DWORD flags = 0; // PD_ flags: what the dialog offers
    short copies = 1;
    bool collate = false;
    short orientation = DMORIENT_PORTRAIT;
};
struct PrintDialogAnswer {
    PrintTarget target;
    short copies = 1;
    bool collate = false;
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_A4;
    int dotsPerInch = 300;
};
using PrintDialogPresenter = bool (*)(const PrintDialogRequest& request, PrintDialogAnswer& answer);

// Each installs the presenter of every later dialog of its kind, process-wide, and returns the one it
// replaces; nullptr puts the default back.
PLATFORM_API FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);
PLATFORM_API FontDialogPresenter SetFontDialogPresenter(FontDialogPresenter presenter);
PLATFORM_API ColorDialogPresenter SetColorDialogPresenter(ColorDialogPresenter presenter);
PLATFORM_API FolderDialogPresenter SetFolderDialogPresenter(FolderDialogPresenter presenter);
PLATFORM_API PrintDialogPresenter SetPrintDialogPresenter(PrintDialogPresenter presenter);

// Qt's dialogs (on the GUI thread, the caller waiting when it is another thread).
PLATFORM_API bool QtFileDialogPresenter(const FileDialogRequest& request, FileDialogAnswer& answer);
PLATFORM_API bool QtFontDialogPresenter(HWND owner, DWORD flags, LOGFONTA& font, COLORREF& colour);
PLATFORM_API bool QtColorDialogPresenter(HWND owner, COLORREF& colour, COLORREF* custom);
PLATFORM_API bool QtFolderDialogPresenter(HWND owner, const std::string& title, std::string& folder);
PLATFORM_API bool QtPrintDialogPresenter(const PrintDialogRequest& request, PrintDialogAnswer& answer);

} // namespace platform
