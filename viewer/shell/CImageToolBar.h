#pragma once
// The main frame's tool rows: a toolbar painted over a tiled background bitmap, whose buttons are drawn by
// the bar itself from up to five image lists (normal, disabled, hot, checked, pressed), each at its own
// vertical offset. The key colour of the button bitmaps becomes the button face; tooltips come from the
// language table.
#include <vector>

#include "platform/mfc/CBrush.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CToolBar.h"

class CLangFile;

class CImageToolBar : public CToolBar {
public:
    // The colour of the button bitmaps that takes the button face colour.
    static constexpr COLORREF kKeyColour = RGB(253, 251, 253);

    CImageToolBar();
    ~CImageToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR) override;
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT rcBorders = RECT{0, 0, 0, 0},
                  UINT nID = AFX_IDW_TOOLBAR) override;

    // Bitmap resources of the module's resource handle. The background also sets the size of one button
    // image and the lists' initial image count, and drops the button offsets.
    BOOL SetBackground(UINT nIDBitmap, int nImageCx, int nImageCy, int nImageCount);
    // 0 for a list that is not wanted. The normal, disabled and hot lists go to the toolbar control.
    void SetImageLists(UINT nIDNormal, UINT nIDDisabled, UINT nIDHot, UINT nIDChecked = 0, UINT nIDPressed = 0);
    // A copy; a count of 0 or less leaves no offsets.
    void SetButtonOffsets(const int* pnOffsets, int nCount);
    // The offset of button i: 0 beyond the array.
    int GetButtonOffset(int nIndex) const;

    // The list a button in this state is drawn from (TBSTATE_ bits, and whether it is the hot item);
    // nullptr for a hidden button.
    CImageList* ListForState(BYTE fsState, BOOL bHot);

    // The language-table key of a command's tooltip, nullptr for a command without one.
    static const char* TooltipKey(UINT nCommand);
    // The table the tooltips are read from (gLangFile unless a test gives another).
    void SetLanguageTable(const CLangFile* pTable) { m_pLangFile = pTable; }

    // Every pixel of the key colour in a 24- or 32-bit image takes the colour; rows are stride bytes apart.
    static void ReplaceKeyColour(BYTE* pBits, int nWidth, int nHeight, int nStride, int nBitsPerPixel,
                                 COLORREF crFace);

protected:
    // Loads one bitmap resource into the list, with the key colour replaced.
    BOOL LoadImageList(CImageList& list, UINT nIDBitmap);

    virtual BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

    CBrush m_brBackground; // a pattern brush of the background bitmap
    HBITMAP m_hbmBackground = nullptr;
    CBrush m_brCtlColor;
    CImageList m_ilNormal;
    CImageList m_ilDisabled;
    CImageList m_ilHot;
    CImageList m_ilChecked;
    CImageList m_ilPressed;
    int m_nImageCx = 0;
    int m_nImageCy = 0;
    int m_nImageCount = 0;
    std::vector<int> m_pnButtonOffsets;

private:
    const CLangFile* m_pLangFile = nullptr;
};
