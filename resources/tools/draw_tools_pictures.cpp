// Draws the print and export tools' pictures as PNG files: the local zoom window's close button (bitmap 249),
// a dark cross on the button face, 16 x 16, shown in the 20 x 20 button at the window's top-left corner.
//   draw_tools_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kClose = 16;

bool DrawClose(const QString& path) {
    QImage image(kClose, kClose, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    p.end();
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
    if (!DrawClose(out + "close_249.png")) {
        std::fprintf(stderr, "draw_tools_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
