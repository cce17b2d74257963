// The dialog manager: dialogs made from templates, their default procedure, the keyboard interface and the
// modal loop.
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/controls.h"
#include "platform/ui/detail/dlg_codes.h"
#include "platform/ui/detail/modal_focus.h"
#include "platform/ui/input.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/errors.h"
#include "platform/win32/msgbox.h"

namespace {

// What the dialog manager keeps of a dialog besides its window fields.
struct DialogState {
    // Null when the template sets no font. The stock font shown in that case is never stored here,
    // because WM_NCDESTROY deletes whatever this field holds.
    HFONT font = nullptr; // made from the template, deleted with the dialog
    SIZE baseUnits{8, 16};
    INT_PTR result = 0;
    // Set by EndDialog while the window still exists. The modal loop stops on it, and creation
    // reads it to keep a dialog that ended during WM_INITDIALOG hidden.
    bool ended = false;
    UINT defId = 0; // 0: the BS_DEFPUSHBUTTON of the template, else IDOK
    // Set by FocusControl and used by WM_SETFOCUS to give the focus back. The control may have
    // been destroyed, hidden or disabled since, so it is checked before use.
    HWND lastFocus = nullptr;
};

// Guards the map and the states in it. It is not recursive, so it is held only for a look-up or a
// small change and never while a message is sent, since the handler may need it again.
std::mutex& StateLock() {
    static std::mutex lock;
    return lock;
}
std::map<HWND, DialogState>& States() {
    static auto* states = new std::map<HWND, DialogState>; // dialogs may close in static destructors
    return *states;
}

// Hands out a copy, so the caller can send messages without holding the lock. The copy goes stale
// once anything is sent or dispatched, which is why the modal loop fetches it anew on each turn.
// False means the dialog is gone or was never one.
bool FindState(HWND hDlg, DialogState& out) {
    std::lock_guard<std::mutex> guard(StateLock());
    auto it = States().find(hDlg);
    if (it == States().end())
        return false;
    out = it->second;
    return true;
}

// Runs the change with the lock held, so the change may only touch the state: sending a message or
// calling FindState from it could deadlock. Nothing runs when the dialog has no state.
template <class F> bool UpdateState(HWND hDlg, F change) {
    std::lock_guard<std::mutex> guard(StateLock());
    auto it = States().find(hDlg);
    if (it == States().end())
        return false;
    change(it->second);
    return true;
}

// Registers once per process, on the first dialog, and remembers the outcome, a failure included.
// A class that already exists counts as success.
bool RegisterDialogClass() {
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = DefDlgProcA;
        // Room for the DWLP_ slots: creation stores the dialog procedure there and DefDlgProcA
        // reads it and the message result back.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = WC_DIALOG;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// A control the keyboard may reach: its own style, whether or not the dialog is shown yet.
bool IsTabCandidate(HWND hwnd) {
    // Compares both bits at once: visible set and disabled clear. IsWindowVisible would not do,
    // because it also looks at the parents, and the first control is chosen while the dialog is
    // still hidden.
    return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// A window whose children the dialog manager treats as the dialog's own controls (a child dialog, a group
// window): the keyboard walks into it.
bool IsControlParent(HWND hwnd) {
    return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

// The control of the dialog that holds hwnd (the control, or a window inside one): a child of the dialog
// or of a control parent within it.
HWND ControlOf(HWND hDlg, HWND hwnd) {
    // Climbs from an inner window to the control, for example from the edit inside a combo box to
    // the combo box. The dialog itself and windows outside it give nullptr. The depth limit ends
    // the climb even if the parent chain is broken.
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        HWND parent = GetParent(hwnd);
        if (parent == hDlg || (parent && IsControlParent(parent) && IsChild(hDlg, parent)))
            return hwnd;
        hwnd = parent;
    }
    return nullptr;
}

// The dialog's controls in tab order: its children in z-order, with the controls of a visible, enabled
// control parent in its place.
void CollectControls(HWND parent, std::vector<HWND>& out, int depth) {
    // Hidden and disabled ordinary controls are listed too, so callers filter with IsTabCandidate.
    // A hidden or disabled control parent drops out with everything inside it. Past 16 levels a
    // control parent is listed as a plain control instead of being entered.
    for (HWND c = GetWindow(parent, GW_CHILD); c && out.size() < 65536; c = GetWindow(c, GW_HWNDNEXT)) {
        if (IsControlParent(c) && depth < 16) {
            if (IsTabCandidate(c))
                CollectControls(c, out, depth + 1);
        } else {
            out.push_back(c);
        }
    }
}

// With a message, the control can answer for that very key. With nullptr it describes what it is
// in general, which is how the code tells buttons, labels and edits apart.
UINT DlgCode(HWND hwnd, const MSG* msg) {
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(UINT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The default button's id: the one DM_SETDEFID chose, else the template's BS_DEFPUSHBUTTON (kept once found,
// since the look of the buttons follows the focus afterwards).
UINT DefaultId(HWND hDlg) {
    // Returns 0 when nothing was chosen and no child has the default look; Enter then falls back
    // to IDOK. Only direct children are searched, not those inside a control parent.
    DialogState state;
    if (FindState(hDlg, state) && state.defId)
        return state.defId;
    for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (DlgCode(child, nullptr) & DLGC_DEFPUSHBUTTON) {
            const auto id = static_cast<UINT>(GetDlgCtrlID(child));
            UpdateState(hDlg, [&](DialogState& s) { s.defId = id; });
            return id;
        }
    return 0;
}

// Gives the default look to the push button Enter would press: the focused one, else the dialog's default.
void ShowDefaultButton(HWND hDlg, HWND focus) {
    // Must come before the loop. The first call finds the default by its look, and the loop may
    // take that look away from it.
    const UINT defId = DefaultId(hDlg);
    const bool focusPush = focus && IsPushButton(DlgCode(focus, nullptr));
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const DWORD style = StyleOf(c);
        const DWORD type = style & BS_TYPEMASK;
        char cls[16] = {};
        GetClassNameA(c, cls, sizeof cls);
        // The low style bits mean a button type only for the button class. In an edit or a static
        // the same bits mean something else, so the class name is compared as well.
        if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || ::strcasecmp(cls, WC_BUTTONA) != 0)
            continue;
        const bool want = focusPush ? c == focus : static_cast<UINT>(GetDlgCtrlID(c)) == defId;
        // Only buttons whose look must change are sent BM_SETSTYLE, which avoids needless
        // redrawing. With OK as the default, tabbing to Cancel takes the look from OK and gives it
        // to Cancel; tabbing on to an edit gives it back to OK.
        if (want != (type == BS_DEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, (style & 0xFFFF & ~static_cast<DWORD>(BS_TYPEMASK)) |
                                             (want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
    }
}

// The focus moves to a control: an edit's text is selected, as a person tabbing in expects.
void FocusControl(HWND hDlg, HWND ctl) {
    if (!ctl)
        return;
    // The range 0 to -1 selects the whole text, so typing replaces it.
    if (DlgCode(ctl, nullptr) & DLGC_HASSETSEL)
        SendMessageA(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
    // The state is updated after SetFocus has run its handlers. If one of them destroyed the
    // dialog, nothing is found and nothing changes.
    UpdateState(hDlg, [&](DialogState& s) { s.lastFocus = ctl; });
    ShowDefaultButton(hDlg, ctl);
}

// The letter a control's text marks with '&' (upper case), 0 for none ("&&" shows an ampersand).
int MnemonicOf(HWND ctl) {
    // With SS_NOPREFIX an ampersand is ordinary text. The bit is read only for controls that
    // report themselves as static, as it has other meanings elsewhere.
    if ((DlgCode(ctl, nullptr) & DLGC_STATIC) && (StyleOf(ctl) & SS_NOPREFIX))
        return 0;
    char text[256] = {};
    GetWindowTextA(ctl, text, sizeof text);
    // Stepping by two passes over an escaped pair. In "Save && E&xit" the first match is followed
    // by another '&' and skipped, and the next one gives 'X'. A lone '&' at the end returns 0
    // before the step could run past the terminator.
    for (const char* p = text; (p = std::strchr(p, '&')) != nullptr; p += 2) {
        if (p[1] != '&')
            return p[1] ? std::toupper(static_cast<unsigned char>(p[1])) : 0;
    }
    return 0;
}

// Alt+letter: the control whose text marks the letter, the first after the focus in tab order. A push
// button is pressed, a check box or radio button takes the focus and is clicked, a label or group box gives
// the focus to the control after it, anything else takes the focus. False when no control marks it.
bool DoMnemonic(HWND hDlg, HWND focus, int letter) {
    std::vector<HWND> controls;
    CollectControls(hDlg, controls, 0);
    const std::size_t n = controls.size();
    if (n == 0)
        return false;
    const auto at = std::find(controls.begin(), controls.end(), ControlOf(hDlg, focus));
    // When the focus is in no listed control, starting at the last index makes the first step land
    // on index 0.
    const std::size_t start = at == controls.end() ? n - 1 : static_cast<std::size_t>(at - controls.begin());
    const int wanted = std::toupper(letter & 0xFF);
    // Counts up to n inclusive, so the focused control is tried last. With five controls and the
    // focus at index 2 the order is 3, 4, 0, 1, 2, and repeated presses therefore cycle through
    // controls that share a letter.
    for (std::size_t k = 1; k <= n; ++k) {
        const HWND ctl = controls[(start + k) % n];
        if (!IsTabCandidate(ctl) || MnemonicOf(ctl) != wanted)
            continue;
        const UINT code = DlgCode(ctl, nullptr);
        if (code & DLGC_STATIC) {
            // A label cannot take the focus, so it goes to the next visible, enabled control that
            // is not static, wrapping round. The letter counts as handled even when there is no
            // such control.
            for (std::size_t j = 1; j < n; ++j) {
                const HWND next = controls[(start + k + j) % n];
                if (IsTabCandidate(next) && !(DlgCode(next, nullptr) & DLGC_STATIC)) {
                    FocusControl(hDlg, next);
                    break;
                }
            }
        } else if (IsPushButton(code)) {
            SendMessageA(ctl, BM_CLICK, 0, 0);
        } else {
            FocusControl(hDlg, ctl);
            if (code & DLGC_BUTTON)
                SendMessageA(ctl, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

HFONT TemplateFont(const platform::res::Dialog& t, SIZE& baseUnits) {
    const LONG units = GetDialogBaseUnits();
    // The low word is the horizontal unit and the high word the vertical one. These values stay in
    // use when the template sets no font or its font cannot be measured.
    baseUnits = SIZE{LOWORD(units), HIWORD(units)};
    if (!(t.style & DS_SETFONT) || !t.fontName)
        return nullptr;
    SIZE measured{};
    if (platform::DialogFontBaseUnits(t.fontName, t.pointSize, measured))
        baseUnits = measured;
    LOGFONTA lf{};
    // Converts points to pixels at 96 per inch; the minus sign asks for character height rather
    // than cell height. For example, 9 points give -12.
    lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The structure starts zeroed, so copying at most LF_FACESIZE - 1 characters leaves a long
    // name terminated.
    std::strncpy(lf.lfFaceName, t.fontName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// A frame's menu bar: its child along the top of its client area (the frame's own id for it).
constexpr int kFrameMenuBarId = 0xE81F;

// Where a popup dialog goes on the screen: the template's position from the owner's client origin, or
// centred on the owner (the screen without one). Windows keeps the menu out of the client area; here it is
// the top of it, so the origin is taken below the menu bar, and a dialog at (0, 0) leaves the menu free.
void PlacePopup(HWND owner, DWORD style, RECT& rect) {
    // The size is taken first because left and top change below; right and bottom are rebuilt from
    // it at the end.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (style & DS_CENTER) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner)
            GetWindowRect(owner, &area);
        // Half the space left over goes on each side. An owner from 100 to 900 and a dialog 300
        // wide give 100 + (800 - 300) / 2 = 350.
        rect.left = area.left + (area.right - area.left - width) / 2;
        rect.top = area.top + (area.bottom - area.top - height) / 2;
    } else if (owner && !(style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        RECT bar{};
        // The origin only ever moves down: a hidden bar, or one ending above the client origin,
        // changes nothing. With the origin at 50 and the bar ending at 70, a template position of
        // 0 lands at 70.
        if (HWND menuBar = GetMenu(owner) ? GetDlgItem(owner, kFrameMenuBarId) : nullptr;
            menuBar && IsWindowVisible(menuBar) && GetWindowRect(menuBar, &bar) && bar.bottom > origin.y)
            origin.y = bar.bottom;
        rect.left += origin.x;
        rect.top += origin.y;
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

// The top-level window that owns a dialog of this parent.
HWND OwnerOf(HWND parent) {
    // Callers may pass a control or a child dialog as the parent. Climbing past the WS_CHILD
    // windows finds the top-level window, which is the one that gets disabled or centred on. A
    // null parent stays null.
    HWND owner = parent;
    for (int depth = 0; owner && (StyleOf(owner) & WS_CHILD) && depth < 256; ++depth)
        owner = GetParent(owner);
    return owner;
}

void DestroyFailed(HWND hDlg) {
    DestroyWindow(hDlg);
}

} // namespace

// Builds the dialog hidden, stores its state, installs the procedure, sets the font, makes the
// controls, sends WM_INITDIALOG and only then shows it. The order matters: the procedure must find
// every control in place when it initialises, and may end or destroy the dialog before it is ever
// seen.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const platform::res::Dialog* t, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!RegisterDialogClass())
        return nullptr;
    SIZE base{};
    // Owned by this function until it is stored in the dialog's state. A failure before that
    // deletes it here; afterwards WM_NCDESTROY does.
    HFONT font = TemplateFont(*t, base);

    RECT rect{t->x, t->y, t->x + t->cx, t->y + t->cy};
    platform::MapDialogUnits(base, rect);
    // A child dialog keeps its template position relative to the parent; only a popup needs screen
    // coordinates.
    const bool child = (t->style & WS_CHILD) != 0;
    if (!child)
        PlacePopup(OwnerOf(parent), t->style, rect);

    // The dialog exists before its first message: WM_NCCREATE may already ask for its font.
    const DWORD style = t->style & ~WS_VISIBLE;
    const HWND hDlg = CreateWindowExA(t->exStyle, WC_DIALOG, t->caption ? t->caption : "", style, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                      child ? parent : OwnerOf(parent), nullptr, instance, nullptr);
    if (!hDlg) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    {
        // The inner block releases the lock before the messages below are sent, as their handlers
        // may look up the state.
        std::lock_guard<std::mutex> guard(StateLock());
        DialogState& state = States()[hDlg];
        state.font = font;
        state.baseUnits = base;
    }
    // Until this is set, DefDlgProcA finds no procedure and gives its default handling, so the
    // dialog procedure does not see the messages sent during window creation.
    SetWindowLongPtrA(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT shown = font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SendMessageA(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(shown), FALSE);

    for (const platform::res::DialogItem& item : t->items) {
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        platform::MapDialogUnits(base, r);
        // For a child window the menu argument carries the control's id, by which GetDlgItem finds
        // it later. WS_CHILD is added whatever the template says.
        const HWND ctl = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className,
                                         item.text ? item.text : "", item.style | WS_CHILD, r.left, r.top,
                                         r.right - r.left, r.bottom - r.top, hDlg,
                                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                         nullptr);
        if (!ctl) {
            // With DS_NOFAILCREATE the dialog opens without the control. Otherwise the whole
            // dialog is destroyed, which also frees its state and font through WM_NCDESTROY.
            if (t->style & DS_NOFAILCREATE)
                continue;
            std::fprintf(stderr, "CreateDialogIndirectParam: dialog %u: control %u of class \"%s\" not made\n",
                         t->id, item.id, item.className ? item.className : "(null)");
            DestroyFailed(hDlg);
            return nullptr;
        }
        SendMessageA(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(shown), FALSE);
    }

    const HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure
    // has set the focus itself. The first control is null when the dialog has no usable tab stop.
    const LRESULT focus = SendMessageA(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(hDlg))
        return nullptr; // destroyed while it initialised
    if (focus && first)
        FocusControl(hDlg, first);
    // The template's style is read here because WS_VISIBLE was removed from the window's own. A
    // dialog that called EndDialog while initialising must stay hidden.
    if (t->style & WS_VISIBLE) {
        DialogState state;
        if (!FindState(hDlg, state) || !state.ended) {
            ShowWindow(hDlg, SW_SHOWNORMAL);
            UpdateWindow(hDlg);
        }
    }
    return hDlg;
}

namespace platform {

// Accepts a number packed into the pointer or text such as "#101", which gives 101. Any other
// name, and a number that comes out as 0, is refused with ERROR_RESOURCE_NAME_NOT_FOUND.
const res::Dialog* FindDialogTemplateByName(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    if (name && IS_INTRESOURCE(name))
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    else if (name && name[0] == '#')
        id = static_cast<UINT>(std::strtoul(name + 1, nullptr, 10));
    if (!id) {
        std::fprintf(stderr, "FindDialogTemplate: a dialog template is named by a number\n");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return FindDialogTemplate(module, id);
}

} // namespace platform

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    return CreateDialogIndirectParamA(instance, platform::FindDialogTemplateByName(instance, name), parent, proc,
                                      param);
}

// Returns the value given to EndDialog. It returns -1 when the dialog could not be made or was
// destroyed without EndDialog, and 0 when the loop stopped with the dialog still open, as on
// WM_QUIT.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const platform::res::Dialog* t, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    const HWND owner = OwnerOf(parent);
    // Remembers whether this call disabled the owner. An owner already disabled, for example by an
    // outer modal dialog, is left that way at the end.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    const winui::ModalFocus focus;
    if (disableOwner)
        EnableWindow(owner, FALSE);
    // Works on a copy because the caller's template is constant and may be used again.
    platform::res::Dialog shown = *t;
    shown.style &= ~WS_VISIBLE; // shown below, after WM_INITDIALOG, unless it ended there
    const HWND hDlg = CreateDialogIndirectParamA(instance, &shown, owner, proc, param);
    INT_PTR result = -1;
    if (hDlg) {
        DialogState state;
        if (FindState(hDlg, state) && !state.ended) {
            ShowWindow(hDlg, SW_SHOWNORMAL);
            UpdateWindow(hDlg);
        }
        for (;;) {
            // Checked before waiting, since WM_INITDIALOG or the message just dispatched may have
            // ended the dialog. A missing state means the window was destroyed.
            if (!FindState(hDlg, state) || state.ended)
                break;
            MSG msg;
            // No window filter: the thread's other windows still get their paints and timers while
            // the dialog is open.
            const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                // GetMessageA has consumed the quit, so it is posted again with its exit code;
                // otherwise the outer loop would go on running.
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop outside
                break;
            }
            if (got < 0)
                break;
            if (!IsDialogMessageA(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        if (FindState(hDlg, state))
            result = state.ended ? state.result : 0;
    }
    // The owner comes back before the dialog goes, so the activation returns to it.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (hDlg && IsWindow(hDlg))
        DestroyWindow(hDlg);
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    return DialogBoxIndirectParamA(instance, platform::FindDialogTemplateByName(instance, name), parent, proc,
                                   param);
}

// Only records the result and hides the window. DialogBoxIndirectParamA destroys it once its loop
// sees the flag, so a dialog made with CreateDialogParamA stays alive, hidden, until its user
// destroys it. A second call replaces the result.
BOOL EndDialog(HWND hDlg, INT_PTR result) {
    if (!UpdateState(hDlg, [&](DialogState& s) {
            s.result = result;
            s.ended = true;
        })) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ShowWindow(hDlg, SW_HIDE);
    PostMessageA(hDlg, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWLP_DLGPROC))) {
        // Cleared before each message so an earlier answer cannot leak into this one. Messages the
        // procedure sends to its own dialog clear it too, so a procedure should set DWLP_MSGRESULT
        // last, just before returning TRUE.
        SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR answer = proc(hDlg, msg, wParam, lParam);
        if (answer) {
            // These messages carry their answer in the procedure's result itself.
            const bool direct = msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
            return direct ? answer : GetWindowLongPtrA(hDlg, DWLP_MSGRESULT);
        }
    }
    switch (msg) {
    case WM_ERASEBKGND: {
        const auto hdc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush, so its procedure can supply one; otherwise the
        // case below answers. The brush is not deleted here, as it belongs to whoever supplied it.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT client;
        GetClientRect(hDlg, &client);
        FillRect(hdc, &client, brush);
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const auto hdc = reinterpret_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE: {
        // Closing is cancelling, unless Cancel is there and disabled.
        const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Nothing is destroyed here: the dialog procedure gets IDCANCEL and decides whether to end
        // the dialog. Without a Cancel button the command still goes out, with a null control.
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFOCUS: {
        DialogState state;
        // The dialog itself received the focus, for instance when it was activated again, and
        // passes it to the control that had it last. If that one is gone, hidden or disabled, the
        // first tab stop takes it.
        HWND target = FindState(hDlg, state) && IsWindow(state.lastFocus) ? state.lastFocus : nullptr;
        if (!target || !IsTabCandidate(target))
            target = GetNextDlgTabItem(hDlg, nullptr, FALSE);
        if (target && target != hDlg)
            FocusControl(hDlg, target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam means wParam is the control's handle. Otherwise wParam is a
        // direction: zero for the next tab stop, nonzero for the previous one.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(hDlg, ControlOf(hDlg, GetFocus()), wParam != 0);
        if (target && IsWindow(target))
            FocusControl(hDlg, target);
        return 0;
    }
    case DM_GETDEFID: {
        const UINT id = DefaultId(hDlg);
        // DC_HASDEFID in the high word marks a real answer, and a plain 0 says there is no default
        // button.
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        // An id of 0 clears the choice, and DefaultId then looks for the button with the default
        // look again.
        UpdateState(hDlg, [&](DialogState& s) { s.defId = static_cast<UINT>(wParam); });
        ShowDefaultButton(hDlg, GetFocus() && IsChild(hDlg, GetFocus()) ? GetFocus() : nullptr);
        return TRUE;
    case WM_NCDESTROY: {
        HFONT font = nullptr;
        {
            // The state is erased under the lock, but the font is deleted after it is released.
            // Once the entry is gone, a modal loop still running for this dialog stops.
            std::lock_guard<std::mutex> guard(StateLock());
            auto it = States().find(hDlg);
            if (it != States().end()) {
                font = it->second.font;
                States().erase(it);
            }
        }
        if (font)
            DeleteObject(font);
        return DefWindowProcA(hDlg, msg, wParam, lParam);
    }
    default:
        return DefWindowProcA(hDlg, msg, wParam, lParam);
    }
}

// TRUE means the message has been fully dealt with, translated and dispatched if need be, so the
// caller must not dispatch it again. FALSE comes back only for a message that does not belong to
// the dialog or its children.
BOOL IsDialogMessageA(HWND hDlg, LPMSG msg) {
    if (!hDlg || !msg || !msg->hwnd || (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_SYSCHAR && DoMnemonic(hDlg, msg->hwnd, static_cast<int>(msg->wParam)))
        return TRUE;
    if (msg->message == WM_KEYDOWN) {
        // The window with the focus is asked about this very key, so an edit that takes Enter or
        // Tab as text can keep it. A key the control wants leaves the switch and is dispatched
        // normally below.
        const UINT code = DlgCode(msg->hwnd, msg);
        if (!(code & DLGC_WANTALLKEYS)) {
            const HWND focusCtl = ControlOf(hDlg, msg->hwnd);
            switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                SendMessageA(hDlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if ((code & DLGC_WANTARROWS) || !focusCtl)
                    break;
                const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                const HWND next = GetNextDlgGroupItem(hDlg, focusCtl, back);
                // The group search returns the same control when there is nowhere to go. The arrow
                // key is still consumed.
                if (next && next != focusCtl) {
                    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                    // An automatic radio button follows the focus, as a click would.
                    const DWORD type = StyleOf(next) & BS_TYPEMASK;
                    // The focus has already moved when the click is sent. The type bits are
                    // trusted only after the control reports itself as a radio button, as other
                    // classes use them differently.
                    if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) && type == BS_AUTORADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                UINT id = 0;
                HWND button = nullptr;
                // A focused push button wins over the dialog's default. Otherwise the default id
                // is used, or IDOK when there is none, and the command is sent even if no control
                // has that id.
                if (focusCtl && IsPushButton(DlgCode(focusCtl, nullptr))) {
                    id = static_cast<UINT>(GetDlgCtrlID(focusCtl));
                    button = focusCtl;
                } else {
                    const LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
                    id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    button = GetDlgItem(hDlg, static_cast<int>(id));
                }
                // Enter must not press a disabled button; it beeps and the key goes no further.
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
                if (cancel && !IsWindowEnabled(cancel)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous) {
    if (!IsWindow(hDlg))
        return nullptr;
    std::vector<HWND> controls;
    CollectControls(hDlg, controls, 0);
    if (controls.empty())
        return nullptr;
    const std::size_t n = controls.size();
    const auto at = std::find(controls.begin(), controls.end(), ctl);
    // A window that is not in the list, such as one inside a control, counts as no starting point,
    // so callers with such a window pass it through ControlOf first.
    const bool fromCtl = ctl && at != controls.end();
    // Without a control to start from, the walk starts just outside the list's end it comes from.
    const std::size_t start = fromCtl ? static_cast<std::size_t>(at - controls.begin()) : (previous ? 0 : n - 1);
    for (std::size_t k = 1; k <= n; ++k) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero. With n =
        // 5 and start = 1, walking back gives 0, 4, 3, 2 and then 1. Without a control, start is 0
        // and the first step back lands on 4, the last.
        const std::size_t i = previous ? (start + n - k % n) % n : (start + k) % n;
        const HWND h = controls[i];
        if (fromCtl && h == ctl)
            break;
        if ((StyleOf(h) & WS_TABSTOP) && IsTabCandidate(h))
            return h;
    }
    // When no other tab stop is found, the starting control is returned, whether or not it is a
    // tab stop itself.
    return fromCtl ? ctl : nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous) {
    // Only a control of the dialog can start the walk; anything else is returned unchanged.
    if (!IsWindow(hDlg) || !ctl || ControlOf(hDlg, ctl) != ctl)
        return ctl;
    // The group's first member: ctl or the nearest WS_GROUP control before it.
    HWND groupFirst = ctl;
    // Walks back among the siblings only. If none of them has WS_GROUP, the group starts at the
    // first sibling.
    while (!(StyleOf(groupFirst) & WS_GROUP)) {
        HWND prev = GetWindow(groupFirst, GW_HWNDPREV);
        if (!prev)
            break;
        groupFirst = prev;
    }
    const auto nextInGroup = [&](HWND h) {
        HWND n = GetWindow(h, GW_HWNDNEXT);
        // The group ends before the next WS_GROUP control or at the last sibling, and then wraps
        // to its first member. With A (group), B, C, D (group), the one after C is A.
        return (!n || (StyleOf(n) & WS_GROUP)) ? groupFirst : n;
    };
    const auto prevInGroup = [&](HWND h) {
        if (h == groupFirst) {
            HWND last = h;
            // Stepping back from the first member needs the last one, found by going forward until
            // the walk wraps. In a group of one the loop does not run and the member is its own
            // predecessor.
            for (HWND n = nextInGroup(last); n != groupFirst; n = nextInGroup(n))
                last = n;
            return last;
        }
        return GetWindow(h, GW_HWNDPREV);
    };
    HWND h = ctl;
    // The bound stops the walk should the sibling order change so that it never meets ctl again.
    // Hidden and disabled members are passed over; WS_TABSTOP plays no part within a group.
    for (int guard = 0; guard < 65536; ++guard) {
        h = previous ? prevInGroup(h) : nextInGroup(h);
        if (!h || h == ctl)
            return ctl;
        if (IsTabCandidate(h))
            return h;
    }
    return ctl;
}

LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND ctl = GetDlgItem(hDlg, id);
    return ctl ? SendMessageA(ctl, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR text) {
    const HWND ctl = GetDlgItem(hDlg, id);
    return ctl ? SetWindowTextA(ctl, text) : FALSE;
}

UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR text, int count) {
    const HWND ctl = GetDlgItem(hDlg, id);
    if (!ctl) {
        // A missing control leaves an empty string, so the caller does not read an unset buffer.
        if (text && count > 0)
            text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(ctl, text, count));
}

// Every failure returns 0 with *translated FALSE, so only that flag tells a failure from a real
// zero. Blanks around the number are accepted: " 42 " gives 42, while "42a" fails.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    const HWND ctl = GetDlgItem(hDlg, id);
    if (!ctl)
        return 0;
    char buffer[72];
    GetWindowTextA(ctl, buffer, sizeof buffer);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!isSigned && *p == '-')
        return 0;
    if (*p == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    // Parsed as long long so the whole unsigned range fits before the range check. 4294967295 is
    // accepted as unsigned and refused as signed.
    const long long value = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE)
        return 0;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return 0;
    if (isSigned ? (value < INT_MIN || value > INT_MAX) : (value < 0 || value > static_cast<long long>(UINT_MAX)))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its unsigned bit pattern: -5 is returned as 4294967291, and
    // the caller casts it to int.
    return isSigned ? static_cast<UINT>(static_cast<int>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    // Large enough for the longest result, "-2147483648", which takes 12 bytes with its
    // terminator.
    char buffer[16];
    if (isSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%u", value);
    return SetDlgItemTextA(hDlg, id, buffer);
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    const HWND ctl = GetDlgItem(hDlg, id);
    if (!ctl)
        return FALSE;
    SendMessageA(ctl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    const HWND ctl = GetDlgItem(hDlg, id);
    return ctl ? static_cast<UINT>(SendMessageA(ctl, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
    if (!IsWindow(hDlg))
        return FALSE;
    // The counter is wider than int so the loop still ends when last is INT_MAX. Ids without a
    // control are skipped, and a check value outside the range clears the whole group.
    for (long long id = first; id <= last; ++id)
        if (const HWND ctl = GetDlgItem(hDlg, static_cast<int>(id)))
            SendMessageA(ctl, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
