#pragma once
// The pixels of one picture of an image list, for the controls that show it through Qt.
#include <cstdint>
#include <vector>

#include "platform/platform_api.h"
#include "platform/ui/imagelist.h"

namespace winui {

// Top-down 0xAARRGGBB pixels of the picture, alpha 0 where the mask is transparent; false for a bad handle
// or index.
PLATFORM_API bool ImageListPicture(HIMAGELIST list, int index, std::vector<unsigned>& argb, int& cx, int& cy);
// Advances whenever the list gains or loses a picture (its pictures by index are the same while it stays);
// 0 for a bad handle.
PLATFORM_API uint64_t ImageListChanges(HIMAGELIST list);

} // namespace winui
