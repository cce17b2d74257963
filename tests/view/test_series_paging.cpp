// Paging a series through the tree's Down key into real display controls: what the cached datasets hold as
// the viewports move on. The frames stay cached for paging back; a windowed picture is held only by the
// datasets the viewports show, and a slice shown again is windowed anew.
#include <mutex>

#include "pixels/PixelState.h"
#include "tests/view/DiscTreeFixture.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"

namespace viewtest {
namespace {

using SeriesPaging = DiscTreeFixture;

// The display buffers of the series' cached datasets, in bytes, and the datasets cached.
struct Held {
    uint64_t display = 0;
    int datasets = 0;
};

Held HeldBySeries() {
    Held held;
    std::lock_guard<std::mutex> hold(gReaderLock);
    if (!gSeriesDatasetCache)
        return held;
    for (const DcmData* data : gSeriesDatasetCache->slots)
        if (data) {
            ++held.datasets;
            held.display += PixelsOf(*data).GetDisplay8().size() + 2 * PixelsOf(*data).GetDisplay16().size();
        }
    return held;
}

TEST_F(SeriesPaging, OnlyTheDatasetsOnScreenHoldAWindowedPicture) {
    constexpr int kSlices = 30;
    constexpr uint64_t kPicture = 512 * 512; // one 8-bit windowed slice
    Grid(2);
    ASSERT_NE(Load("CT", kSlices), nullptr);
    ASSERT_TRUE(uitest::PumpUntil([] { return HeldBySeries().datasets == kSlices; }))
        << "the prefetch reads the series";
    // The tree takes the keyboard with a click on its selected image, then pages down one slice a key.
    CTreeCtrl& tree = m_tree->GetTreeCtrl();
    RECT item{};
    ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &item, TRUE));
    uitest::MouseClick(m_tree->m_hWnd, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    uitest::PumpPending();
    const std::string last = "..\\DICOM\\P3\\ST1\\SE1\\IM" + std::to_string(kSlices);
    for (int key = 0; key < kSlices && std::string(m_view->GetViewport(1)->m_szPath) != last; ++key) {
        uitest::KeyClick(m_tree->m_hWnd, VK_DOWN);
        uitest::PumpPending();
    }
    ASSERT_EQ(std::string(m_view->GetViewport(1)->m_szPath), last);
    EXPECT_LE(HeldBySeries().display, 2 * kPicture) << "two viewports, two pictures";
    EXPECT_EQ(HeldBySeries().datasets, kSlices) << "the frames stay cached";

    // The series chosen again shows its first slices from the cache, windowed anew: water grey at the file's
    // window, slice 1's marker at the top.
    ASSERT_NE(Load("CT", kSlices), nullptr);
    ASSERT_EQ(std::string(m_view->GetViewport(0)->m_szPath), "..\\DICOM\\P3\\ST1\\SE1\\IM1");
    const HWND control = m_view->GetViewport(0)->m_hWnd;
    ::UpdateWindow(control);
    RECT client{};
    ::GetClientRect(control, &client);
    const double scale = std::min(client.right / 512.0, client.bottom / 512.0);
    const auto grey = [&](int x, int y) {
        const double left = (client.right - 512 * scale) / 2, top = (client.bottom - 512 * scale) / 2;
        return int(GetRValue(
            uitest::GrabPixel(control, int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale))));
    };
    EXPECT_NEAR(grey(256, 256), 102, 4) << "water at 40 / 400";
    EXPECT_GE(grey(256, 72), 250) << "slice 1's marker";
    EXPECT_LE(HeldBySeries().display, 2 * kPicture);
}

} // namespace
} // namespace viewtest
