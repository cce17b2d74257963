/*
 * Starts one of two programs from a fixed subfolder beside the launcher and turns a failed start
 * into a message box. wWinMain loads the strings and registers the window class, then LaunchViewer
 * passes the launcher's folder and ShellExecuteA to LaunchViewerOn, which makes the decisions. The
 * shell's result code drives them: not found moves on to the second program, access denied offers
 * the runtime installer and one more try, and other codes are looked up in a text table. The
 * strings must be loaded before the class is registered, and the class registered before the
 * window is created.
 */
#include "launcher/Launcher.h"

#include "platform/gdi/gdi_types.h"
#include "platform/ui/resources.h"
#include "platform/ui/shellapi.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/ui_language.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/winuser.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/processes.h"
#include "platform/win32/sync.h"

HINSTANCE hInst;
char szTitle[MAX_LOADSTRING];
char szWindowClass[MAX_LOADSTRING];

namespace {

constexpr const char* kCaption = "Kitolu";
constexpr const char* kProgramFolder = "PELLIX";
constexpr const char* kOtherViewer = "DORNIK.EXE";
constexpr const char* kViewer = "VIEWER.EXE";
constexpr const char* kRuntimeInstaller = "vcredist_x86.exe";

// The literal is split after \xE9 because a hex escape takes in every hex digit that follows, and
// the "c" of the next piece is one.
constexpr const char* kRefusedAgain = "Le syst\xE8me d'exploitation a refus\xE9 l'acc\xE8s au fichier sp\xE9"
                                      "cifi\xE9. ";

// Above it a start succeeded; at or below it the value is the shell's error code.
constexpr INT_PTR kStarted = 32;

struct FailureText {
    INT_PTR code;
    const char* text;
};

// SE_ERR_FNF and SE_ERR_ACCESSDENIED have no entry because LaunchViewerOn handles them itself.
// TextOf accepts only arrays of exactly 11 entries, so a new code needs a row in both tables and a
// new bound there.
constexpr FailureText kFailureTexts[] = {
    {0, "The operating system is out of memory or resources."},
    {SE_ERR_PNF, "The specified path was not found. "},
    {SE_ERR_OOM, "There was not enough memory to complete the operation. "},
    {ERROR_BAD_FORMAT, "The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image). "},
    {SE_ERR_SHARE, "A sharing violation occurred. "},
    {SE_ERR_ASSOCINCOMPLETE, "The file name association is incomplete or invalid. "},
    {SE_ERR_DDETIMEOUT, "The DDE transaction could not be completed because the request timed out. "},
    {SE_ERR_DDEFAIL, "The DDE transaction failed. "},
    {SE_ERR_DDEBUSY, "The Dynamic Data Exchange (DDE) transaction could not be completed because other DDE "
                     "transactions were being processed. "},
    {SE_ERR_NOASSOC, "There is no application associated with the given file name extension. This error will "
                     "also be returned if you attempt to print a file that is not printable. "},
    {SE_ERR_DLLNOTFOUND, "The specified dynamic-link library (DLL) was not found. "},
};

constexpr FailureText kFrenchFailureTexts[] = {
    {0, "Le syst\xE8me d'exploitation n'a plus assez de m\xE9moire ou de ressources."},
    {SE_ERR_PNF, "Le chemin d'acc\xE8s sp\xE9"
                 "cifi\xE9 est introuvable. "},
    {SE_ERR_OOM, "La m\xE9moire est insuffisante pour terminer l'op\xE9ration. "},
    {ERROR_BAD_FORMAT, "Le fichier .exe n'est pas valide (fichier .exe non Win32 ou image .exe endommag\xE9"
                       "e). "},
    {SE_ERR_SHARE, "Une violation de partage s'est produite. "},
    {SE_ERR_ASSOCINCOMPLETE, "L'association du nom de fichier est incompl\xE8te ou non valide. "},
    {SE_ERR_DDETIMEOUT, "La transaction DDE n'a pas pu aboutir : le d\xE9lai de la demande a expir\xE9. "},
    {SE_ERR_DDEFAIL, "La transaction DDE a \xE9"
                     "chou\xE9. "},
    {SE_ERR_DDEBUSY,
     "La transaction DDE n'a pas pu aboutir : d'autres transactions DDE \xE9taient en cours. "},
    {SE_ERR_NOASSOC, "Aucune application n'est associ\xE9"
                     "e \xE0 l'extension de ce nom de fichier. Cette erreur "
                     "survient aussi quand on imprime un fichier qui ne peut pas l'\xEAtre. "},
    {SE_ERR_DLLNOTFOUND, "La biblioth\xE8que de liens dynamiques (DLL) sp\xE9"
                         "cifi\xE9"
                         "e est introuvable. "},
};

// The first matching row wins; a code without a row gives nullptr, which callers must test before
// showing a box.
const char* TextOf(const FailureText (&table)[11], INT_PTR code) {
    for (const FailureText& entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

// Each box speaks one language, its buttons included.
int Box(HWND hWnd, const char* text, UINT type, const char* language) {
    // Set ahead of the call so that it applies to the box about to go up.
    platform::SetUiLanguage(language);
    return MessageBoxA(hWnd, text, kCaption, type);
}

// The disc's program folder and the opener, for one pass.
struct Disc {
    std::string programFolder; // Windows form, "...\PELLIX"
    // Called without a null check, so a Disc must be given a valid function.
    launcher::OpenProgram open;

    // With programFolder "D:\PELLIX" and program "VIEWER.EXE" this opens "D:\PELLIX\VIEWER.EXE"
    // with "D:\PELLIX" as its working folder. The HINSTANCE returned is a status number, not a
    // handle, hence the cast.
    INT_PTR Open(HWND owner, const char* program) const {
        const std::string file = programFolder + "\\" + program;
        return reinterpret_cast<INT_PTR>(
            open(owner, "open", file.c_str(), nullptr, programFolder.c_str(), SW_SHOWNORMAL));
    }
};

// Shows nothing for a code the English table does not hold.
void ShowFailure(HWND hWnd, INT_PTR code) {
    if (const char* text = launcher::StartFailureText(code))
        Box(hWnd, text, MB_OK, "en");
}

// A refused start: the runtime files are taken to be missing. On Yes the installer runs to its end and the
// program is opened once more; a second failure is said, so a Yes never ends in silence.
void OfferRuntimeInstaller(HWND hWnd, const Disc& disc, const char* program) {
    const int answer = Box(hWnd, "Fichiers système manquants \n\n Voulez-vous les installer ?"_cp1252,
                           MB_ICONWARNING | MB_YESNO, "fr");
    if (answer != IDYES)
        return;
    // Blocks until the installer ends. If it could not be started the call returns at once, and
    // the program is still tried again.
    RunRuntimeInstaller(disc.programFolder);
    const INT_PTR r = disc.Open(hWnd, program);
    // Tested before the general case because access denied also lies below kStarted and has no row
    // in the table. It does not lead to a second offer, so the sequence cannot loop.
    if (r == SE_ERR_ACCESSDENIED)
        Box(hWnd, kRefusedAgain, MB_OK, "fr");
    else if (r <= kStarted)
        if (const char* text = launcher::FrenchStartFailureText(r))
            Box(hWnd, text, MB_OK, "fr");
}

} // namespace

int wWinMain(HINSTANCE hInstance, HINSTANCE, wchar_t*, int nCmdShow) {
    LoadStringA(hInstance, IDS_APP_TITLE, szTitle, MAX_LOADSTRING);
    LoadStringA(hInstance, IDC_KITOLU, szWindowClass, MAX_LOADSTRING);
    // The result is not looked at here; without the class, CreateWindowA fails in LaunchViewerOn
    // and the launch ends there.
    RegisterLauncherClass(hInstance);
    return LaunchViewer(hInstance, nCmdShow);
}

ATOM RegisterLauncherClass(HINSTANCE hInstance) {
    // Zeroed so that the members not set below, such as the extra byte counts, are 0.
    WNDCLASSEXA wcex{};
    wcex.cbSize = sizeof(WNDCLASSEXA);
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = LauncherWndProc;
    wcex.hInstance = hInstance;
    wcex.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_KITOLU));
    wcex.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Win32 takes a system colour as a brush when it is given as the index plus one, so that index
    // 0 is not mistaken for a null brush.
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
    // The same number names the class-name string and this menu; they do not clash because
    // resources are told apart by type as well.
    wcex.lpszMenuName = MAKEINTRESOURCEA(IDC_KITOLU);
    wcex.lpszClassName = szWindowClass;
    wcex.hIconSm = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_SMALL));
    return RegisterClassExA(&wcex);
}

LRESULT CALLBACK LauncherWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty BeginPaint and EndPaint pair validates the window's update region; without it
        // Windows would keep sending WM_PAINT.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}

void RunRuntimeInstaller(const std::string& programFolder) {
    const std::string installer = programFolder + "\\" + kRuntimeInstaller;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // The full path is given as the application name, so no search through folders takes place.
    if (!CreateProcessA(installer.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return;
    // The second start in OfferRuntimeInstaller relies on the files being installed, so there is
    // no time limit. The hidden window handles no messages meanwhile.
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Both handles belong to the caller of CreateProcessA; closing them does not affect the
    // process.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

int LaunchViewer(HINSTANCE hInstance, int nCmdShow) {
    return launcher::LaunchViewerOn(hInstance, nCmdShow, launcher::LauncherFolder(), &ShellExecuteA);
}

namespace launcher {

std::string LauncherFolder() {
    char path[4 * MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A result equal to the buffer size means the path was cut, and a cut path would name a wrong
    // folder, so it counts as having none.
    if (length == 0 || length >= sizeof path)
        return {};
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of('\\');
    // The backslash itself is dropped: "D:\Start.exe" gives "D:", to which LaunchViewerOn adds
    // "\PELLIX".
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

const char* StartFailureText(INT_PTR code) {
    return TextOf(kFailureTexts, code);
}

const char* FrenchStartFailureText(INT_PTR code) {
    return TextOf(kFrenchFailureTexts, code);
}

// Expects the window class to be registered and szTitle and szWindowClass to be loaded. The return
// value does not tell whether a program was started.
int LaunchViewerOn(HINSTANCE hInstance, int nCmdShow, const std::string& discFolder, OpenProgram open) {
    hInst = hInstance;
    HWND hWnd = CreateWindowA(szWindowClass, szTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                              hInstance, nullptr);
    // Without a window the launch stops before any program is tried.
    if (!hWnd)
        return 0;
    // Never shown: the window only owns the message boxes.
    (void)nCmdShow;
    ShowWindow(hWnd, SW_HIDE);
    UpdateWindow(hWnd);

    if (discFolder.empty()) {
        // The launcher's own folder has no name to start anything from.
        ShowFailure(hWnd, SE_ERR_PNF);
        return 0;
    }
    const Disc disc{discFolder + "\\" + kProgramFolder, open};
    const INT_PTR r = disc.Open(hWnd, kOtherViewer);
    // A result of 42 means started, whereas 5, access denied, falls through to the cases below.
    if (r > kStarted)
        return 0;
    // Only a missing first program leads to the second one. If the first exists but fails
    // otherwise, that failure is handled for it and kViewer is not tried.
    if (r == SE_ERR_FNF) {
        const INT_PTR r2 = disc.Open(hWnd, kViewer);
        if (r2 > kStarted)
            return 0;
        // Neither program is there, so this case has its own text instead of a table lookup.
        if (r2 == SE_ERR_FNF)
            Box(hWnd, "Pellix n'exsite pas", MB_OK, "fr");
        else if (r2 == SE_ERR_ACCESSDENIED)
            OfferRuntimeInstaller(hWnd, disc, kViewer);
        else
            ShowFailure(hWnd, r2);
        return 0;
    }
    if (r == SE_ERR_ACCESSDENIED) {
        // The retry after the installer must open the program that was refused, so its name is
        // passed along.
        OfferRuntimeInstaller(hWnd, disc, kOtherViewer);
        return 0;
    }
    ShowFailure(hWnd, r);
    return 0;
}

} // namespace launcher
