// Draws the series tree's item pictures as one PNG strip of 18 x 17 pictures on the key colour: patient,
// series, image, study, and the image shown in a viewport.
//   draw_tree_pictures <output file>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Each picture is painted in a cell of this size from its own top-left origin. Nothing clips it,
// so a stroke past column 18 would land in the next picture.
constexpr int kW = 18;
constexpr int kH = 17;
const QColor kKey(239, 239, 237); // shows the tree's background where it is
const QColor kInk(40, 70, 120);

// Outlines the page with the caller's pen and leaves the brush set to fill.
void Sheet(QPainter& p, qreal x, qreal y, const QColor& fill) {
    QPainterPath sheet;
    sheet.moveTo(x, y);
    sheet.lineTo(x + 7, y);
    sheet.lineTo(x + 10, y + 3);
    sheet.lineTo(x + 10, y + 13);
    sheet.lineTo(x, y + 13);
    sheet.closeSubpath();
    p.setBrush(fill);
    p.drawPath(sheet);
}

void Patient(QPainter& p) {
    p.setBrush(QColor(120, 160, 210));
    p.drawEllipse(QRectF(6, 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(2.5, 15.5);
    body.cubicTo(3, 9, 15, 9, 15.5, 15.5);
    body.closeSubpath();
    p.drawPath(body);
}

// Painted back to front, each sheet 2.5 further left and 1 lower, so the white one ends on top.
void Series(QPainter& p) {
    Sheet(p, 7, 1.5, QColor(220, 230, 245));
    Sheet(p, 4.5, 2.5, QColor(230, 238, 250));
    Sheet(p, 2, 3.5, Qt::white);
}

void Image(QPainter& p) {
    Sheet(p, 4, 1.5, Qt::white);
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QRectF(6.5, 6, 5, 6));
}

void Study(QPainter& p) {
    QPainterPath folder;
    folder.moveTo(1.5, 4);
    folder.lineTo(6.5, 4);
    folder.lineTo(8, 5.5);
    folder.lineTo(16.5, 5.5);
    folder.lineTo(16.5, 14.5);
    folder.lineTo(1.5, 14.5);
    folder.closeSubpath();
    p.setBrush(QColor(240, 200, 90));
    p.drawPath(folder);
}

// The tick goes over the finished image; its green pen stays set until main restores the painter.
void Shown(QPainter& p) {
    Image(p);
    p.setPen(QPen(QColor(30, 150, 60), 2));
    p.drawLine(QPointF(9, 12), QPointF(11.5, 15));
    p.drawLine(QPointF(11.5, 15), QPointF(16.5, 8));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_tree_pictures <output file>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    // The order here is the order in the strip; the count 5 recurs in the strip's width and the
    // loop.
    void (*const pictures[])(QPainter&) = {Patient, Series, Image, Study, Shown};
    QImage strip(kW * 5, kH, QImage::Format_RGB32);
    strip.fill(kKey);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 5; ++i) {
        // Without the save and restore the shifts would add up: picture 2 would start at 54, not
        // 36.
        p.save();
        p.translate(i * kW, 0);
        p.setPen(QPen(kInk, 1));
        pictures[i](p);
        p.restore();
    }
    p.end();
    // No format is passed, so Qt picks it from the file name's suffix.
    return strip.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
