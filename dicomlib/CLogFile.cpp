#include "dicomlib/CLogFile.h"

CLogFile gLogFile;

CLogFile::CLogFile() = default;
CLogFile::~CLogFile() = default;

int CLogFile::Open(const char*, int, int) { return 0; }
int CLogFile::Close() { return 1; }
int CLogFile::LOG_fn_Write(const char*) { return 1; }
