// Build-time program: writes a PNG picture as the runs of its 32-bit pixels, the form a module embeds so
// that loading a picture needs no inflating nor unfiltering, only the runs laid out again.
//   picture_runs_encoder <in.png> <out.runs>
// The pixels are those QImage gives of the file in ARGB32 (0xAARRGGBB), top row first. The output is
// "GPXRUNS1", the width and height (32-bit little-endian), then blocks of one 32-bit little-endian word n
// each: n < 0x80000000 is followed by n pixels as they are, else by one pixel repeated n - 0x80000000 times.
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <in.png> <out.runs>\n", argv[0]);
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]), "PNG");
    if (image.isNull()) {
        std::fprintf(stderr, "%s: not a PNG picture\n", argv[1]);
        return 1;
    }
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    std::vector<unsigned char> out;
    for (char c : {'G', 'P', 'X', 'R', 'U', 'N', 'S', '1'})
        out.push_back(static_cast<unsigned char>(c));
    Put(out, static_cast<std::uint32_t>(image.width()));
    Put(out, static_cast<std::uint32_t>(image.height()));
    // A repeat of at least 4 pixels is a run; what lies between runs goes as it is.
    constexpr std::size_t kMinRun = 4;
    std::size_t literal = 0; // start of the pixels not yet written
    for (std::size_t at = 0; at < pixels.size();) {
        std::size_t end = at + 1;
        while (end < pixels.size() && pixels[end] == pixels[at])
            ++end;
        if (end - at < kMinRun && end < pixels.size()) {
            at = end;
            continue;
        }
        const bool run = end - at >= kMinRun;
        const std::size_t literalEnd = run ? at : end;
        if (literalEnd > literal) {
            Put(out, static_cast<std::uint32_t>(literalEnd - literal));
            for (std::size_t i = literal; i < literalEnd; ++i)
                Put(out, pixels[i]);
        }
        if (run) {
            Put(out, 0x80000000u | static_cast<std::uint32_t>(end - at));
            Put(out, pixels[at]);
        }
        literal = end;
        at = end;
    }
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
