#pragma once
// The viewer's document and view classes as its document template names them. The document holds
// nothing (the disc's tree is process-wide), and the main frame builds its own panes, so the view is never
// made.
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"

class CViewerDoc : public CDocument {
    DECLARE_DYNCREATE(CViewerDoc)

public:
    CViewerDoc();
    ~CViewerDoc() override;
    BOOL OnNewDocument() override;
};

class CViewerView : public CView {
    DECLARE_DYNCREATE(CViewerView)

public:
    CViewerView();
    ~CViewerView() override;
    void OnDraw(CDC* pDC) override;
};
