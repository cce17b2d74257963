#pragma once
// The class library's document templates: which document, frame and view classes make up a document
// window, and the resource id of the frame's menu, accelerators and document string. A single-document
// template has one document at a time, in one frame, which becomes the application's main window.
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/ui/resource_module.h"

class CDocument;
class CFrameWnd;

class PLATFORM_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The parts of the document string, separated by '\n'.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    // A frame (and its views) for the document; nullptr when it cannot be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument);
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;          // the string resource of m_nIDResource
    HINSTANCE m_hResources = nullptr; // the module whose resources the frames load

protected:
    CDocTemplate(HINSTANCE hResources, UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
};

class PLATFORM_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)

public:
    // The resources are those of the module that makes the template.
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass)
        : CSingleDocTemplate(AfxGetResourceHandle(), nIDResource, pDocClass, pFrameClass, pViewClass) {}
    CSingleDocTemplate(HINSTANCE hResources, UINT nIDResource, CRuntimeClass* pDocClass,
                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    // A new document (the one document made again when it exists), in a new frame the first time; the
    // frame becomes the main window when there is none. nullptr when anything cannot be made.
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};
