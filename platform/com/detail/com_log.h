#pragma once
// Log lines of the component layer, through the platform's diagnostic sink.
namespace com {

void ComLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace com
