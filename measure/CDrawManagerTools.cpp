// The mouse tools of the annotation layer.
#include "measure/CDrawManager.h"
#include "measure/MouseToolState.h"

void CDrawManager::OnLButtonDown(UINT, CPoint) {}

void CDrawManager::OnLButtonUp(UINT, CPoint, int& labelSizeChanged) {
    labelSizeChanged = 0;
}

BOOL CDrawManager::OnMouseMove(UINT, CPoint) {
    return FALSE;
}

BOOL CDrawManager::OnLButtonDblClk(UINT, CPoint) {
    return FALSE;
}

void CDrawManager::OnRButtonDown(UINT, CPoint) {}

void CDrawManager::UpdateCursor() {}

int CDrawManager::CancelGuidedTool() {
    return 0;
}
