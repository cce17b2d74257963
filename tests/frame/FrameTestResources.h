#pragma once
// What the frame tests' resource module holds besides the program's pictures.
#include "platform/win32/wintypes.h"

// A frame's title and menu of the program's shape, for a frame made with a menu bar (LoadFrameFrom).
constexpr UINT kFrameTestMenu = 128;
