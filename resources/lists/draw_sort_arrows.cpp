// Draws the lists' sort arrows as two PNG pictures on the header's face colour: the ascending order's arrow
// pointing up, the descending order's pointing down.
//   draw_sort_arrows <ascending output> <descending output>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>

namespace {

constexpr int kW = 9;
constexpr int kH = 8;
const QColor kFace(212, 208, 200); // the face around the arrow, which the header shows through
const QColor kInk(96, 96, 96);

bool DrawArrow(const QString& path, bool up) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image); // without antialiasing: the face around the arrow stays one colour
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const qreal top = 1, bottom = kH - 1;
    QPolygonF triangle;
    if (up)
        triangle << QPointF(kW / 2.0, top) << QPointF(kW, bottom) << QPointF(0, bottom);
    else
        triangle << QPointF(0, top) << QPointF(kW, top) << QPointF(kW / 2.0, bottom);
    p.drawPolygon(triangle);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw_sort_arrows <ascending output> <descending output>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const bool ok =
        DrawArrow(QString::fromLocal8Bit(argv[1]), true) && DrawArrow(QString::fromLocal8Bit(argv[2]), false);
    if (!ok)
        std::fprintf(stderr, "draw_sort_arrows: cannot write the pictures\n");
    return ok ? 0 : 1;
}
