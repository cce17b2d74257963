/*
 * Runs an application object from start-up to exit. AfxRunApplication fills in the instance,
 * command line and title, calls InitApplication and InitInstance, then Run, whose loop alternates
 * OnIdle with PumpMessage until GetMessage ends it. PumpMessage leaves each message in m_msgCur,
 * which Run reads to decide on idle work and ExitInstance reads for the exit code. Two atomic
 * pointers remember the first application made and the one running. Command-line text becomes a
 * CCommandLineInfo, which ProcessShellCommand acts on through the first document template.
 */
#include "platform/mfc/CWinApp.h"

#include <atomic>
#include <cstring>

#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxres.h"

namespace {

// Taken by the first constructor that finds it empty. When that object dies the slot stays empty
// until another application is constructed; one that already exists does not move up.
std::atomic<CWinApp*> s_firstApp{nullptr};
std::atomic<CWinApp*> s_runningApp{nullptr};

// Messages that do not end idle time: the mouse resting, paints and timers would call OnIdle forever.
bool IsIdleMessage(const MSG& msg) {
    return msg.message != WM_MOUSEMOVE && msg.message != WM_PAINT && msg.message != WM_TIMER &&
           msg.message != WM_IDLEUPDATECMDUI;
}

} // namespace

namespace platform {

CWinApp* FrameworkApp() {
    CWinApp* running = s_runningApp.load();
    return running ? running : s_firstApp.load();
}

// Compare-and-exchange changes a slot only while it holds the expected value, so a second
// application cannot displace the first, and destroying one leaves pointers to another alone.
void NoteApp(CWinApp* app, bool alive) {
    if (alive) {
        CWinApp* none = nullptr;
        s_firstApp.compare_exchange_strong(none, app);
        return;
    }
    CWinApp* expected = app;
    s_firstApp.compare_exchange_strong(expected, nullptr);
    // A failed exchange writes the value it found into expected, so it must be set to app again
    // before the next comparison.
    expected = app;
    s_runningApp.compare_exchange_strong(expected, nullptr);
}

} // namespace platform

// Flags arrive without their '-' or '/', and unknown ones are ignored. The first plain parameter
// becomes the file name and turns FileNew into FileOpen; later ones are dropped.
void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL) {
    if (!pszParam)
        return;
    if (bFlag) {
        if (std::strcmp(pszParam, "Embedding") == 0 || std::strcmp(pszParam, "embedding") == 0)
            m_bRunEmbedded = TRUE;
        else if (std::strcmp(pszParam, "Automation") == 0 || std::strcmp(pszParam, "automation") == 0)
            m_bRunAutomated = TRUE;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::~CWinApp() {
    for (CDocTemplate* tmpl : m_templates)
        delete tmpl;
    m_templates.clear();
    // An application made later in the same module may have taken the slot, so it is cleared only
    // while it still names this object.
    if (m_moduleApp && *m_moduleApp == this)
        *m_moduleApp = nullptr;
    platform::NoteApp(this, false);
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    // The wParam of WM_QUIT is the code given to PostQuitMessage. If start-up fails before a
    // message was pumped, m_msgCur is still zeroed and the code is 0.
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate)
        m_templates.push_back(pTemplate);
}

// Splits everything before reporting anything, because ParseParam is told which parameter is last.
// The line "my file.txt" -Embedding gives ("my file.txt", FALSE, FALSE), then ("Embedding", TRUE,
// TRUE).
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    if (!m_lpCmdLine)
        return;
    // Parameters separated by blanks, a quoted one taken whole.
    const char* p = m_lpCmdLine;
    std::vector<std::string> params;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string param;
        // A quote counts only at the start of a parameter. Without a closing quote the rest of the
        // line is taken, and an empty pair gives an empty parameter.
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                param += *p;
            if (*p == '"')
                ++p;
        } else {
            for (; *p && *p != ' ' && *p != '\t'; ++p)
                param += *p;
        }
        params.push_back(param);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& param = params[i];
        const bool flag = !param.empty() && (param[0] == '-' || param[0] == '/');
        rCmdInfo.ParseParam(flag ? param.c_str() + 1 : param.c_str(), flag ? TRUE : FALSE,
                            i + 1 == params.size() ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Routed as a command first, so a message map entry can replace the handler. Success is
        // judged by whether a main window exists afterwards.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) && m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinApp::OnFileNew() {
    if (CDocTemplate* tmpl = GetFirstDocTemplate())
        tmpl->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
    CDocTemplate* tmpl = GetFirstDocTemplate();
    return tmpl ? tmpl->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnFilePrintSetup() {}

void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    // Points into m_strRegistryKey's own buffer, so it must be set again whenever that string
    // changes.
    m_pszRegistryKey = m_strRegistryKey;
    // The profile is named after the application, as the user profile's key says.
    if (!m_pszProfileName)
        m_pszProfileName = m_pszAppName;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_nMaxMRU = nMaxMRU;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg)
        return FALSE;
    const HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    HWND hwnd = pMsg->hwnd;
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(pMsg))
                return TRUE;
        // Going on to the last call would offer the main window the same message a second time.
        if (hwnd == main)
            return FALSE;
        hwnd = ::GetParent(hwnd);
    }
    // A message for a window outside the main one (a modeless dialog, a thread message) still lets the main
    // window translate its accelerators.
    return m_pMainWnd && m_pMainWnd->GetSafeHwnd() ? m_pMainWnd->PreTranslateMessage(pMsg) : FALSE;
}

BOOL CWinApp::PumpMessage() {
    // GetMessage returns 0 for WM_QUIT and -1 on failure; either ends the loop.
    if (::GetMessageA(&m_msgCur, nullptr, 0, 0) <= 0)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

// Run makes two calls in a quiet spell: count 0 asks for another, count 1 drops the temporary
// wrappers and stops. Pointers to such wrappers must not be kept across idle time.
BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        if (m_pMainWnd && ::IsWindowVisible(m_pMainWnd->GetSafeHwnd()))
            ::SendMessageA(m_pMainWnd->GetSafeHwnd(), WM_IDLEUPDATECMDUI, TRUE, 0);
    } else if (lCount == 1) {
        CWnd::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    return lCount < 1 ? TRUE : FALSE;
}

int CWinApp::Run() {
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        // PM_NOREMOVE only looks, leaving the message for PumpMessage. The queue is checked before
        // each idle step, so a waiting message is never held up by more than one step.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            // Once idle work is done the queue may be empty here, and GetMessage then blocks until
            // something arrives.
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int AfxRunApplication(CWinApp* pApp, HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (!pApp)
        return -1;
    // Recorded before the virtual start-up calls, so FrameworkApp already returns this application
    // while InitInstance makes frames and documents.
    s_runningApp.store(pApp);
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    if (!pApp->m_pszAppName) {
        // The application's title string names it when its constructor did not.
        static char title[256];
        // The buffer is static because m_pszAppName keeps pointing at it after this function
        // returns.
        if (::LoadStringA(hInstance, AFX_IDS_APP_TITLE, title, static_cast<int>(sizeof title)) > 0)
            pApp->m_pszAppName = title;
    }
    int result;
    // InitInstance is skipped if InitApplication fails. ExitInstance is called here on failure,
    // since Run, which otherwise calls it, never starts.
    if (!pApp->InitApplication() || !pApp->InitInstance()) {
        if (pApp->m_pMainWnd && ::IsWindow(pApp->m_pMainWnd->GetSafeHwnd()))
            pApp->m_pMainWnd->DestroyWindow();
        result = pApp->ExitInstance();
    } else {
        result = pApp->Run();
    }
    // pApp is only compared here, not dereferenced, and a slot that names another application by
    // now is left alone.
    CWinApp* expected = pApp;
    s_runningApp.compare_exchange_strong(expected, nullptr);
    return result;
}
