#include "tools/VideoGeneration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <span>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/Tags.h"
#include "pixels/BitmapRows.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/GrayToRgb24.h"
#include "pixels/PixelState.h"
#include "pixels/StoredImageOrientation.h"
#include "pixels/ZoomResampler.h"
#include "tools/CAviWriter.h"

namespace {

constexpr int kRateWithoutPointer = 30;
constexpr int kRateUnstated = 25;

// The integer part of a positive rate, at most the fastest a player takes; 0 when there is none.
int WholeRate(double rate) {
    if (!std::isfinite(rate) || rate < 1.0 || rate == DcmData::kUnset)
        return 0;
    return rate >= CMultiFrameLoader::kMaxFrameRate ? CMultiFrameLoader::kMaxFrameRate
                                                    : static_cast<int>(rate);
}

// One frame every `milliseconds` (above 1000): 1000 frames in that many milliseconds, reduced; a scale that
// would not fit the stream header is taken in whole seconds, held at the largest it states.
VideoRate SlowRate(double milliseconds) {
    constexpr double kLongest = 0x7FFFFFFF;
    const double whole = std::round(std::min(milliseconds, 1e15));
    const auto scale = static_cast<uint64_t>(whole);
    const uint64_t common = std::gcd(uint64_t{1000}, scale);
    if (scale / common <= static_cast<uint64_t>(kLongest))
        return {static_cast<DWORD>(1000 / common), static_cast<DWORD>(scale / common)};
    return {1, static_cast<DWORD>(std::min(std::round(whole / 1000), kLongest))};
}

bool IsColour(PhotometricCode kind) {
    return kind == PHOTOMETRIC_PALETTE_COLOR || kind == PHOTOMETRIC_RGB || kind == PHOTOMETRIC_YBR_FULL ||
           kind == PHOTOMETRIC_YBR_RCT || kind == PHOTOMETRIC_YBR_ICT;
}

// Frame n and the mask frame it is shown with are held by the loader.
bool LoadWithMask(CMultiFrameLoader& loader, int frame) {
    if (!loader.IsFrameLoaded(frame) && loader.LoadFrame(frame) == 0)
        return false;
    int mask = 0;
    if (loader.GetMaskFrame(frame, mask) && !loader.IsFrameLoaded(mask) && loader.LoadFrame(mask) == 0)
        return false;
    return loader.IsFrameLoaded(frame) != FALSE;
}

// Frame n as a bottom-up 24-bit bitmap (blue first) of exactly width x height pixels, rows unpadded (width
// is a multiple of 4, so they are also 4-byte aligned). `scratch` holds the picture at its own size when it
// is resized; both buffers keep their room from frame to frame.
bool RenderFrame(DcmData& data, int frame, int width, int height, std::vector<BYTE>& out,
                 std::vector<BYTE>& scratch) {
    const uint64_t columns = data.m_columns;
    const uint64_t rows = data.m_rows;
    const uint64_t pixels = columns * rows;
    PixelState& state = PixelsOf(data);
    const BYTE* display = state.GetDisplayBuffer(frame, 1, 0, 0, 0);
    const std::span<const BYTE> display8 = state.GetDisplay8();
    const bool colour = IsColour(data.m_photometric);
    if (!display || display != display8.data() || pixels == 0 || display8.size() < pixels * (colour ? 3 : 1))
        return false;
    const bool sameSize = columns == static_cast<uint64_t>(width) && rows == static_cast<uint64_t>(height);
    std::vector<BYTE>& bitmap = sameSize ? out : scratch;
    bitmap.resize(pixels * 3);
    if (colour) {
        std::memcpy(bitmap.data(), display, pixels * 3);
        // Colour frames come top row first, red first, unless already in bitmap order.
        if (!IsStoredFrameInBitmapOrder(data, frame))
            ConvertColourRows(bitmap.data(), columns, rows, 3);
    } else {
        // Grey display buffers already hold the bottom row first.
        GrayToRgb24(display, pixels, bitmap.data());
    }
    if (sameSize)
        return true;
    out.resize(static_cast<std::size_t>(width) * height * 3);
    // Resized whenever either side differs: a frame whose rows alone differ would otherwise lose its top
    // rows.
    int targetWidth = width, targetHeight = height;
    const std::unique_ptr<BYTE[]> resized =
        ResampleImage(3, bitmap.data(), static_cast<int>(columns), static_cast<int>(rows), &targetWidth,
                      &targetHeight, FALSE);
    if (!resized || targetWidth < width || targetHeight < height)
        return false;
    // The resampler may give a pixel more on a side: the frame is taken at its own row length.
    for (int r = 0; r < height; ++r)
        std::memcpy(out.data() + static_cast<std::size_t>(r) * width * 3,
                    resized.get() + static_cast<std::size_t>(r) * targetWidth * 3,
                    static_cast<std::size_t>(width) * 3);
    return true;
}

// Compresses and writes the frames handed to it, in order, on a thread of its own, while the caller renders
// the next ones into buffers of their own (up to kAhead frames ahead, so a late wake-up of either thread
// seldom holds the other): the encoder is about half of an export's work. Only this thread touches the writer
// and its compressor until Finish returns.
class FrameWriterThread {
public:
    static constexpr int kAhead = 4;

    // Throws std::system_error when the thread cannot start.
    FrameWriterThread(CAviWriter& writer, DWORD bufferSize, DWORD quality)
        : m_writer(writer), m_buffer(bufferSize), m_quality(quality),
          m_thread([this](std::stop_token stop) { Run(stop); }) {}
    ~FrameWriterThread() { Finish(false); }
    FrameWriterThread(const FrameWriterThread&) = delete;
    FrameWriterThread& operator=(const FrameWriterThread&) = delete;

    // The buffer to render frame n into, once frame n - kAhead is written; null once a frame could not be.
    std::vector<BYTE>* BufferFor(int n) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_failed || m_written > n - kAhead; });
        return m_failed ? nullptr : &m_frames[n % kAhead];
    }
    // Hands frame n, rendered into BufferFor(n); frames are handed in order.
    void Hand(int n) {
        std::lock_guard lock(m_lock);
        m_handed = n + 1;
        m_changed.notify_all();
    }
    int Written() {
        std::lock_guard lock(m_lock);
        return m_written;
    }
    // With `complete`, waits until every frame handed is written; then ends the thread (a frame being written
    // is finished, the others are left). True when every frame handed was written.
    bool Finish(bool complete) {
        std::unique_lock lock(m_lock);
        if (complete)
            m_changed.wait(lock, [&] { return m_failed || m_written == m_handed; });
        m_abandoned = true;
        m_changed.notify_all();
        lock.unlock();
        m_thread.request_stop();
        if (m_thread.joinable())
            m_thread.join();
        lock.lock();
        return !m_failed && m_written == m_handed;
    }

private:
    void Run(std::stop_token stop) {
        std::unique_lock lock(m_lock);
        while (m_changed.wait(lock, stop, [&] { return m_abandoned || m_handed > m_written; }) &&
               !m_abandoned && !m_failed) {
            const int frame = m_written;
            lock.unlock();
            const bool written =
                m_writer.CompressAndWrite(frame, m_frames[frame % kAhead].data(), m_buffer.data(),
                                          static_cast<DWORD>(m_buffer.size()), m_quality) == AVIERR_OK;
            lock.lock();
            if (written)
                ++m_written;
            else
                m_failed = true;
            m_changed.notify_all();
        }
    }

    CAviWriter& m_writer;
    std::vector<BYTE> m_buffer; // the compressor's output, of its largest size
    const DWORD m_quality;
    std::vector<BYTE> m_frames[kAhead];
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    int m_handed = 0;  // frames handed
    int m_written = 0; // frames written
    bool m_failed = false;
    bool m_abandoned = false;
    std::jthread m_thread; // last: it starts once the rest is made
};

} // namespace

VideoRate VideoFrameRate(const DcmData& data) {
    const IOD* pointer = data.FindElt(tags::kFrameIncrementPointer);
    if (!pointer)
        return {kRateWithoutPointer, 1};
    double value = 0.0;
    if (pointer->m_vr == VR_AT && pointer->m_length >= 4 && pointer->m_length != IOD::kUndefinedLength &&
        pointer->m_atGroup == tags::kFrameTime.group && pointer->m_atElement == tags::kFrameTime.element) {
        if (!numtext::ReadDouble(numtext::ElementText(data.FindElt(tags::kFrameTime)), value) ||
            !std::isfinite(value) || value <= 0.0)
            return {kRateUnstated, 1};
        if (const int rate = WholeRate(1000.0 / value); rate > 0)
            return {static_cast<DWORD>(rate), 1};
        return SlowRate(value);
    }
    if (!numtext::ReadDouble(numtext::ElementText(data.FindElt(tags::kRecommendedDisplayFrameRate)), value))
        return {kRateUnstated, 1};
    const int rate = WholeRate(value);
    return {static_cast<DWORD>(rate > 0 ? rate : kRateUnstated), 1};
}

CString VideoFileName(const CString& path) {
    std::string lower = path.GetString();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("avi") == std::string::npos ? path + CString(".avi") : path;
}

BITMAPINFOHEADER VideoInputFormat(int width, int height) {
    BITMAPINFOHEADER format{};
    format.biSize = sizeof(BITMAPINFOHEADER);
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 24;
    format.biCompression = BI_RGB;
    format.biSizeImage = static_cast<DWORD>((static_cast<uint64_t>(width) * 24 + 31) / 32 * 4 *
                                            static_cast<uint64_t>(height < 0 ? 0 : height));
    return format;
}

namespace {
// The list's words in the three interface languages; the format strings take the same arguments.
struct FormatWords {
    const char* widthStep;
    const char* widthUnknown;
    const char* heightStep;
    const char* heightUnknown;
    const char* depths;
    const char* noRestriction;
    std::array<const char*, 5> none;
};
constexpr FormatWords kFormatWords[] = {
    {"Largeur doit \xEAtre multiple de %d",
     "Largeur: inconnue (%dx%d worked)",
     "Hauteur doit \xEAtre multiple de %d",
     "Hauteur: inconnue (%dx%d worked)",
     "Profondeurs valides:",
     "Aucune restriction",
     {"Aucun format compatible trouv\xE9", "Raisons possibles :", "*  Codec sppurte uniquement YUV",
      "*  Codec might be locked.", "*  Codec Pour d\xE9" "compression uniquement"}},
    {"Width must be a multiple of %d",
     "Width: unknown (%dx%d worked)",
     "Height must be a multiple of %d",
     "Height: unknown (%dx%d worked)",
     "Valid depths:",
     "No restriction",
     {"No compatible format found", "Possible reasons:", "*  Codec supports YUV only",
      "*  Codec might be locked.", "*  Codec for decompression only"}},
    {"El ancho debe ser m\xFAltiplo de %d",
     "Ancho: desconocido (%dx%d funcion\xF3)",
     "La altura debe ser m\xFAltiplo de %d",
     "Altura: desconocida (%dx%d funcion\xF3)",
     "Profundidades v\xE1lidas:",
     "Sin restricci\xF3n",
     {"Ning\xFAn formato compatible encontrado", "Razones posibles:", "*  El c\xF3" "dec solo admite YUV",
      "*  El c\xF3" "dec puede estar bloqueado.", "*  C\xF3" "dec solo para descompresi\xF3n"}},
};
} // namespace

std::vector<std::string>
DescribeSupportedFormats(const std::function<bool(const BITMAPINFOHEADER&)>& accepts, int language) {
    const FormatWords& words = kFormatWords[language == 2 ? 1 : language == 3 ? 2 : 0];
    static constexpr int kWidths[] = {160, 176, 320, 352, 640, 720};
    static constexpr int kHeights[] = {120, 144, 240, 288, 480, 576};
    static constexpr int kDepths[] = {16, 24, 32};
    auto query = [&](int w, int h, int d) {
        BITMAPINFOHEADER format = VideoInputFormat(w, h);
        format.biBitCount = static_cast<WORD>(d);
        format.biSizeImage = static_cast<DWORD>((static_cast<uint64_t>(w) * d + 31) / 32 * 4 * h);
        return accepts(format);
    };
    // k for the steps 8, 4, 2, 1 tried from the size that worked: the first refused gives 3, 2, 1 or 0; -1
    // when all are taken; -2 when the step 2^(k+2) found is refused after all.
    auto step = [&](auto&& tryAt) {
        int k = -1;
        const int offsets[] = {8, 4, 2, 1};
        for (int i = 0; i < 4; ++i)
            if (!tryAt(offsets[i])) {
                k = 3 - i;
                break;
            }
        if (k >= 0 && !tryAt(1 << (k + 2)))
            k = -2;
        return k;
    };
    std::vector<std::string> lines;
    char line[128];
    for (int w : kWidths)
        for (int h : kHeights)
            for (int d : kDepths) {
                if (!query(w, h, d))
                    continue;
                int mask = 0;
                for (int i = 0; i < 3; ++i)
                    if (query(w, h, kDepths[i]))
                        mask |= 1 << i;
                const int k = step([&](int add) { return query(w + add, h, d); });
                const int m = step([&](int add) { return query(w, h + add, d); });
                if (k >= 0) {
                    std::snprintf(line, sizeof line, words.widthStep, 1 << (k + 1));
                    lines.push_back(line);
                } else if (k == -2) {
                    std::snprintf(line, sizeof line, words.widthUnknown, w, h);
                    lines.push_back(line);
                }
                if (m >= 0) {
                    std::snprintf(line, sizeof line, words.heightStep, 1 << (m + 1));
                    lines.push_back(line);
                } else if (m == -2) {
                    std::snprintf(line, sizeof line, words.heightUnknown, w, h);
                    lines.push_back(line);
                }
                if (mask != 7) {
                    std::string depths = words.depths;
                    for (int i = 0; i < 3; ++i)
                        if (mask & (1 << i))
                            depths += " " + std::to_string(kDepths[i]);
                    lines.push_back(depths);
                } else if (k < 0 && m < 0) {
                    lines.push_back(words.noRestriction);
                }
                return lines;
            }
    return {words.none.begin(), words.none.end()};
}

bool GenerateVideo(CMultiFrameLoader& loader, CAviWriter& writer, const VideoGeneration& settings) {
    DcmData* data = loader.GetDataset();
    const int frames = loader.GetFrameCount();
    if (!data || frames <= 0 || settings.width <= 0 || settings.height <= 0 || settings.width % 4 != 0 ||
        settings.height % 4 != 0)
        return false;
    writer.SetInputFormat(VideoInputFormat(settings.width, settings.height));
    if (writer.OpenFile() != AVIERR_OK) {
        gLogFile.LOG_fn_Write(writer.GetStatus());
        return false;
    }
    HIC compressor = writer.GetCompressor();
    if (writer.GetOutputFormat() != AVIERR_OK || writer.CreateStream() != AVIERR_OK) {
        writer.Release();
        return false;
    }
    const BITMAPINFO* input = reinterpret_cast<const BITMAPINFO*>(&writer.GetInputFormat());
    if (ICCompressFramesInfo(compressor, static_cast<DWORD>(frames),
                             static_cast<DWORD>(writer.GetFrameRate()), writer.GetFrameScale()) != ICERR_OK ||
        ICCompressBegin(compressor, input, writer.GetOutput()) != ICERR_OK) {
        writer.Release();
        return false;
    }
    const DWORD bufferSize = ICCompressGetSize(compressor, input, writer.GetOutput());
    std::optional<FrameWriterThread> frameWriter;
    if (bufferSize > 0) {
        try {
            frameWriter.emplace(writer, bufferSize, settings.quality);
        } catch (const std::system_error& e) {
            gLogFile.LOG_fn_Write(CString("Video export: no thread to write the frames: ") + e.what());
        }
    }
    std::vector<BYTE> scratch;
    // The export is the same file on any workstation: the monitor correction stays out, as for printing.
    data->SetPrintMark(true);
    bool ok = frameWriter.has_value();
    int reported = 0;
    const auto report = [&](int written) {
        for (; ok && reported < written; ++reported)
            if (settings.progress && !settings.progress(reported + 1))
                ok = false;
    };
    // Every frame must be written: a frame that cannot be read fails the export rather than ending it early.
    for (int i = 0; ok && i < frames; ++i) {
        std::vector<BYTE>* frame = frameWriter->BufferFor(i);
        if (!frame) {
            ok = false;
            break;
        }
        const bool read = LoadWithMask(loader, i + 1) &&
                          RenderFrame(*data, i + 1, settings.width, settings.height, *frame, scratch);
        loader.ReleaseFramesExcept(i + 1);
        if (!read) {
            CString line;
            line.Format("Erreur lors de la lecture du fichier %s", loader.GetPath().GetString());
            gLogFile.LOG_fn_Write(line);
            ok = false;
            break;
        }
        frameWriter->Hand(i);
        report(frameWriter->Written());
    }
    if (frameWriter) {
        const bool written = frameWriter->Finish(ok);
        ok = ok && written;
        report(frames);
    }
    ICCompressEnd(compressor);
    if (ok)
        ok = writer.Finish();
    writer.Release();
    return ok;
}
