// Draws the cardiac analysis's picture as a PNG file: the wall-motion schema's background (bitmap 245),
// 544 x 338, the normal range of every chord as a light grey band with its mean as a white line, on white.
//   draw_cardiac_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

#include "cardiac/LvaNormalRange.h"

namespace {

constexpr int kHeight = 338;

QPointF At(int chord, double tableValue) {
    double x = 0, y = 0;
    LvaSchemaPoint(chord, tableValue * kLvaTableUnit, x, y);
    return {x, y};
}

// The cardinal curve of tension 0.5 through the points, as the schema's curves are drawn.
QPainterPath Cardinal(const QPolygonF& p) {
    QPainterPath path(p.front());
    const auto at = [&](qsizetype i) { return p[std::clamp<qsizetype>(i, 0, p.size() - 1)]; };
    for (qsizetype i = 0; i + 1 < p.size(); ++i)
        path.cubicTo(at(i) + 0.5 * (at(i + 1) - at(i - 1)) / 3, at(i + 1) - 0.5 * (at(i + 2) - at(i)) / 3,
                     at(i + 1));
    return path;
}

bool DrawBand(const QString& path) {
    QImage image(kLvaSchemaWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPolygonF band, mean;
    for (int i = 0; i < 100; ++i) {
        band << At(i, kLvaNormalUpper[i]);
        mean << At(i, (kLvaNormalLower[i] + kLvaNormalUpper[i]) / 2.0);
    }
    for (int i = 99; i >= 0; --i)
        band << At(i, kLvaNormalLower[i]);
    QPainter p(&image);
    p.setPen(QColor(214, 214, 214));
    p.setBrush(QColor(214, 214, 214));
    p.drawPolygon(band);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawPath(Cardinal(mean));
    p.end();
    // A picture of 256 colours, as the schema's background always was.
    return image.convertToFormat(QImage::Format_Indexed8).save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_cardiac_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    if (!DrawBand(out + "schema_245.png")) {
        std::fprintf(stderr, "draw_cardiac_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
