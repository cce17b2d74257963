#pragma once
// The series tree's item pictures: one strip of five 18 x 17 pictures on the key colour, which the program's
// resource table holds as bitmap IDB_TREE_PICTURES.
#include <span>

#include "platform/win32/wintypes.h"

constexpr UINT IDB_TREE_PICTURES = 194;
extern const std::span<const unsigned char> kTreePicturesPng;
