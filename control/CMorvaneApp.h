#pragma once
// The control module object. Its start picks the module's language, finds the working folder and starts
// the drawing library; the object exists from load to unload.
#include "platform/gdi/gdiplus.h"

class CMorvaneApp {
public:
    CMorvaneApp();
    virtual ~CMorvaneApp();
    CMorvaneApp(const CMorvaneApp&) = delete;
    CMorvaneApp& operator=(const CMorvaneApp&) = delete;

    // The module start, once the module's objects exist: FALSE (after a message) when no working folder can
    // be found, and then the module offers no class.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    BOOL IsStarted() const { return m_started; }
    // The language code of the module: 1 French, 2 English, 3 Spanish.
    int GetLanguageCode() const { return m_languageCode; }

protected:
    // The process's current folder (GetCurrentDirectory); a seam for tests.
    virtual DWORD ReadCurrentFolder(char* buffer, DWORD size);

private:
    void LoadLanguage();
    BOOL StartGdiplus();

    BOOL m_started = FALSE;
    int m_languageCode = 1;
    ULONG_PTR m_gdiplusToken = 0;
};
