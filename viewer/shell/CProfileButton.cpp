/*
 * Hands right-button releases and window creation to CBmpButton unchanged, so both behave as in
 * the base class.
 */
#include "CProfileButton.h"

BEGIN_MESSAGE_MAP(CProfileButton, CBmpButton)
ON_WM_RBUTTONUP()
ON_WM_CREATE()
END_MESSAGE_MAP()

CProfileButton::CProfileButton() = default;

CProfileButton::~CProfileButton() = default;

void CProfileButton::OnRButtonUp(UINT nFlags, CPoint point) {
    CBmpButton::OnRButtonUp(nFlags, point);
}

int CProfileButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CBmpButton::OnCreate(lpCreateStruct);
}
