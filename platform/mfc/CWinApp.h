#pragma once
// The class library's application object: one per module, made at namespace scope. AfxWinMain runs it:
// InitInstance (the program's start-up; FALSE ends it), then Run, the message loop on the thread's queue
// (Qt's own event loop underneath), which calls OnIdle when the queue is empty and ExitInstance after
// WM_QUIT. Commands no view, document or frame handles reach the application last.
#include <memory>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"

class CDocTemplate;
class CDocument;

// What the command line asks the application to do first.
class PLATFORM_API CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    // One parameter of the command line; a flag begins with '-' or '/'.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

class CWinApp;

namespace platform {
namespace detail {
// This module's application object (one per module, as each module of the original had its own).
inline CWinApp*& ThisModuleApp() {
    static CWinApp* app = nullptr;
    return app;
}
} // namespace detail

// The application whose frames the class library's own code serves: the one running the message loop, or
// else the first made. Frames, documents and templates route commands to it.
PLATFORM_API CWinApp* FrameworkApp();
PLATFORM_API void NoteApp(CWinApp* app, bool alive);
} // namespace platform

class PLATFORM_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr) : m_strAppName(lpszAppName ? lpszAppName : "") {
        m_moduleApp = &platform::detail::ThisModuleApp();
        *m_moduleApp = this;
        platform::NoteApp(this, true);
        m_hInstance = AfxGetInstanceHandle();
        m_pszAppName = m_strAppName.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strAppName);
    }
    ~CWinApp() override;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; the exit code of ExitInstance.
    virtual int Run();
    // Idle work while the queue is empty: lCount 0 updates the main frame's bars, 1 drops temporary
    // objects. TRUE while more idle calls are wanted.
    virtual BOOL OnIdle(LONG lCount);
    // The next message through PreTranslateMessage, then translated and dispatched; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // The window the message is for and its parents up to the main window, then the main window, may take
    // the message first (accelerators, dialog keys): TRUE when one did.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    void AddDocTemplate(CDocTemplate* pTemplate); // the application owns it
    CDocTemplate* GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front(); }
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);

    // Where the user profile lives: HKEY_CURRENT_USER\Software\<key>\<application>.
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    // The recent-file list's length (the list itself is never shown).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);

    // Cursors and icons of the application's module, and the system's.
    HCURSOR LoadCursor(UINT nIDResource) const {
        return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
    HICON LoadIcon(UINT nIDResource) const {
        return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    }
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    UINT m_nMaxMRU = 0;
    MSG m_msgCur{};

    // File new (ID_FILE_NEW): a new document of the first template.
    afx_msg void OnFileNew();
    // File open and print set-up: the viewer's documents hold no file and it prints through its own
    // dialog, so these do nothing (they exist for the message maps that name them).
    afx_msg void OnFileOpen();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnAppExit();

protected:
    CString m_strAppName;
    CString m_strRegistryKey;
    std::vector<CDocTemplate*> m_templates;

private:
    // The making module's own slot: the destructor runs in the library, whose slot is another.
    CWinApp** m_moduleApp = nullptr;

    DECLARE_MESSAGE_MAP()
};

inline CWinApp* AfxGetApp() {
    return platform::detail::ThisModuleApp();
}
inline CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

// Runs this module's application (see above); the exit code.
PLATFORM_API int AfxRunApplication(CWinApp* pApp, HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow);
inline int AfxWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine, int nCmdShow) {
    return AfxRunApplication(AfxGetApp(), hInstance ? hInstance : AfxGetInstanceHandle(), lpCmdLine, nCmdShow);
}
