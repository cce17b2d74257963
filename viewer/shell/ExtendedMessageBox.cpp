/*
 * Lays out a message box in pixels around its text and runs it as a modal dialog built in memory.
 * The CDialogTemplate constructor measures the text, places icon, text, buttons and check box as
 * items, and settles the default button; DoModal converts the items to dialog units and starts the
 * dialog. BoxProcedure::Run receives the CDialogTemplate through lParam, finishes the controls and
 * turns a click into the result. The font used for measuring is also the one given to the
 * controls, so the object must outlive the dialog.
 */
#include "ExtendedMessageBox.h"

#include <algorithm>
#include <cstring>

#include "UiLanguage.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/ui/control_surface.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/msgbox.h"

namespace {

constexpr int kButtonWidth = 82;
// Pitch less width is the 6-pixel gap between buttons. The constructor takes that 6 off the row
// for the missing gap after the last button, so the three numbers must change together.
constexpr int kButtonPitch = 88;
constexpr int kButtonHeight = 23;
constexpr int kMaxText = 1023;

// builtIn is only pointed to, so it must outlive the struct; the texts used here are literals.
struct ButtonText {
    UINT id; // in the module's string table
    const char* builtIn;
};

// Looked up in the module's string table unless the type asks for the built-in texts; the built-in text
// stands in for a missing id.
std::string LoadButtonText(const ButtonText& text, UINT style) {
    if (!(style & kMbBuiltInTexts)) {
        char buffer[101] = {};
        // LoadStringA returns 0 for a missing id. The buffer holds 100 characters and the
        // terminator; a longer string is cut.
        if (::LoadStringA(AfxGetResourceHandle(), text.id, buffer, sizeof buffer) > 0)
            return buffer;
    }
    return text.builtIn;
}

struct Button {
    int id;
    ButtonText text;
};

// The buttons of the type, in their order on the row.
std::vector<Button> ButtonsOf(UINT style) {
    const Button ok{IDOK, {9001, "OK"}};
    const Button cancel{IDCANCEL, {9002, "Cancel"}};
    const Button ignore{IDIGNORE, {9003, "&Ignore"}};
    const Button retry{IDRETRY, {9004, "&Retry"}};
    const Button abort{IDABORT, {9005, "&Abort"}};
    const Button cont{IDCONTINUE, {9009, "&Continue"}};
    // The three ids are the French, English and Spanish texts in that order, matching
    // kMessageBoxStrings.
    const Button no{IDNO, {ByUiLanguage<UINT>(9008, 9018, 9019), "&No"}};
    const Button yes{IDYES, {ByUiLanguage<UINT>(9007, 9020, 9021), "&Yes"}};
    const Button yesAll{kIdYesToAll, {9012, "Yes to &All"}};
    const Button noAll{kIdNoToAll, {9013, "No to A&ll"}};

    std::vector<Button> buttons;
    // With both flags the row reads Yes, Yes to All, No, No to All; type 3 then adds Cancel.
    const auto yesNo = [&] {
        buttons.push_back(yes);
        if (style & kMbYesToAll)
            buttons.push_back(yesAll);
        buttons.push_back(no);
        if (style & kMbNoToAll)
            buttons.push_back(noAll);
    };
    // Cases 1 to 5 are the system's types from MB_OKCANCEL to MB_RETRYCANCEL. A type not listed
    // gets a lone OK.
    switch (style & MB_TYPEMASK) {
    case 1: buttons = {ok, cancel}; break;
    case 2: buttons = {abort, retry, ignore}; break;
    case 3: yesNo(); buttons.push_back(cancel); break;
    case 4: yesNo(); break;
    case 5: buttons = {retry, cancel}; break;
    case 8: buttons = {cont, abort}; break;
    default: buttons = {ok}; break;
    }
    // Help goes last, so it does not shift the places by which the default button is chosen.
    if (style & MB_HELP)
        buttons.push_back({kIdHelpButton, {9006, "&Help"}});
    return buttons;
}

RECT Rect(int left, int top, int right, int bottom) {
    return RECT{left, top, right, bottom};
}

// The static class's procedure, which the icon static hands everything but its painting.
WNDPROC g_staticProc = nullptr;

// The icon static paints our own symbol of its kind (its user data), nothing else.
LRESULT CALLBACK IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT)
        return ::CallWindowProcA(g_staticProc, hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(hwnd, &ps);
    const int kind = static_cast<int>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const int size = ::GetSystemMetrics(SM_CXICON);
    // Blue with "i" is the information symbol: the constructor lets through only four icon kinds,
    // and the other three are told apart below.
    COLORREF fill = RGB(32, 96, 200);
    const char* mark = "i";
    if (kind == MB_ICONHAND) {
        fill = RGB(200, 32, 32);
        mark = "X";
    } else if (kind == MB_ICONQUESTION) {
        mark = "?";
    } else if (kind == MB_ICONEXCLAMATION) {
        fill = RGB(230, 180, 20);
        mark = "!";
    }
    const HBRUSH brush = ::CreateSolidBrush(fill);
    const HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    // The null pen leaves the shape without an outline. Both old objects go back into the DC
    // before the brush is deleted.
    const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    if (kind == MB_ICONEXCLAMATION) {
        // For a 32-pixel icon the tip is at (16, 1) and the base runs from (31, 30) to (0, 30).
        const POINT triangle[] = {{size / 2, 1}, {size - 1, size - 2}, {0, size - 2}};
        ::Polygon(dc, triangle, 3);
    } else {
        ::Ellipse(dc, 0, 0, size, size);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
    LOGFONTA lf{};
    // A negative height asks for character height rather than cell height: a 32-pixel icon gives
    // -21.
    lf.lfHeight = -size * 2 / 3;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    const HFONT font = ::CreateFontIndirectA(&lf);
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kind == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    // The triangle is widest at its base, so its mark is centred lower: for 32 pixels the box
    // starts at 5 instead of 0.
    RECT box = Rect(0, kind == MB_ICONEXCLAMATION ? size / 6 : 0, size, size);
    ::DrawTextA(dc, mark, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::EndPaint(hwnd, &ps);
    return 0;
}

} // namespace

// A struct rather than a free function, so that one friend declaration opens CDialogTemplate's
// private members to the dialog procedure.
struct BoxProcedure {
    static INT_PTR CALLBACK Run(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            ::SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            auto* box = reinterpret_cast<CDialogTemplate*>(lParam);
            // The template names no font, so each control is given the one its text was measured
            // with; another font could wrap or cut the text.
            for (const auto& item : box->m_items)
                ::SendDlgItemMessageA(hDlg, item->id, WM_SETFONT, reinterpret_cast<WPARAM>(box->m_hFont), TRUE);
            ::CheckDlgButton(hDlg, kIdCheckBox, BST_UNCHECKED);
            if (box->m_nIcon) {
                const HWND icon = ::GetDlgItem(hDlg, kIdIcon);
                ::SetWindowLongPtrA(icon, GWLP_USERDATA, box->m_nIcon);
                // The kind is already in the user data when IconProc takes over, so the first
                // paint finds it. The call returns the former procedure, which IconProc needs for
                // every other message.
                g_staticProc = reinterpret_cast<WNDPROC>(
                    ::SetWindowLongPtrA(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconProc)));
                platform::ShowControlSurface(icon);
            }
            // Without Cancel or a lone OK, closing has no answer to stand for, so the close box is
            // greyed; the IDCANCEL case below ignores Escape for the same reason.
            if (box->IsCloseGreyed())
                ::EnableMenuItem(::GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            // There is no help file: the Help button shows it cannot be used.
            if (const HWND help = ::GetDlgItem(hDlg, kIdHelpButton))
                ::EnableWindow(help, FALSE);
            ::SetFocus(::GetDlgItem(hDlg, box->m_nFocusId));
            // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its own
            // choice.
            return FALSE;
        }
        auto* box = reinterpret_cast<CDialogTemplate*>(::GetWindowLongPtrA(hDlg, DWLP_USER));
        // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when DWLP_USER is still
        // 0.
        if (!box || msg != WM_COMMAND)
            return FALSE;
        const int id = LOWORD(wParam);
        switch (id) {
        case IDCANCEL:
            // Escape and the close box: only a box with Cancel, or a lone OK, can be closed so.
            if (box->m_bHasCancel)
                ::EndDialog(hDlg, IDCANCEL);
            else if (box->m_bSetZero)
                ::EndDialog(hDlg, IDOK);
            return TRUE;
        case IDCLOSE:
        // Ticking the check box leaves the dialog open; its state is read when a button ends it.
        case kIdCheckBox:
            return TRUE;
        case kIdHelpButton:
            return TRUE; // greyed: there is no help file
        default: {
            // An id without a control in this box, or a notification other than a click, does not
            // end the dialog.
            if (!::GetDlgItem(hDlg, id) || HIWORD(wParam) != BN_CLICKED)
                return FALSE;
            // The check box value lies far above the button ids, so a caller can mask it off: No
            // (7) with "Don't ask me again" ticked returns 0x1000007.
            INT_PTR result = id;
            if (box->m_bDontAsk && ::IsDlgButtonChecked(hDlg, kIdCheckBox) == BST_CHECKED)
                result += kDontAskAgainChecked;
            else if (box->m_bDontTell && ::IsDlgButtonChecked(hDlg, kIdCheckBox) == BST_CHECKED)
                result += kDontTellAgainChecked;
            ::EndDialog(hDlg, result);
            return TRUE;
        }
        }
    }
};

// Places everything from top to bottom: icon and text, the button row, then the check box. Each
// part may widen m_rcDialog. The memory DC serves only for measuring and is released at the end.
CDialogTemplate::CDialogTemplate(HWND hwndOwner, LPCSTR lpszMessage, UINT nStyle)
    : m_hwndOwner(hwndOwner), m_nStyle(nStyle) {
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_hFont = ::CreateFontIndirectA(&lf);
    m_bSetZero = (nStyle & MB_TYPEMASK) == MB_OK;
    const UINT icon = nStyle & MB_ICONMASK;
    // Compared as whole values, not bit by bit, because MB_ICONEXCLAMATION (0x30) contains the
    // bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20).
    if (icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION || icon == MB_ICONASTERISK)
        m_nIcon = static_cast<int>(icon);
    m_bDontAsk = (nStyle & kMbDontAskAgain) != 0;
    // There is one check box, so "Don't ask me again" wins when both are requested.
    m_bDontTell = !m_bDontAsk && (nStyle & kMbDontTellAgain) != 0;

    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
    const int screenCx = ::GetSystemMetrics(SM_CXSCREEN);
    const int iconCx = ::GetSystemMetrics(SM_CXICON);
    const int iconCy = ::GetSystemMetrics(SM_CYICON);

    // The text, wrapped within about half the screen.
    std::string message = lpszMessage ? lpszMessage : "";
    // Cut before measuring, so that the measured text is the one AddItem keeps.
    if (message.size() > kMaxText)
        message.resize(kMaxText);
    // The limit for wrapping: on a screen 1920 wide it is 1060 pixels without an icon and 1012
    // with a 32-pixel one. DT_CALCRECT then sets the rectangle to the size the text really takes.
    RECT measured = Rect(0, 0, screenCx / 2 + (m_nIcon ? 84 - iconCx : 100), 0);
    ::DrawTextA(dc, message.c_str(), static_cast<int>(message.size()), &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int w = measured.right - measured.left;
    const int h = measured.bottom - measured.top;
    // The control is 12 pixels wider and 5 taller than the measured text, because DoModal rounds
    // down to dialog units and an exact fit could wrap once more.
    RECT text = Rect(16, 16, w + 28, h + 21);
    m_rcDialog = Rect(0, 0, w + 28, std::max(h + 21, 70));
    int contentBottom = text.bottom;
    if (m_nIcon) {
        const int formerRight = text.right;
        // For text 200 wide and a 32-pixel icon, the text moves from 16..228 to 56..268 and the
        // dialog becomes 276 wide, which leaves 8 pixels on the right.
        text.left += iconCx + 8;
        text.right += iconCx + 8;
        m_rcDialog.right = formerRight + iconCx + 16;
        AddItem("Static", WS_CHILD | WS_VISIBLE | SS_LEFT, Rect(8, 8, iconCx + 10, iconCy + 10), kIdIcon, "");
        contentBottom = std::max(contentBottom, iconCy + 10);
    }
    // SS_NOPREFIX matches the DT_NOPREFIX used for measuring: an ampersand in the message is shown
    // as it is.
    AddItem("Static", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text, kIdText, message);

    // The row holds exactly the buttons placed on it.
    const std::vector<Button> buttons = ButtonsOf(nStyle);
    const int count = static_cast<int>(buttons.size());
    // Three buttons take 3 * 88 - 6 = 258 pixels; with 16 on each side the dialog is at least 290
    // wide.
    const int rowCx = count * kButtonPitch - 6;
    const int rowTop = contentBottom + 8;
    m_rcDialog.bottom = rowTop + kButtonHeight + 10;
    m_rcDialog.right = std::max<LONG>(m_rcDialog.right, rowCx + 32);

    RECT check{};
    std::string checkText;
    if (m_bDontAsk || m_bDontTell) {
        checkText = m_bDontAsk ? LoadButtonText({ByUiLanguage<UINT>(9010, 9017, 9016), "Don't ask me again"}, nStyle)
                               : LoadButtonText({9011, "Don't tell me again"}, nStyle);
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, checkText.c_str(), static_cast<int>(checkText.size()), &extent);
        // The extent covers the text alone; the added third makes room for the box beside it, so
        // 100 becomes 133.
        const int checkCx = extent.cx + extent.cx / 3;
        check = Rect(17, rowTop + 35, 17 + checkCx, rowTop + 51);
        m_rcDialog.bottom = check.bottom + 8;
        m_rcDialog.right = std::max<LONG>(m_rcDialog.right, check.right + 16);
    }
    // Computed after the check box has had its say on the width, so the row is centred in the
    // final dialog.
    const int x0 = (m_rcDialog.right - rowCx) / 2;
    m_rcDialog.right = std::max<LONG>(m_rcDialog.right, x0 + rowCx + 16);

    // A default-button number beyond the row means the first button.
    int defaultPlace = static_cast<int>((nStyle & MB_DEFMASK) >> 8) + 1;
    // Places count along the row as built: MB_DEFBUTTON2 gives 2, which is No in a plain Yes/No
    // box but Yes to All when that button is present. Six is the longest row ButtonsOf can make,
    // Help included.
    if (defaultPlace > 6 || defaultPlace > count)
        defaultPlace = 1;
    for (int i = 0; i < count; ++i) {
        const Button& b = buttons[static_cast<size_t>(i)];
        m_bHasCancel = m_bHasCancel || b.id == IDCANCEL;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        if (i + 1 == defaultPlace) {
            style |= BS_DEFPUSHBUTTON;
            m_nFocusId = b.id;
        }
        const int left = x0 + i * kButtonPitch;
        AddItem("Button", style, Rect(left, rowTop, left + kButtonWidth, rowTop + kButtonHeight),
                static_cast<WORD>(b.id), LoadButtonText(b.text, nStyle));
    }
    // Added last, so it follows the buttons in the tab order.
    if (!checkText.empty())
        AddItem("Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, check, kIdCheckBox, checkText);
    ::SelectObject(dc, oldFont);
    ::DeleteDC(dc);
}

CDialogTemplate::~CDialogTemplate() {
    // The controls do not own a font received by WM_SETFONT, so it is deleted here, once the
    // dialog has ended.
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

// Beyond kMaxItems the item is dropped and null returned; the constructor needs at most nine. The
// returned pointer stays valid while the vector grows, as the items are held by unique_ptr.
DialogTemplateItem* CDialogTemplate::AddItem(const char* className, DWORD style, const RECT& rect, WORD id,
                                             std::string text) {
    if (m_items.size() >= kMaxItems)
        return nullptr;
    auto item = std::make_unique<DialogTemplateItem>();
    item->className = className;
    item->style = style;
    item->rect = rect;
    item->id = id;
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    item->text = std::move(text);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

INT_PTR CDialogTemplate::DoModal() {
    const LONG units = ::GetDialogBaseUnits();
    // The lower bound of 1 guards the divisions below against a zero base unit.
    const int baseX = std::max(1, static_cast<int>(LOWORD(units)));
    const int baseY = std::max(1, static_cast<int>(HIWORD(units)));
    // With base units of 8 by 16, a button 82 by 23 pixels becomes 41 by 11 dialog units;
    // fractions are dropped.
    const auto toX = [&](LONG v) { return static_cast<short>(v * 4 / baseX); };
    const auto toY = [&](LONG v) { return static_cast<short>(v * 8 / baseY); };
    // The entries point into the strings of m_items, which must stay unchanged until the modal
    // call returns.
    std::vector<platform::res::DialogItem> items;
    for (const auto& item : m_items)
        items.push_back({item->className, item->text.c_str(), item->id, item->style, 0, toX(item->rect.left),
                         toY(item->rect.top), toX(item->rect.right - item->rect.left),
                         toY(item->rect.bottom - item->rect.top)});
    // DS_SETFONT is absent, so the dialog is scaled by the system font, the one GetDialogBaseUnits
    // describes. DS_CENTER places the window, whatever the zero position in the template.
    DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME;
    if (m_nStyle & MB_SYSTEMMODAL)
        style |= DS_SYSMODAL;
    const platform::res::Dialog dialog{0,
                                       style,
                                       0,
                                       0,
                                       0,
                                       toX(m_rcDialog.right - m_rcDialog.left),
                                       toY(m_rcDialog.bottom - m_rcDialog.top),
                                       kMessageBoxCaption,
                                       nullptr,
                                       0,
                                       items};
    const INT_PTR result = ::DialogBoxIndirectParamA(AfxGetInstanceHandle(), &dialog, m_hwndOwner, BoxProcedure::Run,
                                                     reinterpret_cast<LPARAM>(this));
    if (result == -1) {
        ::MessageBoxA(m_hwndOwner, "Memory allocation for dialog template failed.", "Allocation Failure",
                      MB_OK | MB_ICONEXCLAMATION);
        // A box that could not be shown counts as cancelled, even if it has no Cancel button, so a
        // caller testing for IDYES does not go ahead.
        return IDCANCEL;
    }
    return result;
}

int ShowExtendedMessageBox(HWND hwndOwner, LPCSTR lpszMessage, LPCSTR /*lpszCaption*/, UINT nStyle,
                           UINT /*nHelpContext*/) {
    if ((nStyle & MB_ICONHAND) && (nStyle & MB_SYSTEMMODAL))
        return ::MessageBoxA(hwndOwner, lpszMessage, kMessageBoxCaption, nStyle);
    CDialogTemplate box(hwndOwner, lpszMessage, nStyle);
    // The sound comes first, because DoModal returns only once the box is closed.
    if (!(nStyle & kMbNoSound))
        ::MessageBeep(nStyle & MB_ICONMASK);
    return static_cast<int>(box.DoModal());
}
