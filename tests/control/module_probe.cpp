// A test module built as the control module is: the subsystems linked in with hidden symbols, the module's
// objects built by its load hook and destroyed by its unload hook. Its one export reports their start state
// as seen from inside.
#include <cstring>
#include <string>

#include "tests/control/StartState.h"

__attribute__((constructor)) static void ProbeModuleLoad() {
    MorvaneModuleStart();
}

__attribute__((destructor)) static void ProbeModuleUnload() {
    MorvaneModuleEnd();
}

extern "C" __attribute__((visibility("default"))) void ProbeStartState(char* out, std::size_t size) {
    std::string problems = startstate::Problems();
    if (size == 0)
        return;
    std::size_t n = problems.size() < size - 1 ? problems.size() : size - 1;
    std::memcpy(out, problems.data(), n);
    out[n] = '\0';
}
