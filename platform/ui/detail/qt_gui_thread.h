#pragma once
// Where widget code may run.
#include <string>

class QString;

namespace winui {

// True on the thread of a running Qt widget application (widgets belong to it alone).
bool OnWidgetThread();

// Windows-1252 text as Qt text.
QString ToQString(const std::string& cp1252);
std::string FromQString(const QString& text);

} // namespace winui
