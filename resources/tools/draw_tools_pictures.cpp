// Draws the print and export tools' pictures as PNG files:
// - the local zoom window's close button (bitmap 249): a black cross on the grey 192 of a drawn button,
//   16 x 16, shown in the 20 x 20 button at the window's top-left corner. It is loaded with the 3-D colours
//   mapped and its first pixel's colour transparent, so its grey becomes the scheme's button face; the cross
//   is drawn without smoothing, since only that one grey is mapped.
// - the dialogs' background (bitmap 253): a 32 x 32 tile of pale paper with a fine diagonal weave, which the
//   header and video dialogs paint under their transparent texts.
//   draw_tools_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kClose = 16;

constexpr int kTile = 32;

bool DrawClose(const QString& path) {
    QImage image(kClose, kClose, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    // Two strokes of two pixels, from (4, 4) to (11, 11) and from (11, 4) to (4, 11).
    for (int i = 4; i <= 11; ++i)
        for (int w = 0; w < 2; ++w) {
            const int j = std::min(11, i + w);
            image.setPixel(i, j, qRgb(0, 0, 0));
            image.setPixel(15 - i, j, qRgb(0, 0, 0));
        }
    return image.save(path, "PNG");
}

bool DrawPattern(const QString& path) {
    QImage image(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Paper, a diagonal thread every 8 pixels each way, and a lighter grain between them.
            const bool thread = (x + y) % 8 == 0 || (x - y + kTile) % 8 == 0;
            const bool grain = (x * 7 + y * 13) % 11 == 0;
            const QColor c = thread  ? QColor(226, 220, 206)
                             : grain ? QColor(244, 241, 234)
                                     : QColor(236, 232, 222);
            image.setPixel(x, y, c.rgb());
        }
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_tools_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    if (!DrawClose(out + "close_249.png") || !DrawPattern(out + "pattern_253.png")) {
        std::fprintf(stderr, "draw_tools_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
