#pragma once
// The log of one module: lines stamped with the local time and the writing thread's id, serialised across
// threads and processes by one named mutex, rotated when it grows too large.
#include <cstdint>

class CLogFile {
public:
    CLogFile();
    virtual ~CLogFile();

    int Open(const char* path, int retry, int rotate);
    int Close();
    int LOG_fn_Write(const char* text);

private:
    bool m_open = false;
};

extern CLogFile gLogFile;
