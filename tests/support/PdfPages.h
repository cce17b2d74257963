#pragma once
// Printed PDF files as a person sees them: a page turned into a picture by poppler's pdftoppm, the
// document's properties read by pdfinfo (both from poppler-utils).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pdftest {

struct Page {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // 3 bytes a pixel, row by row

    bool Empty() const { return width <= 0 || height <= 0; }
    // 0x00RRGGBB, or -1 outside.
    long At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return -1;
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return (long(rgb[at]) << 16) | (long(rgb[at + 1]) << 8) | long(rgb[at + 2]);
    }
    int Grey(int x, int y) const {
        const long c = At(x, y);
        return c < 0 ? -1 : int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    }
};

inline std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The first page at `dpi` dots an inch; empty when the file cannot be read. With pngPrefix, the page is also
// left as <pngPrefix>.png for a person to look at.
inline Page RenderFirstPage(const std::string& pdf, int dpi, const std::string& pngPrefix = {}) {
    Page page;
    const std::string prefix = pdf + ".page";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " +
                                Quoted(pdf) + " " + Quoted(prefix) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return page;
    if (!pngPrefix.empty())
        (void)std::system(("pdftoppm -png -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " +
                           Quoted(pdf) + " " + Quoted(pngPrefix) + " 2>/dev/null")
                              .c_str());
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> page.width >> page.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || page.Empty()) {
        page = Page{};
        return page;
    }
    page.rgb.resize(static_cast<std::size_t>(page.width) * page.height * 3);
    in.read(reinterpret_cast<char*>(page.rgb.data()), static_cast<std::streamsize>(page.rgb.size()));
    if (!in)
        page = Page{};
    std::remove((prefix + ".ppm").c_str());
    return page;
}

// A line of pdfinfo's report ("Pages", "Title", "Page size"...), its value without the label; "" when absent.
inline std::string Info(const std::string& pdf, const std::string& field) {
    FILE* out = popen(("pdfinfo " + Quoted(pdf) + " 2>/dev/null").c_str(), "r");
    if (!out)
        return {};
    std::string report;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out))
        report += buffer;
    pclose(out);
    const std::string label = field + ":";
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, label.size(), label) == 0) {
            const std::size_t value = line.find_first_not_of(' ', label.size());
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

} // namespace pdftest
