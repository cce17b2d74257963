#pragma once
// The viewer's message box: the usual button sets, icons and default button, plus "Yes to All" and
// "No to All", a "Don't ask me again" or "Don't tell me again" check box whose state comes back in high bits
// of the result, and a Help button. The caption is always the product name. Laid out for its text and run
// as a modal dialog of our own.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/ui/winuser.h"
#include "platform/win32/msgbox.h"

// Type flags beyond the system's MB_ values.
constexpr UINT kMbDontAskAgain = 0x01000000u;
constexpr UINT kMbDontTellAgain = 0x02000000u;
constexpr UINT kMbYesToAll = 0x04000000u;
constexpr UINT kMbNoToAll = 0x08000000u;
constexpr UINT kMbBuiltInTexts = 0x10000000u;
constexpr UINT kMbNoSound = 0x80000000u;

// Added to the result when the box was checked.
constexpr int kDontAskAgainChecked = 0x1000000;
constexpr int kDontTellAgainChecked = 0x2000000;

// Button ids beyond IDOK..IDNO and IDCONTINUE.
constexpr int kIdYesToAll = 11;
constexpr int kIdNoToAll = 12;
constexpr int kIdHelpButton = 300;
constexpr int kIdCheckBox = 5555;
constexpr int kIdIcon = 1000;
constexpr int kIdText = 1001;

constexpr const char* kMessageBoxCaption = "Tarvino";

// The pressed button's id, plus the check box's bit when it is shown and checked. The caption argument
// is not shown: the box always says kMessageBoxCaption.
int ShowExtendedMessageBox(HWND hwndOwner, LPCSTR lpszMessage, LPCSTR lpszCaption, UINT nStyle,
                           UINT nHelpContext = 0);

// One control of the box, in pixels until the template converts it.
struct DialogTemplateItem {
    DWORD style = 0;
    RECT rect{};
    WORD id = 0;
    const char* className = "Button";
    std::string text; // at most 1023 characters
};

// The box's layout, computed by the constructor from the text and the type; DoModal runs it.
class CDialogTemplate {
public:
    static constexpr size_t kMaxItems = 20;

    CDialogTemplate(HWND hwndOwner, LPCSTR lpszMessage, UINT nStyle);
    virtual ~CDialogTemplate();
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    // The result as ShowExtendedMessageBox gives it.
    INT_PTR DoModal();

    const std::vector<std::unique_ptr<DialogTemplateItem>>& Items() const { return m_items; }
    const RECT& DialogRect() const { return m_rcDialog; }
    int DefaultButtonId() const { return m_nFocusId; }
    bool HasCancel() const { return m_bHasCancel; }
    bool IsCloseGreyed() const { return !m_bHasCancel && !m_bSetZero; }

private:
    friend struct BoxProcedure;
    DialogTemplateItem* AddItem(const char* className, DWORD style, const RECT& rect, WORD id, std::string text);

    HWND m_hwndOwner;
    UINT m_nStyle;
    RECT m_rcDialog{};
    std::vector<std::unique_ptr<DialogTemplateItem>> m_items;
    int m_nFocusId = IDOK;
    bool m_bSetZero = false;
    bool m_bHasCancel = false;
    bool m_bDontAsk = false;
    bool m_bDontTell = false;
    int m_nIcon = 0; // the icon bits, 0 for none
    HFONT m_hFont = nullptr;
};
