// Draws the main frame's tool row pictures as PNG files: for each row one strip of button pictures per
// state on the key colour, and the rows' background tile. The glyphs are short labels, as the rows carry
// tooltips for their full meaning.
//   draw_frame_bar_pictures <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const QColor kKey(253, 251, 253); // becomes the button face when loaded

enum class State { Normal, Hot, Checked, Pressed };

struct Row {
    const char* name;
    int width;
    int height;
    std::vector<const char*> labels; // one per image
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

QImage DrawRow(const Row& row, State state) {
    QImage image(row.width * static_cast<int>(row.labels.size()), row.height, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("Liberation Sans");
    font.setPixelSize(row.height >= 40 ? 14 : 12);
    font.setBold(true);
    p.setFont(font);
    for (std::size_t i = 0; i < row.labels.size(); ++i) {
        const QRectF cell(static_cast<qreal>(i) * row.width + 2, 2, row.width - 4, row.height - 4);
        if (state != State::Normal) {
            p.setPen(QColor(60, 90, 140));
            p.setBrush(Back(state));
            p.drawRoundedRect(cell, 4, 4);
        }
        p.setPen(QColor(27, 60, 120));
        const QPointF shift = state == State::Pressed ? QPointF(1, 1) : QPointF(0, 0);
        p.drawText(cell.translated(shift), Qt::AlignCenter, QString::fromUtf8(row.labels[i]));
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
        {"grid", 38, 28, {"1", "2", "4", "6", "9", "12", "16", "20"}},
        {"navigation", 38, 28, {"|<", "<", ">", ">|", "Man", "Auto", "Txt", "Copy", "", ""}},
        {"measures", 55, 50,
         {"Fl\xc3\xa8" "che", "Texte", "Dist", "Rect", "Ell", "Main", "Angle", "Cobb", "//", "Reset", "Part",
          "", ""}},
        {"zoom", 55, 50, {"+", "1:1", "-", "Loupe", "\xe2\x86\x95", "\xe2\x86\x94", "\xe2\x86\xbb",
                          "\xe2\x86\xba", "Inv", "R\xc3\xa8gle"}},
    };
    const std::pair<State, const char*> states[] = {
        {State::Normal, "normal"}, {State::Hot, "hot"}, {State::Checked, "checked"}, {State::Pressed, "pressed"}};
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
