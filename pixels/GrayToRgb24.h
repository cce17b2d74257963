#pragma once
// Grey samples expanded to 24-bit RGB for the video export, which writes colour frames only.
#include <cstddef>
#include <memory>

#include "platform/win32/wintypes.h"

// A new buffer of 3 x n bytes, each grey byte written as R, G and B. Null when gray is null, n is 0 or
// the buffer cannot be allocated.
std::unique_ptr<BYTE[]> GrayToRgb24(const BYTE* gray, std::size_t n);

// The same into `rgb`, which holds 3 x n bytes.
void GrayToRgb24(const BYTE* gray, std::size_t n, BYTE* rgb);
