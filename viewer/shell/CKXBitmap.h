#pragma once
// A bitmap of the program's resources (the start-up picture).
#include "platform/mfc/CBitmap.h"

class CKXBitmap : public CBitmap {
public:
    // Attaches the resource bitmap of the module's resource handle; FALSE when it is not there or the
    // object already holds a bitmap.
    BOOL LoadFromResource(UINT nIDResource);
};
