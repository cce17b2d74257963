// Draws the pictures of the tests' resource module as PNG files: a toolbar strip of three 16 x 16 buttons,
// a cursor with a transparent background and an icon. Each picture has pixels the tests check by colour.
//   draw_test_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdio>

namespace {

bool Save(const QImage& image, const char* folder, const char* name) {
    const QString path = QString::fromUtf8(folder) + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    return true;
}

// Three buttons on grey: a red square, a green disc, a blue triangle; the strip's top-left pixel is grey.
QImage ToolbarStrip() {
    QImage image(48, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.fillRect(3, 3, 10, 10, QColor(255, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 0));
    p.drawEllipse(QRect(16 + 3, 3, 10, 10));
    p.setBrush(QColor(0, 0, 255));
    p.drawPolygon(QPolygon({QPoint(32 + 8, 2), QPoint(32 + 14, 13), QPoint(32 + 2, 13)}));
    return image;
}

// A black cross of 1-pixel lines through (7, 7) on transparency, white-edged so it shows on any image.
QImage Cursor() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(6, 0, 3, 16, Qt::white);
    p.fillRect(0, 6, 16, 3, Qt::white);
    p.fillRect(7, 0, 1, 16, Qt::black);
    p.fillRect(0, 7, 16, 1, Qt::black);
    return image;
}

// A blue square framed in yellow.
QImage Icon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 0));
    QPainter p(&image);
    p.fillRect(4, 4, 24, 24, QColor(0, 0, 200));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_test_pictures <output folder>\n");
        return 2;
    }
    static char platformName[] = "offscreen";
    static char platformOption[] = "-platform";
    char* qtArgs[] = {argv[0], platformOption, platformName, nullptr};
    int qtArgc = 3;
    QGuiApplication app(qtArgc, qtArgs);
    const bool ok = Save(ToolbarStrip(), argv[1], "toolbar.png") && Save(Cursor(), argv[1], "cross.png") &&
                    Save(Icon(), argv[1], "icon.png");
    return ok ? 0 : 1;
}
