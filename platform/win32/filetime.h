#pragma once
// FILETIME lives with the other Win32 types; this header stays for the code that names it.
#include "platform/win32/wintypes.h"
