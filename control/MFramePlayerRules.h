#pragma once
// The multi-frame player's arithmetic: the size of its area and its frame interval. The interval is the
// player's own rule, not the loader's frame rate: with no Frame Increment Pointer the player keeps one frame
// a second, and with the pointer naming an absent Frame Time it plays every 25 ms.
#include "platform/mfc/CSize.h"
#include "platform/win32/wintypes.h"

class DcmData;

// Each side of the image clamped to 256..512 pixels.
CSize PlayerAreaSize(int columns, int rows);
// The interval in milliseconds, at least 1 (a Frame Time below 1 ms or a rate above 1000 must not give 0).
// `current` is kept when the file names no frame increment.
DWORD PlayerFrameInterval(const DcmData* data, DWORD current);
// The slider (1..100 frames per second) for an interval, and the interval for a slider position.
int PlayerSliderPosition(DWORD interval);
DWORD PlayerIntervalForSlider(int position);
