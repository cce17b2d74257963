// The dialog codes of the built-in controls (their answer to WM_GETDLGCODE): what each wants of the keyboard
// inside a dialog.
#include <strings.h>

#include "platform/ui/controls.h"
#include "platform/ui/detail/dlg_codes.h"
#include "platform/ui/dialogs.h"

namespace winui {

// Works out a control's keyboard needs from its class name and style bits, taking the first class
// that matches and giving 0 when the name can't be read or isn't listed. Names are compared
// without case, as Windows treats class names. DlgCodeOf instead sends WM_GETDLGCODE, so the
// window's own procedure, subclassed or not, has the say.
UINT BuiltInDlgCode(HWND hwnd) {
    char name[64] = {};
    if (!GetClassNameA(hwnd, name, sizeof name))
        return 0;
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (::strcasecmp(name, WC_BUTTONA) == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // A group box is a button by class but only a caption to the dialog, so it answers as a
        // static.
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    }
    if (::strcasecmp(name, WC_STATICA) == 0)
        return DLGC_STATIC;
    if (::strcasecmp(name, WC_EDITA) == 0) {
        const UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit keeps Enter for its new lines when asked to.
        return (style & ES_MULTILINE) && (style & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
    }
    // The low two bits hold the combo's kind, and CBS_DROPDOWNLIST is both of them set (3). That
    // kind has no edit field, so it must not claim to take EM_SETSEL.
    if (::strcasecmp(name, WC_COMBOBOXA) == 0)
        return DLGC_WANTCHARS | DLGC_WANTARROWS | ((style & 3) == CBS_DROPDOWNLIST ? 0 : DLGC_HASSETSEL);
    if (::strcasecmp(name, WC_LISTBOXA) == 0)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (::strcasecmp(name, WC_SCROLLBARA) == 0 || ::strcasecmp(name, TRACKBAR_CLASSA) == 0 ||
        ::strcasecmp(name, UPDOWN_CLASSA) == 0 || ::strcasecmp(name, WC_TABCONTROLA) == 0)
        return DLGC_WANTARROWS;
    return 0;
}

UINT DlgCodeOf(HWND hwnd) {
    return static_cast<UINT>(SendMessageA(hwnd, WM_GETDLGCODE, 0, 0));
}

} // namespace winui
