#pragma once
// The shape of a dataset's display shutter (PixelState::m_shutterKind) and a vertex of a polygonal one.
#include <cstdint>

#include "platform/win32/wintypes.h"

enum ShutterKind : BYTE {
    SHUTTER_NONE = 0,
    SHUTTER_RECTANGULAR = 1,
    SHUTTER_CIRCULAR = 2,
    SHUTTER_POLYGONAL = 3,
};

struct ShutterVertex {
    int32_t x; // column
    int32_t y; // row
};
