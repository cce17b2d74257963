// Draws the viewer's image toolbar pictures as PNG files: one strip of twelve buttons per state (normal,
// disabled, hot, checked, pressed) on the key colour, and the tiled background of the tool rows. Each
// picture is drawn as vector shapes at scale 1 (24 x 24 buttons) and 2 (48 x 48), so both stay sharp.
//   draw_toolbar_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Button edge in unscaled units. The glyph coordinates below are fixed numbers for a 24 x 24 box
// centred on (12, 12), so changing this moves the cells but doesn't resize the pictures.
constexpr int kButton = 24;
const QColor kKey(253, 251, 253); // becomes the button face when loaded

using Glyph = std::function<void(QPainter&)>;

// The handle runs down the diagonal from about the rim (0.7 is close to cos 45°) to 1.8 r. With
// centre 10 and r 6 it ends at 20.8, which still leaves room for the round cap inside the cell.
void Lens(QPainter& p, qreal cx, qreal cy, qreal r) {
    p.drawEllipse(QPointF(cx, cy), r, r);
    p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.8, cy + r * 1.8));
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // Unit direction of the arrow; the lower bound of 1 avoids dividing by zero when both ends
    // coincide. From (10, 12) to (3, 12), d is (-1, 0) and the head's back corners fall at (7, 9)
    // and (7, 15).
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to - d * 4 + n * 3);
    head.lineTo(to - d * 4 - n * 3);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

// QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock. Both
// arcs start at the top: +270 passes the left side and leaves the top right quarter open, -270
// mirrors that. The head at the top then points into the gap.
void Turn(QPainter& p, bool clockwise) {
    p.drawArc(QRectF(5, 5, 14, 14), clockwise ? 90 * 16 : 90 * 16, clockwise ? 270 * 16 : -270 * 16);
    const QPointF tip = clockwise ? QPointF(12, 5) : QPointF(12, 5);
    Arrow(p, tip + QPointF(clockwise ? -3 : 3, 0), tip + QPointF(clockwise ? 1 : -1, 0));
}

// The image commands in the bar's order.
std::vector<Glyph> Glyphs() {
    // A glyph's index is its place in the strip, and the strip's width follows the count. Each one
    // is called with the ink pen and no brush, so solid parts are filled with the pen's colour
    // explicitly.
    return {
        [](QPainter& p) { // zoom in
            Lens(p, 10, 10, 6);
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
        },
        [](QPainter& p) { // zoom out
            Lens(p, 10, 10, 6);
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
        },
        [](QPainter& p) { // back to the whole image
            p.drawRect(QRectF(4, 6, 16, 12));
            p.drawLine(QPointF(8, 10), QPointF(16, 10));
            p.drawLine(QPointF(8, 14), QPointF(16, 14));
        },
        [](QPainter& p) { // magnifying glass
            Lens(p, 10, 10, 6);
            p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
        },
        [](QPainter& p) { // flip left-right
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
            Arrow(p, QPointF(10, 12), QPointF(3, 12));
            Arrow(p, QPointF(14, 12), QPointF(21, 12));
        },
        [](QPainter& p) { // flip top-bottom
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            Arrow(p, QPointF(12, 10), QPointF(12, 3));
            Arrow(p, QPointF(12, 14), QPointF(12, 21));
        },
        [](QPainter& p) { Turn(p, true); },
        [](QPainter& p) { Turn(p, false); },
        [](QPainter& p) { // grey levels inverted
            p.drawEllipse(QPointF(12, 12), 8, 8);
            QPainterPath half;
            half.moveTo(12, 4);
            // Sweeps counter-clockwise from the top to the bottom, so the left half is filled;
            // closing the path adds the vertical diameter.
            half.arcTo(QRectF(4, 4, 16, 16), 90, 180);
            half.closeSubpath();
            p.fillPath(half, p.pen().color());
        },
        [](QPainter& p) { // zoom on a part
            QPen dashed = p.pen();
            dashed.setStyle(Qt::DashLine);
            dashed.setWidthF(1);
            // The dashed pen is confined to the frame, so the lens gets the solid, wider pen back.
            p.save();
            p.setPen(dashed);
            p.drawRect(QRectF(3, 3, 12, 12));
            p.restore();
            Lens(p, 15, 15, 4);
        },
        [](QPainter& p) { // zoom slider
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            p.fillRect(QRectF(13, 7, 4, 10), p.pen().color());
        },
        [](QPainter& p) { // geometry
            p.drawLine(QPointF(4, 20), QPointF(20, 20));
            p.drawLine(QPointF(4, 20), QPointF(4, 4));
            p.drawLine(QPointF(4, 20), QPointF(16, 8));
            // The arc is centred on the corner (4, 20) with radius 8 and stops at 45 degrees,
            // where the slanted line crosses it.
            p.drawArc(QRectF(-4, 12, 16, 16), 0, 45 * 16);
        },
    };
}

enum class State { Normal, Disabled, Hot, Checked, Pressed };

// Draws all the buttons side by side for one state. At scale 2, twelve buttons give 576 x 48
// pixels.
QImage Strip(State state, int scale) {
    const std::vector<Glyph> glyphs = Glyphs();
    const int count = static_cast<int>(glyphs.size());
    QImage image(kButton * count * scale, kButton * scale, QImage::Format_RGB888);
    image.fill(kKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter rather than the finished image makes the shapes rasterise at the final
    // size.
    p.scale(scale, scale);
    QColor ink(28, 62, 128);
    if (state == State::Disabled)
        ink = QColor(150, 150, 150);
    for (int i = 0; i < count; ++i) {
        // Undoes the cell offset, and the pressed shift, before the next button.
        p.save();
        p.translate(i * kButton, 0);
        // The half-unit inset keeps the one-unit outline wholly inside its own cell.
        const QRectF frame(0.5, 0.5, kButton - 1, kButton - 1);
        if (state == State::Hot) {
            p.setPen(QPen(QColor(90, 150, 220), 1));
            p.setBrush(QColor(232, 242, 252));
            p.drawRoundedRect(frame, 3, 3);
        } else if (state == State::Checked) {
            p.setPen(QPen(QColor(60, 110, 180), 1));
            p.setBrush(QColor(205, 222, 245));
            p.drawRoundedRect(frame, 3, 3);
        } else if (state == State::Pressed) {
            p.setPen(QPen(QColor(40, 80, 150), 1));
            p.setBrush(QColor(175, 198, 232));
            p.drawRoundedRect(frame, 3, 3);
            // Comes after the frame is drawn, so only the picture moves.
            p.translate(1, 1);
        }
        // Drops the face brush; otherwise the closed outlines would be filled, and the lens would
        // hide part of the dashed frame.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        glyphs[static_cast<size_t>(i)](p);
        p.restore();
    }
    return image;
}

// A soft vertical shade, tiled along the rows.
QImage Background(int scale) {
    // The shade varies only with height, so a narrow tile repeats sideways without a seam.
    QImage image(8 * scale, 32 * scale, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, image.height());
    shade.setColorAt(0, QColor(236, 240, 247));
    shade.setColorAt(1, QColor(205, 214, 230));
    p.fillRect(image.rect(), shade);
    return image;
}

// Reports a failed write and leaves it to the caller to go on.
bool Save(const QImage& image, const char* folder, const QString& name) {
    const QString path = QString::fromUtf8(folder) + QLatin1Char('/') + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_toolbar_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const struct {
        State state;
        const char* name;
    } states[] = {{State::Normal, "normal"},
                  {State::Disabled, "disabled"},
                  {State::Hot, "hot"},
                  {State::Checked, "checked"},
                  {State::Pressed, "pressed"}};
    // Save stands left of && below, so the remaining pictures are still attempted after a failure,
    // and one failure is enough to make the exit code 1.
    bool ok = true;
    for (int scale : {1, 2}) {
        // Gives names such as image_toolbar_hot.png and image_toolbar_hot_2x.png.
        const QString suffix = scale == 1 ? QString() : QStringLiteral("_2x");
        for (const auto& s : states)
            ok = Save(Strip(s.state, scale), argv[1], QStringLiteral("image_toolbar_%1%2.png").arg(s.name, suffix)) && ok;
        ok = Save(Background(scale), argv[1], QStringLiteral("toolbar_background%1.png").arg(suffix)) && ok;
    }
    return ok ? 0 : 1;
}
