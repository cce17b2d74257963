#pragma once
// The file dialogs' refusal of a target that is no file, shared with the print dialog's output file.
#include <string>

#include "platform/ui/ui_types.h"

namespace platform::detail {

// When something that is no file (a folder, a FIFO, a socket, a device, or a link to one) stands at the
// native path, tells the person so in the program's language (the path as shown, then why, then to choose
// another name) in a box of the caption, owned by `owner`, and returns true; nothing is opened to find it.
bool RefuseNoFileTarget(HWND owner, const std::string& native, const std::string& caption);

} // namespace platform::detail
