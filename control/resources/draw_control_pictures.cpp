// Draws the display control's pictures as PNG files: its cursors (32 x 32, white with a dark outline so they
// show on any image), the background of an empty viewport and the eight phases of the loading spinner.
//   draw_control_pictures <output folder>
// The cursors' hot spots are in the control's resource table: keep them in step with the shapes here.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCursor = 32;
constexpr int kSpinner = 49;
constexpr int kSpinnerPhases = 8;
constexpr int kBackground = 256;

const QColor kInk(255, 255, 255);
const QColor kOutline(0, 0, 0);

// A cursor: the shape drawn twice, a wide dark stroke under a thin light one.
bool DrawCursor(const QString& path,
                const std::function<void(QPainter&, const QPen&, const QBrush&)>& shape) {
    QImage image(kCursor, kCursor, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    shape(p, QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), QBrush(kOutline));
    shape(p, QPen(kInk, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), QBrush(kInk));
    p.end();
    return image.save(path, "PNG");
}

// The plain crosshair every measuring tool shares, centred on (16, 16) with a gap round the centre.
void Crosshair(QPainter& p, const QPen& pen) {
    p.setPen(pen);
    p.drawLine(QPointF(16.5, 3.5), QPointF(16.5, 12.5));
    p.drawLine(QPointF(16.5, 20.5), QPointF(16.5, 29.5));
    p.drawLine(QPointF(3.5, 16.5), QPointF(12.5, 16.5));
    p.drawLine(QPointF(20.5, 16.5), QPointF(29.5, 16.5));
}

QPainterPath ArrowPath() {
    QPainterPath path;
    path.moveTo(1.5, 1.5);
    path.lineTo(1.5, 22.5);
    path.lineTo(6.5, 17.5);
    path.lineTo(10.5, 26.5);
    path.lineTo(13.5, 25);
    path.lineTo(9.5, 16.5);
    path.lineTo(16.5, 16.5);
    path.closeSubpath();
    return path;
}

// An open hand seen from its palm side: four fingers, the thumb and the palm.
QPainterPath HandPath() {
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    const double fingers[4][3] = {{8.5, 7.5, 10}, {12.5, 4.5, 13}, {16.5, 4.5, 13}, {20.5, 7, 10.5}};
    for (const auto& f : fingers)
        hand.addRoundedRect(QRectF(f[0], f[1], 3.5, f[2] + 4), 1.75, 1.75);
    hand.addRoundedRect(QRectF(8.5, 14.5, 15.5, 13), 4, 4);
    QPainterPath thumb;
    thumb.moveTo(9, 19);
    thumb.lineTo(4, 14.5);
    thumb.lineTo(6.5, 12.5);
    thumb.lineTo(11, 17);
    thumb.closeSubpath();
    return hand.united(thumb);
}

// A solid arrowhead at `tip`, pointing along (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, double dx, double dy, const QBrush& brush) {
    const double size = 4;
    QPolygonF head;
    head << tip << QPointF(tip.x() - dx * size - dy * size, tip.y() - dy * size + dx * size)
         << QPointF(tip.x() - dx * size + dy * size, tip.y() - dy * size - dx * size);
    p.setBrush(brush);
    p.drawPolygon(head);
}

bool DrawCursors(const QString& out) {
    using Shape = std::function<void(QPainter&, const QPen&, const QBrush&)>;
    struct Named {
        int id;
        Shape shape;
    };
    const Named cursors[] = {
        // The arrow, hot spot at its tip.
        {197,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             p.setPen(pen);
             p.setBrush(brush);
             p.drawPath(ArrowPath());
         }},
        // The pan: an open hand.
        {195,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             p.setPen(pen);
             p.setBrush(brush);
             p.drawPath(HandPath());
         }},
        // The two-button zoom: a lens with an up and a down arrow beside it.
        {254,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             p.setPen(QPen(pen.color(), pen.widthF() + 1.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(17, 17), QPointF(23, 23));
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(11.5, 11.5), 7, 7);
             p.drawLine(QPointF(8.5, 11.5), QPointF(14.5, 11.5));
             p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14.5));
             p.drawLine(QPointF(27.5, 6), QPointF(27.5, 27));
             ArrowHead(p, QPointF(27.5, 3), 0, -1, brush);
             ArrowHead(p, QPointF(27.5, 30), 0, 1, brush);
         }},
        // The print layout drag: a page with an arrow out of each side.
        {256,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             p.setPen(pen);
             p.drawLine(QPointF(16.5, 4), QPointF(16.5, 9));
             p.drawLine(QPointF(16.5, 24), QPointF(16.5, 29));
             p.drawLine(QPointF(4, 16.5), QPointF(10, 16.5));
             p.drawLine(QPointF(23, 16.5), QPointF(29, 16.5));
             ArrowHead(p, QPointF(16.5, 1.5), 0, -1, brush);
             ArrowHead(p, QPointF(16.5, 31), 0, 1, brush);
             ArrowHead(p, QPointF(1.5, 16.5), -1, 0, brush);
             ArrowHead(p, QPointF(31, 16.5), 1, 0, brush);
             p.setBrush(pen.color() == kInk ? QBrush(Qt::NoBrush) : brush);
             QPolygonF page;
             page << QPointF(11.5, 10.5) << QPointF(18.5, 10.5) << QPointF(21.5, 13.5) << QPointF(21.5, 22.5)
                  << QPointF(11.5, 22.5);
             p.drawPolygon(page);
         }},
        // The scroll through the images: a vertical double arrow across a bar.
        {261,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             p.setPen(pen);
             p.drawLine(QPointF(16.5, 6), QPointF(16.5, 27));
             ArrowHead(p, QPointF(16.5, 2), 0, -1, brush);
             ArrowHead(p, QPointF(16.5, 31), 0, 1, brush);
             p.setBrush(brush);
             p.drawRect(QRectF(10.5, 15, 12, 3));
         }},
        // The measuring and drawing tools: a crosshair marked by its tool's sign, and two pens.
        {194, [](QPainter& p, const QPen& pen, const QBrush&) { Crosshair(p, pen); }},
        {206,
         [](QPainter& p, const QPen& pen, const QBrush&) {
             Crosshair(p, pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16.5, 16.5), 6, 6);
         }},
        {200,
         [](QPainter& p, const QPen& pen, const QBrush&) {
             Crosshair(p, pen);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(22.5, 22.5, 7, 7));
         }},
        {202,
         [](QPainter& p, const QPen& pen, const QBrush&) {
             Crosshair(p, pen);
             p.drawLine(QPointF(21.5, 29.5), QPointF(29.5, 29.5));
             p.drawLine(QPointF(21.5, 29.5), QPointF(28.5, 22.5));
         }},
        {204,
         [](QPainter& p, const QPen& pen, const QBrush&) {
             Crosshair(p, pen);
             QPolygonF diamond;
             diamond << QPointF(26, 21.5) << QPointF(30, 25.5) << QPointF(26, 29.5) << QPointF(22, 25.5);
             p.setBrush(Qt::NoBrush);
             p.drawPolygon(diamond);
         }},
        {212,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             Crosshair(p, pen);
             p.setBrush(brush);
             p.drawEllipse(QPointF(16.5, 16.5), 1.5, 1.5);
             p.drawLine(QPointF(26.5, 22.5), QPointF(26.5, 30.5));
             p.drawLine(QPointF(22.5, 26.5), QPointF(30.5, 26.5));
         }},
        {207,
         [](QPainter& p, const QPen& pen, const QBrush& brush) {
             // A pen, its nib at the bottom left.
             p.setPen(pen);
             p.setBrush(brush);
             QPolygonF body;
             body << QPointF(2, 30) << QPointF(4, 23) << QPointF(23, 4) << QPointF(28, 9) << QPointF(9, 28);
             p.drawPolygon(body);
         }},
        {209,
         [](QPainter& p, const QPen& pen, const QBrush&) {
             // An outlined pen with a plus: a free drawing tool.
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             QPolygonF body;
             body << QPointF(2, 30) << QPointF(4, 23) << QPointF(19, 8) << QPointF(24, 13) << QPointF(9, 28);
             p.drawPolygon(body);
             p.drawLine(QPointF(26.5, 1.5), QPointF(26.5, 9.5));
             p.drawLine(QPointF(22.5, 5.5), QPointF(30.5, 5.5));
         }},
    };
    for (const Named& c : cursors)
        if (!DrawCursor(out + QString("cursor_%1.png").arg(c.id), c.shape))
            return false;
    return true;
}

// The empty viewport: a dark blue-grey that fades to near black at the edges, stretched over the client area.
bool DrawBackground(const QString& path) {
    QImage image(kBackground, kBackground, QImage::Format_RGB32);
    QPainter p(&image);
    QRadialGradient glow(kBackground / 2.0, kBackground / 2.0, kBackground * 0.72);
    glow.setColorAt(0, QColor(30, 38, 50));
    glow.setColorAt(1, QColor(8, 10, 14));
    p.fillRect(image.rect(), glow);
    p.end();
    return image.save(path, "PNG");
}

// Phase n of the spinner: a ring of eight dots on black, dot n bright and the two before it fading.
bool DrawSpinner(const QString& path, int phase) {
    QImage image(kSpinner, kSpinner, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double pi = std::acos(-1.0);
    for (int dot = 0; dot < kSpinnerPhases; ++dot) {
        const int behind = (phase - dot + kSpinnerPhases) % kSpinnerPhases;
        const QColor colour = behind == 0   ? QColor(235, 240, 250)
                              : behind == 1 ? QColor(140, 150, 170)
                              : behind == 2 ? QColor(90, 98, 115)
                                            : QColor(52, 56, 66);
        const double angle = -pi / 2 + dot * 2 * pi / kSpinnerPhases;
        p.setBrush(colour);
        p.drawEllipse(QPointF(24.5 + 17 * std::cos(angle), 24.5 + 17 * std::sin(angle)), 4.2, 4.2);
    }
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_control_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    bool ok = DrawCursors(out) && DrawBackground(out + "background_247.png");
    for (int phase = 0; ok && phase < kSpinnerPhases; ++phase)
        ok = DrawSpinner(out + QString("spinner_%1.png").arg(231 + phase), phase);
    if (!ok)
        std::fprintf(stderr, "draw_control_pictures: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
