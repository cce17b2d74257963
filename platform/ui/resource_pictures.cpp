// Pictures of a module (PNG bytes embedded at build time) as bitmaps, cursors and icons, and BMP files from
// disc through LoadImage.
#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/detail/handle_table.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/detail/bitmap_object.h"
#include "platform/gdi/detail/qt_runtime.h"
#include "platform/gdi/detail/surface.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/ui/detail/ui_log.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

namespace {

using platform::res::Picture;
using platform::res::PictureKind;

struct CursorObject {
    winui::CursorPicture picture;
    bool shared = false;
};

// Cursor and icon handles end in 0011, apart from every other kind of handle.
constexpr winhandle::Layout kCursorLayout{
    .tagBits = 4, .tag = 3, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};
winhandle::HandleTable<std::shared_ptr<const CursorObject>, kCursorLayout> s_cursors;

// Shared cursors and icons by module (null for the system's), kind and id.
std::mutex s_sharedLock;
std::map<std::tuple<HINSTANCE, PictureKind, UINT>, HCURSOR> s_shared;

// The system's cursors and icons that the layer knows.
bool IsSystemCursor(UINT id) {
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32646) || (id >= 32648 && id <= 32651);
}
bool IsSystemIcon(UINT id) {
    return id >= 32512 && id <= 32517;
}

const Picture* FindPicture(HINSTANCE module, PictureKind kind, UINT id, const char* call) {
    const platform::res::ModuleResources* resources = platform::FindResourceModule(module);
    if (!resources) {
        winui::UiLog("%s: picture %u asked of a module that is not registered", call, id);
        return nullptr;
    }
    for (const Picture& picture : resources->pictures)
        if (picture.id == id && picture.kind == kind)
            return &picture;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    winui::UiLog("%s: no picture %u in module %s", call, id, resources->moduleName ? resources->moduleName : "?");
    return nullptr;
}

std::uint32_t Word(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

static_assert(std::endian::native == std::endian::little,
              "runs hold the pixels' words as they lie in memory");

constexpr char kRunsMagic[] = "GPXRUNS1";
constexpr std::size_t kRunsHeader = 16;
constexpr std::uint64_t kMaxRunsPixels = std::uint64_t{1} << 26;

bool IsRuns(std::span<const unsigned char> bytes) {
    return bytes.size() >= kRunsHeader && std::memcmp(bytes.data(), kRunsMagic, 8) == 0;
}

// The size of a picture the build stored as runs (resources/picture_runs_encoder.cpp); false when it is not
// one a picture may have.
bool RunsSize(std::span<const unsigned char> bytes, std::uint32_t& width, std::uint32_t& height) {
    width = Word(bytes.data() + 8);
    height = Word(bytes.data() + 12);
    return width != 0 && height != 0 && width <= 0x7FFF && height <= 0x7FFF &&
           std::uint64_t{width} * height <= kMaxRunsPixels;
}

// The runs' pixels into out (width x height ARGB words, rows top first, unpadded): false when the runs do not
// fill the picture exactly.
bool DecodeRunsInto(std::span<const unsigned char> bytes, std::uint32_t* out, std::size_t total) {
    std::size_t filled = 0;
    const unsigned char* in = bytes.data() + kRunsHeader;
    const unsigned char* const end = bytes.data() + bytes.size();
    while (filled < total) {
        if (end - in < 8)
            return false;
        const std::uint32_t block = Word(in);
        in += 4;
        const std::size_t count = block & 0x7FFFFFFFu;
        if (count == 0 || count > total - filled)
            return false;
        if (block & 0x80000000u) {
            std::fill_n(out + filled, count, Word(in));
            in += 4;
        } else {
            if (static_cast<std::size_t>(end - in) / 4 < count)
                return false;
            std::memcpy(out + filled, in, count * 4); // little-endian words, as the pixels lie in memory
            in += count * 4;
        }
        filled += count;
    }
    return in == end;
}

// The pixels of a picture stored as runs: a null image when the runs do not fill the picture exactly.
QImage DecodeRuns(std::span<const unsigned char> bytes) {
    std::uint32_t width = 0, height = 0;
    if (!RunsSize(bytes, width, height))
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image.isNull() || image.bytesPerLine() != static_cast<qsizetype>(width) * 4)
        return {};
    if (!DecodeRunsInto(bytes, reinterpret_cast<std::uint32_t*>(image.bits()), std::size_t{width} * height))
        return {};
    return image;
}

// A device bitmap of a picture stored as runs at its own size, its runs decoded straight into the bitmap's
// rows (32-bit, unpadded, top first, as a picture's): without a picture decoded first and copied over, a
// second pass over fresh memory. Null when the picture is not such one, the runs are broken (the caller's
// road then says why) or no bitmap can be had.
HBITMAP RunsDeviceBitmap(const Picture& picture, int cx, int cy) {
    std::uint32_t width = 0, height = 0;
    if (!IsRuns(picture.png) || !RunsSize(picture.png, width, height) ||
        (cx > 0 && static_cast<std::uint32_t>(cx) != width) ||
        (cy > 0 && static_cast<std::uint32_t>(cy) != height))
        return nullptr;
    HBITMAP bitmap = CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 32, nullptr);
    const std::shared_ptr<wingdi::BitmapObject> object = bitmap ? wingdi::ResolveBitmap(bitmap) : nullptr;
    bool decoded = false;
    if (object && object->GetSurface()) {
        wingdi::Surface& surface = *object->GetSurface();
        std::lock_guard<std::mutex> guard(surface.Mutex());
        decoded = surface.Format().stride == std::uint64_t{width} * 4 &&
                  DecodeRunsInto(picture.png, reinterpret_cast<std::uint32_t*>(surface.Bits()),
                                 std::size_t{width} * height);
    }
    if (!decoded && bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// The picture's pixels as ARGB, scaled to (cx, cy) when they are not 0; a null image on failure.
QImage Decode(const Picture& picture, int cx, int cy, const char* call) {
    wingdi::EnsureQtGui();
    // Pictures are stored as runs of pixels, which need no inflating; a PNG is read as well.
    QImage image = IsRuns(picture.png)
                       ? DecodeRuns(picture.png)
                       : QImage::fromData(picture.png.data(), static_cast<int>(picture.png.size()), "PNG");
    if (image.isNull()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        winui::UiLog("%s: picture %u is neither runs of pixels nor a PNG image", call, picture.id);
        return image;
    }
    // In place: the decoded picture is not copied into a second one.
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    if ((cx > 0 || cy > 0) && (cx != image.width() || cy != image.height()))
        image = image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height(), Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    return image;
}

HBITMAP MakeBitmap(const QImage& image, bool dibSection) {
    const int width = image.width(), height = image.height();
    if (!dibSection) {
        // Device bitmaps hold 32-bit rows top row first: ARGB32 rows as they are, straight from the picture
        // when it holds them without padding.
        if (image.bytesPerLine() == static_cast<qsizetype>(width) * 4)
            return CreateBitmap(width, height, 1, 32, image.constBits());
        std::vector<unsigned char> rows(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + static_cast<std::size_t>(y) * width * 4, image.constScanLine(y),
                        static_cast<std::size_t>(width) * 4);
        return CreateBitmap(width, height, 1, 32, rows.data());
    }
    // A DIB section of the picture's own depth: 32 bits when it has transparency, else 24; bottom-up.
    bool alpha = false;
    for (int y = 0; y < height && !alpha; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < width && !alpha; ++x)
            alpha = (row[x] >> 24) != 0xFF;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = alpha ? 32 : 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    const std::size_t stride = ((static_cast<std::size_t>(width) * info.bmiHeader.biBitCount + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        unsigned char* out = static_cast<unsigned char*>(bits) + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x];
            *out++ = static_cast<unsigned char>(p);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p >> 16);
            if (alpha)
                *out++ = static_cast<unsigned char>(p >> 24);
        }
    }
    return bitmap;
}

// LR_LOADTRANSPARENT and LR_LOADMAP3DCOLORS. The embedded pictures stand in for the palette bitmaps of the
// original resources: what the loader did to an entry of the colour table it does here to every pixel of that
// colour. Transparency gives the colour of the first pixel the window colour, or the 3-D face colour when the
// 3-D colours are asked too; the 3-D mapping turns the three greys of a drawn button into the scheme's.
void MapLoadColours(QImage& image, UINT flags) {
    const auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    std::vector<std::pair<QRgb, QRgb>> mapping;
    if ((flags & LR_LOADTRANSPARENT) && image.width() > 0 && image.height() > 0)
        mapping.emplace_back(image.pixel(0, 0) | 0xFF000000u,
                             rgb(GetSysColor((flags & LR_LOADMAP3DCOLORS) ? COLOR_3DFACE : COLOR_WINDOW)));
    if (flags & LR_LOADMAP3DCOLORS) {
        mapping.emplace_back(qRgb(128, 128, 128), rgb(GetSysColor(COLOR_3DSHADOW)));
        mapping.emplace_back(qRgb(192, 192, 192), rgb(GetSysColor(COLOR_3DFACE)));
        mapping.emplace_back(qRgb(223, 223, 223), rgb(GetSysColor(COLOR_3DLIGHT)));
    }
    if (mapping.empty())
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            for (const auto& [from, to] : mapping)
                if ((row[x] | 0xFF000000u) == from) {
                    row[x] = to; // the first rule that holds: transparency comes before the 3-D greys
                    break;
                }
    }
}

HBITMAP LoadResourceBitmap(HINSTANCE module, UINT id, int cx, int cy, UINT flags, const char* call) {
    const Picture* picture = FindPicture(module, PictureKind::Bitmap, id, call);
    if (!picture)
        return nullptr;
    const bool dibSection = (flags & LR_CREATEDIBSECTION) != 0;
    const bool mapped = (flags & (LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)) != 0;
    try {
        if (!dibSection && !mapped) {
            wingdi::EnsureQtGui(); // as the decode below would
            if (HBITMAP bitmap = RunsDeviceBitmap(*picture, cx, cy))
                return bitmap;
        }
        QImage image = Decode(*picture, cx, cy, call);
        if (image.isNull())
            return nullptr;
        MapLoadColours(image, flags);
        return MakeBitmap(image, dibSection);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HCURSOR InsertCursor(std::shared_ptr<const CursorObject> object) {
    DWORD error = ERROR_SUCCESS;
    const UINT_PTR handle = s_cursors.Insert(std::move(object), winhandle::kAnyType, error);
    if (handle == 0)
        SetLastError(error);
    return reinterpret_cast<HCURSOR>(handle);
}

// A cursor or icon of the module (or of the system with no module), shared by every load.
HCURSOR LoadSharedCursor(HINSTANCE module, LPCSTR name, PictureKind kind, const char* call) {
    UINT id = 0;
    if (!winui::NamedResourceId(name, id, call))
        return nullptr;
    if (!module && !(kind == PictureKind::Cursor ? IsSystemCursor(id) : IsSystemIcon(id))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        winui::UiLog("%s: the system has no picture %u", call, id);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(s_sharedLock);
    const auto key = std::make_tuple(module, kind, id);
    if (auto found = s_shared.find(key); found != s_shared.end())
        return found->second;
    try {
        auto object = std::make_shared<CursorObject>();
        object->shared = true;
        if (!module) {
            object->picture.systemId = id;
        } else {
            const Picture* picture = FindPicture(module, kind, id, call);
            if (!picture)
                return nullptr;
            const QImage image = Decode(*picture, 0, 0, call);
            if (image.isNull())
                return nullptr;
            winui::CursorPicture& out = object->picture;
            out.width = image.width();
            out.height = image.height();
            out.hotSpot = POINT{std::clamp<LONG>(picture->hotX, 0, out.width - 1),
                                std::clamp<LONG>(picture->hotY, 0, out.height - 1)};
            out.argb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
            for (int y = 0; y < out.height; ++y)
                std::memcpy(out.argb.data() + static_cast<std::size_t>(y) * out.width, image.constScanLine(y),
                            static_cast<std::size_t>(out.width) * 4);
        }
        const HCURSOR handle = InsertCursor(std::move(object));
        if (handle)
            s_shared.emplace(key, handle);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DestroyPicture(HCURSOR handle) {
    std::shared_ptr<const CursorObject> object;
    if (!s_cursors.Find(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType,
                        [&](const std::shared_ptr<const CursorObject>& found) { object = found; })) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (object->shared)
        return TRUE;
    std::shared_ptr<const CursorObject> dropped;
    return s_cursors.Take(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType, dropped) ? TRUE : FALSE;
}

// The bytes of a file named by a Windows-form path; false with the last error set.
bool ReadWholeFile(LPCSTR path, std::vector<unsigned char>& out) {
    const std::string native = winpath::Resolve(path);
    const int fd = winpath::OpenFileNative(native, O_RDONLY);
    std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !file)
        close(fd);
    if (!file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    struct stat status {};
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    // A bitmap file is at most its largest image plus headers and table.
    const std::uint64_t size = ok ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (ok && size > 0x7FFFFFFFull + 4096) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ok = false;
    } else if (ok) {
        try {
            out.resize(static_cast<std::size_t>(size));
            ok = std::fread(out.data(), 1, out.size(), file) == out.size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok)
            SetLastError(ERROR_READ_FAULT);
    } else {
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    std::fclose(file);
    return ok;
}

} // namespace

namespace winui {

void ReleaseModulePictures(HINSTANCE module) {
    std::vector<HCURSOR> released;
    {
        std::lock_guard<std::mutex> guard(s_sharedLock);
        for (auto it = s_shared.begin(); it != s_shared.end();) {
            if (std::get<0>(it->first) == module) {
                released.push_back(it->second);
                it = s_shared.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HCURSOR handle : released) {
        std::shared_ptr<const CursorObject> dropped;
        s_cursors.Take(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType, dropped);
    }
}

bool GetCursorPicture(HCURSOR cursor, CursorPicture& out) {
    std::shared_ptr<const CursorObject> object;
    if (!s_cursors.Find(reinterpret_cast<UINT_PTR>(cursor), winhandle::kAnyType,
                        [&](const std::shared_ptr<const CursorObject>& found) { object = found; })) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return false;
    }
    out = object->picture;
    return true;
}

} // namespace winui

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    if (!winui::NamedResourceId(name, id, "LoadBitmap"))
        return nullptr;
    return LoadResourceBitmap(module, id, 0, 0, 0, "LoadBitmap");
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
    return LoadSharedCursor(module, name, PictureKind::Cursor, "LoadCursor");
}

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
    return LoadSharedCursor(module, name, PictureKind::Icon, "LoadIcon");
}

BOOL DestroyCursor(HCURSOR cursor) {
    return DestroyPicture(cursor);
}

BOOL DestroyIcon(HICON icon) {
    return DestroyPicture(icon);
}

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (flags & LR_LOADFROMFILE) {
        if (type != IMAGE_BITMAP || !name || IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            winui::UiLog("LoadImage: only bitmaps are read from files");
            return nullptr;
        }
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(name, bytes)) {
            winui::UiLog("LoadImage: cannot read \"%s\"", name);
            return nullptr;
        }
        const HBITMAP bitmap = platform::CreateBitmapFromBmpFile(bytes.data(), bytes.size(), flags);
        if (!bitmap)
            winui::UiLog("LoadImage: \"%s\" is not a bitmap file that can be read (error %u)", name,
                         static_cast<unsigned>(GetLastError()));
        return bitmap;
    }
    UINT id = 0;
    if (!winui::NamedResourceId(name, id, "LoadImage"))
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP:
        return LoadResourceBitmap(module, id, cx, cy, flags, "LoadImage");
    case IMAGE_CURSOR:
        return LoadCursorA(module, name);
    case IMAGE_ICON:
        return LoadIconA(module, name);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}
