#pragma once
// The splash shown while the viewer starts: the product picture of the interface language, with the
// version painted over it.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CFont.h"

class CMainPicture : public CDialog {
public:
    CMainPicture();
    ~CMainPicture() override;

    // The picture of the interface language: 2 English, 3 Spanish, French otherwise.
    static UINT PictureId(int language);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
};
