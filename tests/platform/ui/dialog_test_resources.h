#pragma once
// The dialog templates of the dialog tests' module.
#include "platform/ui/resource_table.h"
#include "platform/ui/ui_types.h"

#define IDD_NAVIGATION 601
#define IDD_DATA 602
#define IDD_MODELESS 603
#define IDD_LISTS 604
#define IDC_NAME 1001
#define IDC_SKIPPED 1002
#define IDC_COUNT 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_RADIO3 1006
#define IDC_AFTER 1007
#define IDC_DISABLED 1008
#define IDC_SHOW 1009
#define IDC_PICK 1010
#define IDC_TYPED 1011
#define IDC_LIST 1012
#define IDC_SLIDER 1013

namespace dialogtest {
// The module holding the templates.
HINSTANCE Module();
// The templates, for tests that make dialogs from a template directly.
const platform::res::Dialog& Template(UINT id);
} // namespace dialogtest
