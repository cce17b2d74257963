// Draws the main frame's tool row pictures as PNG files: for each row one strip of button pictures per
// state on the key colour, and the rows' background tile. Every button is a pictogram drawn as vector
// shapes, never a word, so the rows read the same in every language; the tooltips carry the words.
//   draw_frame_bar_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const QColor kKey(253, 251, 253); // becomes the button face when loaded
const QColor kInk(27, 60, 120);

enum class State { Normal, Hot, Checked, Pressed };

// A pictogram drawn in a 24 x 24 box; the pen and brush colours are set by the caller.
using Glyph = std::function<void(QPainter&)>;

struct Row {
    const char* name;
    int width;
    int height;
    std::vector<Glyph> glyphs; // one per image; an empty glyph leaves the image blank
};

QColor Back(State state) {
    switch (state) {
    case State::Hot:
        return QColor(214, 228, 248);
    case State::Checked:
        return QColor(160, 186, 222);
    case State::Pressed:
        return QColor(130, 160, 205);
    default:
        return kKey;
    }
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

void ArrowHead(QPainter& p, QPointF from, QPointF to, qreal size = 4) {
    const QPointF d = to - from;
    const qreal length = std::max<qreal>(0.001, std::hypot(d.x(), d.y()));
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    Triangle(p, to, to - u * size + n * size * 0.6, to - u * size - n * size * 0.6);
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    const QPointF d = to - from;
    const qreal length = std::max<qreal>(0.001, std::hypot(d.x(), d.y()));
    p.drawLine(from, to - d / length * 2);
    ArrowHead(p, from, to);
}

// A circular arrow around (12, 12) whose head ends at the top: coming up the left side when it turns
// clockwise, up the right side when it turns the other way.
void Turn(QPainter& p, bool clockwise) {
    const qreal cx = 12, cy = 13, r = 7.5, pi = 3.14159265358979;
    const qreal side = clockwise ? 1 : -1;
    QPainterPath path;
    QPointF last;
    for (int i = 0; i <= 48; ++i) {
        // Screen angle from the right, growing clockwise: from -30 degrees round to the top (270).
        const qreal a = (-30 + 300.0 * i / 48) * pi / 180;
        const QPointF at(cx + side * r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
        last = at;
    }
    p.drawPath(path);
    ArrowHead(p, last - QPointF(side * 3, 0), last + QPointF(side * 2, 0), 4.5);
}

void Lens(QPainter& p) {
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    QPen thick = p.pen();
    thick.setWidthF(thick.widthF() * 1.8);
    p.save();
    p.setPen(thick);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.restore();
}

// A film strip: the frame and its holes.
void Film(QPainter& p) {
    p.drawRect(QRectF(3, 3, 18, 11));
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(5 + i * 4.3, 4.2, 1.8, 1.6), p.pen().color());
        p.fillRect(QRectF(5 + i * 4.3, 11.2, 1.8, 1.6), p.pen().color());
    }
}

std::vector<Glyph> GridGlyphs() {
    std::vector<Glyph> glyphs;
    const int layouts[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}};
    for (const auto& layout : layouts) {
        const int columns = layout[0], rows = layout[1];
        glyphs.push_back([columns, rows](QPainter& p) {
            const QRectF all(2, 4, 20, 16);
            p.drawRect(all);
            for (int c = 1; c < columns; ++c)
                p.drawLine(QPointF(all.left() + all.width() * c / columns, all.top()),
                           QPointF(all.left() + all.width() * c / columns, all.bottom()));
            for (int r = 1; r < rows; ++r)
                p.drawLine(QPointF(all.left(), all.top() + all.height() * r / rows),
                           QPointF(all.right(), all.top() + all.height() * r / rows));
        });
    }
    return glyphs;
}

std::vector<Glyph> NavigationGlyphs() {
    return {
        [](QPainter& p) { // first image
            p.fillRect(QRectF(4, 6, 2.5, 12), p.pen().color());
            Triangle(p, QPointF(8, 12), QPointF(19, 5), QPointF(19, 19));
        },
        [](QPainter& p) { Triangle(p, QPointF(6, 12), QPointF(18, 5), QPointF(18, 19)); }, // previous
        [](QPainter& p) { Triangle(p, QPointF(18, 12), QPointF(6, 5), QPointF(6, 19)); },  // next
        [](QPainter& p) {                                                                  // last image
            Triangle(p, QPointF(16, 12), QPointF(5, 5), QPointF(5, 19));
            p.fillRect(QRectF(17.5, 6, 2.5, 12), p.pen().color());
        },
        [](QPainter& p) { // manual cine: the film moved step by step
            Film(p);
            Arrow(p, QPointF(12, 18), QPointF(4, 18));
            Arrow(p, QPointF(12, 18), QPointF(20, 18));
        },
        [](QPainter& p) { // automatic cine: the film played
            Film(p);
            Triangle(p, QPointF(16, 19), QPointF(9, 15.5), QPointF(9, 22.5));
        },
        [](QPainter& p) { // the texts over the image
            p.drawRect(QRectF(3, 4, 18, 16));
            for (qreal y : {7.5, 10.0})
                p.drawLine(QPointF(5, y), QPointF(10, y));
            for (qreal y : {7.5, 10.0})
                p.drawLine(QPointF(14, y), QPointF(19, y));
            p.drawLine(QPointF(5, 17), QPointF(10, 17));
            p.drawLine(QPointF(14, 17), QPointF(19, 17));
        },
        [](QPainter& p) { // copy: two sheets
            p.drawRect(QRectF(4, 3, 11, 14));
            p.fillRect(QRectF(9, 7, 11, 14), p.background()); // the paper hides the sheet behind
            p.drawRect(QRectF(9, 7, 11, 14));
        },
        {},
        {},
    };
}

std::vector<Glyph> MeasureGlyphs() {
    return {
        [](QPainter& p) { Arrow(p, QPointF(5, 19), QPointF(19, 5)); }, // arrow
        [](QPainter& p) {                                              // text: a letter and lines
            p.fillRect(QRectF(4, 3, 11, 2.5), p.pen().color());
            p.fillRect(QRectF(8.25, 3, 2.5, 13), p.pen().color());
            p.drawLine(QPointF(4, 19.5), QPointF(20, 19.5));
            p.drawLine(QPointF(14, 15.5), QPointF(20, 15.5));
        },
        [](QPainter& p) { // distance: a line between two ticks
            p.drawLine(QPointF(4, 18), QPointF(20, 6));
            p.drawLine(QPointF(2, 15.3), QPointF(6, 20.7));
            p.drawLine(QPointF(18, 3.3), QPointF(22, 8.7));
        },
        [](QPainter& p) { p.drawRect(QRectF(4, 6, 16, 12)); },       // rectangle
        [](QPainter& p) { p.drawEllipse(QPointF(12, 12), 8.5, 6); }, // ellipse
        [](QPainter& p) {                                            // freehand region
            QPainterPath path;
            path.moveTo(5, 13);
            path.cubicTo(3, 4, 13, 2, 15, 7);
            path.cubicTo(17, 11, 22, 9, 20, 16);
            path.cubicTo(18, 22, 7, 21, 5, 13);
            p.drawPath(path);
        },
        [](QPainter& p) { // angle
            p.drawLine(QPointF(4, 19), QPointF(20, 19));
            p.drawLine(QPointF(4, 19), QPointF(16, 5));
            p.drawArc(QRectF(-3, 12, 14, 14), 0, 50 * 16);
        },
        [](QPainter& p) { // Cobb angle: two end plates and their perpendiculars
            p.drawLine(QPointF(3, 5), QPointF(13, 8));
            p.drawLine(QPointF(3, 19), QPointF(13, 16));
            p.drawLine(QPointF(8, 6.5), QPointF(20, 15));
            p.drawLine(QPointF(8, 17.5), QPointF(20, 9));
        },
        [](QPainter& p) { // distance between two lines
            p.drawLine(QPointF(3, 5), QPointF(21, 5));
            p.drawLine(QPointF(3, 19), QPointF(21, 19));
            Arrow(p, QPointF(12, 12), QPointF(12, 6.5));
            Arrow(p, QPointF(12, 12), QPointF(12, 17.5));
        },
        [](QPainter& p) { // back to the image as it came
            Turn(p, false);
            p.fillRect(QRectF(10, 10, 4, 4), p.pen().color());
        },
        [](QPainter& p) { // select a part: a dashed frame and the pointer
            QPen dashed = p.pen();
            dashed.setStyle(Qt::DashLine);
            p.save();
            p.setPen(dashed);
            p.drawRect(QRectF(3, 3, 14, 12));
            p.restore();
            Triangle(p, QPointF(12, 10), QPointF(12, 22), QPointF(20, 18));
        },
        {},
        {},
    };
}

std::vector<Glyph> ZoomGlyphs() {
    return {
        [](QPainter& p) { // zoom in
            Lens(p);
            p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
            p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
        },
        [](QPainter& p) { // back to the whole image: the frame and the arrows into its corners
            p.drawRect(QRectF(4, 4, 16, 16));
            Arrow(p, QPointF(12, 12), QPointF(6, 6));
            Arrow(p, QPointF(12, 12), QPointF(18, 18));
        },
        [](QPainter& p) { // zoom out
            Lens(p);
            p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
        },
        [](QPainter& p) { // loupe over an image
            p.drawRect(QRectF(2, 2, 14, 11));
            p.fillRect(QRectF(9, 8, 10, 10), p.background());
            p.save();
            p.translate(3, 3);
            Lens(p);
            p.restore();
        },
        [](QPainter& p) { // mirrored left-right around a vertical axis
            QPen dashed = p.pen();
            dashed.setStyle(Qt::DashLine);
            p.save();
            p.setPen(dashed);
            p.drawLine(QPointF(12, 2), QPointF(12, 22));
            p.restore();
            Triangle(p, QPointF(10, 12), QPointF(3, 6), QPointF(3, 18));
            p.drawPolygon(QPolygonF({QPointF(14, 12), QPointF(21, 6), QPointF(21, 18)}));
        },
        [](QPainter& p) { // mirrored top-bottom around a horizontal axis
            QPen dashed = p.pen();
            dashed.setStyle(Qt::DashLine);
            p.save();
            p.setPen(dashed);
            p.drawLine(QPointF(2, 12), QPointF(22, 12));
            p.restore();
            Triangle(p, QPointF(12, 10), QPointF(6, 3), QPointF(18, 3));
            p.drawPolygon(QPolygonF({QPointF(12, 14), QPointF(6, 21), QPointF(18, 21)}));
        },
        [](QPainter& p) { Turn(p, true); },
        [](QPainter& p) { Turn(p, false); },
        [](QPainter& p) { // grey levels inverted: half a disc filled
            p.drawEllipse(QPointF(12, 12), 8, 8);
            QPainterPath half;
            half.moveTo(12, 4);
            half.arcTo(QRectF(4, 4, 16, 16), 90, 180);
            half.closeSubpath();
            p.fillPath(half, p.pen().color());
        },
        [](QPainter& p) { // rulers
            p.drawRect(QRectF(2, 8, 20, 8));
            for (int i = 0; i < 7; ++i)
                p.drawLine(QPointF(4.5 + i * 2.5, 8), QPointF(4.5 + i * 2.5, i % 2 ? 11 : 13));
        },
    };
}

QImage DrawRow(const Row& row, State state) {
    QImage image(row.width * static_cast<int>(row.glyphs.size()), row.height, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(row.width - 6, row.height - 6);
    const qreal scale = side / 24.0;
    for (std::size_t i = 0; i < row.glyphs.size(); ++i) {
        const QRectF cell(static_cast<qreal>(i) * row.width + 2, 2, row.width - 4, row.height - 4);
        if (state == State::Hot || state == State::Checked || state == State::Pressed) {
            p.setPen(QColor(60, 90, 140));
            p.setBrush(Back(state));
            p.drawRoundedRect(cell, 4, 4);
        }
        if (!row.glyphs[i])
            continue;
        p.save();
        const QPointF shift = state == State::Pressed ? QPointF(1, 1) : QPointF(0, 0);
        p.translate(cell.center() + shift - QPointF(side / 2, side / 2));
        p.scale(scale, scale);
        QPen pen(kInk);
        pen.setWidthF(1.7);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.setBackground(Back(state)); // the glyphs' paper
        row.glyphs[i](p);
        p.restore();
    }
    return image;
}

QImage DrawBackground() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int shade = 226 + ((x / 4 + y / 4) % 2) * 6;
            image.setPixelColor(x, y, QColor(shade - 10, shade - 4, shade + 8 > 255 ? 255 : shade + 8));
        }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_frame_bar_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string out = argv[1];
    const std::vector<Row> rows = {
        {"grid", 38, 28, GridGlyphs()},
        {"navigation", 38, 28, NavigationGlyphs()},
        {"measures", 55, 50, MeasureGlyphs()},
        {"zoom", 55, 50, ZoomGlyphs()},
    };
    const std::pair<State, const char*> states[] = {{State::Normal, "normal"},
                                                    {State::Hot, "hot"},
                                                    {State::Checked, "checked"},
                                                    {State::Pressed, "pressed"}};
    for (const Row& row : rows)
        for (const auto& [state, stateName] : states) {
            const std::string file = out + "/frame_" + row.name + "_" + stateName + ".png";
            if (!DrawRow(row, state).save(QString::fromStdString(file))) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
        }
    if (!DrawBackground().save(QString::fromStdString(out + "/frame_background.png")))
        return 1;
    return 0;
}
