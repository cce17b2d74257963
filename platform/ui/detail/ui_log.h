#pragma once
// Log lines of the user-interface layer: one line on the standard error.
namespace winui {

void UiLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace winui
