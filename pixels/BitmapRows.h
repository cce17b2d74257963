#pragma once
// Row routines of the display bitmap on unpadded pixel blocks. Colour frames are prepared in the file's
// order (top row first, red first); a Windows bitmap wants the bottom row first and blue first.
#include <cstdint>

#include "platform/win32/wintypes.h"

// Reverses the row order in place; nothing for a null block or a size of 0.
void FlipPixelRows(BYTE* pixels, uint64_t width, uint64_t rows, uint64_t bytesPerPixel);

// Exchanges the first and third byte of every whole 3-byte pixel of the row.
void SwapRedBlue(BYTE* row, uint64_t length);

// Reverses the row order and swaps red and blue in every row (the middle row of an odd count is only
// swapped): file order to bitmap order and back. Only 3 bytes per pixel are converted.
void ConvertColourRows(BYTE* pixels, uint64_t width, uint64_t rows, uint64_t bytesPerPixel);
