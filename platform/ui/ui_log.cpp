#include "platform/ui/detail/ui_log.h"

#include <cstdarg>
#include <cstdio>

namespace winui {

void UiLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    std::size_t length = static_cast<std::size_t>(n) < sizeof line - 1 ? static_cast<std::size_t>(n) : sizeof line - 2;
    line[length++] = '\n';
    // One write, so that lines of two threads never mix.
    std::fwrite(line, 1, length, stderr);
}

} // namespace winui
