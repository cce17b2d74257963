// libFuzzer target for the program's manifest parser: any bytes parse without a fault and give only whole
// sections with a module name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/detail/manifest.h"
#include "platform/ui/message_hook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::SetDiagnosticSink([](const char*) {}), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const com::ManifestClass& c : com::ParseManifest(text, "fuzz"))
        if (c.module.empty() || c.module.size() > size)
            __builtin_trap();
    return 0;
}
