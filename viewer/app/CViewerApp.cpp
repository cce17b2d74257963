#include "viewer/app/CViewerApp.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/cDir.h"
#include "pixels/ModuleLanguage.h"
#include "platform/com/objbase.h"
#include "platform/gdi/dc.h"
#include "platform/heap_pages.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/mfc/afxres.h"
#include "platform/ui/monitors.h"
#include "platform/ui/ui_language.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "platform/win32/sync.h"
#include "viewer/app/CAboutDlg.h"
#include "viewer/app/CMainPicture.h"
#include "viewer/app/CViewerDoc.h"
#include "viewer/app/resources/resource_ids.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/ViewerProduct.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace {

// What the start takes of the heap before the main window shows is a few megabytes; the rest of this stays
// untouched until used.
constexpr std::size_t kStartUpHeapBytes = std::size_t{16} << 20;

std::string ProgramFolderOfProcess() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path())
        return {};
    const std::unique_ptr<char[]> parent(cDir().GetParentDir(winpath::FromNative(self.string()).c_str()));
    return parent ? std::string(parent.get()) : std::string();
}

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    if (!GetWindowsDirectoryA(folder, sizeof folder) || !folder[0])
        return "C:\\WINDOWS";
    return folder;
}

} // namespace

void CViewerCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL) {
    if (bFlag || !pszParam || !*pszParam || !m_strDiscFolder.IsEmpty())
        return;
    // Made absolute now: the start changes the current folder before it opens the disc.
    char folder[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(pszParam, sizeof folder, folder, nullptr);
    if (length > 0 && length < sizeof folder && cDir().IsDirectory(folder))
        m_strDiscFolder = folder;
}

BEGIN_MESSAGE_MAP(CViewerApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

CViewerApp::CViewerApp() : m_discFolder("..\\") {}

CViewerApp::~CViewerApp() {
    ReleaseProcessObjects();
}

void CViewerApp::ReleaseProcessObjects() {
    // Once, at the end of the run: by static destruction the globals may already be gone.
    if (m_released)
        return;
    m_released = true;
    CloseSplash();
    // The settings are written when their store goes, and that may log: the log closes last.
    delete gSettings;
    gSettings = nullptr;
    gDictionary.Clear();
    gDicomDirPatients = nullptr;
    gDicomDir.FreeRecords();
    gLogFile.Close();
    if (m_instanceMutex) {
        CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
    }
}

UINT CViewerApp::TemplateIdOf(int language) {
    return language == 2 ? IDR_MAINFRAME_EN : language == 3 ? IDR_MAINFRAME_ES : IDR_MAINFRAME;
}

std::string CViewerApp::CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        // A native absolute path in Windows form, so that its leading '/' does not read as a flag.
        line += '"';
        line += argv[i][0] == '/' ? winpath::FromNative(argv[i]) : std::string(argv[i]);
        line += '"';
    }
    return line;
}

std::string CViewerApp::TextWithFirstBreak(const char* key) {
    std::string text = static_cast<const char*>(gLangFile.GetText(key));
    if (const std::size_t at = text.find("\\n"); at != std::string::npos)
        text.replace(at, 2, "\n");
    return text;
}

BOOL CViewerApp::InitApplication() {
    return CWinApp::InitApplication();
}

int CViewerApp::GetScreenBitsPerPixel() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

void CViewerApp::CloseSplash() {
    if (!m_splash)
        return;
    if (m_splash->GetSafeHwnd()) {
        m_splash->ShowWindow(SW_HIDE);
        m_splash->DestroyWindow();
    }
    m_splash.reset();
}

BOOL CViewerApp::FailStart(ViewerStartStatus status, const char* key) {
    m_startStatus = status;
    if (key)
        AfxMessageBox(TextWithFirstBreak(key).c_str(), MB_OK);
    CloseSplash();
    return FALSE;
}

std::string CViewerApp::GetProgramFolder() {
    return ProgramFolderOfProcess();
}

bool CViewerApp::EnterProgramFolder() {
    const std::string folder = GetProgramFolder();
    return !folder.empty() && SetCurrentDirectoryA(folder.c_str());
}

BOOL CViewerApp::InitInstance() {
    // The frame, its lists and their widgets are some thousands of small objects made at once.
    platform::GrowHeapOnLargePages(kStartUpHeapBytes);
    CViewerCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!cmdInfo.m_strDiscFolder.IsEmpty()) {
        m_discFolder = static_cast<const char*>(cmdInfo.m_strDiscFolder);
        if (m_discFolder.back() != '\\' && m_discFolder.back() != '/')
            m_discFolder += '\\';
    }

    // The program's folder first: the language files, like everything else the start reads of the program,
    // lie beside it whatever folder the viewer was started from.
    const bool inProgramFolder = EnterProgramFolder();
    // The dictionary lies there too: it is read while the splash and the language are made, and the load
    // below waits for it.
    if (inProgramFolder)
        gDictionary.LoadInBackground();

    gUiLanguage = ReadLanguageCode("..\\Pellix\\Language.lang");
    gLangFile.Load((std::string("..\\Pellix\\") + LanguageFileName(gUiLanguage)).c_str());
    // Message box buttons and the file choosers speak the same language.
    platform::SetUiLanguage(LanguageTag(gUiLanguage));
    // The program's own copy of the pixel pipeline formats the overlay texts of the images it reads (the
    // sex letters) in the interface's language too.
    gModuleLanguage = gUiLanguage;

    m_splash = std::make_unique<CMainPicture>();
    if (m_splash->Create(IDD_SPLASH)) {
        m_splash->ShowWindow(SW_SHOW);
        m_splash->UpdateWindow();
    }

    m_instanceMutex = CreateMutexA(nullptr, FALSE, kInstanceMutex);
    if (m_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
        return FailStart(kStartSecondInstance, "MsgGaldric_InstanceExist");
    }

    if (!inProgramFolder)
        return FailStart(kStartNoProgramFolder, "Msgkx_Sorvella_error_application_launch");

    const std::string windows = WindowsFolder();
    gLogFile.Open((windows + "\\" + kLogName).c_str(), 0, 0);
    gSettings = new CSettings((windows + "\\" + kSettingsName).c_str());

    if (!gDictionary.Load()) {
        gLogFile.LOG_fn_Write("we can not load the dictionary");
        return FailStart(kStartNoDictionary, "MsgGaldric_DicNotFound");
    }

    gDicomDirPatients = gDicomDir.LoadDicomDir(m_discFolder.c_str());
    if (!gDicomDirPatients) {
        ::MessageBoxA(m_splash ? m_splash->GetSafeHwnd() : nullptr,
                      gLangFile.GetText("MsgCadmorWritThread_CDnoDICOM"),
                      gLangFile.GetText("MsgGaldricMainFram_ViewerKX"), MB_OK | MB_ICONEXCLAMATION);
        return FailStart(kStartNoDicomDir, nullptr);
    }
    gDicomDir.AddNonDicomFiles("NOTDICOM", m_discFolder.c_str());

    // The main frame cannot be made without a window preset; say why (no file, or a file without one)
    // rather than end without a word.
    if (const char* key = CMainFrame::PresetsFaultKey(kPresetsName))
        return FailStart(kStartNoPresets, key);

    CString key;
    key.Format("Viewer %s ", ProductName);
    SetRegistryKey(key);
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(TemplateIdOf(gUiLanguage), RUNTIME_CLASS(CViewerDoc),
                                          RUNTIME_CLASS(ViewerMainFrame), RUNTIME_CLASS(CViewerView)));
    // The disc folder was the one parameter taken: what the template is asked for is always a new document.
    CCommandLineInfo newDocument;
    if (!ProcessShellCommand(newDocument) || !m_pMainWnd)
        return FailStart(kStartNoMainWindow, "MsgGaldric_MainWindowNotCreated");
    // The tree's choice reaches the viewports through the series loader.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        frame->SetItemLoader([](HTREEITEM item) {
            if (gListTree)
                gListTree->LoadItemIntoViewports(item);
        });

    CloseSplash();
    CString title;
    title.Format("Viewer %s ", ProductName);
    m_pMainWnd->SetWindowText(title);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->ShowWindow(m_nCmdShow);
    m_pMainWnd->UpdateWindow();
    // Maximised, and restored to the whole work area as well: the viewer is meant to fill the screen, and
    // where no window manager maximises windows this is what does it.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(m_pMainWnd->GetSafeHwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& work = monitor.rcWork;
        m_pMainWnd->MoveWindow(work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
    }
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);

    const int bytes = GetScreenBitsPerPixel() / 8;
    if (bytes < 2 || bytes > 4)
        return FailStart(kStartColourDepth, "MsgGaldric_CantVisualizImages");
    return TRUE;
}

int CViewerApp::ExitInstance() {
    const int loop = CWinApp::ExitInstance();
    // The controls are gone with the main window: their module ends now, while the platform it calls is
    // whole, not at process exit after the static objects.
    CoFreeUnusedLibraries();
    // Here rather than at static destruction, where the log may already be gone.
    ReleaseProcessObjects();
    return m_startStatus != kStartOk ? m_startStatus : loop;
}

BOOL CViewerApp::PreTranslateMessage(MSG* pMsg) {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (frame)
        frame->BeginFilteredMessage();
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_MOUSEWHEEL) && m_pMainWnd &&
        m_pMainWnd->GetSafeHwnd()) {
        if (frame && pMsg->message == WM_MOUSEWHEEL)
            frame->SendFilteredWheel(pMsg->wParam, pMsg->lParam);
        else
            m_pMainWnd->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

void CViewerApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
