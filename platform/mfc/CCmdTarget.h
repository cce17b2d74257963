#pragma once
// The class library's command target: an object with a message map, a table from message, command id or
// notification code to member function, searched from the most derived class to its bases. Commands are
// routed by OnCmdMsg, which frames, views and documents override to pass a command along their chain.
//
// Each table row holds a small function made from the member function at compile time, so a handler of the
// wrong signature fails to compile instead of being called with the wrong arguments.
#include "platform/mfc/CObject.h"
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

class CCmdTarget;
class CCmdUI;

// The arguments of one dispatch through a table row.
struct AFX_CALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    void* pExtra; // CCmdUI* for update rows, AFX_NOTIFY* for notifications
    LRESULT result;
};

struct AFX_MSGMAP_ENTRY;
using AFX_HANDLER = BOOL (*)(CCmdTarget* target, const AFX_MSGMAP_ENTRY& entry, AFX_CALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;             // the message (WM_COMMAND and WM_NOTIFY rows: see nCode); 0 ends the table
    UINT nCode;                // control notification, WM_NOTIFY code or CN_UPDATE_COMMAND_UI
    UINT nID;                  // first command or control id
    UINT nLastID;              // last id of a range
    const UINT* pRegistered;   // the variable holding a registered message's number
    AFX_HANDLER pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Codes OnCmdMsg takes besides control notifications.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))

// What a WM_NOTIFY row receives.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The target and row OnCmdMsg found, when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

class PLATFORM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of a command (nCode CN_COMMAND or a control notification), of an update
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) or of a notification (MAKELONG(code, WM_NOTIFY), pExtra an
    // AFX_NOTIFY). With pHandlerInfo, only tells whether there is one and where. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

    // The first row of the map chain for the message (registered rows match their number), or nullptr.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message);
};
