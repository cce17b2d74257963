#pragma once
// The tags of the records that structure sequences and encapsulated Pixel Data. Their group is the same in
// every transfer syntax; the headers carry no VR.
#include "platform/win32/wintypes.h"

namespace itemtag {

constexpr WORD kGroup = 0xFFFE;
constexpr WORD kItem = 0xE000;
constexpr WORD kItemDelimiter = 0xE00D;
constexpr WORD kSequenceDelimiter = 0xE0DD;

} // namespace itemtag
