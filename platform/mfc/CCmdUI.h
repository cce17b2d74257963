#pragma once
// The class library's update object: asks the command's handlers whether a menu item, toolbar button or
// control stands enabled, checked or with which text. DoUpdate routes CN_UPDATE_COMMAND_UI through a target;
// without an update handler the item is disabled when asked and no command handler exists.
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

class CCmdTarget;
class CWnd;

class PLATFORM_API CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    // The item's state. The base class acts on m_pOther, a control window (enable, text, check); menus
    // and toolbars use their own subclass.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    // Lets the update pass on to the next target of the route.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // TRUE when a handler answered (or the item was disabled for having none).
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    void* m_pMenu = nullptr;    // the menu of a menu item (CMenu*)
    void* m_pSubMenu = nullptr; // the popup a menu item opens
    CWnd* m_pOther = nullptr;   // the control or bar of any other item
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

class CMenu;

// Asks the target's update handlers for the state of each command item of the popup (separators and
// submenus are left alone); a handler may take items out. With disableIfNoHandler an item whose command has
// no handler is greyed, system commands (0xF000 and up) excepted.
PLATFORM_API void UpdateMenuItems(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler);

// Button check states, as BM_SETCHECK takes them.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
