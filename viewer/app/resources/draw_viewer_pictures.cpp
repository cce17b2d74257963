// Draws the viewer program's pictures as PNG files: the splash in each language (the version is painted
// over it at run time, in white at (206, 252), so that area stays dark) and the about box's background tile.
//   draw_viewer_pictures <output folder>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kSplashWidth = 540;
constexpr int kSplashHeight = 400;

bool DrawSplash(const QString& path, const char* subtitle) {
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, kSplashHeight);
    ground.setColorAt(0, QColor(22, 54, 104));
    ground.setColorAt(1, QColor(6, 18, 40));
    p.fillRect(image.rect(), ground);
    // A stylised cross-section: rings of a scan, fading outwards.
    for (int r = 150; r > 20; r -= 26) {
        p.setPen(QPen(QColor(90, 150, 220, 60 + (150 - r) / 2), 3));
        p.drawEllipse(QPointF(400, 150), r, r * 0.8);
    }
    p.setPen(QColor(255, 255, 255));
    QFont title("Liberation Sans", 44, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(36, 70, 400, 70), Qt::AlignLeft | Qt::AlignVCenter, "Tarvino");
    QFont sub("Liberation Sans", 16);
    p.setFont(sub);
    p.setPen(QColor(200, 220, 245));
    p.drawText(QRect(40, 140, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(subtitle));
    p.setPen(QPen(QColor(120, 170, 230), 2));
    p.drawLine(40, 190, 300, 190);
    p.end();
    return image.save(path, "PNG");
}

bool DrawAboutTile(const QString& path) {
    // A faint diagonal thread on a light ground, tiled behind the about box's texts.
    constexpr int kTile = 8;
    QImage image(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            image.setPixel(x, y, x == y ? qRgb(0xD2, 0xDD, 0xE8) : qRgb(0xEC, 0xE9, 0xD8));
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_viewer_pictures <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    const bool ok = DrawSplash(out + "splash_fr.png", "Visionneuse d'images DICOM") &&
                    DrawSplash(out + "splash_en.png", "DICOM image viewer") &&
                    DrawSplash(out + "splash_es.png", "Visor de im\xC3\xA1genes DICOM") &&
                    DrawAboutTile(out + "about_tile.png");
    if (!ok)
        std::fprintf(stderr, "draw_viewer_pictures: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
