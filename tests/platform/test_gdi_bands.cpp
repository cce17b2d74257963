// Rows in bands on several threads: every row once, calls from several threads at once, a band inside a
// band, an exception; and the pictures drawn in many bands are the ones drawn in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/gdi/blit.h"
#include "platform/gdi/detail/bands.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/pens_brushes.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Splits rows and pieces of work over threads, records which part ran where, and then draws
// pictures with banding limited to one and with it unlimited to compare the pixels. BandsOf
// gathers the bands under a mutex, since the callback may run on several threads at once, and
// sorts them, since they arrive in no fixed order. Other tests call it again with the same
// arguments to learn how many bands a call was cut into, so they count on the same split each
// time. The limit set by LimitBands lasts beyond the call, so tests that set it put it back to 0.
std::vector<std::pair<int, int>> BandsOf(int count, int minRows) {
    std::mutex mutex;
    std::vector<std::pair<int, int>> bands;
    wingdi::ForEachBand(count, minRows, [&](int first, int end) {
        std::lock_guard<std::mutex> guard(mutex);
        bands.emplace_back(first, end);
    });
    std::sort(bands.begin(), bands.end());
    return bands;
}

TEST(GdiBands, EveryRowOnceInBandsOfAtLeastTheLeast) {
    struct Case {
        int count, minRows;
    };
    // Counts on both sides of the minimum: 63 rows can't fill a band of 64 and run as one short
    // band, 128 allow two bands, and 129 still no more than two, since three would need 192.
    const Case cases[] = {{1, 64}, {63, 64}, {128, 64}, {129, 64}, {1000, 64}, {1000, 1}, {7, 1}, {5000, 3}};
    for (const Case& c : cases) {
        const std::vector<std::pair<int, int>> bands = BandsOf(c.count, c.minRows);
        ASSERT_FALSE(bands.empty());
        EXPECT_LE(static_cast<int>(bands.size()), wingdi::BandThreads());
        // Each band must begin where the one before ended, and the last must end at the count;
        // together this rules out gaps, overlaps and rows left over.
        int next = 0;
        for (const auto& [first, end] : bands) {
            EXPECT_EQ(first, next) << c.count << " rows";
            EXPECT_TRUE(end - first >= c.minRows || bands.size() == 1) << c.count << " rows";
            next = end;
        }
        EXPECT_EQ(next, c.count);
    }
    // With no rows the callback isn't called at all, not even with an empty band.
    EXPECT_TRUE(BandsOf(0, 64).empty());
}

#if defined(__linux__)
// A process held to fewer processors than the machine has (taskset, a container's cpuset) gets no more
// bands than it may run at once: threads beyond them would take turns, and the caller wait for the last.
TEST(GdiBands, BandsAreNoMoreThanTheProcessorsTheCallerMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // With fewer than three processors, a limit of two would take nothing away and the test would
    // show nothing.
    if (CPU_COUNT(&all) < 3)
        GTEST_SKIP() << "needs three processors";
    const int mostAtAll = wingdi::BandThreads();
    for (const int usable : {1, 2}) {
        SCOPED_TRACE(usable);
        cpu_set_t some;
        CPU_ZERO(&some);
        // The processors are picked from those already allowed, as the allowed ones need not start
        // at 0 or be consecutive.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < usable; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        // A pid of 0 means the calling thread, so only this thread is held back. The count below
        // must follow its mask at the time of the call; a number worked out once and kept would
        // still be the old one.
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        // The minimum is needed because BandThreads may have stood below the number of allowed
        // processors to begin with.
        EXPECT_EQ(wingdi::BandThreads(), std::min(usable, mostAtAll));
        EXPECT_EQ(static_cast<int>(BandsOf(1000, 1).size()), std::min(usable, mostAtAll));
        // The full mask is put back before the next round, and so that later tests run on all the
        // processors again.
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
    EXPECT_EQ(wingdi::BandThreads(), mostAtAll);
}
#endif

TEST(GdiBands, CallsFromSeveralThreadsAtOnceAllFinish) {
    constexpr int kThreads = 4, kCalls = 200, kRows = 512;
    std::vector<std::thread> threads;
    std::atomic<long long> rows{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i)
                wingdi::ForEachBand(kRows, 16, [&](int first, int end) { rows += end - first; });
        });
    for (std::thread& t : threads)
        t.join();
    // 4 threads x 200 calls x 512 rows = 409600. A row lost or run twice would shift the total,
    // and a call waiting on another for good would hang the joins above.
    EXPECT_EQ(rows.load(), 1LL * kThreads * kCalls * kRows);
}

// The inner call asks for bands of as little as one row, so splitting is open to it; it must
// nevertheless arrive whole, 0 to 1000, on the thread of the outer band. Each outer band makes one
// inner call, so inner equals the number of outer bands. Faults are counted in an atomic and
// checked afterwards on the test's own thread.
TEST(GdiBands, ABandInsideABandRunsOnItsOwnThread) {
    std::atomic<int> inner{0}, wrong{0};
    wingdi::ForEachBand(400, 50, [&](int, int) {
        const std::thread::id self = std::this_thread::get_id();
        wingdi::ForEachBand(1000, 1, [&](int first, int end) {
            ++inner;
            if (first != 0 || end != 1000 || std::this_thread::get_id() != self)
                ++wrong;
        });
    });
    EXPECT_EQ(inner.load(), static_cast<int>(BandsOf(400, 50).size()));
    EXPECT_EQ(wrong.load(), 0);
}

// The band that starts at row 0 throws before adding its rows. The sum is read right after the
// throw, so it is complete only if the other bands were waited for: were the first band rows 0 to
// 250, rows would have to be 750.
TEST(GdiBands, AnExceptionReachesTheCallerOnceTheOtherBandsAreDone) {
    std::atomic<int> rows{0};
    EXPECT_THROW(wingdi::ForEachBand(1000, 10,
                                     [&](int first, int end) {
                                         if (first == 0)
                                             throw std::runtime_error("band");
                                         rows += end - first;
                                     }),
                 std::runtime_error);
    const std::vector<std::pair<int, int>> bands = BandsOf(1000, 10);
    EXPECT_EQ(rows.load(), 1000 - bands.front().second);
}

// Pieces taken one at a time by whichever thread is free: every piece once whatever their count and however
// long each takes, all of them on the caller's thread when bands are limited to one or inside a band, and an
// exception reaching the caller once the others are done.
TEST(GdiBands, EveryPieceOnceOnWhicheverThreadIsFree) {
    for (const int count : {1, 2, 7, 100}) {
        // Sized once at the start, because atomics can be neither copied nor moved and the vector
        // therefore can't grow.
        std::vector<std::atomic<int>> taken(static_cast<std::size_t>(count));
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        wingdi::ForEachPiece(count, [&](int piece) {
            // Uneven pieces: the first ones long, so that a thread done early takes more.
            if (piece < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++taken[static_cast<std::size_t>(piece)];
            // The counter above is atomic, but the list of thread ids is a plain vector and needs
            // the lock for both the search and the insertion.
            std::lock_guard<std::mutex> guard(mutex);
            if (std::find(threads.begin(), threads.end(), std::this_thread::get_id()) == threads.end())
                threads.push_back(std::this_thread::get_id());
        });
        for (int piece = 0; piece < count; ++piece)
            EXPECT_EQ(taken[static_cast<std::size_t>(piece)].load(), 1)
                << count << " pieces, piece " << piece;
        // No more threads than pieces, and no more than bands may use; fewer is fine, as a quick
        // thread may take several pieces.
        EXPECT_LE(static_cast<int>(threads.size()), std::min(count, wingdi::BandThreads()))
            << count << " pieces";
    }
    // The function would throw if it were called even once, so this shows that zero pieces call
    // nothing.
    EXPECT_NO_THROW(wingdi::ForEachPiece(0, [](int) { throw std::runtime_error("no piece"); }));
}

TEST(GdiBands, PiecesRunOnTheCallersThreadWhenLimitedOrInsideABandAndPassOnAnException) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0}, pieces{0};
    wingdi::LimitBands(1);
    wingdi::ForEachPiece(50, [&](int) { elsewhere += std::this_thread::get_id() != caller; });
    // The limit is lifted before the nested part, so that there the outer bands can spread over
    // threads again and only the nesting keeps the pieces together.
    wingdi::LimitBands(0);
    EXPECT_EQ(elsewhere.load(), 0) << "limited to one band";
    wingdi::ForEachBand(400, 50, [&](int, int) {
        const std::thread::id band = std::this_thread::get_id();
        wingdi::ForEachPiece(10, [&](int) {
            ++pieces;
            // Compared with the thread of the enclosing band, not with the test's thread, since
            // that band may itself run on another one.
            elsewhere += std::this_thread::get_id() != band;
        });
    });
    EXPECT_EQ(pieces.load(), 10 * static_cast<int>(BandsOf(400, 50).size()));
    EXPECT_EQ(elsewhere.load(), 0) << "inside a band";
    std::atomic<int> done{0};
    // Piece 0 throws before it is counted and the other 99 must still run: an exception doesn't
    // cancel the pieces not yet taken.
    EXPECT_THROW(wingdi::ForEachPiece(100,
                                      [&](int piece) {
                                          if (piece == 0)
                                              throw std::runtime_error("piece");
                                          ++done;
                                      }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 99);
}

// A picture of random pixels, bottom-up, in the given depth (8: a grey palette).
struct RandomPicture {
    // The pixel buffer is a member beside the bitmap made from it. The destructor's body disposes
    // of the bitmap before the members are destroyed, so the buffer outlasts it.
    gditest::BitmapInfo256 info;
    std::vector<BYTE> bits;
    GpBitmap* bitmap = nullptr;
    RandomPicture(int width, int height, int depth) : info(gditest::MakeInfo(width, height, depth)) {
        for (int i = 0; i < 256; ++i)
            info.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        // Rows of a DIB are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes,
        // and (15 + 3) / 4 * 4 gives 16.
        const int stride = (width * depth / 8 + 3) / 4 * 4;
        bits.resize(static_cast<std::size_t>(stride) * height);
        // The fixed seed gives the same picture on each run, so a difference can be reproduced.
        // The arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such
        // a generator repeat after short cycles.
        std::uint32_t seed = 2024;
        for (BYTE& b : bits) {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<BYTE>(seed >> 24);
        }
        // EXPECT rather than ASSERT, which returns from the function and can't be used in a
        // constructor.
        EXPECT_EQ(GdipCreateBitmapFromGdiDib(info.get(), bits.data(), &bitmap), Ok);
    }
    ~RandomPicture() { GdipDisposeImage(bitmap); }
};

TEST(GdiBands, ManyBandsDrawTheSamePixelsAsOne) {
    // Grown, shrunk and mirrored, grey and colour, each interpolation that resamples; then the canvas
    // copied whole to another.
    RandomPicture grey(300, 260, 8), colour(300, 260, 24);
    const InterpolationMode modes[] = {InterpolationModeBilinear, InterpolationModeHighQualityBicubic};
    struct Place {
        int x, y, width, height;
    };
    // A negative height mirrors the picture: the second place runs from y 690 up to 90, and its x
    // of -40 also pushes the first columns off the canvas, so clipping is covered too.
    const Place places[] = {{0, 0, 700, 650}, {-40, 690, 650, -600}, {10, 10, 290, 200}};
    for (GpBitmap* picture : {grey.bitmap, colour.bitmap})
        for (const InterpolationMode mode : modes)
            for (const Place& p : places) {
                // Slot 0 holds the render limited to one band, slot 1 the unlimited one; the index
                // most == 0 picks between them.
                std::vector<std::uint32_t> renders[2];
                for (const int most : {1, 0}) {
                    wingdi::LimitBands(most);
                    gditest::Canvas canvas(700, 700, gditest::kRed);
                    GpGraphics* graphics = nullptr;
                    ASSERT_EQ(GdipCreateFromHDC(canvas.dc(), &graphics), Ok);
                    EXPECT_EQ(GdipSetInterpolationMode(graphics, mode), Ok);
                    EXPECT_EQ(GdipDrawImageRectI(graphics, picture, p.x, p.y, p.width, p.height), Ok);
                    GdipDeleteGraphics(graphics);
                    gditest::Canvas copy(700, 700, gditest::kBlue);
                    EXPECT_TRUE(BitBlt(copy.dc(), 0, 0, 700, 700, canvas.dc(), 0, 0, SRCCOPY));
                    // A plain copy of the same size must match its source exactly, so the blit is
                    // checked under each limit apart from the scaling.
                    EXPECT_EQ(copy.Snapshot(), canvas.Snapshot());
                    renders[most == 0] = canvas.Snapshot();
                }
                wingdi::LimitBands(0);
                EXPECT_EQ(renders[1], renders[0]) << "mode " << mode << " at " << p.x << "," << p.y;
            }
}

TEST(GdiBands, StretchedPicturesInManyBandsAreTheOnesInOne) {
    // A display picture (8 bits, grey palette) shrunk, grown and mirrored through every stretch mode, with
    // raster operations that read the destination and the brush.
    RandomPicture grey(600, 520, 8);
    struct Case {
        int x, y, width, height, mode;
        DWORD rop;
    };
    // The negative width of the third case runs from x 690 back to 10, and the negative height of
    // the fifth from y 690 up to 30. SRCINVERT combines the source with what is on the canvas, and
    // MERGECOPY with the brush, so a band reading either at the wrong place would show.
    const Case cases[] = {
        {0, 0, 300, 260, COLORONCOLOR, SRCCOPY},      {0, 0, 700, 690, COLORONCOLOR, SRCCOPY},
        {690, 0, -680, 600, COLORONCOLOR, SRCINVERT}, {5, 5, 310, 280, HALFTONE, SRCCOPY},
        {0, 690, 650, -660, BLACKONWHITE, SRCCOPY},   {0, 0, 700, 700, COLORONCOLOR, MERGECOPY}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> renders[2];
        for (const int most : {1, 0}) {
            wingdi::LimitBands(most);
            gditest::Canvas canvas(700, 700, gditest::kRed);
            // The colours change with x and y, so destination pixels read from the wrong row or
            // column give another result; the remainder keeps each channel within a byte.
            for (int y = 0; y < 700; y += 7) // something for the operations to read
                for (int x = 0; x < 700; x += 3)
                    canvas.Set(x, y, RGB(x % 256, y % 256, 90));
            // A hatch depends on position, unlike a solid brush: a band that began the pattern
            // anew at its own first row would differ from the single-band picture.
            HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 200, 30));
            HGDIOBJ old = SelectObject(canvas.dc(), brush);
            SetStretchBltMode(canvas.dc(), c.mode);
            EXPECT_NE(StretchDIBits(canvas.dc(), c.x, c.y, c.width, c.height, 0, 0, 600, 520,
                                    grey.bits.data(), grey.info.get(), DIB_RGB_COLORS, c.rop),
                      0);
            // The old brush is selected back before the hatch is deleted, as an object should not
            // be deleted while a DC holds it.
            SelectObject(canvas.dc(), old);
            DeleteObject(brush);
            renders[most == 0] = canvas.Snapshot();
        }
        wingdi::LimitBands(0);
        EXPECT_EQ(renders[1], renders[0])
            << "mode " << c.mode << " rop " << c.rop << " at " << c.x << "," << c.y;
    }
}

} // namespace
