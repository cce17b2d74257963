#pragma once
// What the recording stand-in of the display control shares with the tests that load it: every dispatch
// call its controls receive, as text, and the answers the tests script for them.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace viewtest {

struct RecordingLog {
    std::mutex lock;
    // "index:Name(arg,arg)" for a method, "index:Name=value" for a property put, "index:Name?" for a get;
    // index is what the host set as IndexCurrent (-1 before).
    std::vector<std::string> calls;
    // Answers by "index:Name" or "*:Name": integers, doubles and texts as text; unscripted members answer 0.
    std::map<std::string, std::string> answers;
    // The thread each call ran on, parallel to calls.
    std::vector<unsigned long> threads;
    // How many more controls can be made; -1 without limit. A control refused fails its creation.
    int controlsLeft = -1;
};

// The module's export.
using RecordingLogFn = RecordingLog* (*)();

} // namespace viewtest
