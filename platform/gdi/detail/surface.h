#pragma once
// The pixels a DC draws into: a bitmap's memory, or the retained picture of a
// window that the window code owns and presents. Any thread may draw through a DC while another presents:
// both hold the surface's mutex while they touch the pixels. A DIB section's pixels are also written by
// the caller directly, without the mutex, as Windows allows (GdiFlush orders nothing here).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/gdi/detail/pixel_format.h"
#include "platform/platform_api.h"

namespace wingdi {

// A surface's pixels, zeroed by the system, so the pages of a picture not yet drawn are not written (nor
// faulted in) just to clear them: a small one from calloc, a large one a mapping of its own (mapped bytes,
// not 0), laid on huge pages from several megabytes on.
struct FreePixels {
    std::size_t mapped = 0;
    void operator()(BYTE* bits) const noexcept;
};
using PixelBlock = std::unique_ptr<BYTE[], FreePixels>;

class PLATFORM_API Surface {
public:
    // Zero-filled pixels of the layout; nullptr with ERROR_NOT_ENOUGH_MEMORY when they cannot be had.
    static std::shared_ptr<Surface> Create(const DibFormat& format, DWORD& error);
    // A 32-bit top-down surface that can be resized (a window's retained picture), black.
    static std::shared_ptr<Surface> CreateRetained(int width, int height, DWORD& error);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    std::mutex& Mutex() const { return m_mutex; }

    // Read these under the mutex when the surface is resizable.
    const DibFormat& Format() const { return m_format; }
    // A resized picture is laid out in its new size here, at its first use after the resize.
    BYTE* Bits() const;
    int Width() const { return m_format.width; }
    int Height() const { return m_format.height; }
    bool Resizable() const { return m_resizable; }

    // A retained surface only, under the mutex: the new size, with the old picture at the top-left and the
    // rest black. False (nothing changed) otherwise or without memory.
    bool Resize(int width, int height, DWORD& error);

private:
    Surface(const DibFormat& format, PixelBlock bits, bool resizable, std::uint64_t capacity = 0)
        : m_format(format), m_bits(std::move(bits)), m_bitsFormat(format), m_capacity(capacity),
          m_resizable(resizable) {}

    mutable std::mutex m_mutex;
    DibFormat m_format; // the picture's size now
    mutable PixelBlock m_bits;
    // How m_bits is laid out: m_format's layout unless a resize is pending, which keeps the top-left
    // m_keptWidth x m_keptRows of the old picture when it is carried out.
    mutable DibFormat m_bitsFormat;
    mutable bool m_pending = false;
    int m_keptWidth = 0;
    int m_keptRows = 0;
    mutable std::uint64_t m_capacity; // bytes of m_bits, of a resizable surface only
    // A pending resize beyond m_bits: the zeroed block the picture moves to when next used, and its bytes.
    mutable PixelBlock m_grown;
    mutable std::uint64_t m_grownCapacity = 0;
    mutable bool m_unused = false; // a window's picture not yet drawn into or presented
    const bool m_resizable;
};

// A DC (OBJ_DC) that draws into a surface its caller owns, such as a window's retained picture. origin:
// where the DC's (0, 0) lies on the surface; bounds: the part of the surface it may touch (all of it for
// nullptr). The DC keeps the surface alive; DeleteDC lets it go. nullptr with the last error set on failure.
PLATFORM_API HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const RECT* bounds);

// Zero-filled bytes, or nullptr without memory.
std::unique_ptr<BYTE[]> AllocatePixels(std::uint64_t bytes) noexcept;

} // namespace wingdi
