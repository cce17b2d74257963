#pragma once
// What a person is told when an output (a JPEG, a print to a file, a video, a raster, a report page) was not
// written, the same for every one of them: the output's own sentence, the path as the person named it in
// the native form the choosers show, and the cause the system gave (not a file, a missing folder, a
// read-only medium or folder, a full medium, or the system's own words), each on its own line, in the
// interface's language.
#include <string>

#include "platform/win32/output_file.h"

// The cause alone, in the interface's language; empty when the failure has none.
std::string OutputFailureCause(const winfile::OutputFailure& failure);
// The text of `leadKey`, then the path (the failure's own when it has one, else `windowsPath` shown in
// native form), then the cause when there is one.
std::string OutputFailureText(const char* leadKey, const winfile::OutputFailure& failure,
                              const char* windowsPath = nullptr);
