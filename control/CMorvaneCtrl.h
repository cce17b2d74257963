#pragma once
// The display control: one per viewport of the host. It reads its sizes and modes at construction, lives
// in a window with a frame scroll bar, joins the viewer table while its window exists, and answers the
// host through its dispatch interface and events (MorvaneTables.h).
//
// Members whose work is not built yet answer E_NOTIMPL to the host, so a host never takes them for done.
#include "control/MorvaneTables.h"
#include "platform/com/olectl.h"
#include "tools/ViewerWindow.h"

class DcmData;
struct ControlSharedState;

// The identity and modes of the image a control shows. Texts are bounded to their fields: a longer text
// is cut, never written past the field.
struct ControlState {
    static constexpr int kPathChars = 1024;
    static constexpr int kUidChars = 65;
    static constexpr int kKeyChars = 1025;

    char m_path[kPathChars] = {};
    char m_sopUid[kUidChars] = {};
    char m_imageStateKey[kKeyChars] = {};
    char m_seriesUid[kUidChars] = {};
    char m_studyUid[kUidChars] = {};
    char m_patientName[kUidChars] = {};
    short m_index = 0;
    bool m_printWindowMode = false;
    bool m_addImageMode = false;
    bool m_stitchingMode = false;
    bool m_imageLoaded = false;
    CString m_modality;
};

// Copies as much of the text as fits the field with its terminator; null gives an empty field.
void CopyBounded(char* field, std::size_t fieldChars, const char* text);

// Members whose work is not built yet: they exist for the dispatch map and are never run (the control's
// Invoke answers E_NOTIMPL before them).
#define MORVANE_PENDING_Method(id, Name, Type, ...)                                                          \
    template <class... A> typename ::com::VtTraits<Type>::CtrlRet Name(A...) {                               \
        return typename ::com::VtTraits<Type>::CtrlRet();                                                    \
    }
#define MORVANE_PENDING_Property(id, Name, Type, ...)                                                        \
    template <class... A> typename ::com::VtTraits<Type>::CtrlRet Get##Name(A...) {                          \
        return typename ::com::VtTraits<Type>::CtrlRet();                                                    \
    }                                                                                                        \
    template <class... A> void Set##Name(A...) {}
#define MORVANE_PENDING_ROW(id, Kind, Name, Type, ...) MORVANE_PENDING_##Kind(id, Name, Type, __VA_ARGS__)

class CMorvaneCtrl : public COleControl, public ViewerWindow {
public:
    static constexpr int kWorkingFolderChars = 260;
    static constexpr DWORD kDefaultFrameDelayMs = 1000;

    CMorvaneCtrl();
    ~CMorvaneCtrl() override;

    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;
    // TRUE for a member whose work is not built yet.
    static bool IsPendingMember(DISPID dispid);

    // A drive root: a letter and a colon, alone or followed by one backslash.
    static BOOL IsDriveRoot(const char* path);
    BOOL IsDependentMode() const;
    const ControlState& GetState() const { return m_state; }
    BOOL IsModified() const { return m_modified; }

    // ---- dispatch members ----
    SHORT GetIndexDcmdataCour() { return 0; }
    void SetIndexDcmdataCour(SHORT) { SetModifiedFlag(); }
    SHORT GetIndexCxImage() { return 0; }
    void SetIndexCxImage(SHORT) { SetModifiedFlag(); }
    SHORT GetIndexCurrent() { return m_state.m_index; }
    void SetIndexCurrent(SHORT index);
    BSTR GetCurrentPath();
    void SetCurrentPath(LPCSTR path);
    SHORT GetMultiMod();
    void SetMultiMod(SHORT mode);
    BSTR GetCurrentSrUID();
    void SetCurrentSrUID(LPCSTR) { SetModifiedFlag(); }
    BSTR GetCurrentStUID();
    void SetCurrentStUID(LPCSTR) { SetModifiedFlag(); }
    BSTR GetCurrentPtName();
    void SetCurrentPtName(LPCSTR) { SetModifiedFlag(); }
    void ExportDCM2JPEG() {}
    BOOL ReadImageUS(LPCSTR, LPCSTR, LPCSTR, SHORT) { return FALSE; }
    BOOL FixeControl(SHORT, SHORT) { return TRUE; }
    void SetControlStat(SHORT stat) { m_controlStat = stat; }
    BOOL IsImageLoaded() { return m_state.m_imageLoaded; }
    SHORT GetControlStat() { return m_controlStat; }
    BOOL IsDcm() { return TRUE; }
    void SetChangeContrastForNewImage(BOOL value) { m_changeContrastForNewImage = value; }
    SHORT CurAnnType() { return -1; }
    double CurAnnSurf() { return -1.0; }
    double CurAnnDens() { return -1.0; }
    LONG GetSize();
    void UpdateAnnotParams(BOOL, LONGLONG, LONG, LONG, LONG) {}
    void SetPathnameImageDcm(LPCSTR, LPCSTR, LONGLONG) {}
    BOOL PlayImageMultiframe() { return TRUE; }
    void WriteAnnotInFile(LPCSTR) {}
    BSTR GetUIDImage();
    void SetAnnotationLevel(BOOL, BOOL) {}
    LONGLONG GetDcmData() { return reinterpret_cast<LONGLONG>(m_dataset); }
    void InitAnnotVariable(FLOAT value);
    BSTR GetCurrentProjections();
    void SetCurrentProjections(LPCSTR) { SetModifiedFlag(); }
    void SetVarFromContener(LONG value);
    void ChangeParent(LONGLONG window);
    BSTR GetModalityImage();
    void SetIsCircle(BOOL) {}
    void DisableAllProjections(BOOL) {}
    void Refresh();
    void AboutBox() {}

    MORVANE_DISPATCH_PENDING(MORVANE_PENDING_ROW)

    GALDRIC_DISPATCH_MAP(CMorvaneCtrl, MORVANE_DISPATCH)
    GALDRIC_EVENT_MAP(MORVANE_EVENTS, DIID__DMorvaneEvents)

    // ---- ViewerWindow ----
    HWND GetViewerHwnd() const override { return m_hWnd; }
    CRect GetImageRect() const override { return CRect(0, 0, 0, 0); }
    float GetZoomFactor() const override { return 1.0f; }
    BOOL IsImageLoaded() const override { return m_state.m_imageLoaded; }
    short GetPaintMode() const override { return m_paintMode; }
    void SetPaintMode(short mode) override { m_paintMode = mode; }
    void RefreshLoupeState() override {}
    void NotifyLoupeClosed() override { FireUpdateCheckedPoint(m_state.m_index, 0); }

    // The messages every control registers.
    UINT GetDicomPrintMessage() const { return m_msgDicomPrint; }
    UINT GetLoadToPrintMessage() const { return m_msgLoadToPrint; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // The client area without an image.
    void DrawBackground(CDC* pDC);

    DECLARE_MESSAGE_MAP()

private:
    void SetModifiedFlag() { m_modified = TRUE; }
    void ReadWorkingFolder(ControlSharedState& shared);
    void ReadPredefinedTexts();
    void ReadRegistry(ControlSharedState& shared);
    void WriteSizes(const ControlSharedState& shared);

    ControlState m_state;
    DcmData* m_dataset = nullptr; // the current dataset; the host's or the loader's, never the control's
    DWORD m_frameDelayMs = kDefaultFrameDelayMs;
    SHORT m_controlStat = 1; // the host deletes a viewport's dataset when it reads 0
    BOOL m_modified = FALSE;
    BOOL m_changeContrastForNewImage = FALSE;
    FLOAT m_annotValue = 0;
    bool m_annotValueSet = false;
    short m_paintMode = kPaintBuffered;
    UINT m_msgDicomPrint = 0;
    UINT m_msgDeleteImage = 0;
    UINT m_msgHideShowText = 0;
    UINT m_msgHideShowPrint = 0;
    UINT m_msgLoadToPrint = 0;
};
