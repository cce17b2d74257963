// dicom_render: loads one DICOM file through the load entry (LoadDicomImage) and writes the display buffer of
// one of its frames as a PNG file a person can look at; prints the frame count, the default window and the
// range of the frame's stored values.
//
//   dicom_render [--frame N] [--window CENTRE WIDTH] [--log LOGFILE] [--dictionary-dir DIR] FILE OUT.png
//
// Without --window a grey image is shown with the file's window when it has one, else with the window the
// conversion derived from the stored values (the default window printed). The data dictionary is found as
// dicom_dump finds it. Exit status: 0 written; 4 the file could not be loaded; 5 the frame gives no display
// buffer; 6 the PNG could not be written; 64 usage.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/LoadDicomImage.h"
#include "platform/gdi/gdiplus.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kUsage = 64;
constexpr int kLoadFailed = 4;
constexpr int kNoBuffer = 5;
constexpr int kWriteFailed = 6;

int Usage() {
    std::fprintf(stderr, "usage: dicom_render [--frame N] [--window CENTRE WIDTH] [--log LOGFILE] "
                         "[--dictionary-dir DIR] FILE OUT.png\n");
    return kUsage;
}

bool HasDictionary(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::exists(dir / "dicom.dic", ec) ||
           std::filesystem::exists(dir / "PELLIX" / "dicom.dic", ec);
}

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool IsGrey(const DcmData& d) {
    return d.m_photometric == PHOTOMETRIC_MONOCHROME1 || d.m_photometric == PHOTOMETRIC_MONOCHROME2;
}

// The smallest and largest stored value of the frame: signed samples of a grey image, bytes of a colour one.
void StoredRange(const DcmData& d, const BYTE* frame, long& low, long& high) {
    const uint64_t pixels = uint64_t{d.m_rows} * d.m_columns;
    low = LONG_MAX;
    high = LONG_MIN;
    const uint64_t count = IsGrey(d) ? pixels : 3 * pixels;
    for (uint64_t i = 0; i < count; ++i) {
        long v = frame[i];
        if (IsGrey(d)) {
            int16_t s;
            std::memcpy(&s, frame + 2 * i, 2);
            v = s;
        }
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

// The display buffer as top-down 24-bit rows in the byte order of GDI+ (blue, green, red), rows padded to 4
// bytes. Grey buffers are bottom-up; colour frames are top-down R, G, B until the display bitmap has put
// them in bitmap order (bottom-up B, G, R).
std::vector<BYTE> TopDownBgr(const DcmData& d, const BYTE* buffer, int frame, uint64_t stride) {
    const uint64_t rows = d.m_rows, columns = d.m_columns;
    std::vector<BYTE> out(stride * rows);
    const bool turned = !IsGrey(d) &&
                        static_cast<std::size_t>(frame) <= d.m_colourFrameInBitmapOrder.size() &&
                        d.m_colourFrameInBitmapOrder[static_cast<std::size_t>(frame) - 1];
    for (uint64_t r = 0; r < rows; ++r) {
        BYTE* row = out.data() + r * stride;
        if (IsGrey(d)) {
            const BYTE* in = buffer + (rows - 1 - r) * columns;
            for (uint64_t c = 0; c < columns; ++c)
                row[3 * c] = row[3 * c + 1] = row[3 * c + 2] = in[c];
            continue;
        }
        const BYTE* in = buffer + (turned ? rows - 1 - r : r) * columns * 3;
        for (uint64_t c = 0; c < columns; ++c) {
            row[3 * c] = in[3 * c + (turned ? 0 : 2)];
            row[3 * c + 1] = in[3 * c + 1];
            row[3 * c + 2] = in[3 * c + (turned ? 2 : 0)];
        }
    }
    return out;
}

bool WritePng(const std::string& path, int width, int height, std::vector<BYTE>& bgr, int stride) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return false;
    UINT count = 0, size = 0;
    std::vector<BYTE> table;
    const ImageCodecInfo* png = nullptr;
    if (GdipGetImageEncodersSize(&count, &size) == Ok && count > 0) {
        table.resize(size);
        auto* encoders = reinterpret_cast<ImageCodecInfo*>(table.data());
        if (GdipGetImageEncoders(count, size, encoders) == Ok)
            for (UINT i = 0; i < count && !png; ++i)
                if (std::wcscmp(encoders[i].MimeType, L"image/png") == 0)
                    png = &encoders[i];
    }
    GpBitmap* bitmap = nullptr;
    bool ok = png && GdipCreateBitmapFromScan0(width, height, stride, PixelFormat24bppRGB, bgr.data(),
                                               &bitmap) == Ok;
    if (ok)
        ok = GdipSaveImageToFile(bitmap, std::filesystem::path(path).wstring().c_str(), &png->Clsid,
                                 nullptr) == Ok;
    if (bitmap)
        GdipDisposeImage(bitmap);
    GdiplusShutdown(token);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    int frame = 1;
    int centre = 0, width = 0;
    bool window = false;
    const char* logPath = nullptr;
    const char* dictionaryDir = nullptr;
    std::vector<const char*> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], frame) || frame < 1)
                return Usage();
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], centre) || !ParseInt(argv[i + 2], width))
                return Usage();
            window = true;
            i += 2;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logPath = argv[++i];
        } else if (std::strcmp(argv[i], "--dictionary-dir") == 0 && i + 1 < argc) {
            dictionaryDir = argv[++i];
        } else if (argv[i][0] == '-' || names.size() == 2) {
            return Usage();
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.size() != 2)
        return Usage();

    // Paths are made absolute before the dictionary's folder becomes the current one.
    std::error_code ec;
    const std::string file = std::filesystem::absolute(names[0], ec).string();
    const std::string out = std::filesystem::absolute(names[1], ec).string();
    const std::string log = logPath ? std::filesystem::absolute(logPath, ec).string() : std::string();
    std::filesystem::path dictionary =
        dictionaryDir ? std::filesystem::path(dictionaryDir) : std::filesystem::current_path(ec);
    if (!dictionaryDir && !HasDictionary(dictionary))
        dictionary = GALDRIC_DICTIONARY_DIR;
    if (chdir(dictionary.c_str()) != 0) {
        std::fprintf(stderr, "dicom_render: cannot use the dictionary folder %s\n", dictionary.c_str());
        return kUsage;
    }
    if (!log.empty())
        gLogFile.Open(winpath::FromNative(log).c_str(), 0, 0);

    DcmData* data = nullptr;
    const int status = [&] {
        if (!LoadDicomImage(winpath::FromNative(file).c_str(), &data, 1, nullptr, nullptr, 1)) {
            std::fprintf(stderr, "dicom_render: %s could not be loaded\n", file.c_str());
            return kLoadFailed;
        }
        const int frames = data->GetNumberOfFrames();
        const BYTE* stored = data->m_storedFrames.GetFrame(frame);
        std::printf("frames: %d\n", frames);
        if (IsGrey(*data)) {
            const bool fileWindow = data->HasFileWindow();
            std::printf("default window: centre %d width %d (%s)\n",
                        fileWindow ? data->m_fileWindowCenter : data->m_displayCenter,
                        fileWindow ? data->m_fileWindowWidth : data->m_displayWidth,
                        fileWindow ? "file" : "stored values");
        } else {
            std::printf("default window: centre %d width %d (colour)\n", data->m_displayCenter,
                        data->m_displayWidth);
        }
        if (!stored) {
            std::fprintf(stderr, "dicom_render: no frame %d\n", frame);
            return kNoBuffer;
        }
        long low = 0, high = 0;
        StoredRange(*data, stored, low, high);
        std::printf("stored range: %ld %ld\n", low, high);
        if (window) {
            data->m_displayCenter = centre;
            data->m_displayWidth = width;
        }
        const BYTE* buffer = data->GetDisplayBuffer(frame, window ? 0 : 1, 0, 0, 0);
        if (!buffer) {
            std::fprintf(stderr, "dicom_render: frame %d gives no display buffer\n", frame);
            return kNoBuffer;
        }
        const int stride = (data->m_columns * 3 + 3) & ~3;
        std::vector<BYTE> bgr = TopDownBgr(*data, buffer, frame, static_cast<uint64_t>(stride));
        if (!WritePng(out, data->m_columns, data->m_rows, bgr, stride)) {
            std::fprintf(stderr, "dicom_render: %s could not be written\n", out.c_str());
            return kWriteFailed;
        }
        std::printf("wrote %s: frame %d, window centre %d width %d\n", out.c_str(), frame,
                    data->m_displayCenter, data->m_displayWidth);
        return 0;
    }();
    delete data;
    gLogFile.Close();
    return status;
}
