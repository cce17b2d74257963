/*
 * Defines the lock that CurrentCaller and LoadBesideThisFile hand to their callers.
 */
#include "pixels/CodecLock.h"

CCriticalSection sl_jpeg_compression;
