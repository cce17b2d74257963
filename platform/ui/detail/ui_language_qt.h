#pragma once
// The platform's language as its Qt dialogs need it.
#include <vector>

#include "platform/win32/wintypes.h"

namespace winui {

// The ids of the buttons of a box of this MB_ type, in order (IDOK for a type Windows does not define).
std::vector<int> MessageBoxButtonIds(UINT type);
// Installs Qt's own translation of the current language for the dialogs shown next; GUI thread, with the
// application running.
void ApplyQtTranslation();

} // namespace winui
