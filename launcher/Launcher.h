#pragma once
// The disc's launcher `Start`: from the root of the disc it starts the viewer program of the disc's folder
// "PELLIX" (another viewer, "DORNIK.EXE", when the disc has it, else "VIEWER.EXE") with that folder as its
// working folder, and ends at once, leaving the viewer running. A refused start offers the runtime
// installer; other failures are explained in a message box owned by a hidden window. The exit code is
// always 0.
//
// The programs are named by their full path inside the launcher's own folder, never by a bare name that
// the current folder or the PATH could resolve to another program.
#include <string>

#include "platform/ui/ui_types.h"
#include "platform/ui/window_types.h"

// Resources of the program: the window title and class name (strings), its icons and its menu.
#define IDS_APP_TITLE 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDI_KITOLU 107
#define IDI_SMALL 108
#define IDC_KITOLU 109

#define MAX_LOADSTRING 100

// The window title (string 103) and class name (string 109), and the program's instance.
extern HINSTANCE hInst;
extern char szTitle[MAX_LOADSTRING];
extern char szWindowClass[MAX_LOADSTRING];

// The program's entry: loads the two strings, registers the class and returns what LaunchViewer returns.
// The command line is not used.
int wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, wchar_t* lpCmdLine, int nCmdShow);
// Registers the window class of the hidden window, named by string 109.
ATOM RegisterLauncherClass(HINSTANCE hInstance);
// The hidden window's procedure: it draws nothing and ends the message loop when destroyed.
LRESULT CALLBACK LauncherWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The decision sequence on the disc the launcher sits on; 0 on every path.
int LaunchViewer(HINSTANCE hInstance, int nCmdShow);
// Starts the disc's runtime installer and waits for its end; a failure to start it is not reported.
void RunRuntimeInstaller(const std::string& programFolder);

namespace launcher {

// How a program is opened: the shell's open (ShellExecuteA), whose result is above 32 on success, else the
// shell's error code.
using OpenProgram = HINSTANCE (*)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                  INT show);

// The root of the disc: the folder of the launcher's own file (Windows form); empty when it has no name.
std::string LauncherFolder();

// LaunchViewer on the disc whose root is discFolder (Windows form; empty: no disc can be found), programs
// opened through `open`.
int LaunchViewerOn(HINSTANCE hInstance, int nCmdShow, const std::string& discFolder, OpenProgram open);

// The message box text of a start's failure code, nullptr for a code without one.
const char* StartFailureText(INT_PTR code);
// The same in French (Windows-1252), for the start that follows a Yes to the French installer question: a
// person who answered in French reads the cause in French.
const char* FrenchStartFailureText(INT_PTR code);

} // namespace launcher
