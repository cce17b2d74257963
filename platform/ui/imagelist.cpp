/*
 * Keeps lists of equally sized pictures behind handles, cuts bitmaps into pictures and gives them
 * back by drawing or as ARGB pixels. Both ways of adding meet in AddPictures, which reads and cuts
 * the bitmaps without the lock and takes it again to append. Drawing and ImageListPicture start
 * from CopyPicture, so the slow pixel work runs on a private copy. One mutex guards the handle
 * table and the lists in it, and a list pointer from Find is good only while that mutex is held. A
 * counter in each list advances when its pictures change, so a caller can tell that pixels it took
 * earlier are out of date.
 */
#include "platform/ui/imagelist.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/detail/handle_table.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/detail/imagelist_pixels.h"
#include "platform/win32/errors.h"

namespace {

// One picture: top-down 0x00RRGGBB pixels and, in a masked list, one flag per pixel (true: transparent).
struct Picture {
    // Row after row, cx * cy entries: pixel (x, y) is at y * cx + x, and the mask flags use the
    // same index.
    std::vector<DWORD> pixels;
    // Empty in a list without masks. Drawing and ImageListPicture test for that instead of asking
    // the list, so it must not be filled for an unmasked picture.
    std::vector<bool> transparent;
};

struct ImageList {
    int cx = 0;
    int cy = 0;
    // Set once from ILC_MASK at creation; it decides whether added pictures get flags at all.
    bool masked = false;
    COLORREF background = CLR_NONE;
    std::vector<Picture> pictures;
    uint64_t changes = 0; // advances whenever a picture is added or removed
};

// Image list handles end in the bits 1111, apart from the other handle kinds of the platform.
constexpr winhandle::Layout kImageListLayout{
    .tagBits = 4, .tag = 0xF, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};

// At this limit one picture has 4096 * 4096 = 16,777,216 pixels, 64 MB as DWORDs.
constexpr int kMaxSide = 4096;

// One lock for every list: the lists are small and their pictures are copied out to be drawn.
std::mutex s_lock;
winhandle::HandleTable<std::unique_ptr<ImageList>, kImageListLayout> s_lists;

// The list behind a handle, lock held; nullptr with ERROR_INVALID_HANDLE for a bad one.
ImageList* Find(HIMAGELIST handle) {
    // Borrowed from the unique_ptr in the table: once the lock is released, another thread may
    // destroy the list.
    ImageList* found = nullptr;
    s_lists.Find(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType,
                 [&](const std::unique_ptr<ImageList>& list) { found = list.get(); });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

// A COLORREF has red in its low byte, the stored pixels have it in the third: pure red 0x000000FF
// becomes 0x00FF0000. Without the swap, mask colours would be compared with the wrong pixels.
DWORD Rgb(COLORREF c) {
    return (DWORD{GetRValue(c)} << 16) | (DWORD{GetGValue(c)} << 8) | GetBValue(c);
}

// The bitmap's pixels, top-down 0x00RRGGBB; false for a bad bitmap.
bool ReadBitmap(HBITMAP bitmap, std::vector<DWORD>& pixels, int& width, int& height) {
    BITMAP info{};
    if (!bitmap || GetObjectA(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    width = info.bmWidth;
    // A negative height is turned positive, since it is used below as a row count and for the
    // buffer size.
    height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = width;
    // The negative height asks GetDIBits for the top row first, whatever order the bitmap itself
    // is stored in.
    request.bmiHeader.biHeight = -height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    try {
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &request, DIB_RGB_COLORS);
    DeleteDC(dc);
    // The fourth byte of a 32-bit pixel is no part of its colour. It is cleared so that the
    // comparisons with the mask colour and with white see red, green and blue alone.
    for (DWORD& p : pixels)
        p &= 0x00FFFFFFu;
    // Fewer rows than asked for count as failure, so a half-read bitmap does not get into a list.
    return rows == height;
}

enum class MaskFrom { None, Colour, Bitmap };

// Works in three steps: read the list's shape under the lock, build the pictures without it, then
// look the list up again and append. Returns the index of the first new picture, or -1 with the
// list unchanged.
int AddPictures(HIMAGELIST handle, HBITMAP image, MaskFrom maskFrom, HBITMAP maskBitmap, COLORREF maskColour) {
    int cx = 0, cy = 0;
    bool masked = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        const ImageList* list = Find(handle);
        if (!list)
            return -1;
        cx = list->cx;
        cy = list->cy;
        masked = list->masked;
    }
    std::vector<DWORD> pixels, maskPixels;
    int width = 0, height = 0, maskWidth = 0, maskHeight = 0;
    if (!ReadBitmap(image, pixels, width, height))
        return -1;
    // A list without masks does not look at the mask bitmap, so even an unreadable one does not
    // stop the images from being added.
    if (masked && maskFrom == MaskFrom::Bitmap &&
        (!ReadBitmap(maskBitmap, maskPixels, maskWidth, maskHeight) || maskWidth < width || maskHeight < height))
        return -1;
    // The division drops the rest: a bitmap 70 wide with cx 16 gives 4 pictures and leaves the
    // last 6 columns unused. Rows below cy are ignored as well.
    const int count = width / cx;
    if (count == 0 || height < cy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::vector<Picture> added;
    try {
        added.resize(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            Picture& picture = added[static_cast<std::size_t>(n)];
            picture.pixels.resize(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
            if (masked)
                picture.transparent.assign(picture.pixels.size(), false);
            for (int y = 0; y < cy; ++y) {
                for (int x = 0; x < cx; ++x) {
                    // Picture n starts n * cx columns into the bitmap. With width 70, cx 16, n 2,
                    // x 3 and y 1 the source is 70 + 35 = 105 and the target 16 + 3 = 19.
                    const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(n * cx + x);
                    const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) +
                                           static_cast<std::size_t>(x);
                    picture.pixels[to] = pixels[from];
                    if (!masked)
                        continue;
                    // With MaskFrom::None neither branch applies and the flags keep their false,
                    // so a picture added to a masked list without a mask is fully opaque.
                    if (maskFrom == MaskFrom::Colour)
                        picture.transparent[to] = pixels[from] == Rgb(maskColour);
                    else if (maskFrom == MaskFrom::Bitmap)
                        picture.transparent[to] = maskPixels[from] == 0x00FFFFFFu;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    std::lock_guard<std::mutex> guard(s_lock);
    // The list may have been destroyed while the lock was free. The handle must still name a list
    // of the size the pictures were cut for.
    ImageList* list = Find(handle);
    if (!list || list->cx != cx || list->cy != cy)
        return -1;
    // The lock is held from here to the return, so the new pictures get consecutive indexes
    // starting at this one.
    const int first = static_cast<int>(list->pictures.size());
    try {
        for (Picture& picture : added)
            list->pictures.push_back(std::move(picture));
    } catch (const std::bad_alloc&) {
        // Takes back the pictures appended before memory ran out, so a call adds all of its
        // pictures or none.
        list->pictures.resize(static_cast<std::size_t>(first));
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    ++list->changes;
    return first;
}

// A copy of one picture and what drawing it needs, taken under the lock.
bool CopyPicture(HIMAGELIST handle, int index, Picture& out, int& cx, int& cy, COLORREF& background) {
    std::lock_guard<std::mutex> guard(s_lock);
    const ImageList* list = Find(handle);
    if (!list)
        return false;
    if (index < 0 || static_cast<std::size_t>(index) >= list->pictures.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    try {
        // A full copy, pixels and flags. It lets the caller draw after the lock is gone, even if
        // another thread removes the picture.
        out = list->pictures[static_cast<std::size_t>(index)];
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    cx = list->cx;
    cy = list->cy;
    background = list->background;
    return true;
}

// Describes a single 32-bit row; the height of -1 marks it as top-down. ImageList_Draw hands its
// pixels over one row at a time.
BITMAPINFO RowHeader(int width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace

// Of the flags only ILC_MASK has an effect: pixels are kept as 32-bit values whatever colour depth
// is asked for, and the two size hints are ignored.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int /*initial*/, int /*grow*/) {
    if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<ImageList> list;
    try {
        list = std::make_unique<ImageList>();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    list->cx = cx;
    list->cy = cy;
    list->masked = (flags & ILC_MASK) != 0;
    // Insert fills this in when it can't give out a handle, and it then becomes the caller's last
    // error.
    DWORD error = ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(s_lock);
    const UINT_PTR handle = s_lists.Insert(std::move(list), winhandle::kAnyType, error);
    if (handle == 0)
        SetLastError(error);
    return reinterpret_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
    // Declared before the locked block, so it outlives the guard and the pictures are freed
    // without holding up other threads.
    std::unique_ptr<ImageList> list;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (!s_lists.Take(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType, list)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    return TRUE; // the pictures go here, outside the lock
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    // The colour 0 is a filler: it is read only for MaskFrom::Colour.
    return AddPictures(list, image, mask ? MaskFrom::Bitmap : MaskFrom::None, mask, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
    return AddPictures(list, image, MaskFrom::Colour, nullptr, mask);
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    std::lock_guard<std::mutex> guard(s_lock);
    ImageList* list = Find(handle);
    if (!list)
        return FALSE;
    // Tested before the range check, which would refuse -1. The counter advances even when the
    // list was already empty.
    if (index == -1) {
        list->pictures.clear();
        ++list->changes;
        return TRUE;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= list->pictures.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Later pictures move down by one: after removing index 1 of 3, the former picture 2 answers
    // to index 1.
    list->pictures.erase(list->pictures.begin() + index);
    ++list->changes;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    const ImageList* list = Find(handle);
    // An empty list also gives 0, but a bad handle leaves ERROR_INVALID_HANDLE behind.
    return list ? static_cast<int>(list->pictures.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    std::lock_guard<std::mutex> guard(s_lock);
    const ImageList* list = Find(handle);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
    std::lock_guard<std::mutex> guard(s_lock);
    ImageList* list = Find(handle);
    if (!list)
        return CLR_NONE;
    const COLORREF old = list->background;
    // The change counter stays as it is, because ImageListPicture returns transparent pixels
    // without using this colour.
    list->background = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    const ImageList* list = Find(handle);
    return list ? list->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
    Picture picture;
    int cx = 0, cy = 0;
    COLORREF background = CLR_NONE;
    if (!CopyPicture(handle, index, picture, cx, cy, background))
        return FALSE;
    const bool masked = !picture.transparent.empty();
    // Transparent pixels are painted only if the picture has flags, the style lacks
    // ILD_TRANSPARENT and the list has a background colour. Otherwise they are skipped.
    const bool fill = masked && !(style & ILD_TRANSPARENT) && background != CLR_NONE;
    std::vector<DWORD> row(static_cast<std::size_t>(cx));
    const BITMAPINFO info = RowHeader(cx);
    // Rows are drawn in runs of the pixels that show, so transparent ones leave the DC as it was.
    for (int py = 0; py < cy; ++py) {
        const std::size_t base = static_cast<std::size_t>(py) * static_cast<std::size_t>(cx);
        for (int px = 0; px < cx; ++px) {
            const std::size_t i = base + static_cast<std::size_t>(px);
            const bool clear = masked && picture.transparent[i];
            // The mask style comes first and so overrides the background fill. A picture without
            // flags comes out all black, which means opaque.
            if (style & ILD_MASK)
                row[static_cast<std::size_t>(px)] = clear ? 0x00FFFFFFu : 0;
            else
                row[static_cast<std::size_t>(px)] = clear && fill ? Rgb(background) : picture.pixels[i];
        }
        int px = 0;
        while (px < cx) {
            // Says whether a column of this row is drawn. Flags are read only for a masked
            // picture, as the vector is empty otherwise.
            const auto shows = [&](int at) {
                return (style & ILD_MASK) || !masked || fill || !picture.transparent[base + static_cast<std::size_t>(at)];
            };
            if (!shows(px)) {
                ++px;
                continue;
            }
            // With cx 8 and columns 0, 1 and 5 transparent, the runs are 2 to 4 and 6 to 7, so the
            // row takes two calls. A fully transparent row takes none.
            int end = px;
            while (end < cx && shows(end))
                ++end;
            // The source column is px as well, since the row buffer holds the whole row: at x 100,
            // the run 2 to 4 goes to 102, three pixels wide, from column 2. A failure here leaves
            // the runs drawn so far on the DC.
            if (SetDIBitsToDevice(hdc, x + px, y + py, static_cast<DWORD>(end - px), 1, px, 0, 0, 1, row.data(),
                                  &info, DIB_RGB_COLORS) == 0)
                return FALSE;
            px = end;
        }
    }
    return TRUE;
}

namespace winui {

// The count starts at 0, so a list nothing was ever added to answers the same as a bad handle.
uint64_t ImageListChanges(HIMAGELIST handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    uint64_t changes = 0;
    // Asked while painting: a bad handle answers 0 and leaves the last error alone.
    s_lists.Find(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType,
                 [&](const std::unique_ptr<ImageList>& list) { changes = list->changes; });
    return changes;
}

bool ImageListPicture(HIMAGELIST handle, int index, std::vector<unsigned>& argb, int& cx, int& cy) {
    Picture picture;
    COLORREF background = CLR_NONE;
    if (!CopyPicture(handle, index, picture, cx, cy, background))
        return false;
    try {
        argb.resize(picture.pixels.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const bool clear = !picture.transparent.empty() && picture.transparent[i];
        // Alpha is all or nothing: an opaque 0x00336699 becomes 0xFF336699, while a transparent
        // pixel becomes 0 and loses its colour.
        argb[i] = clear ? 0u : (0xFF000000u | picture.pixels[i]);
    }
    return true;
}

} // namespace winui
