// Start: the launcher at the root of the disc.
#include "launcher/Launcher.h"
#include "platform/ui/resource_module.h"

int main() {
    wchar_t commandLine[] = L"";
    return wWinMain(AfxGetInstanceHandle(), nullptr, commandLine, SW_SHOWNORMAL);
}
