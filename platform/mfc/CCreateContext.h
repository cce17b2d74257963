#pragma once
// What a frame, a splitter or a document template hands down while it creates the views of a document:
// the view class to make and the document it shows (the lpCreateParams of the new windows).
#include "platform/mfc/CObject.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The class library's private messages between frames and views.
#define WM_IDLEUPDATECMDUI 0x0363 // wParam: TRUE to disable items without a handler
#define WM_INITIALUPDATE 0x0364   // a view's first update, once its frame is built
