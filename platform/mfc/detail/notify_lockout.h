#pragma once
// The window whose control notifications the class library drops while its UpdateData runs (per thread):
// the controls still send them, as an edit sends EN_CHANGE for WM_SETTEXT, but the exchange writing the
// controls does not run the window's own handlers of them.
#include "platform/ui/window_types.h"

namespace afx {

HWND& NotifyLockout();

} // namespace afx
