#pragma once
// Log lines of the user-interface layer, for the platform's own use: one line on the standard error.
namespace winui {

void UiLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace winui
