/*
 * Builds the document, frame and views of a document window from runtime classes and ties the
 * document to its template. OpenDocumentFile drives it: the first call creates the document, then
 * the frame with its views, then fills the document and shows the frame; later calls refill the
 * same document. AddDocument and RemoveDocument maintain the links in both directions, the
 * document's m_pDocTemplate and the template's m_pOnlyDoc. CDocument's destructor calls
 * RemoveDocument, which is how the template learns that its document has gone.
 */
#include "platform/mfc/CDocTemplate.h"

#include <string>

#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/errors.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(HINSTANCE hResources, UINT nIDResource, CRuntimeClass* pDocClass,
                           CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_hResources(hResources) {
    char text[512] = {};
    // A template without a document string is allowed (the viewer's other languages have none).
    const DWORD saved = ::GetLastError();
    // At most 511 characters are kept, the last byte being the terminator. The caller's last error
    // is put back afterwards, so a missing string leaves no trace.
    if (::LoadStringA(hResources, nIDResource, text, static_cast<int>(sizeof text)) > 0)
        m_strDocStrings = text;
    ::SetLastError(saved);
}

CDocTemplate::~CDocTemplate() = default;

// Skips one '\n' for each index, then takes the text up to the next one. With "App\nDoc\nNew",
// docName (1) moves start to 4, finds the end at 7 and yields "Doc". Too few parts give FALSE and
// an empty string; a part that is present but empty gives TRUE.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
    const std::string all(m_strDocStrings.GetString());
    std::size_t start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            rString = "";
            return FALSE;
        }
        ++start;
    }
    const std::size_t end = all.find('\n', start);
    rString = all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    // The runtime class may create any CObject, so the kind is checked before the static_cast; an
    // object of the wrong kind is deleted here, as nobody else holds it.
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete object;
        return nullptr;
    }
    auto* doc = static_cast<CDocument*>(object);
    // A virtual call: in a single-document template it also records the document as m_pOnlyDoc.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (!m_pFrameClass)
        return nullptr;
    // The context lives on the stack, so it is valid only while the frame is being loaded.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete object;
        return nullptr;
    }
    auto* frame = static_cast<CFrameWnd*>(object);
    // A frame that fails to be made has deleted itself (PostNcDestroy).
    if (!frame->LoadFrameFrom(m_hResources, m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                              &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    // A part that is missing and a part that is empty both lead to the fallback title.
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = "Untitled";
    pDocument->SetTitle(title);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (pDoc)
        pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    // A document that now belongs to another template keeps that link.
    if (pDoc && pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL) {}

CSingleDocTemplate::CSingleDocTemplate(HINSTANCE hResources, UINT nIDResource, CRuntimeClass* pDocClass,
                                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(hResources, nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // Clears the document's pointer back to this template, which its destructor would otherwise
    // call through. The document itself is not deleted.
    if (m_pOnlyDoc)
        RemoveDocument(m_pOnlyDoc);
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

// With a document present, SaveModified can refuse and leave everything as it was. Otherwise
// document and frame are made first, because the views must be attached before the contents
// arrive. A null path means a new, empty document.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // The one document is made new again in its frame.
        if (!doc->SaveModified())
            return nullptr;
        if (!doc->GetViews().empty())
            frame = doc->GetViews().front()->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = true;
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            // The frame's views may have let the document go with them already.
            if (m_pOnlyDoc == doc) {
                // Unlinked first, so that the document's destructor finds no template to call. If
                // m_pOnlyDoc no longer matches, the document was already destroyed and the pointer
                // must not be used.
                RemoveDocument(doc);
                delete doc;
            }
            return nullptr;
        }
    }
    const BOOL opened = lpszPathName ? doc->OnOpenDocument(lpszPathName) : doc->OnNewDocument();
    if (!opened) {
        // Only a frame made by this call is destroyed. When its last view is removed, the document
        // closes and, with m_bAutoDelete set, deletes itself, so there is no delete here.
        if (created && frame)
            frame->DestroyWindow();
        return nullptr;
    }
    if (!lpszPathName)
        SetDefaultTitle(doc);
    CWinApp* app = platform::FrameworkApp();
    // Set before the first update, so code run by that update already finds a main window. An
    // existing main window is kept.
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    if (created)
        InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
