/*
 * Creates GDI bitmaps, describes them and copies pixels between them and callers' memory. Creation
 * settles a DibFormat, allocates a Surface for it and wraps that in a BitmapObject, which is
 * published as a handle. The copy functions resolve the handle back to a shared object, hold the
 * surface's mutex while they touch pixels, and pass each row through a buffer of 32-bit ARGB
 * values, so neither side needs to know the other's layout. A DIB section differs from a device
 * bitmap mainly in that its pixel pointer is handed out.
 */
#include "platform/gdi/bitmaps.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/pen_brush_objects.h"
#include "platform/win32/errors.h"

namespace wingdi {

namespace {

// The surface belongs to this function from the call on, so a failure here also drops the caller's
// share of it. Running out of memory becomes a last error and a null handle, not an exception.
HBITMAP InsertBitmap(std::shared_ptr<Surface> surface, bool dibSection) {
    std::shared_ptr<BitmapObject> bitmap;
    try {
        bitmap = std::make_shared<BitmapObject>(std::move(surface), dibSection);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

HBITMAP NewDeviceBitmap(int width, int height, bool mono) {
    DibFormat format;
    DWORD error = ERROR_SUCCESS;
    if (!DeviceFormat(width, height, mono, format, error)) {
        SetLastError(error);
        return nullptr;
    }
    std::shared_ptr<Surface> surface = Surface::Create(format, error);
    if (!surface) {
        SetLastError(error);
        return nullptr;
    }
    return InsertBitmap(std::move(surface), false);
}

// The layout GetDIBits writes: the caller's header (and masks) with the bitmap's colour table for 8 bits
// and less. The caller's colour table is output, so it is never read.
bool RequestedFormat(const BITMAPINFO* info, const DibFormat& source, DibFormat& format, DWORD& error) {
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } request{};
    request.header = info->bmiHeader;
    // Zero stands for the full table of the bit depth, so the caller's count has no influence on
    // the palette's size.
    request.header.biClrUsed = 0;
    // The masks follow the first 40 bytes of the header, which is also where the larger header
    // versions keep them.
    if (request.header.biCompression == BI_BITFIELDS)
        std::memcpy(request.masks, reinterpret_cast<const BYTE*>(info) + 40, sizeof request.masks);
    // Room for 256 colours, the most that 8 bits can index, so parsing a full table stays inside
    // the buffer: 40 + 12 + 1024 bytes.
    std::vector<BYTE> buffer(sizeof request + 256 * sizeof(RGBQUAD));
    // Only the basic header was copied, so a larger biSize from the caller would describe bytes
    // that are not in the buffer.
    request.header.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(buffer.data(), &request, sizeof request);
    if (!ReadBitmapInfo(reinterpret_cast<const BITMAPINFO*>(buffer.data()), DIB_RGB_COLORS, format, error))
        return false;
    // A one-bit request from a bitmap without a two-colour palette gets black and white. Deeper
    // palette formats must match the bitmap's palette size exactly, since its entries are copied
    // as they are.
    if (format.bitCount == 1 && source.palette.size() != 2) {
        format.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else if (format.bitCount <= 8) {
        if (source.palette.size() != format.palette.size()) {
            error = ERROR_INVALID_PARAMETER; // no halftone palette to reduce colours to
            return false;
        }
        format.palette = source.palette;
    }
    return true;
}

// Memory row of scan line s of a band that starts at scan line start.
std::uint64_t BandOffset(const DibFormat& format, UINT scan, UINT start) {
    return static_cast<std::uint64_t>(scan - start) * format.stride;
}

} // namespace

int BitmapObject::Describe(int size, void* buffer) const {
    const DibFormat& f = m_surface->Format();
    DIBSECTION ds{};
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = f.width;
    ds.dsBm.bmHeight = f.height;
    ds.dsBm.bmWidthBytes = static_cast<LONG>(f.stride);
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = static_cast<WORD>(f.bitCount);
    ds.dsBm.bmBits = m_dibSection ? m_surface->Bits() : nullptr;
    int full = sizeof(BITMAP);
    if (m_dibSection) {
        FillInfoHeader(f, ds.dsBmih);
        std::memcpy(ds.dsBitfields, f.masks, sizeof ds.dsBitfields);
        if (!f.bitfields)
            std::memset(ds.dsBitfields, 0, sizeof ds.dsBitfields);
        // A buffer too small for a DIBSECTION gets just the leading BITMAP, while a null buffer
        // asks for the full size needed.
        if (!buffer || size >= static_cast<int>(sizeof(DIBSECTION)))
            full = sizeof(DIBSECTION);
    }
    if (!buffer)
        return full;
    // A shorter buffer receives a prefix of the structure, and the result tells how many bytes
    // were written.
    const int count = std::min(size, full);
    std::memcpy(buffer, &ds, static_cast<std::size_t>(count));
    return count;
}

} // namespace wingdi

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    std::shared_ptr<wingdi::DcObject> dc = wingdi::ResolveDc(hdc);
    if (!dc)
        return nullptr;
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return wingdi::StockBitmap();
    bool mono = false;
    {
        // The DC's lock covers only this look at its selected bitmap and is released before the
        // new surface is allocated.
        std::lock_guard<std::mutex> guard(dc->Mutex());
        mono = dc->IsMemoryDc() && dc->State().bitmap && dc->State().bitmap->IsMonochrome();
    }
    return wingdi::NewDeviceBitmap(width, height, mono);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || (bitCount != 1 && bitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return wingdi::StockBitmap();
    HBITMAP bitmap = wingdi::NewDeviceBitmap(width, height, bitCount == 1);
    // bits must supply the whole image, as there is no length to check it against. For one bit per
    // pixel, a row of 10 pixels takes 2 bytes.
    if (bitmap && bits) {
        std::shared_ptr<wingdi::BitmapObject> object = wingdi::ResolveBitmap(bitmap);
        wingdi::Surface& surface = *object->GetSurface();
        std::lock_guard<std::mutex> guard(surface.Mutex());
        // Device bitmaps keep rows padded to 2 bytes, which is what the caller hands over.
        std::memcpy(surface.Bits(), bits, static_cast<std::size_t>(surface.Format().ImageBytes()));
    }
    return bitmap;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared before anything can fail, so the caller never keeps a stale pointer after an error.
    if (bits)
        *bits = nullptr;
    wingdi::DibFormat format;
    DWORD error = ERROR_SUCCESS;
    if (section || !wingdi::ReadBitmapInfo(info, usage, format, error)) {
        SetLastError(section ? ERROR_INVALID_PARAMETER : error);
        return nullptr;
    }
    std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::Create(format, error);
    if (!surface) {
        SetLastError(error);
        return nullptr;
    }
    // Fetched now because the next call moves the surface away. The memory belongs to the surface,
    // so the pointer is good only as long as the bitmap object lives, and it is published only if
    // a handle was made.
    BYTE* pixels = surface->Bits();
    HBITMAP bitmap = wingdi::InsertBitmap(std::move(surface), true);
    if (bitmap && bits)
        *bits = pixels;
    return bitmap;
}

int GetDIBits(HDC hdc, HBITMAP hbitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
    if (!wingdi::ResolveDc(hdc))
        return 0;
    std::shared_ptr<wingdi::BitmapObject> bitmap = wingdi::ResolveBitmap(hbitmap);
    if (!bitmap)
        return 0;
    if (!info || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    wingdi::Surface& surface = *bitmap->GetSurface();
    std::unique_lock<std::mutex> guard(surface.Mutex());
    const wingdi::DibFormat& source = surface.Format();
    // No buffer and a zero bit count ask only for the bitmap's own format: the header is filled in
    // and no colour table is written.
    if (!bits && info->bmiHeader.biBitCount == 0) {
        wingdi::FillInfoHeader(source, info->bmiHeader);
        if (!bitmap->IsDibSection())
            info->bmiHeader.biHeight = source.height; // a device bitmap reads back bottom-up
        return 1;
    }
    wingdi::DibFormat format;
    DWORD error = ERROR_SUCCESS;
    if (!wingdi::RequestedFormat(info, source, format, error)) {
        SetLastError(error);
        return 0;
    }
    info->bmiHeader.biSizeImage = static_cast<DWORD>(format.ImageBytes());
    // The table goes right after the caller's header, whatever its size, so info needs room for up
    // to 256 entries at 8 bits. This happens even when no pixels are asked for.
    if (format.bitCount <= 8)
        std::memcpy(reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize, format.palette.data(),
                    format.palette.size() * sizeof(RGBQUAD));
    if (!bits)
        return source.height;

    // Scan lines count from the bottom of a bottom-up request, as rows of the bitmap do.
    const UINT available = static_cast<UINT>(std::min(format.height, source.height));
    if (start >= available)
        return 0;
    const UINT count = std::min<UINT>(lines, available - start);
    const int width = std::min(format.width, source.width);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    auto* out = static_cast<BYTE*>(bits);
    for (UINT scan = start; scan < start + count; ++scan) {
        // Bottom-up scan 0 is the bitmap's last row: with a height of 10, scan 8 reads row 1. The
        // output still begins at bits, because BandOffset counts from start.
        const int sourceRow =
            format.topDown ? static_cast<int>(scan) : source.height - 1 - static_cast<int>(scan);
        wingdi::ReadRowArgb(source, surface.Bits(), sourceRow, 0, width, row.data());
        // Writes one row at the band's position: a one-row top-down view of the caller's memory.
        wingdi::DibFormat line = format;
        line.height = 1;
        line.topDown = true;
        wingdi::WriteRowRgb(line, out + wingdi::BandOffset(format, scan, start), 0, 0, width, row.data());
    }
    return static_cast<int>(count);
}

// The reverse of GetDIBits: rows come from the caller's memory, and the bitmap's format decides
// how they are stored. A start beyond the common height returns 0 without setting an error.
int SetDIBits(HDC, HBITMAP hbitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    std::shared_ptr<wingdi::BitmapObject> bitmap = wingdi::ResolveBitmap(hbitmap);
    if (!bitmap)
        return 0;
    wingdi::DibFormat format;
    DWORD error = ERROR_SUCCESS;
    if (!bits || !wingdi::ReadBitmapInfo(info, usage, format, error)) {
        SetLastError(bits ? error : ERROR_INVALID_PARAMETER);
        return 0;
    }
    wingdi::Surface& surface = *bitmap->GetSurface();
    std::lock_guard<std::mutex> guard(surface.Mutex());
    const wingdi::DibFormat& target = surface.Format();
    const UINT available = static_cast<UINT>(std::min(format.height, target.height));
    if (start >= available)
        return 0;
    const UINT count = std::min<UINT>(lines, available - start);
    const int width = std::min(format.width, target.width);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    const auto* in = static_cast<const BYTE*>(bits);
    for (UINT scan = start; scan < start + count; ++scan) {
        wingdi::DibFormat line = format;
        line.height = 1;
        line.topDown = true;
        wingdi::ReadRowArgb(line, in + wingdi::BandOffset(format, scan, start), 0, 0, width, row.data());
        // Smaller bottom-up images land at the bottom: 4 rows into a bitmap of height 10 fill rows
        // 9 up to 6, while a top-down image fills rows 0 to 3.
        const int targetRow =
            format.topDown ? static_cast<int>(scan) : target.height - 1 - static_cast<int>(scan);
        wingdi::WriteRowRgb(target, surface.Bits(), targetRow, 0, width, row.data());
    }
    return static_cast<int>(count);
}

// The pixel copies above are finished before their calls return, so they leave nothing to flush.
BOOL GdiFlush() {
    return TRUE;
}
