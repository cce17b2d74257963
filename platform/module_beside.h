#pragma once
// Modules that lie beside the program or module that uses them (the codecs, the video services): loaded on
// first use by their absolute path, taken from the folder of the file that holds the caller's code, never
// searched for, and never unloaded (what they hand out lives until the process ends).
#include <string>

#include "platform/platform_api.h"

namespace platform {

// The folder, with its final '/', of the file (program or module) whose code holds `address`; "" when it
// cannot be told.
PLATFORM_API std::string FolderOf(const void* address);

// The module at `path` (absolute), loaded and kept; null when it cannot be loaded, `why` then naming the
// file and the reason.
PLATFORM_API void* LoadModule(const std::string& path, std::string& why);

// The module `name` from the folder of the file whose code holds `address`.
PLATFORM_API void* LoadModuleBeside(const void* address, const char* name, std::string& why);

} // namespace platform
