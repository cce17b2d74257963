// Draws the launcher's icons as PNG files: a disc with a play mark, 32 and 16 pixels square.
//   draw_launcher_icons <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Every measure is a fraction of size, so both icons share one drawing. At 32 the outline is 2
// pixels wide and the disc's box runs from 1 to 31, which puts the outline's outer edge on the
// image border.
bool DrawIcon(const QString& path, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(40, 60, 90), s / 16));
    p.setBrush(QColor(200, 210, 225));
    p.drawEllipse(QRectF(s / 32, s / 32, s - s / 16, s - s / 16));
    p.setBrush(QColor(22, 54, 104));
    QPainterPath play;
    play.moveTo(s * 0.38, s * 0.28);
    play.lineTo(s * 0.74, s * 0.5);
    play.lineTo(s * 0.38, s * 0.72);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.drawPath(play);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Counted after the application object is built, because Qt takes the options it knows out of
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_launcher_icons <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A failure on the large icon skips the small one.
    if (!DrawIcon(folder + "/kitolu.png", 32) || !DrawIcon(folder + "/small.png", 16)) {
        std::fprintf(stderr, "draw_launcher_icons: cannot write the icons in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
