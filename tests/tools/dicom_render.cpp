// dicom_render: loads one DICOM file through the load entry (LoadDicomImage) and writes the display buffer of
// one of its frames as a PNG file a person can look at; prints the frame count, the default window and the
// range of the frame's stored values.
//
//   dicom_render [--frame N] [--window CENTRE WIDTH] [--log LOGFILE] [--dictionary-dir DIR]
//                [--language-dir DIR] FILE OUT.png
//   dicom_render --viewport WIDTHxHEIGHT [--orient T]... [--level L] [--probe X,Y]... [other options] FILE
//                OUT.png
//
// Without --window a grey image is shown with the file's window when it has one, else with the window the
// conversion derived from the stored values (the default window printed). The data dictionary is found as
// dicom_dump finds it. The language table is the program's: the file that "Language.lang" of the language
// folder (the source tree's resources/ unless --language-dir names another) selects, as the module start
// loads it, so the texts formatted from the image read as a user reads them.
//
// --viewport renders what a viewport of that size shows, as the display control draws it off-screen: the
// display bitmap (CDIBWrapper) turned by the orientation transforms T (0 to 9, applied in the order given,
// the overlay's orientation letters moved with the pixels), fitted into the viewport and centred on black
// through GDI+, then the overlay texts of annotation level L (0 to 4, default 1; every text field switched
// on) drawn by CTextManager. It prints the image rectangle, the zoom and the final orientation state; for
// each orientation letter slot its text, the rectangle it is drawn into, whether the level draws it and how
// many pixels of that rectangle the texts changed ("ink"); the text of each alert the image has; and the
// colour of each probed pixel.
//
// Exit status: 0 written; 4 the file could not be loaded; 5 the frame gives no display buffer; 6 the PNG
// could not be written; 7 the picture could not be turned or fitted; 64 usage.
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

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/CTextManager.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/ModuleLanguage.h"
#include "pixels/PixelState.h"
#include "pixels/ViewportLayout.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdiplus.h"
#include "platform/mfc/CDC.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"

namespace {

constexpr int kUsage = 64;
constexpr int kLoadFailed = 4;
constexpr int kNoBuffer = 5;
constexpr int kWriteFailed = 6;
constexpr int kNotTurned = 7;
// A viewport larger than any screen is refused: its canvas is allocated whole.
constexpr int kMaxViewportSide = 4096;

int Usage() {
    std::fprintf(stderr, "usage: dicom_render [--frame N] [--window CENTRE WIDTH] [--log LOGFILE] "
                         "[--dictionary-dir DIR] [--language-dir DIR] FILE OUT.png\n"
                         "       dicom_render --viewport WIDTHxHEIGHT [--orient T]... [--level L] "
                         "[--probe X,Y]... [other options] FILE OUT.png\n");
    return kUsage;
}

struct Point {
    int x = 0;
    int y = 0;
};

struct ViewportOptions {
    bool on = false;
    int width = 0;
    int height = 0;
    int level = 1;
    std::vector<int> transforms;
    std::vector<Point> probes;
};

bool HasDictionary(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::exists(dir / "dicom.dic", ec) ||
           std::filesystem::exists(dir / "PELLIX" / "dicom.dic", ec);
}

// The language code named by the folder's "Language.lang" picks the table, as at the module start.
bool LoadLanguage(const std::filesystem::path& dir) {
    const int code = ReadLanguageCode(winpath::FromNative((dir / "Language.lang").string()).c_str());
    gModuleLanguage = code;
    const std::string table = winpath::FromNative((dir / LanguageFileName(code)).string());
    return gLangFile.Load(table.c_str()) == 1 && gLangFile.GetCount() > 0;
}

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// "AxB" with both numbers in lo..hi, separated by the character.
bool ParsePair(const char* text, char separator, int lo, int hi, int& a, int& b) {
    const char* split = std::strchr(text, separator);
    if (!split)
        return false;
    const std::string first(text, split);
    return ParseInt(first.c_str(), a) && ParseInt(split + 1, b) && a >= lo && a <= hi && b >= lo && b <= hi;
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
    const bool turned = !IsGrey(d) && PixelsOf(d).IsColourFrameInBitmapOrder(frame);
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

// Top-down rows of the pixel format (24-bit B, G, R or 32-bit B, G, R, unused) as a PNG file.
bool WritePng(const std::string& path, int width, int height, BYTE* bgr, int stride,
              Gdiplus::PixelFormat format) {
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
    bool ok = png && GdipCreateBitmapFromScan0(width, height, stride, format, bgr, &bitmap) == Ok;
    if (ok)
        ok = GdipSaveImageToFile(bitmap, std::filesystem::path(path).wstring().c_str(), &png->Clsid,
                                 nullptr) == Ok;
    if (bitmap)
        GdipDisposeImage(bitmap);
    GdiplusShutdown(token);
    return ok;
}

// A top-down 32-bit DIB section selected into a memory DC: the off-screen bitmap a view is drawn into, its
// pixels read straight from memory.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        if (m_bitmap && m_bits && m_dc.CreateCompatibleDC(nullptr))
            m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap);
    }
    ~Canvas() {
        if (m_old)
            ::SelectObject(m_dc.GetSafeHdc(), m_old);
        m_dc.DeleteDC();
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ready() const { return m_old != nullptr; }
    CDC* dc() { return &m_dc; }
    BYTE* bytes() const { return reinterpret_cast<BYTE*>(m_bits); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // 0x00RRGGBB.
    uint32_t At(int x, int y) const { return m_bits[static_cast<std::size_t>(y) * m_width + x] & 0xFFFFFF; }
    std::vector<uint32_t> Snapshot() const {
        return std::vector<uint32_t>(m_bits, m_bits + static_cast<std::size_t>(m_width) * m_height);
    }
    // Pixels of the rectangle (clipped to the canvas) that differ from the snapshot.
    int Changed(const std::vector<uint32_t>& before, const CRect& r) const {
        int count = 0;
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(m_height, static_cast<int>(r.bottom));
             ++y)
            for (int x = std::max(0, static_cast<int>(r.left));
                 x < std::min(m_width, static_cast<int>(r.right)); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * m_width + x;
                count += (m_bits[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
            }
        return count;
    }

private:
    int m_width;
    int m_height;
    uint32_t* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    CDC m_dc;
};

// What a viewport shows, drawn as the display control draws a view off-screen: the bitmap fitted and
// centred on black through GDI+, then the overlay texts of the level.
int RenderViewport(DcmData* data, int frame, bool window, const ViewportOptions& v, const std::string& out) {
    CDIBWrapper bitmap;
    if (!bitmap.Attach(data, window ? 0 : 1) ||
        (frame != bitmap.GetCurrentFrame() && !bitmap.SetFrame(frame))) {
        std::fprintf(stderr, "dicom_render: frame %d gives no display bitmap\n", frame);
        return kNoBuffer;
    }
    // The texts as the control fills them for a new image: every field switched on, the window values of
    // the bitmap, the frame line of a multi-frame image.
    CTextManager texts;
    texts.SetTextsFromDataset(data);
    texts.SetTextVisibility(std::string(CTextManager::kSlotCount, '1').c_str());
    texts.SetWindowLevelTexts(bitmap.GetWindowWidth(), bitmap.GetWindowCenter());
    if (data->GetNumberOfFrames() > 1)
        texts.SetFrameText(frame);
    for (int transform : v.transforms)
        if (!bitmap.ApplyOrientationTransform(transform, &texts, nullptr)) {
            std::fprintf(stderr, "dicom_render: orientation transform %d could not be applied\n", transform);
            return kNotTurned;
        }
    if (!v.transforms.empty())
        bitmap.RebuildBitmap();

    const CRect client(0, 0, v.width, v.height);
    ViewportFit fit;
    if (!FitPictureToViewport(client, bitmap.GetWidth(), std::abs(bitmap.GetHeight()), fit)) {
        std::fprintf(stderr, "dicom_render: the picture cannot be fitted into the viewport\n");
        return kNotTurned;
    }
    texts.SetZoomText(static_cast<float>(fit.m_zoom));
    texts.SetViewRect(client);
    Canvas canvas(v.width, v.height);
    if (!canvas.Ready()) {
        std::fprintf(stderr, "dicom_render: no off-screen bitmap of %dx%d\n", v.width, v.height);
        return kWriteFailed;
    }
    CDC* dc = canvas.dc();
    texts.CreateFonts(dc);
    const CRect& r = fit.m_imageRect;
    if (!bitmap.DrawGdiplus(dc, r.left, r.top, r.Width(), r.Height())) {
        std::fprintf(stderr, "dicom_render: the display bitmap could not be drawn\n");
        return kNoBuffer;
    }
    const std::vector<uint32_t> picture = canvas.Snapshot();
    texts.Draw(v.level, dc, 0);

    std::printf("viewport %dx%d: image rect %d,%d,%d,%d zoom %.4f orientation %s\n", v.width, v.height,
                static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                static_cast<int>(r.bottom), fit.m_zoom, PixelsOf(*data).GetOrientation());
    // Measured with the font the texts were drawn with.
    CFont* font = texts.GetCurrentFont();
    CFont* previous = font && font->m_hObject ? dc->SelectObject(font) : nullptr;
    const CTextManager::TextExtent extent = [dc](const char* text) {
        return dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    };
    const std::vector<ViewportText> placed = PlaceViewportTexts(texts, v.level, 0, extent);
    for (int edge = VIEWPORT_EDGE_LEFT; edge <= VIEWPORT_EDGE_BOTTOM; ++edge) {
        const int slot = LetterSlotOfEdge(edge);
        CRect rect;
        SlotTextRect(texts, slot, extent, rect);
        const bool shown = std::any_of(placed.begin(), placed.end(), [edge](const ViewportText& t) {
            return LetterEdgeOfPosition(t.m_position) == edge;
        });
        std::printf("letter %s text=%s rect=%d,%d,%d,%d shown=%d ink=%d\n", ViewportEdgeName(edge),
                    texts.GetText(slot), static_cast<int>(rect.left), static_cast<int>(rect.top),
                    static_cast<int>(rect.right), static_cast<int>(rect.bottom), shown ? 1 : 0,
                    canvas.Changed(picture, rect));
    }
    if (previous)
        dc->SelectObject(previous);
    for (int slot = CTextManager::SLOT_SHUTTER_ALERT; slot <= CTextManager::SLOT_REDUCED_FILE_ALERT; ++slot)
        if (*texts.GetText(slot))
            std::printf("alert %d text=%s\n", slot, texts.GetText(slot));
    for (const Point& p : v.probes) {
        if (!canvas.Inside(p.x, p.y)) {
            std::printf("probe %d,%d: outside\n", p.x, p.y);
            continue;
        }
        const uint32_t c = canvas.At(p.x, p.y);
        std::printf("probe %d,%d: %u %u %u\n", p.x, p.y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    if (!WritePng(out, v.width, v.height, canvas.bytes(), 4 * v.width, Gdiplus::PixelFormat32bppRGB)) {
        std::fprintf(stderr, "dicom_render: %s could not be written\n", out.c_str());
        return kWriteFailed;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}

} // namespace

// The leak checker's suppressions for this program: fontconfig, under Qt's fonts, keeps its configuration for
// the process's life, which is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    int frame = 1;
    int centre = 0, width = 0;
    bool window = false;
    const char* logPath = nullptr;
    const char* dictionaryDir = nullptr;
    const char* languageDir = GALDRIC_LANGUAGE_DIR;
    std::vector<const char*> names;
    ViewportOptions viewport;
    bool viewportOnly = false; // an option that means something only with --viewport
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--viewport") == 0 && i + 1 < argc) {
            if (!ParsePair(argv[++i], 'x', 1, kMaxViewportSide, viewport.width, viewport.height))
                return Usage();
            viewport.on = true;
        } else if (std::strcmp(argv[i], "--orient") == 0 && i + 1 < argc) {
            int transform = 0;
            if (!ParseInt(argv[++i], transform) || transform < 0 || transform > 9)
                return Usage();
            viewport.transforms.push_back(transform);
            viewportOnly = true;
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], viewport.level) || viewport.level < 0 || viewport.level > 4)
                return Usage();
            viewportOnly = true;
        } else if (std::strcmp(argv[i], "--probe") == 0 && i + 1 < argc) {
            Point p;
            if (!ParsePair(argv[++i], ',', 0, kMaxViewportSide, p.x, p.y))
                return Usage();
            viewport.probes.push_back(p);
            viewportOnly = true;
        } else if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc) {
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
        } else if (std::strcmp(argv[i], "--language-dir") == 0 && i + 1 < argc) {
            languageDir = argv[++i];
        } else if (argv[i][0] == '-' || names.size() == 2) {
            return Usage();
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.size() != 2 || (viewportOnly && !viewport.on))
        return Usage();

    // Paths are made absolute before the dictionary's folder becomes the current one.
    std::error_code ec;
    const std::string file = std::filesystem::absolute(names[0], ec).string();
    const std::string out = std::filesystem::absolute(names[1], ec).string();
    const std::string log = logPath ? std::filesystem::absolute(logPath, ec).string() : std::string();
    const std::filesystem::path language = std::filesystem::absolute(languageDir, ec);
    if (!LoadLanguage(language)) {
        std::fprintf(stderr, "dicom_render: no language table in %s\n", language.c_str());
        return kUsage;
    }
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
        const BYTE* stored = PixelsOf(*data).StoredFrames().GetFrame(frame);
        std::printf("frames: %d\n", frames);
        if (IsGrey(*data)) {
            const bool fileWindow = HasFileWindow(*data);
            std::printf("default window: centre %d width %d (%s)\n",
                        fileWindow ? data->m_fileWindowCenter : PixelsOf(*data).GetDisplayCenter(),
                        fileWindow ? data->m_fileWindowWidth : PixelsOf(*data).GetDisplayWidth(),
                        fileWindow ? "file" : "stored values");
        } else {
            std::printf("default window: centre %d width %d (colour)\n", PixelsOf(*data).GetDisplayCenter(),
                        PixelsOf(*data).GetDisplayWidth());
        }
        if (!stored) {
            std::fprintf(stderr, "dicom_render: no frame %d\n", frame);
            return kNoBuffer;
        }
        long low = 0, high = 0;
        StoredRange(*data, stored, low, high);
        std::printf("stored range: %ld %ld\n", low, high);
        if (window) {
            PixelsOf(*data).SetDisplayWindow(centre, width);
        }
        if (viewport.on)
            return RenderViewport(data, frame, window, viewport, out);
        const BYTE* buffer = PixelsOf(*data).GetDisplayBuffer(frame, window ? 0 : 1, 0, 0, 0);
        if (!buffer) {
            std::fprintf(stderr, "dicom_render: frame %d gives no display buffer\n", frame);
            return kNoBuffer;
        }
        const int stride = (data->m_columns * 3 + 3) & ~3;
        std::vector<BYTE> bgr = TopDownBgr(*data, buffer, frame, static_cast<uint64_t>(stride));
        if (!WritePng(out, data->m_columns, data->m_rows, bgr.data(), stride, Gdiplus::PixelFormat24bppRGB)) {
            std::fprintf(stderr, "dicom_render: %s could not be written\n", out.c_str());
            return kWriteFailed;
        }
        std::printf("wrote %s: frame %d, window centre %d width %d\n", out.c_str(), frame,
                    PixelsOf(*data).GetDisplayCenter(), PixelsOf(*data).GetDisplayWidth());
        return 0;
    }();
    delete data;
    gLogFile.Close();
    return status;
}
