/*
 * Supplies run-time creatable document and view classes that keep base behaviour for new documents
 * and draw nothing.
 */
#include "viewer/app/CViewerDoc.h"

IMPLEMENT_DYNCREATE(CViewerDoc, CDocument)
IMPLEMENT_DYNCREATE(CViewerView, CView)

CViewerDoc::CViewerDoc() = default;

CViewerDoc::~CViewerDoc() = default;

BOOL CViewerDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

CViewerView::CViewerView() = default;

CViewerView::~CViewerView() = default;

void CViewerView::OnDraw(CDC*) {}
