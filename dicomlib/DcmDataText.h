#pragma once
// Bounded readers of element values shared by the dataset's source files.
#include <cstddef>

#include "dicomlib/IOD.h"

namespace dcmtext {

// The first 16 bits of a value: the slot of US and SS, else the first two value bytes (little endian).
// False when the element is absent or holds fewer than 2 bytes.
bool FirstWord(const IOD* elt, WORD& out);
// Value `index` (from 0) of a backslash-separated value, copied and zero-terminated within outSize bytes
// (cut when longer). False for a negative index, an absent, empty or byte-less value, or too few values.
bool NthValue(const IOD* elt, int index, char* out, std::size_t outSize);
// The whole value as text, zero-terminated within outSize bytes; false (and "") when it has no bytes.
bool CopyText(const IOD* elt, char* out, std::size_t outSize);

} // namespace dcmtext
