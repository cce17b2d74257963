#pragma once
// The system is built narrow (no UNICODE): TCHAR is char and text macros leave literals as they are.
#include "platform/win32/wintypes.h"

typedef char TCHAR;
typedef const char* LPCTSTR;
typedef char* LPTSTR;

#ifndef _T
#define _T(x) x
#endif
#ifndef _TEXT
#define _TEXT(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif
