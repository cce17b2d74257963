/*
 * Starts the module in an order that matters: the language comes first, because the failure
 * message for the working folder is taken from the loaded language file. The folder is written
 * straight into the state shared with the controls, and m_started turns TRUE only once a folder
 * has been found.
 */
#include "control/CMorvaneApp.h"

#include <cstdlib>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "pixels/ModuleLanguage.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/ui_language.h"
#include "platform/win32/paths.h"

CMorvaneApp::CMorvaneApp() = default;

CMorvaneApp::~CMorvaneApp() = default;

void CMorvaneApp::LoadLanguage() {
    if (gLangFile.IsLoaded())
        return;
    m_languageCode = ReadLanguageCode("Language.lang");
    gLangFile.Load(LanguageFileName(m_languageCode));
    platform::SetUiLanguage(LanguageTag(m_languageCode));
    gModuleLanguage = m_languageCode;
}

BOOL CMorvaneApp::StartGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) == Gdiplus::Ok;
}

DWORD CMorvaneApp::ReadCurrentFolder(char* buffer, DWORD size) {
    return GetCurrentDirectoryA(size, buffer);
}

BOOL CMorvaneApp::InitInstance() {
    m_started = FALSE;
    MorvaneModuleObjects* module = GetMorvaneModule();
    if (!module)
        return FALSE;
    LoadLanguage();
    char* folder = module->m_shared.m_workingFolder;
    const DWORD length = ReadCurrentFolder(folder, ControlSharedState::kWorkingFolderChars);
    // GetCurrentDirectory gives 0 on failure and the needed size when the buffer is too small, so
    // both cases fall back to KXCD. If that variable is unset, CopyBounded leaves an empty string
    // and the start fails.
    if (length == 0 || length >= ControlSharedState::kWorkingFolderChars)
        CopyBounded(folder, ControlSharedState::kWorkingFolderChars, std::getenv("KXCD"));
    if (folder[0] == '\0') {
        AfxMessageBox(gLangFile.GetText("MsgMorvane_echecCurrent"));
        return FALSE;
    }
    StartGdiplus();
    m_started = TRUE;
    return TRUE;
}

int CMorvaneApp::ExitInstance() {
    m_started = FALSE;
    return 0;
}
