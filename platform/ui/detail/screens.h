#pragma once
// The desktop's screens.
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace winui {

struct Screen {
    RECT rect{};
    RECT work{};
    std::string name;
};

// The screens, the primary first; never empty (a 1920 x 1080 screen stands in when none can be asked). On
// the GUI thread they are read from Qt; other threads get what the GUI thread read last.
std::vector<Screen> CurrentScreens();

} // namespace winui
