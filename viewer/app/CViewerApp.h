#pragma once
// The viewer's application object: the start-up from the language to the maximised main window, the
// routing of keys and the wheel to the main frame, the about box, and the end of the process-wide objects
// in a fixed order (the settings, which may still log, before the log).
#include <memory>
#include <string>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "viewer/frame/CMainFrame.h"

class CMainPicture;

// The frame class the document template makes.
using ViewerMainFrame = CMainFrame;

// Why the start ended, as the process's exit status: a start that cannot go on never ends with 0.
enum ViewerStartStatus : int {
    kStartOk = 0,
    kStartSecondInstance = 2,
    kStartNoProgramFolder = 3,
    kStartNoDictionary = 4,
    kStartNoDicomDir = 5,
    kStartNoPresets = 6,
    kStartNoMainWindow = 7,
    kStartColourDepth = 8,
};

// The viewer takes one thing from its command line: a disc folder (the first parameter naming an existing
// folder). Flags and every other parameter are ignored, so nothing on the command line opens a file.
class CViewerCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast) override;
    CString m_strDiscFolder;
};

class CViewerApp : public CWinApp {
public:
    // The names the single-instance guard, the log and the settings use.
    static constexpr const char* kInstanceMutex = "SINGLE_INSTANCE_VIEWER";
    static constexpr const char* kLogName = "Galdric.log";
    static constexpr const char* kSettingsName = "KXSettings.ini";
    static constexpr const char* kPresetsName = "Fenetrage.ini";

    CViewerApp();
    ~CViewerApp() override;

    BOOL InitApplication() override;
    BOOL InitInstance() override;
    // The start's status when it failed, else the message loop's.
    int ExitInstance() override;
    // A key press or a wheel turn goes to the main frame first, whichever window it is for.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int GetStartStatus() const { return m_startStatus; }
    // The disc's folder in Windows form, ending with a separator ("..\" unless one was given).
    const std::string& GetDiscFolder() const { return m_discFolder; }
    // The template id of the interface language: 223 English, 222 Spanish, 128 French.
    static UINT TemplateIdOf(int language);
    // The command line of a program's arguments as the application parses it: every one quoted whole.
    static std::string CommandLineOf(int argc, char** argv);
    // The language table's text with its first two-character marker "\n" turned into a line break.
    static std::string TextWithFirstBreak(const char* key);

protected:
    // Bits per pixel of the screen.
    virtual int GetScreenBitsPerPixel();
    // The folder of the program's own file, in Windows form; empty when it cannot be known.
    virtual std::string GetProgramFolder();
    // Ends the start: says why (text of the language table key, unless null), and gives the status.
    BOOL FailStart(ViewerStartStatus status, const char* key);

    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    bool EnterProgramFolder();
    void CloseSplash();
    void ReleaseProcessObjects();

    std::unique_ptr<CMainPicture> m_splash;
    HANDLE m_instanceMutex = nullptr;
    int m_startStatus = kStartOk;
    bool m_released = false;
    std::string m_discFolder;
};
