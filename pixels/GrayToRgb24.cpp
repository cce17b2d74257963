#include "pixels/GrayToRgb24.h"

#include <new>

std::unique_ptr<BYTE[]> GrayToRgb24(const BYTE* gray, std::size_t n) {
    std::size_t size = 0;
    if (!gray || n == 0 || __builtin_mul_overflow(n, std::size_t{3}, &size))
        return nullptr;
    std::unique_ptr<BYTE[]> rgb(new (std::nothrow) BYTE[size]);
    if (!rgb)
        return nullptr;
    GrayToRgb24(gray, n, rgb.get());
    return rgb;
}

void GrayToRgb24(const BYTE* gray, std::size_t n, BYTE* rgb) {
    for (std::size_t i = 0; i < n; ++i, rgb += 3)
        rgb[0] = rgb[1] = rgb[2] = gray[i];
}
