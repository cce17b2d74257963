#pragma once
// The object behind an HDROP, for the platform's own use.
#include <string>
#include <vector>

#include "platform/ui/dragdrop.h"

namespace winui::dragdrop {

// A drop of the files (Windows-form paths, Windows-1252) at a client point; nullptr without memory.
HDROP CreateDrop(std::vector<std::string> files, POINT client);

} // namespace winui::dragdrop
