#pragma once
// The shape of a dataset's display shutter (DcmData::m_shutterKind).
#include "platform/win32/wintypes.h"

enum ShutterKind : BYTE {
    SHUTTER_NONE = 0,
    SHUTTER_RECTANGULAR = 1,
    SHUTTER_CIRCULAR = 2,
    SHUTTER_POLYGONAL = 3,
};
