#pragma once
// The program's manifest: sections naming a module file, each with a class id and a ProgID. Exported for
// the tests of the parser, which reads outside input (a manifest lies on a disc beside the program).
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/comtypes.h"

namespace com {

struct ManifestClass {
    std::string module; // as written, relative to the manifest's folder; never empty
    CLSID clsid{};
    std::string progId;
};

// The classes of a manifest's text; a section without a valid class id, and any line not understood, is
// logged (naming `origin`) and left out.
PLATFORM_API std::vector<ManifestClass> ParseManifest(std::string_view text, const char* origin);

} // namespace com
