// The image engine's two paths a user waits on, each against the 60 frames a second a display shows:
// - one full repaint of a 1024 x 1024 viewport in the default off-screen mode: a 512 x 512 CT at zoom 2,
//   its overlay texts and 20 annotation objects, drawn with their shadows; with the default interpolation
//   (high-quality bicubic) and with the bilinear one the machine setting QualityDraw 3 chooses;
// - one window-drag step on a 2048 x 2048 image: the display buffer windowed again and the image redrawn.
// - the reference for the repaint: what a Qt viewer does to show the same view: the display picture handed to
//   Qt as it would hold it (RGB32, converted once when the image is windowed, never per draw), drawn smooth
//   (QPainter with SmoothPixmapTransform, bilinear: Qt has no bicubic drawing) into the same image rectangle
//   of a 1024 x 1024 RGB32 image, the same 20 shapes with their texts, each after its black shadow one pixel
//   beside it as the annotation layer draws it, and the same overlay texts with their shadow in the same
//   font, at the same places. The ratio that compares like with like is the bilinear repaint's.
// The processor column counts every thread of the process: the engine paints in bands on threads of its
// own, Qt on the calling thread. After the runs each path's median is printed beside the 16.7 ms a frame
// allows, and the repaints' ratios to the Qt reference with the spread of the pairs of repetitions. Run it
// pinned to one processor too (bench/run-side-by-side.sh). Both pictures are saved beside the benchmark's
// data (repaint-ours.png, repaint-ours-bilinear.png, repaint-qt.png) for a person to compare.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/OffscreenSurface.h"
#include "control/CMorvane.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "pixels/FujiSettings.h"
#include "pixels/LoadDicomImage.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kViewport = 1024;
constexpr double kFrameSeconds = 1.0 / 60;
// The machine setting QualityDraw that names GDI+'s bilinear interpolation, Qt's smooth drawing.
constexpr int kBilinearQuality = 3;

// An engine showing the image fitted into the viewport.
struct View {
    explicit View(const bench::Image& image) {
        const std::string path = winpath::FromNative(bench::File(image));
        DcmData* loaded = nullptr;
        if (!LoadDicomImage(path.c_str(), &loaded, 1, nullptr, nullptr, 1))
            return;
        data.reset(loaded);
        engine.SetClientRect(CRect(0, 0, kViewport, kViewport));
        int frames = 0, width = 0, centre = 0;
        ok = engine.SetDataset(surface.dc(), data.get(), &frames, &width, &centre) != 0;
        engine.ResetZoomAndPan(nullptr, -1);
    }
    ~View() { engine.Clear(); }

    bench::OffscreenSurface surface{kViewport};
    std::unique_ptr<DcmData> data;
    CMorvane engine;
    bool ok = false;
};

// The engine's display picture as a Qt viewer would hold it: RGB32, the palette applied once.
QImage DisplayPicture(const CDIBWrapper& dib) {
    const BITMAPINFO* info = dib.GetBitmapInfo();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    if (!dib.GetBits() || h.biBitCount != 8 || width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    const int count = h.biClrUsed > 0 && h.biClrUsed < 256 ? static_cast<int>(h.biClrUsed) : 256;
    QRgb colours[256] = {};
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        colours[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    for (int y = 0; y < height; ++y) {
        const int row = h.biHeight > 0 ? height - 1 - y : y;
        const BYTE* in = dib.GetBits() + stride * static_cast<std::size_t>(row);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = colours[in[x]];
    }
    return image;
}

// The twenty objects of the repaint, in image coordinates.
void AddObjects(CDrawManager& layer) {
    // Twenty objects of the kinds a reading leaves: lines, rectangles, ellipses, angles and arrows.
    for (int i = 0; i < 4; ++i) {
        const int at = 40 + 100 * i;
        layer.AddLine(CPoint(at, at), CPoint(at + 80, at + 30), TRUE);
        layer.AddRectangle(CRect(at, at + 40, at + 60, at + 90), TRUE);
        layer.AddEllipse(CRect(at + 10, at + 10, at + 70, at + 50), TRUE);
        layer.AddAngle(CPoint(at, at + 100), CPoint(at + 40, at + 60), CPoint(at + 80, at + 100), TRUE);
        layer.AddArrow(CPoint(at + 30, at + 120), CPoint(at + 5, at + 95), "vessel", 16, TRUE);
    }
}

bool SavePicture(const bench::OffscreenSurface& surface, const char* name) {
    const QImage picture(static_cast<const uchar*>(surface.bits()), kViewport, kViewport,
                         QImage::Format_RGB32);
    return surface.bits() && picture.save(QString::fromStdString(bench::DataFolder() + "/" + name));
}

// The setting QualityDraw as the registry would give it, for one benchmark; read again from the (empty)
// registry after it.
class QualitySetting {
public:
    explicit QualitySetting(int quality) { QualityDraw.store(quality); }
    ~QualitySetting() { QualityDraw.store(-1); }
    QualitySetting(const QualitySetting&) = delete;
    QualitySetting& operator=(const QualitySetting&) = delete;
};

void Repaint(benchmark::State& state, const char* picture) {
    View view(bench::kCt512);
    CDrawManager layer(nullptr);
    AddObjects(layer);
    view.engine.SetLayer(&layer);
    if (!view.ok || layer.GetObjects().empty())
        state.SkipWithError("no view");
    // The first repaint of the process loads the font database; the reference starts past it too.
    view.engine.DrawView(view.surface.dc());
    for (auto _ : state)
        view.engine.DrawView(view.surface.dc());
    if (!SavePicture(view.surface, picture))
        state.SkipWithError("the repaint could not be saved");
    view.engine.SetLayer(nullptr);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void FullRepaint(benchmark::State& state) {
    Repaint(state, "repaint-ours.png");
}

void FullRepaintBilinear(benchmark::State& state) {
    const QualitySetting bilinear(kBilinearQuality);
    Repaint(state, "repaint-ours-bilinear.png");
}

// The paint of a waiting object's surroundings: while a line waits for its second press, a move makes the
// window paint the part around it (here 240 x 160) again. The paint draws that part whole, texts included;
// beside it the quick drawing a creation's paints made before (no texts), for the cost of the difference.
void WaitingObjectPaint(benchmark::State& state, bool whole) {
    View view(bench::kCt512);
    CDrawManager layer(nullptr);
    AddObjects(layer);
    view.engine.SetLayer(&layer);
    if (!view.ok)
        state.SkipWithError("no view");
    CDC* dc = view.surface.dc();
    view.engine.DrawView(dc);
    view.engine.SetFullDrawing(FALSE);
    for (auto _ : state) {
        dc->IntersectClipRect(400, 300, 640, 460);
        if (whole)
            view.engine.PaintView(dc);
        else
            view.engine.DrawView(dc);
        dc->SelectClipRgn(nullptr);
    }
    view.engine.SetFullDrawing(TRUE);
    view.engine.SetLayer(nullptr);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void WaitingObjectPaintWhole(benchmark::State& state) {
    WaitingObjectPaint(state, true);
}

void WaitingObjectPaintQuick(benchmark::State& state) {
    WaitingObjectPaint(state, false);
}

// Everything the Qt reference draws besides the picture, laid out once as a Qt viewer would hold it.
struct QtScene {
    QFont font;
    QFont objectFont; // the arrows' texts: bold, 16 points
    struct Text {
        QPoint baseline;
        QString text;
        QColor colour;
    };
    std::vector<Text> texts;
    bool shadow = false;
    QRect image;
    double scale = 1;
};

QtScene MakeScene(View& view) {
    // One repaint of the engine, out of the timing, makes its fonts and lays its texts out.
    view.engine.DrawView(view.surface.dc());
    QtScene scene;
    const CRect r = view.engine.GetImageRect();
    scene.image = QRect(r.left, r.top, r.Width(), r.Height());
    scene.scale = static_cast<double>(r.Width()) / view.data->m_columns;
    const CTextManager& texts = view.engine.GetTexts();
    LOGFONT logFont{};
    if (CFont* current = texts.GetCurrentFont())
        current->GetLogFont(&logFont);
    scene.font = QFont("Liberation Sans");
    // A positive height is the cell's, as GDI has it: the largest pixel size whose line fits it.
    const int height = logFont.lfHeight ? std::abs(static_cast<int>(logFont.lfHeight)) : 13;
    scene.font.setPixelSize(height);
    while (logFont.lfHeight > 0 && height > 4 && QFontMetrics(scene.font).height() > height)
        scene.font.setPixelSize(scene.font.pixelSize() - 1);
    scene.objectFont = QFont("Liberation Sans");
    scene.objectFont.setBold(true);
    scene.objectFont.setPixelSize(26);
    const QFontMetrics metrics(scene.font);
    scene.shadow = texts.GetShadow();
    for (const CTextManager::PlacedText& placed :
         texts.LayoutTexts(view.engine.GetTextLevel(), view.engine.GetTextDrawState(), [&](const char* t) {
             return CSize(metrics.horizontalAdvance(QString::fromLatin1(t)), metrics.height());
         })) {
        const QString text = QString::fromLatin1(static_cast<const char*>(placed.m_text));
        const CSize extent(metrics.horizontalAdvance(text), metrics.height());
        CPoint origin;
        if (!CTextManager::TextOrigin(texts.GetViewRect(), placed.m_position, placed.m_line, extent, origin))
            continue;
        scene.texts.push_back({QPoint(origin.x, origin.y + metrics.ascent()), text,
                               placed.m_alert ? QColor(255, 0, 0) : QColor(255, 192, 0)});
    }
    return scene;
}

// The repaint as a Qt viewer makes it: the picture, the shapes with their texts, the overlay texts.
void QtRepaint(QImage& target, const QImage& picture, const QtScene& scene) {
    QPainter painter(&target);
    painter.fillRect(target.rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scene.image, picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setFont(scene.font);
    const double s = scene.scale;
    auto at = [&](int x, int y) { return QPointF(scene.image.left() + x * s, scene.image.top() + y * s); };
    // The objects as the layer draws them: white lines, a cross at an ellipse's centre, a small circle at an
    // angle's vertex, a filled arrow head and the arrow's text in bold below its tail; each object after its
    // black shadow, one pixel right and, for a segment, down when it rises to the right or falls to the left,
    // up otherwise; one pixel right and down for the rest.
    auto beside = [](QPointF from, QPointF to) {
        const bool down =
            (from.x() < to.x() && to.y() < from.y()) || (from.x() >= to.x() && from.y() < to.y());
        return QPointF(1, down ? 1 : -1);
    };
    auto object = [&](int a, bool shadow) {
        const QColor colour = shadow ? Qt::black : Qt::white;
        auto by = [&](QPointF from, QPointF to) { return shadow ? beside(from, to) : QPointF(); };
        const QPointF off = shadow ? QPointF(1, 1) : QPointF();
        painter.setPen(colour);
        const QPointF l1 = at(a, a), l2 = at(a + 80, a + 30);
        painter.drawLine(l1 + by(l1, l2), l2 + by(l1, l2));
        painter.drawRect(QRectF(at(a, a + 40), at(a + 60, a + 90)).translated(off));
        painter.drawEllipse(QRectF(at(a + 10, a + 10), at(a + 70, a + 50)).translated(off));
        const QPointF centre = at(a + 40, a + 30) + off;
        painter.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
        painter.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
        const QPointF first = at(a, a + 100), vertex = at(a + 40, a + 60), second = at(a + 80, a + 100);
        const QPointF moved = vertex + by(first, vertex);
        const QPointF angle[] = {first + by(first, vertex), moved, second + by(moved, second)};
        painter.drawPolyline(angle, 3);
        painter.drawEllipse(vertex + off + QPointF(0, 8), 8, 8);
        const QPointF tail = at(a + 30, a + 120), tip = at(a + 5, a + 95), step = by(tail, tip);
        painter.drawLine(tail + step, tip + step);
        const QPointF head[] = {tip + step, tip + step + QPointF(4, 14), tip + step + QPointF(14, 4)};
        painter.setBrush(colour);
        painter.drawPolygon(head, 3);
        painter.setBrush(Qt::NoBrush);
        painter.setFont(scene.objectFont);
        painter.drawText(tail + off + QPointF(-45, 40), "vessel");
        painter.setFont(scene.font);
    };
    for (int i = 0; i < 4; ++i) {
        object(40 + 100 * i, true);
        object(40 + 100 * i, false);
    }
    for (const QtScene::Text& text : scene.texts) {
        if (scene.shadow) {
            painter.setPen(Qt::black);
            for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1), QPoint(1, 1)})
                painter.drawText(text.baseline + step, text.text);
        }
        painter.setPen(text.colour);
        painter.drawText(text.baseline, text.text);
    }
}

void QtReference(benchmark::State& state) {
    View view(bench::kCt512);
    const QImage picture = DisplayPicture(view.engine.GetDib());
    if (!view.ok || picture.isNull()) {
        state.SkipWithError("no display picture");
        return;
    }
    const QtScene scene = MakeScene(view);
    QImage target(kViewport, kViewport, QImage::Format_RGB32);
    for (auto _ : state)
        QtRepaint(target, picture, scene);
    benchmark::DoNotOptimize(target.constBits());
    if (!target.save(QString::fromStdString(bench::DataFolder() + "/repaint-qt.png")))
        state.SkipWithError("the Qt repaint could not be saved");
}

void WindowDragStep(benchmark::State& state) {
    View view(bench::kDx2048);
    CDC* dc = view.surface.dc();
    if (!view.ok)
        state.SkipWithError("no view");
    int x = 0;
    view.engine.DragWindow(0, x, 0, dc); // starts the drag
    for (auto _ : state) {
        // One pixel to the right widens the window by one step: every step windows the image again.
        ++x;
        if (!view.engine.DragWindow(0, x, 0, dc))
            state.SkipWithError("the window did not change");
    }
    view.engine.EndWindowDrag();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(FullRepaintBilinear)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(WaitingObjectPaintWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(WaitingObjectPaintQuick)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(WindowDragStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(QtReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    for (const char* name :
         {"FullRepaint/process_time/real_time", "FullRepaintBilinear/process_time/real_time",
          "WindowDragStep/process_time/real_time"}) {
        const double median = reporter.Median(name);
        if (median > 0)
            std::printf("%-42s median %.3f ms of the %.3f ms a frame at 60/s allows (%s)\n", name,
                        median * 1e3, kFrameSeconds * 1e3, median < kFrameSeconds ? "room left" : "TOO SLOW");
    }
    // Like with like: both bilinear, both with the shapes' shadows. The default bicubic beside it says what
    // the finer interpolation costs.
    constexpr const char* kQt = "QtReference/process_time/real_time";
    reporter.PrintRatio("repaint bilinear: ours / Qt (goal: at most 2)",
                        "FullRepaintBilinear/process_time/real_time", kQt);
    reporter.PrintPairRatios("repaint bilinear: ours / Qt", "FullRepaintBilinear/process_time/real_time",
                             kQt);
    reporter.PrintRatio("repaint default bicubic: ours / Qt bilinear", "FullRepaint/process_time/real_time",
                        kQt);
    reporter.PrintPairRatios("repaint default bicubic: ours / Qt bilinear",
                             "FullRepaint/process_time/real_time", kQt);
    benchmark::Shutdown();
    return 0;
}
