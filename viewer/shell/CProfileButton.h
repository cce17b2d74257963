#pragma once
// The picture button of the window preset panel.
#include "CBmpButton.h"

class CProfileButton : public CBmpButton {
public:
    CProfileButton();
    ~CProfileButton() override;

protected:
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()
};
