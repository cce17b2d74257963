// The image engine's two paths a user waits on, each against the 60 frames a second a display shows:
// - one full repaint of a 1024 x 1024 viewport in the default off-screen mode: a 512 x 512 CT at zoom 2,
//   its overlay texts and 20 annotation objects;
// - one window-drag step on a 2048 x 2048 image: the display buffer windowed again and the image redrawn.
// - the reference for the repaint: Qt's own smooth drawImage (QPainter with SmoothPixmapTransform) of the
//   same display picture into the same image rectangle of a 1024 x 1024 image.
// After the runs each path's median is printed beside the 16.7 ms a frame allows, and the repaint's ratio to
// Qt's drawImage.
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/BenchSupport.h"
#include "bench/OffscreenSurface.h"
#include "control/CMorvane.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "pixels/LoadDicomImage.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kViewport = 1024;
constexpr double kFrameSeconds = 1.0 / 60;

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

void FullRepaint(benchmark::State& state) {
    View view(bench::kCt512);
    CDrawManager layer(nullptr);
    // Twenty objects of the kinds a reading leaves: lines, rectangles, ellipses, angles and arrows.
    for (int i = 0; i < 4; ++i) {
        const int at = 40 + 100 * i;
        layer.AddLine(CPoint(at, at), CPoint(at + 80, at + 30), TRUE);
        layer.AddRectangle(CRect(at, at + 40, at + 60, at + 90), TRUE);
        layer.AddEllipse(CRect(at + 10, at + 10, at + 70, at + 50), TRUE);
        layer.AddAngle(CPoint(at, at + 100), CPoint(at + 40, at + 60), CPoint(at + 80, at + 100), TRUE);
        layer.AddArrow(CPoint(at + 30, at + 120), CPoint(at + 5, at + 95), "vessel", 16, TRUE);
    }
    view.engine.SetLayer(&layer);
    if (!view.ok || layer.GetObjects().empty())
        state.SkipWithError("no view");
    for (auto _ : state)
        view.engine.DrawView(view.surface.dc());
    view.engine.SetLayer(nullptr);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The engine's display picture as Qt holds one: the same bits and palette, the rows top-down.
QImage DisplayPicture(const CDIBWrapper& dib) {
    const BITMAPINFO* info = dib.GetBitmapInfo();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    if (!dib.GetBits() || h.biBitCount != 8 || width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_Indexed8);
    const int count = h.biClrUsed > 0 && h.biClrUsed < 256 ? static_cast<int>(h.biClrUsed) : 256;
    QList<QRgb> colours(count);
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        colours[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    image.setColorTable(colours);
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    for (int y = 0; y < height; ++y) {
        const int row = h.biHeight > 0 ? height - 1 - y : y;
        std::memcpy(image.scanLine(y), dib.GetBits() + stride * static_cast<std::size_t>(row), width);
    }
    return image;
}

void QtSmoothDrawImage(benchmark::State& state) {
    View view(bench::kCt512);
    const QImage picture = DisplayPicture(view.engine.GetDib());
    if (!view.ok || picture.isNull()) {
        state.SkipWithError("no display picture");
        return;
    }
    const CRect r = view.engine.GetImageRect();
    QImage target(kViewport, kViewport, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), picture);
    }
    benchmark::DoNotOptimize(target.constBits());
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

BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WindowDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QtSmoothDrawImage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    for (const char* name : {"FullRepaint/real_time", "WindowDragStep/real_time"}) {
        const double median = reporter.Median(name);
        if (median > 0)
            std::printf("%-28s median %.3f ms of the %.3f ms a frame at 60/s allows (%s)\n", name,
                        median * 1e3, kFrameSeconds * 1e3, median < kFrameSeconds ? "room left" : "TOO SLOW");
    }
    reporter.PrintRatio("full repaint: ours / Qt smooth drawImage", "FullRepaint/real_time",
                        "QtSmoothDrawImage/real_time");
    benchmark::Shutdown();
    return 0;
}
