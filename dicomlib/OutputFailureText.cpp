/*
 * Builds the message for an output that could not be written, from language texts looked up by
 * key. OutputFailureText joins the lead sentence, the path and the cause with line breaks, leaving
 * out a path or cause that is empty. The cause comes from OutputFailureCause, which maps the fault
 * to a key and puts the system's error text into it where the text has a "%s".
 */
#include "dicomlib/OutputFailureText.h"

#include <cerrno>
#include <cstring>

#include "dicomlib/CLangFile.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace {

// A language text with its "\n" made line breaks.
std::string Text(const char* key) {
    std::string text = gLangFile.GetText(key).GetString();
    // Each backslash and letter n, two characters, become one line break, so the search resumes
    // one place further on.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

const char* CauseKey(winfile::OutputFault fault) {
    switch (fault) {
    case winfile::OutputFault::NotAFile:
        return "MsgOutput_NotAFile";
    case winfile::OutputFault::MissingFolder:
        return "MsgOutput_MissingFolder";
    case winfile::OutputFault::ReadOnly:
        return "MsgOutput_ReadOnly";
    case winfile::OutputFault::Full:
        return "MsgOutput_Full";
    case winfile::OutputFault::Other:
        return "MsgOutput_Other";
    case winfile::OutputFault::None:
        break;
    }
    // Null means there is no cause to tell, which OutputFailureCause turns into an empty string.
    return nullptr;
}

} // namespace

std::string OutputFailureCause(const winfile::OutputFailure& failure) {
    const char* key = CauseKey(failure.fault);
    if (!key)
        return std::string();
    std::string cause = Text(key);
    // The system's own words for a refusal of no known kind: the text is never a format.
    if (const std::size_t at = cause.find("%s"); at != std::string::npos)
        cause.replace(at, 2, std::strerror(failure.error ? failure.error : EIO));
    return cause;
}

std::string OutputFailureText(const char* leadKey, const winfile::OutputFailure& failure,
                              const char* windowsPath) {
    std::string text = Text(leadKey);
    // The failure's own path is used as it stands; only the caller's Windows path needs resolving,
    // and a null or empty one gives no path line.
    const std::string native = !failure.path.empty()         ? failure.path
                               : windowsPath && *windowsPath ? winpath::Resolve(windowsPath)
                                                             : std::string();
    if (!native.empty())
        text += "\n" + Utf8ToCp1252(native);
    const std::string cause = OutputFailureCause(failure);
    if (!cause.empty())
        text += "\n" + cause;
    return text;
}
