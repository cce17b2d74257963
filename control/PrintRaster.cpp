#include "control/PrintRaster.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dicomlib/cDir.h"
#include "platform/win32/paths.h"

namespace printraster {

namespace {

void PutInt32(std::vector<BYTE>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutField(std::vector<BYTE>& out, const std::string& text, std::size_t field) {
    const std::size_t kept = std::min(text.size(), field - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), field - kept, 0);
}

} // namespace

int RenderMultiplier(int shortSide, long minSize) {
    if (shortSide <= 0)
        return 0;
    if (minSize <= shortSide)
        return 1;
    const long m = minSize / shortSide + (minSize % shortSide > 0 ? 1 : 0);
    return static_cast<int>(std::min<long>(m, INT32_MAX));
}

int RoundUpTo4(int n) {
    const int remainder = n % 4;
    return remainder > 0 ? n + (4 - remainder) : n;
}

Enlargement EnlargedSize(int width, int height, long minSize) {
    Enlargement e{width, height, false};
    if (width <= 0 || height <= 0 || std::min(width, height) >= minSize)
        return e;
    // In 64 bits: a host's minimum size times a side does not fit 32.
    int64_t w = 0, h = 0;
    if (width < height) {
        w = RoundUpTo4(static_cast<int>(std::min<long>(minSize, INT32_MAX - 3)));
        h = int64_t(height) * w / width;
    } else {
        h = minSize;
        w = int64_t(width) * minSize / height;
        w = w > INT32_MAX - 3 ? w : RoundUpTo4(static_cast<int>(w));
    }
    if (w > INT32_MAX || h > INT32_MAX)
        return e;
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    e.enlarge = true;
    return e;
}

VisiblePart VisibleRegion(int cols, int rows, int ox, int oy, int viewWidth, int viewHeight) {
    VisiblePart p;
    int cw = cols, ch = rows;
    if (int64_t(cw) + ox > viewWidth)
        cw = viewWidth - ox;
    if (int64_t(ch) + oy > viewHeight)
        ch = viewHeight - oy;
    p.dx = std::max(ox, 0);
    p.dy = std::max(oy, 0);
    p.sx = std::max(-ox, 0);
    p.sy = std::max(-oy, 0);
    p.cw = cw - p.sx;
    p.ch = ch - p.sy;
    return p;
}

void CopyRegion(const BYTE* image, int cols, int rows, BYTE* raster, int width, int height, int pixelBytes,
                const VisiblePart& part) {
    if (!image || !raster || part.Empty() || pixelBytes <= 0 || part.sx < 0 || part.sy < 0 || part.dx < 0 ||
        part.dy < 0)
        return;
    const int64_t w = std::min<int64_t>({part.cw, int64_t(cols) - part.sx, int64_t(width) - part.dx});
    const int64_t h = std::min<int64_t>({part.ch, int64_t(rows) - part.sy, int64_t(height) - part.dy});
    if (w <= 0 || h <= 0)
        return;
    for (int64_t j = 0; j < h; ++j) {
        const BYTE* from = image + ((part.sy + j) * int64_t(cols) + part.sx) * pixelBytes;
        BYTE* to = raster + ((part.dy + j) * int64_t(width) + part.dx) * pixelBytes;
        std::memcpy(to, from, static_cast<std::size_t>(w * pixelBytes));
    }
}

BYTE GreyOfDisplayPixel(BYTE b0, BYTE b1, BYTE b2) {
    return static_cast<BYTE>(0.29 * b2 + 0.7 * b1 + 0.01 * b0);
}

bool NearerWhite(BYTE blue, BYTE green, BYTE red) {
    const auto sq = [](int v) { return v * v; };
    const int toBlack = sq(blue) + sq(green) + sq(red);
    const int toWhite = sq(255 - blue) + sq(255 - green) + sq(255 - red);
    return toWhite < toBlack;
}

void BurnOverlay(BYTE* raster, int width, int height, int samples, bool deep, int white,
                 const std::vector<BYTE>& mask) {
    if (!raster || width < 2 || height < 2 || samples <= 0 || mask.size() < std::size_t(width) * height)
        return;
    const int sampleBytes = deep ? 2 : 1;
    const int pixelBytes = samples * sampleBytes;
    const auto put = [&](int x, int y, int value) {
        BYTE* p = raster + (int64_t(y) * width + x) * pixelBytes;
        for (int s = 0; s < samples; ++s) {
            if (deep) {
                p[2 * s] = static_cast<BYTE>(value & 0xFF);
                p[2 * s + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
            } else {
                p[s] = static_cast<BYTE>(value);
            }
        }
    };
    for (int y = 0; y <= height - 2; ++y)
        for (int x = 0; x <= width - 2; ++x)
            if (mask[std::size_t(y) * width + x]) {
                put(x + 1, y + 1, 0);
                put(x, y, white);
            }
}

std::vector<BYTE> RealSizeRasterBytes(const RealSizeRaster& r) {
    std::vector<BYTE> out;
    out.reserve(16 + r.pixels.size() + 3 * RealSizeRaster::kUidField + 4);
    PutInt32(out, r.width);
    PutInt32(out, r.height);
    PutInt32(out, r.bits);
    PutInt32(out, r.printScale);
    out.insert(out.end(), r.pixels.begin(), r.pixels.end());
    PutField(out, r.studyUid, RealSizeRaster::kUidField);
    PutField(out, r.seriesUid, RealSizeRaster::kUidField);
    PutField(out, r.sopUid, RealSizeRaster::kUidField);
    uint32_t scaleBits = 0;
    static_assert(sizeof scaleBits == sizeof r.scale);
    std::memcpy(&scaleBits, &r.scale, sizeof scaleBits);
    PutInt32(out, static_cast<int32_t>(scaleBits));
    return out;
}

std::vector<BYTE> RasterFileBytes(int32_t width, int32_t height, int32_t bytesPerPixel, const BYTE* pixels,
                                  uint64_t pixelBytes) {
    std::vector<BYTE> out;
    out.reserve(12 + pixelBytes);
    PutInt32(out, width);
    PutInt32(out, height);
    PutInt32(out, bytesPerPixel);
    if (pixels)
        out.insert(out.end(), pixels, pixels + pixelBytes);
    return out;
}

std::string ParentFolder(const char* filename) {
    cDir dir;
    const std::unique_ptr<char[]> parent(dir.GetParentDir(filename));
    return parent ? std::string(parent.get()) : std::string();
}

bool WriteWholeNative(const std::filesystem::path& target, const void* bytes, std::size_t size) {
    namespace fs = std::filesystem;
    if (target.empty() || (!bytes && size))
        return false;
    fs::path temporary = target;
    temporary += ".tmp" + std::to_string(::getpid());
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

bool WriteWholeFile(const char* filename, const std::vector<BYTE>& bytes) {
    if (!filename || !*filename)
        return false;
    const std::string parent = ParentFolder(filename);
    if (!parent.empty()) {
        cDir dir;
        dir.CreateDirTree(parent.c_str());
    } else if (CurrentFolder().empty()) {
        return false; // a bare name in a folder removed under the program: nowhere to write it
    }
    return WriteWholeNative(winpath::Resolve(filename), bytes.data(), bytes.size());
}

std::string CurrentFolder() {
    std::vector<char> folder(4096);
    return ::getcwd(folder.data(), folder.size()) ? std::string(folder.data()) : std::string();
}

} // namespace printraster
