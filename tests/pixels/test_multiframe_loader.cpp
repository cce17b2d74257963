// The multi-frame file loader: opening and whole reads, frames read in order or by number, what it reports
// of the frames, the frame-rate rule, a file that fails under it, and the frame-loading lock shared by every
// loader of the module.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pixels/CMultiFrameLoader.h"
#include "pixels/JpegExport.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/CommaLocale.h"

namespace {

// A 2 x 2 8-bit run of `frames` frames, frame f holding the value f + 1, with `before` elements.
ImageShape FrameRun(int frames, std::function<void(DicomBytes&)> before = nullptr) {
    ImageShape s;
    s.frames = frames;
    for (int f = 0; f < frames; ++f)
        s.pixels += std::string(4, static_cast<char>(f + 1));
    s.before = std::move(before);
    return s;
}

std::string AtValue(uint16_t group, uint16_t element) {
    DicomBytes v;
    v.U16(group).U16(element);
    return v.bytes;
}

} // namespace

class MultiFrameLoader : public LoadTest {
protected:
    std::string RunFile(int frames, std::function<void(DicomBytes&)> before = nullptr,
                        const std::string& name = "run.dcm") {
        return Put(name, ImageFile(FrameRun(frames, std::move(before))));
    }

    CMultiFrameLoader loader;
};

// One frame count for the whole load, the loader read frame by frame and the JPEG export: a count more than
// the frames the file holds, or with text after its digits, counts the frames the pixel data hold, and every
// one of them is read.
TEST_F(MultiFrameLoader, TheWholeLoadTheLoaderAndTheExportCountTheSameFrames) {
    const struct {
        const char* stated;
        int held; // frames in the pixel data
    } rows[] = {{"40", 30}, {"2147483647", 30}, {"1A", 15}, {"30", 30}};
    const std::string jpeg = Path("frame.jpg");
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "\"" << r.stated << "\" over " << r.held << " frames");
        ImageShape s = FrameRun(r.held);
        s.framesText = r.stated;
        const std::string path = Put("run.dcm", ImageFile(s));

        ASSERT_NE(Load(path), nullptr) << "the whole load";
        EXPECT_EQ(slot->GetNumberOfFrames(), r.held);
        EXPECT_EQ(PixelsOf(*slot).StoredFrames().GetCount(), static_cast<uint32_t>(r.held));

        ASSERT_EQ(loader.OpenFile(path.c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(loader.GetFrameCount(), r.held);
        int read = 0;
        while (loader.LoadNextFrame() == 1)
            ++read;
        EXPECT_EQ(read, r.held) << "frames read one by one";
        EXPECT_TRUE(loader.AllFramesLoaded());
        ASSERT_EQ(loader.LoadFile(path.c_str()), 1) << "the loader's whole read";
        EXPECT_EQ(loader.GetFrameCount(), r.held);
        loader.Close();

        EXPECT_EQ(ExportDicomToJpeg(path.c_str(), jpeg.c_str(), static_cast<WORD>(r.held)), 1);
        EXPECT_EQ(ExportDicomToJpeg(path.c_str(), jpeg.c_str(), static_cast<WORD>(r.held + 1)), 0);
    }
}

// The rule: Frame Time when the Frame Increment Pointer names it, else the Recommended Display Frame Rate;
// 25 for anything missing, unset or not positive.
TEST_F(MultiFrameLoader, FrameRateRule) {
    EXPECT_EQ(loader.GetFrameRate(), 25) << "no dataset";
    auto frameTime = [](const char* time) {
        return [time](DicomBytes& d) {
            d.Text(0x0018, 0x1063, "DS", time);
            d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, 0x1063));
        };
    };
    auto recommended = [](const char* rate, bool pointer) {
        return [rate, pointer](DicomBytes& d) {
            d.Text(0x0008, 0x2144, "IS", rate);
            if (pointer)
                d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, 0x1065));
        };
    };
    const struct {
        const char* name;
        std::function<void(DicomBytes&)> before;
        int rate;
    } cases[] = {
        {"no Frame Increment Pointer", [](DicomBytes& d) { d.Text(0x0018, 0x1063, "DS", "10"); }, 25},
        {"Frame Time 33.33", frameTime("33.33"), 30},
        {"Frame Time 40", frameTime("40"), 25},
        {"Frame Time 0.5", frameTime("0.5"), 25},
        {"Frame Time -2453", frameTime("-2453"), 25},
        {"Frame Time negative", frameTime("-20"), 25},
        {"Frame Time 1", frameTime("1"), 1000},
        {"Frame Time 2000", frameTime("2000"), 0},
        {"Frame Time not a number", frameTime("abc"), 25},
        {"pointer to Frame Time, no Frame Time",
         [](DicomBytes& d) { d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, 0x1063)); }, 25},
        {"Recommended Display Frame Rate 15", recommended("15", true), 15},
        {"Recommended Display Frame Rate 0", recommended("0", true), 25},
        {"Recommended Display Frame Rate negative", recommended("-5", true), 25},
        {"Recommended Display Frame Rate 5000", recommended("5000", true), 1000},
        {"Recommended Display Frame Rate, no pointer", recommended("15", false), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(loader.OpenFile(RunFile(2, c.before).c_str(), nullptr, nullptr), 1)
            << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(loader.GetFrameRate(), c.rate);
    }
}

// Frame Time is read with its decimal point whatever the numeric locale of the process: under a comma
// locale, where atof reads "1.5" as 1 (a rate of 1000), the rule still gives 666.
TEST_F(MultiFrameLoader, FrameTimeIsReadWithItsPointUnderAnyLocale) {
    CommaLocale comma(dir.path());
    if (comma.Active())
        EXPECT_EQ(std::atof("1.5"), 1.0) << "the comma locale is in effect";
    else
        std::printf("no comma locale could be made: the values are read under the process's own locale\n");
    const struct {
        const char* time;
        int rate;
    } cases[] = {{"1.5", 666}, {"12.5", 80}, {"33.33", 30}};
    for (const auto& c : cases) {
        auto before = [&c](DicomBytes& d) {
            d.Text(0x0018, 0x1063, "DS", c.time);
            d.Element(0x0028, 0x0009, "AT", AtValue(0x0018, 0x1063));
        };
        ASSERT_EQ(loader.OpenFile(RunFile(2, before).c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(loader.GetFrameRate(), c.rate) << c.time;
    }
}

TEST_F(MultiFrameLoader, ReadsFramesInOrderAndByNumber) {
    std::vector<int> progress;
    auto record = [](int percent, void* datum) {
        static_cast<std::vector<int>*>(datum)->push_back(percent);
        return 0;
    };
    ASSERT_EQ(loader.OpenFile(RunFile(8).c_str(), record, &progress), 1);
    EXPECT_EQ(progress, (std::vector<int>{10, 50}));
    EXPECT_TRUE(loader.IsActive()) << "an open makes the loader active";
    EXPECT_EQ(loader.GetFrameCount(), 8);
    EXPECT_FALSE(loader.IsFrameLoaded(0));

    ASSERT_EQ(loader.LoadFrame(5), 1);
    EXPECT_EQ(loader.GetFramesRead(), 5u);
    for (int n : {0, -1, 9})
        EXPECT_EQ(loader.LoadFrame(n), 0) << n;
    EXPECT_EQ(loader.GetFramesRead(), 5u) << "a frame number the file does not have changes nothing";
    ASSERT_EQ(loader.LoadNextFrameWithProgress(record, &progress), 1);
    EXPECT_EQ(loader.GetFramesRead(), 6u) << "the frame after the one read by number";
    EXPECT_EQ(progress, (std::vector<int>{10, 50, 75, 90}));
    EXPECT_EQ(loader.GetLastLoadedFrame(), 5);
    EXPECT_TRUE(loader.IsFrameLoaded(0));
    EXPECT_TRUE(loader.IsFrameLoaded(6));
    EXPECT_FALSE(loader.IsFrameLoaded(4));
    EXPECT_FALSE(loader.IsFrameLoaded(9));
    EXPECT_FALSE(loader.IsFrameLoaded(-1));
    EXPECT_EQ(LoadTest::Samples(loader.GetDataset(), 6), (std::vector<int>{6, 6, 6, 6}));

    // After a jump to the last frame the loader does not claim every frame.
    ASSERT_EQ(loader.LoadFrame(8), 1);
    EXPECT_FALSE(loader.AllFramesLoaded());
    EXPECT_EQ(loader.LoadNextFrame(), 0) << "past the last frame";
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(loader.LoadFrame(n), 1) << n;
    EXPECT_TRUE(loader.AllFramesLoaded());
    EXPECT_TRUE(loader.GetFile()->IsClosed()) << "every frame is in: the file is closed";
}

// Past the last frame LoadNextFrame returns at once: it does not wait for the lock another thread holds.
// Released frames are read again when asked for, each at its own number; the frame kept is not re-read.
TEST_F(MultiFrameLoader, ReleasedFramesAreReadAgainAtTheirNumbers) {
    ASSERT_EQ(loader.OpenFile(RunFile(8).c_str(), nullptr, nullptr), 1);
    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(loader.LoadFrame(n), 1) << n;
    loader.ReleaseFramesExcept(3);
    EXPECT_TRUE(loader.IsFrameLoaded(3));
    EXPECT_EQ(LoadTest::Samples(loader.GetDataset(), 3), (std::vector<int>{3, 3, 3, 3}));
    for (int n : {1, 2, 4, 5})
        EXPECT_FALSE(loader.IsFrameLoaded(n)) << n;
    ASSERT_EQ(loader.LoadFrame(2), 1);
    EXPECT_EQ(LoadTest::Samples(loader.GetDataset(), 2), (std::vector<int>{2, 2, 2, 2}));
    for (int n = 1; n <= 8; ++n)
        ASSERT_EQ(loader.LoadFrame(n), 1) << n;
    EXPECT_TRUE(loader.AllFramesLoaded());
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(LoadTest::Samples(loader.GetDataset(), n), std::vector<int>(4, n)) << n;
}

TEST_F(MultiFrameLoader, NextFrameAfterTheLastTakesNoLock) {
    ASSERT_EQ(loader.OpenFile(RunFile(2).c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(loader.LoadNextFrame(), 1);
    ASSERT_EQ(loader.LoadNextFrame(), 1);
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        CSingleLock lock(&gFrameLoadingLock, TRUE);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_EQ(loader.LoadNextFrame(), 0);
    release = true;
    holder.join();
}

// A palette run is read whole; its frames then come without a file.
TEST_F(MultiFrameLoader, WholeReadsHoldEveryFrame) {
    ImageShape s;
    s.photometric = "PALETTE COLOR";
    s.frames = 3;
    s.pixels = Bytes8({0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0});
    s.after = [](DicomBytes& d) {
        for (WORD e : {0x1101, 0x1102, 0x1103})
            d.Element(0x0028, e, "US", Words16({2, 0, 16}));
        for (WORD e : {0x1201, 0x1202, 0x1203})
            d.Element(0x0028, e, "OW", Words16({0x1000, 0x2000}));
    };
    const std::string path = Put("palette.dcm", ImageFile(s));
    ASSERT_EQ(loader.OpenFile(path.c_str(), nullptr, nullptr), 1);
    EXPECT_TRUE(loader.IsPaletteColor());
    ASSERT_EQ(loader.LoadFile(path.c_str()), 1);
    EXPECT_EQ(loader.GetFile(), nullptr);
    EXPECT_TRUE(loader.AllFramesLoaded());
    EXPECT_EQ(loader.LoadNextFrame(), 1);
    EXPECT_EQ(loader.LoadFrame(3), 1);
    EXPECT_EQ(loader.LoadFrame(4), 0);
    EXPECT_EQ(LoadTest::Colours(loader.GetDataset(), 2), std::vector<int>(12, 0x20));

    EXPECT_EQ(loader.LoadFile(Path("missing.dcm").c_str()), 0);
    EXPECT_EQ(loader.GetDataset(), nullptr);
    EXPECT_FALSE(loader.IsActive());
}

// A second open closes the first file and drops its dataset; a failed open leaves nothing held.
TEST_F(MultiFrameLoader, OpeningAgainReplacesWhatIsHeld) {
    ASSERT_EQ(loader.OpenFile(RunFile(3, nullptr, "a.dcm").c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(loader.LoadNextFrame(), 1);
    ASSERT_EQ(loader.OpenFile(RunFile(5, nullptr, "b.dcm").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(loader.GetFrameCount(), 5);
    EXPECT_EQ(loader.GetFramesRead(), 0u);
    EXPECT_STREQ(static_cast<const char*>(loader.GetPath()), Path("b.dcm").c_str());
    // Before any frame is read the first open is held all the same (under the leak checker nothing stays).
    ASSERT_EQ(loader.OpenFile(Path("a.dcm").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(loader.GetFrameCount(), 3);
    EXPECT_EQ(loader.OpenFile(Path("missing.dcm").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(loader.GetDataset(), nullptr);
    EXPECT_EQ(loader.GetFile(), nullptr);
    EXPECT_EQ(loader.LoadNextFrame(), 0);
    EXPECT_EQ(loader.GetFrameCount(), 0);
    EXPECT_EQ(loader.GetFrameRate(), 25);
}

// A frame the file can no longer give fails the file: that read and every later one return 0 until the
// file is opened again.
TEST_F(MultiFrameLoader, AFailedReadEndsTheFileUntilTheNextOpen) {
    ImageShape s;
    s.rows = s.columns = 256;
    s.bits = 16;
    s.frames = 12; // 1.5 MB: the header read leaves most of it in the file
    s.pixels = std::string(uint64_t{256} * 256 * 2 * 12, '\x01');
    const std::string path = Put("long.dcm", ImageFile(s));
    ASSERT_EQ(loader.OpenFile(path.c_str(), nullptr, nullptr), 1);
    ASSERT_FALSE(loader.GetFile()->IsFullyBuffered());
    std::filesystem::resize_file(dir / "long.dcm", 700000);
    EXPECT_EQ(loader.LoadFrame(12), 0);
    EXPECT_EQ(loader.GetFile(), nullptr);
    EXPECT_EQ(loader.LoadFrame(1), 0) << "no file until the next open";
    EXPECT_EQ(loader.GetFramesRead(), 0u);
    ASSERT_EQ(loader.OpenFile(RunFile(2).c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(loader.LoadNextFrame(), 1);
}

// Mask frames come from the table the header reader built.
TEST_F(MultiFrameLoader, MaskFramesOfSubtractedFrames) {
    ImageShape s = FrameRun(4);
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1090, "CS", "SUB");
        DicomBytes item;
        item.Text(0x0028, 0x6101, "CS", "AVG_SUB").Element(0x0028, 0x6102, "US", Words16({2, 3}));
        item.Element(0x0028, 0x6110, "US", Words16({1}));
        DicomBytes sequence;
        sequence.DefinedItem(item);
        d.DefinedSequence(0x0028, 0x6100, sequence);
    };
    int mask = -1;
    EXPECT_EQ(loader.GetMaskFrame(2, mask), 0) << "no dataset";
    ASSERT_EQ(loader.OpenFile(Put("mask.dcm", ImageFile(s)).c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(loader.GetMaskFrame(1, mask), 0);
    ASSERT_EQ(loader.GetMaskFrame(3, mask), 1);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(loader.GetMaskFrame(4, mask), 0);
    for (int n : {9, 0, -1})
        EXPECT_EQ(loader.GetMaskFrame(n, mask), 0) << n;
}

// Loaders on two threads never read frames at the same time: the progress steps of one frame read (inside the
// lock) never interleave with another's.
TEST_F(MultiFrameLoader, FrameReadsOfAllLoadersAreSerialised) {
    const std::string a = RunFile(40, nullptr, "a.dcm"), b = RunFile(40, nullptr, "b.dcm");
    std::atomic<int> inside{0}, overlaps{0};
    auto step = [](int percent, void* datum) {
        auto* counters = static_cast<std::pair<std::atomic<int>*, std::atomic<int>*>*>(datum);
        if (percent == 75) {
            if (counters->first->fetch_add(1) != 0)
                counters->second->fetch_add(1);
            for (int i = 0; i < 200; ++i)
                std::this_thread::yield();
        } else if (percent == 90) {
            counters->first->fetch_sub(1);
        }
        return 0;
    };
    std::pair<std::atomic<int>*, std::atomic<int>*> counters{&inside, &overlaps};
    auto play = [&](const std::string& path, int& read) {
        CMultiFrameLoader own;
        if (own.OpenFile(path.c_str(), nullptr, nullptr) != 1)
            return;
        while (own.LoadNextFrameWithProgress(step, &counters) == 1)
            ++read;
    };
    int readA = 0, readB = 0;
    std::thread first(play, std::cref(a), std::ref(readA));
    std::thread second(play, std::cref(b), std::ref(readB));
    first.join();
    second.join();
    EXPECT_EQ(readA, 40);
    EXPECT_EQ(readB, 40);
    EXPECT_EQ(overlaps.load(), 0);
}
