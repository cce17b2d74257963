/*
 * Works in place on tightly packed pixel blocks: rows are exchanged in pairs from the outside in,
 * colour bytes pixel by pixel. The full conversion is its own inverse, so running it twice on a
 * block restores the old order.
 */
#include "pixels/BitmapRows.h"

#include <algorithm>

void FlipPixelRows(BYTE* pixels, uint64_t width, uint64_t rows, uint64_t bytesPerPixel) {
    if (!pixels || width == 0 || rows < 2 || bytesPerPixel == 0)
        return;
    const uint64_t length = width * bytesPerPixel;
    for (uint64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * length, pixels + (top + 1) * length, pixels + bottom * length);
}

void SwapRedBlue(BYTE* row, uint64_t length) {
    if (!row)
        return;
    for (uint64_t i = 0; i + 3 <= length; i += 3)
        std::swap(row[i], row[i + 2]);
}

void ConvertColourRows(BYTE* pixels, uint64_t width, uint64_t rows, uint64_t bytesPerPixel) {
    if (!pixels || width == 0 || rows == 0 || bytesPerPixel != 3)
        return;
    FlipPixelRows(pixels, width, rows, 3);
    // With no padding between rows, the whole block can pass as one long row.
    SwapRedBlue(pixels, width * rows * 3);
}
