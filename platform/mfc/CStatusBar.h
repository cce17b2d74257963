#pragma once
// The class library's status bar: a control bar of panes, each showing the string resource of its
// indicator id until SetPaneText changes it. Panes are as wide as their text unless SetPaneInfo says
// otherwise; a pane with SBPS_STRETCH (the first ID_SEPARATOR pane by default) takes the room left.
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afxres.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/statusbar.h"

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class PLATFORM_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    CStatusBar();
    ~CStatusBar() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id, its text the id's string in the calling module's resources (none for ID_SEPARATOR).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount) {
        return SetIndicatorsFrom(AfxGetResourceHandle(), lpIDArray, nIDCount);
    }
    BOOL SetIndicatorsFrom(HINSTANCE module, const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::string text;
    };
    // Hands the panes' right edges and texts to the control.
    void UpdatePanes();
    int TextWidth(const std::string& text) const;

    std::vector<Pane> m_panes;
};
