// Drawing from several threads: DCs on one retained surface (as windows will own), each thread with its
// own DC, and blits between two DCs in both directions at once, which must not deadlock.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/detail/surface.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::kBlack;

COLORREF BandColour(int t) {
    return RGB(40 * (t + 1), 255 - 30 * t, 7 * t);
}

TEST(GdiThreads, ThreadsDrawIntoOneRetainedSurface) {
    DWORD error = 0;
    std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::CreateRetained(64, 32, error);
    ASSERT_NE(surface, nullptr);
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, surface] {
            // A DC of its own whose (0, 0) is the thread's band, cut to that band.
            const RECT band{16 * t, 0, 16 * (t + 1), 32};
            HDC dc = wingdi::CreateSurfaceDC(surface, POINT{16 * t, 0}, &band);
            HBRUSH brush = CreateSolidBrush(BandColour(t));
            const RECT all{-100, -100, 100, 100};
            for (int i = 0; i < 50; ++i) {
                FillRect(dc, &all, brush); // the bounds keep it in the band
                SetROP2(dc, R2_XORPEN);
                Rectangle(dc, 2, 2, 14, 30);
                Rectangle(dc, 2, 2, 14, 30);
                SetROP2(dc, R2_COPYPEN);
            }
            DeleteObject(brush);
            DeleteDC(dc);
        });
    for (auto& thread : threads)
        thread.join();
    HDC reader = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(GetPixel(reader, x, y), BandColour(x / 16)) << x << "," << y;
    DeleteDC(reader);
}

TEST(GdiThreads, RetainedSurfaceResizesUnderItsLock) {
    DWORD error = 0;
    std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::CreateRetained(4, 4, error);
    HDC dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
    SetPixel(dc, 3, 3, RGB(9, 8, 7));
    {
        std::lock_guard<std::mutex> guard(surface->Mutex());
        EXPECT_TRUE(surface->Resize(8, 2, error));
    }
    EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID); // now outside
    EXPECT_EQ(GetPixel(dc, 7, 1), kBlack);
    EXPECT_EQ(SetPixel(dc, 7, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    {
        std::lock_guard<std::mutex> guard(surface->Mutex());
        EXPECT_TRUE(surface->Resize(8, 4, error));
    }
    EXPECT_EQ(GetPixel(dc, 7, 1), RGB(1, 2, 3)); // the top-left part is kept
    EXPECT_EQ(GetPixel(dc, 3, 3), kBlack);
    EXPECT_EQ(GetObjectType(dc), DWORD{OBJ_DC});
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr); // a window's DC takes no bitmap
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Shrinking, growing and reshaping in turn: every step keeps the top-left part of the picture before it and is
// black elsewhere, including where an earlier, larger picture had pixels.
TEST(GdiThreads, RetainedSurfaceKeepsItsTopLeftThroughEveryResize) {
    struct Size {
        int width, height;
    };
    const Size steps[] = {{16, 16}, {10, 16}, {16, 10}, {13, 13}, {16, 16}, {4, 30}, {30, 4}, {15, 17}, {64, 64},
                          {16, 16}};
    DWORD error = 0;
    std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::CreateRetained(16, 16, error);
    ASSERT_NE(surface, nullptr);
    Size now{16, 16};
    std::vector<COLORREF> model(16 * 16, kBlack);
    int drawn = 0;
    for (const Size& step : steps) {
        // New pixels everywhere, then the resize.
        HDC dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
        for (int y = 0; y < now.height; ++y)
            for (int x = 0; x < now.width; ++x) {
                const COLORREF c = RGB(x * 7 + 1, y * 5 + 1, ++drawn % 251 + 1);
                SetPixel(dc, x, y, c);
                model[static_cast<std::size_t>(y * now.width + x)] = c;
            }
        {
            std::lock_guard<std::mutex> guard(surface->Mutex());
            ASSERT_TRUE(surface->Resize(step.width, step.height, error));
        }
        std::vector<COLORREF> expected(static_cast<std::size_t>(step.width * step.height), kBlack);
        for (int y = 0; y < std::min(now.height, step.height); ++y)
            for (int x = 0; x < std::min(now.width, step.width); ++x)
                expected[static_cast<std::size_t>(y * step.width + x)] = model[static_cast<std::size_t>(y * now.width + x)];
        for (int y = 0; y < step.height; ++y)
            for (int x = 0; x < step.width; ++x)
                ASSERT_EQ(GetPixel(dc, x, y), expected[static_cast<std::size_t>(y * step.width + x)])
                    << step.width << "x" << step.height << " at " << x << "," << y;
        DeleteDC(dc);
        now = step;
        model = expected;
    }
}

// A layout resizes many times before anything draws: growing past the block, growing again, shrinking within
// what was taken, and only then drawing. The picture is the part of the first picture that every size kept,
// black elsewhere.
TEST(GdiThreads, RetainedSurfaceKeepsWhatEverySizeKeptWhenResizedManyTimesBeforeUse) {
    struct Size {
        int width, height;
    };
    const std::vector<std::vector<Size>> runs = {
        {{40, 40}, {200, 150}},             // past the block, then past the grown one
        {{40, 40}, {8, 60}, {300, 200}},    // the kept part narrowed on the way
        {{500, 400}, {30, 30}},             // grown far, then back within the first block
        {{500, 400}, {200, 120}, {64, 64}}, // grown far, then well under the grown block
        {{6, 6}, {12, 12}, {600, 8}},
    };
    for (const auto& run : runs) {
        DWORD error = 0;
        std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::CreateRetained(16, 16, error);
        ASSERT_NE(surface, nullptr);
        HDC dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                SetPixel(dc, x, y, RGB(x * 15 + 1, y * 15 + 1, 99));
        DeleteDC(dc);
        int keptWidth = 16, keptRows = 16;
        {
            std::lock_guard<std::mutex> guard(surface->Mutex());
            for (const Size& step : run) {
                ASSERT_TRUE(surface->Resize(step.width, step.height, error));
                keptWidth = std::min(keptWidth, step.width);
                keptRows = std::min(keptRows, step.height);
            }
        }
        const Size last = run.back();
        dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
        for (int y = 0; y < last.height; ++y)
            for (int x = 0; x < last.width; ++x) {
                const COLORREF expected =
                    x < keptWidth && y < keptRows ? RGB(x * 15 + 1, y * 15 + 1, 99) : kBlack;
                ASSERT_EQ(GetPixel(dc, x, y), expected)
                    << last.width << "x" << last.height << " at " << x << "," << y;
            }
        DeleteDC(dc);
    }
}

// Pictures of several megabytes (a maximised window's) lie on a block of their own that starts on a huge page,
// large ones on a mapping of their own; they keep their top-left through resizes across those sizes, both
// ways, as small ones do.
TEST(GdiThreads, LargeRetainedSurfacesStartOnAHugePageAndKeepTheirPictureThroughResizes) {
    struct Size {
        int width, height;
    };
    const Size steps[] = {{1024, 1024}, {300, 300}, {1200, 900}, {700, 800}, {1100, 1000}, {200, 100}, {400, 500}};
    DWORD error = 0;
    std::shared_ptr<wingdi::Surface> surface = wingdi::Surface::CreateRetained(64, 64, error);
    ASSERT_NE(surface, nullptr);
    const auto colour = [](int x, int y) { return RGB(x % 251 + 1, y % 241 + 1, (x + y) % 229 + 1); };
    HDC dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SetPixel(dc, x, y, colour(x, y));
    DeleteDC(dc);
    for (const Size& step : steps) {
        SCOPED_TRACE(testing::Message() << step.width << "x" << step.height);
        {
            std::lock_guard<std::mutex> guard(surface->Mutex());
            ASSERT_TRUE(surface->Resize(step.width, step.height, error));
            const auto address = reinterpret_cast<std::uintptr_t>(surface->Bits());
            if (std::uint64_t{4} * step.width * step.height >= (std::uint64_t{2} << 20)) {
                EXPECT_EQ(address % (std::uintptr_t{2} << 20), 0u);
            }
        }
        dc = wingdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr);
        for (int y = 0; y < step.height; y += 37)
            for (int x = 0; x < step.width; x += 41)
                ASSERT_EQ(GetPixel(dc, x, y), x < 64 && y < 64 ? colour(x, y) : kBlack) << x << "," << y;
        // The far corner is drawable and reads back.
        SetPixel(dc, step.width - 1, step.height - 1, RGB(1, 2, 3));
        EXPECT_EQ(GetPixel(dc, step.width - 1, step.height - 1), RGB(1, 2, 3));
        SetPixel(dc, step.width - 1, step.height - 1, kBlack);
        DeleteDC(dc);
    }
}

TEST(GdiThreads, BlitsBothWaysAtOnceDoNotDeadlock) {
    gditest::Canvas a(32, 32, RGB(10, 20, 30));
    gditest::Canvas b(32, 32, RGB(10, 20, 30));
    std::thread forth([&] {
        for (int i = 0; i < 300; ++i)
            BitBlt(a.dc(), 0, 0, 32, 32, b.dc(), 0, 0, SRCCOPY);
    });
    std::thread back([&] {
        for (int i = 0; i < 300; ++i)
            BitBlt(b.dc(), 0, 0, 32, 32, a.dc(), 0, 0, SRCCOPY);
    });
    forth.join();
    back.join();
    EXPECT_EQ(a.Count(RGB(10, 20, 30)), 32 * 32);
    EXPECT_EQ(b.Count(RGB(10, 20, 30)), 32 * 32);
}

} // namespace
