#pragma once
// The codec lock of the module: every JPEG and JPEG 2000 encode and decode, and with it every use of the
// codec registry, runs under it. It is recursive (a critical section), so the dataset's conversion methods
// may hold it around the codec objects, which take it again for their lifetime.
#include "platform/mfc/afxmt.h"

extern CCriticalSection sl_jpeg_compression;
