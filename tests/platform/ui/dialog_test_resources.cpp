// The dialog tests' resource module: small templates whose controls are the tests' own window class (the
// dialog manager's behaviour does not depend on what the controls are).
#include "tests/platform/ui/dialog_test_resources.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_module.h"

namespace {

using platform::res::Dialog;
using platform::res::DialogItem;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kCtl = "UiTestWindow";

// Creation order is tab order: the name, a control that is no tab stop, the count, a radio group of three,
// a control after the group, a disabled tab stop, then OK and Cancel.
constexpr DialogItem kNavigationItems[] = {
    {kCtl, "", IDC_NAME, kChild | WS_TABSTOP | WS_GROUP, 0, 8, 8, 80, 12},
    {kCtl, "", IDC_SKIPPED, kChild | WS_GROUP, 0, 8, 24, 80, 12},
    {kCtl, "", IDC_COUNT, kChild | WS_TABSTOP | WS_GROUP, 0, 8, 40, 80, 12},
    {kCtl, "", IDC_RADIO1, kChild | WS_TABSTOP | WS_GROUP, 0, 100, 8, 40, 10},
    {kCtl, "", IDC_RADIO2, kChild, 0, 100, 20, 40, 10},
    {kCtl, "", IDC_RADIO3, kChild, 0, 100, 32, 40, 10},
    {kCtl, "", IDC_AFTER, kChild | WS_TABSTOP | WS_GROUP, 0, 100, 44, 40, 10},
    {kCtl, "", IDC_DISABLED, kChild | WS_TABSTOP | WS_DISABLED, 0, 100, 56, 40, 10},
    {kCtl, "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP, 0, 60, 70, 40, 14},
    {kCtl, "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 110, 70, 40, 14},
};

constexpr DialogItem kModelessItems[] = {
    {kCtl, "", IDC_NAME, kChild | WS_TABSTOP, 0, 4, 4, 40, 12},
    {kCtl, "", IDC_COUNT, kChild | WS_TABSTOP, 0, 4, 20, 40, 12},
};

// Real controls, for the class library's dialog and its data exchange.
constexpr DialogItem kDataItems[] = {
    {"Edit", "", IDC_NAME, kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 8, 8, 80, 12},
    {"Edit", "", IDC_COUNT, kChild | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 8, 24, 80, 12},
    {"Button", "Show", IDC_SHOW, kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 8, 40, 80, 10},
    {"Button", "One", IDC_RADIO1, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 100, 8, 50, 10},
    {"Button", "Two", IDC_RADIO2, kChild | BS_AUTORADIOBUTTON, 0, 100, 20, 50, 10},
    {"Button", "Three", IDC_RADIO3, kChild | BS_AUTORADIOBUTTON, 0, 100, 32, 50, 10},
    {"Static", "Note", IDC_AFTER, kChild | WS_GROUP, 0, 100, 44, 50, 10},
    {"Button", "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 60, 60, 40, 14},
    {"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 110, 60, 40, 14},
};

// Lists and a slider, for their exchanges.
constexpr DialogItem kListItems[] = {
    {"ComboBox", "", IDC_PICK, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 4, 4, 80, 60},
    {"ComboBox", "", IDC_TYPED, kChild | WS_TABSTOP | CBS_DROPDOWN, 0, 4, 20, 80, 60},
    {"ListBox", "", IDC_LIST, kChild | WS_TABSTOP, 0, 90, 4, 60, 40},
    {"msctls_trackbar32", "", IDC_SLIDER, kChild | WS_TABSTOP, 0, 4, 50, 100, 14},
};

constexpr Dialog kDialogs[] = {
    {IDD_LISTS, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 160, 70, "Lists", "MS Sans Serif", 8, kListItems},
    {IDD_DATA, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 10, 10, 160, 80, "Data", "MS Sans Serif", 8,
     kDataItems},
    {IDD_NAVIGATION, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 10, 10, 160, 90, "Navigation",
     "MS Sans Serif", 8, kNavigationItems},
    {IDD_MODELESS, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 60, 40, "Modeless", "MS Sans Serif", 8,
     kModelessItems},
};

// A module of its own: the executable's module is another test's.
const platform::res::ModuleResources kResources{"dialog_tests", {}, {}, {}, kDialogs, {}, {}};

} // namespace

namespace dialogtest {

HINSTANCE Module() {
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}

const platform::res::Dialog& Template(UINT id) {
    for (const Dialog& d : kDialogs)
        if (d.id == id)
            return d;
    return kDialogs[0];
}

} // namespace dialogtest
