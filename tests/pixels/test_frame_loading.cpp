// Frames of a multi-frame file loaded one at a time from the open file, in any order: native frames equal to
// the whole-file load in every byte order, buffered or streamed; encapsulated frames found through the offset
// table or the fragments, every offset and length checked; and what is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dicomlib/cFMM.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/JDecode.h"
#include "pixels/PixelState.h"
#include "tests/pixels/CodecFixture.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/DcmDataTestAccess.h"

namespace {

// Signed 16-bit frames of distinct values, rescaled by 2x - 10.
ImageShape GreyRun(WORD rows, WORD columns, int frames, DicomBytes::Syntax syntax) {
    ImageShape s;
    s.rows = rows;
    s.columns = columns;
    s.bits = 16;
    s.representation = 1;
    s.frames = frames;
    std::vector<int> values;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < rows * columns; ++i)
            values.push_back((f * 7919 + i * 3) % 2000 - 1000);
    s.pixels = Words16(values, syntax);
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1052, "DS", "-10");
        d.Text(0x0028, 0x1053, "DS", "2");
    };
    return s;
}

std::vector<BYTE> Block(const DcmData* d, int frame) {
    const BYTE* p = PixelsOf(*d).StoredFrames().GetFrame(frame);
    if (!p)
        return {};
    return std::vector<BYTE>(p, p + PixelsOf(*d).StoredFrames().GetBlockSize());
}

const char kLosslessUid[] = "1.2.840.10008.1.2.4.70";

// An encapsulated monochrome 2 x 2 image of `frames` frames: the offset table's entries, then the fragments.
// `tableBytes`, when given, is written as the table's content instead.
std::string Encapsulated(int frames, const std::vector<uint32_t>& table,
                         const std::vector<std::string>& fragments, bool delimiter = true,
                         const std::string& tableBytes = "") {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    d.Text(0x0028, 0x0008, "IS", std::to_string(frames));
    d.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2).Us(0x0028, 0x0100, 8).Us(0x0028, 0x0101, 8);
    d.Us(0x0028, 0x0102, 7).Us(0x0028, 0x0103, 0);
    d.Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined);
    if (!tableBytes.empty())
        d.Item(static_cast<uint32_t>(tableBytes.size())).Raw(tableBytes);
    else
        d.Item(static_cast<uint32_t>(4 * table.size()));
    for (uint32_t offset : table)
        d.U32(offset);
    for (const std::string& f : fragments)
        d.Item(static_cast<uint32_t>(f.size())).Raw(f);
    if (delimiter)
        d.SequenceEnd();
    return DicomBytes::Part10(d.bytes, kLosslessUid);
}

} // namespace

class FrameLoading : public LoadTest {
protected:
    ~FrameLoading() override { Forget(onDemand); }

    // The header read from the file, which stays open for the frames (a file object of its own each time).
    bool Open(const std::string& path) {
        file = std::make_unique<cFMM>();
        return LoadDicomFile(path.c_str(), onDemand, file.get(), nullptr, nullptr);
    }
    int Frame(int n) { return LoadFrame(*onDemand, n, file.get(), nullptr, nullptr, 0); }
    bool FileReleased() const { return file->IsClosed() && (!file->GetImage() || !file->GetImage()->m_data); }
    std::string StoredPixelBytes() const {
        const CMemory* store = onDemand->GetOrgPixelMemory();
        return store && store->GetData()
                   ? std::string(reinterpret_cast<const char*>(store->GetData()), store->GetLength())
                   : std::string();
    }

    DcmData* onDemand = nullptr;
    std::unique_ptr<cFMM> file;
};

// Frames loaded in any order equal the frames of the whole-file load, rescale included; frames not loaded
// hold no memory; after the last one the file is closed and the pixel data freed.
TEST_F(FrameLoading, NativeFramesInAnyOrderEqualTheWholeLoad) {
    const struct {
        const char* name;
        WORD size;
        DicomBytes::Syntax syntax;
        bool buffered;
    } cases[] = {
        {"buffered", 3, DicomBytes::ExplicitLE, true},
        {"buffered big endian", 3, DicomBytes::ExplicitBE, true},
        {"buffered implicit", 3, DicomBytes::ImplicitLE, true},
        {"streamed", 256, DicomBytes::ExplicitLE, false},
        {"streamed big endian", 256, DicomBytes::ExplicitBE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put("run.dcm", ImageFile(GreyRun(c.size, c.size, 5, c.syntax), c.syntax));
        ASSERT_NE(Load(path), nullptr) << ::testing::PrintToString(log.Lines());
        ASSERT_TRUE(Open(path)) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(file->IsFullyBuffered(), c.buffered);

        ASSERT_EQ(Frame(5), 1) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(Block(onDemand, 5), Block(slot, 5));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(PixelsOf(*onDemand).StoredFrames().GetFrame(n), nullptr)
                << "frame " << n << " holds no block yet";
        for (int n : {2, 1, 4, 3}) {
            ASSERT_EQ(Frame(n), 1) << n;
            EXPECT_EQ(Block(onDemand, n), Block(slot, n)) << "frame " << n;
        }
        // Every frame has the one modality transformation: frame 2's first sample is 2 x 6919 % 2000 ...
        // - 10.
        const int raw = (7919 % 2000) - 1000;
        EXPECT_EQ(LoadTest::Samples(onDemand, 2)[static_cast<std::size_t>(c.size - 1) * c.size],
                  2 * raw - 10);
        EXPECT_EQ(onDemand->m_currentFrameCount, 5);
        EXPECT_EQ(onDemand->m_currentFrameIndex, 2);
        EXPECT_TRUE(FileReleased());
        EXPECT_EQ(StoredPixelBytes(), "");
        EXPECT_TRUE(onDemand->GetRawFrames().IsEmpty());
    }
}

// The Modality LUT, like the rescale, gives every frame its values, whichever frame is loaded first.
TEST_F(FrameLoading, ModalityLutAppliesToEveryFrame) {
    ImageShape s;
    s.bits = 16;
    s.representation = 1;
    s.frames = 3;
    s.pixels = Words16({0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2});
    s.after = [](DicomBytes& d) {
        DicomBytes item;
        item.Element(0x0028, 0x3002, "US", Words16({4, 0, 16}));
        item.Element(0x0028, 0x3006, "US", Words16({100, 200, 300, 400}));
        DicomBytes sequence;
        sequence.DefinedItem(item);
        d.DefinedSequence(0x0028, 0x3000, sequence);
    };
    const std::vector<std::vector<int>> expected = {
        {300, 400, 100, 200}, {200, 100, 400, 300}, {300, 300, 200, 200}}; // bottom row first
    const std::string path = Put("lut.dcm", ImageFile(s));
    ASSERT_NE(Load(path), nullptr) << ::testing::PrintToString(log.Lines());
    ASSERT_TRUE(Open(path));
    for (int n : {3, 2, 1}) {
        ASSERT_EQ(Frame(n), 1) << n;
        EXPECT_EQ(LoadTest::Samples(onDemand, n), expected[n - 1]) << "frame " << n << " on demand";
        EXPECT_EQ(LoadTest::Samples(slot, n), expected[n - 1]) << "frame " << n << " of the whole load";
    }
}

// A frame loaded already comes back without the file; frame 0 and frames past the count are refused.
TEST_F(FrameLoading, LoadedFramesComeBackAndOutOfRangeFramesAreRefused) {
    const std::string path = Put("run.dcm", ImageFile(GreyRun(2, 2, 4, DicomBytes::ExplicitLE)));
    ASSERT_TRUE(Open(path));
    for (int n : {0, -1, 5})
        EXPECT_EQ(Frame(n), 0) << n;
    EXPECT_EQ(onDemand->m_currentFrameCount, 0);
    ASSERT_EQ(Frame(3), 1);
    file->Close();
    file->ReleaseImage();
    EXPECT_EQ(Frame(3), 1) << "already loaded: the file is not needed";
    EXPECT_EQ(Frame(2), 0) << "the file is gone";
    EXPECT_EQ(onDemand->m_currentFrameCount, 1);
}

// No exception crosses a load: one raised by the caller's progress callback is caught and logged, the call
// fails, and the frame is not marked loaded, so it can be read again.
TEST_F(FrameLoading, AnExceptionFromTheCallbackFailsTheCallOnly) {
    const ProgressCallback raise = [](int, void*) -> int { throw 7; };
    const std::string path = Put("run.dcm", ImageFile(GreyRun(2, 2, 3, DicomBytes::ExplicitLE)));
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(LoadFrame(*onDemand, 2, file.get(), raise, nullptr, 0), 0);
    EXPECT_TRUE(log.Contains("Exeption catcher dans LoadFrame")) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(Frame(2), 1) << "read again";

    EXPECT_EQ(Load(path, raise), nullptr);
    EXPECT_TRUE(log.Contains("Exeption catcher dans LoadForDisplay"));

    CMultiFrameLoader loader;
    EXPECT_EQ(loader.OpenFile(path.c_str(), raise, nullptr), 0);
    ASSERT_EQ(loader.OpenFile(path.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(loader.LoadNextFrameWithProgress(raise, nullptr), 0);
    EXPECT_EQ(loader.GetFramesRead(), 0u);
    EXPECT_EQ(loader.LoadNextFrame(), 1);
}

// A palette image cannot be loaded frame by frame; the whole-file road takes it.
TEST_F(FrameLoading, PaletteImagesAreNotPrepared) {
    ImageShape s;
    s.photometric = "PALETTE COLOR";
    s.frames = 2;
    s.pixels = Bytes8({0, 1, 2, 3, 0, 1, 2, 3});
    ASSERT_TRUE(Open(Put("palette.dcm", ImageFile(s))));
    EXPECT_FALSE(PrepareFrameLoading(*onDemand, file.get(), nullptr, nullptr));
    EXPECT_EQ(Frame(1), 0);
}

// A planar colour run loaded out of order: each frame's planes land at that frame's position.
TEST_F(FrameLoading, PlanarColourFramesLandAtTheirPositions) {
    ImageShape s;
    s.samples = 3;
    s.photometric = "RGB";
    s.planar = 1;
    s.frames = 3;
    for (int f = 0; f < 3; ++f)
        s.pixels += Bytes8({10 * f + 1, 10 * f + 2, 10 * f + 3, 10 * f + 4, 10 * f + 5, 10 * f + 6,
                            10 * f + 7, 10 * f + 8, 10 * f + 9, 10 * f + 10, 10 * f + 11, 10 * f + 12});
    ASSERT_TRUE(Open(Put("planar.dcm", ImageFile(s))));
    ASSERT_EQ(Frame(3), 1);
    ASSERT_EQ(Frame(2), 1);
    EXPECT_EQ(LoadTest::Colours(onDemand, 3),
              (std::vector<int>{21, 25, 29, 22, 26, 30, 23, 27, 31, 24, 28, 32}));
    EXPECT_EQ(LoadTest::Colours(onDemand, 2),
              (std::vector<int>{11, 15, 19, 12, 16, 20, 13, 17, 21, 14, 18, 22}));
    EXPECT_EQ(PixelsOf(*onDemand).StoredFrames().GetFrame(1), nullptr);
    EXPECT_EQ(DcmDataTestAccess::ColourFrameOrder(*onDemand).size(), 3u)
        << "one order flag per frame position";
}

// A frame count beyond the frames the file holds counts the frames it holds, as the whole load counts them:
// no frame is offered that cannot be read, and no table is sized by the count the file states.
TEST_F(FrameLoading, FramesBeyondTheFileAreNotCounted) {
    ImageShape s;
    s.pixels = Bytes8({1, 2, 3, 4, 5, 6, 7, 8}); // two frames of 2 x 2
    for (const int stated : {3, 1000000}) {
        SCOPED_TRACE(stated);
        s.frames = stated;
        ASSERT_TRUE(Open(Put("short.dcm", ImageFile(s))));
        EXPECT_EQ(onDemand->GetNumberOfFrames(), 2);
        EXPECT_EQ(Frame(3), 0);
        EXPECT_EQ(Frame(2), 1);
        EXPECT_EQ(Frame(1), 1);
        EXPECT_EQ(onDemand->m_frameLoaded.size(), 2u);
    }
}

// Each frame's code stream is found (offset table, or the fragments walked when the table is empty or wrong,
// one fragment per frame or several opening with a code stream) and is the only content of the Pixel Data
// store, as the one fragment of the frame's item, when it goes to be decoded. These code streams are not
// JPEG: the decoding fails and the frame stays not loaded.
TEST_F(FrameLoading, EncapsulatedFramesAreFoundByTableOrFragments) {
    const std::string a = "\xFF\xD8"
                          "AA",
                      b1 = "\xFF\xD8"
                           "B1",
                      b2 = "B2B2",
                      c = "\xFF\xD8"
                          "CC"
                          "CC";
    const struct {
        const char* name;
        std::vector<uint32_t> table;
        std::vector<std::string> fragments;
    } cases[] = {
        {"offset table", {0, 12, 28}, {a, b1 + b2, c}},
        {"offset table, frame 2 in two fragments", {0, 12, 36}, {a, b1, b2, c}},
        {"empty table, one fragment per frame", {}, {a, b1 + b2, c}},
        {"empty table, frame 2 in two fragments", {}, {a, b1, b2, c}},
        {"table beyond the file", {0, 5000, 9000}, {a, b1 + b2, c}},
    };
    const std::string expected[] = {a, b1 + b2, c};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(Open(Put("jpeg.dcm", Encapsulated(3, k.table, k.fragments))))
            << ::testing::PrintToString(log.Lines());
        for (int n : {3, 2, 1}) {
            EXPECT_EQ(Frame(n), 0) << "not a code stream that decodes";
            EXPECT_EQ(StoredPixelBytes(), expected[n - 1]) << "frame " << n;
            EXPECT_EQ(onDemand->m_currentFrameIndex, n - 1);
            EXPECT_EQ(onDemand->m_framesOnDemandState, 1);
            const IOD* pixels = onDemand->FindElt(0x7FE0, 0x0010);
            ASSERT_TRUE(pixels && pixels->m_fragments);
            const IOD* item = pixels->m_fragments->m_next;
            for (int i = 1; i < n; ++i)
                item = item->m_next;
            EXPECT_EQ(item->m_fragmentLength, static_cast<int32_t>(expected[n - 1].size()));
            EXPECT_EQ(item->m_fragmentOffset, 0);
        }
        EXPECT_EQ(onDemand->m_currentFrameCount, 0);
    }
}

// Frames and fragments are read where they lie in the file: the file's memory image keeps the header alone
// and never grows over the frames, so playing a run holds no copy of the file.
TEST_F(FrameLoading, FramesAreReadWhereTheyLieWithoutGrowingTheFileImage) {
    std::vector<std::string> fragments;
    for (int f = 0; f < 8; ++f)
        fragments.push_back("\xFF\xD8" + std::string(150000, static_cast<char>('a' + f)));
    const struct {
        const char* name;
        std::string bytes;
        int loaded; // Frame's answer: the fragments are no JPEG that decodes
    } cases[] = {
        {"native", ImageFile(GreyRun(256, 256, 12, DicomBytes::ExplicitLE)), 1},
        {"encapsulated", Encapsulated(8, {}, fragments), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 2u * DcmData::kFirstBlockSize);
        const std::string path = Put("run.dcm", c.bytes);
        ASSERT_TRUE(Open(path)) << ::testing::PrintToString(log.Lines());
        ASSERT_FALSE(file->IsFullyBuffered());
        for (int n : {1, 6, 2, 7, 3}) {
            EXPECT_EQ(Frame(n), c.loaded) << n << ::testing::PrintToString(log.Lines());
            if (c.loaded == 0) {
                EXPECT_EQ(StoredPixelBytes(), fragments[n - 1]) << "frame " << n;
            }
            ASSERT_FALSE(file->IsClosed());
            ASSERT_NE(file->GetImage()->m_data, nullptr);
            EXPECT_LT(file->GetImage()->m_valid, 4096u) << "the header alone, after frame " << n;
        }
    }
}

TEST_F(FrameLoading, EncapsulatedDataThatCannotBeWalkedIsRefused) {
    const std::string x = "XXXX", y = "YYYY";
    // Two fragments, none opening a code stream, for three frames.
    ASSERT_TRUE(Open(Put("few.dcm", Encapsulated(3, {}, {x, y}))));
    EXPECT_EQ(Frame(1), 0);
    EXPECT_TRUE(log.Contains("encapsulated pixel data: the fragments cannot be matched to the frames"));
    EXPECT_TRUE(onDemand->m_frameLoaded.empty());

    // An offset table whose length is not a whole number of offsets.
    ASSERT_TRUE(Open(Put("odd.dcm", Encapsulated(1, {}, {x}, true, "123456"))));
    EXPECT_EQ(Frame(1), 0);
    EXPECT_TRUE(log.Contains("encapsulated pixel data: the basic offset table cannot be read"));

    // The last fragment claims more bytes than the file holds.
    DicomBytes claim;
    claim.Item(1000).Raw("ZZ");
    ASSERT_TRUE(Open(Put("cut.dcm", Encapsulated(2, {0, 12}, {x, y}, false) + claim.bytes)));
    EXPECT_EQ(Frame(1), 0);
    EXPECT_EQ(StoredPixelBytes(), x);
    EXPECT_EQ(Frame(2), 0);
    EXPECT_TRUE(log.Contains("frame 2 : fragment hors du fichier")) << ::testing::PrintToString(log.Lines());
}

// Real code streams, with or without an offset table, one fragment per frame or several: the whole-file load
// and the frames loaded on demand in any order both equal the native file's frames.
class FrameLoadingCodec : public CodecTest {
protected:
    ~FrameLoadingCodec() override {
        delete native;
        delete whole;
        delete onDemand;
    }
    DcmData* native = nullptr;
    DcmData* whole = nullptr;
    DcmData* onDemand = nullptr;
};

TEST_F(FrameLoadingCodec, EncapsulatedFramesEqualTheNativeFrames) {
    const NativeImage image = MakeImage(64, 64, 1, 8, 8, 0, 3);
    WriteNative("native.dcm", image);
    ASSERT_NE(
        LoadDicomImage(winpath::FromNative(dir / "native.dcm").c_str(), &native, 1, nullptr, nullptr, 1),
        nullptr);
    for (const char* options : {"+e1", "+e1 -ot", "+e1 -ot +fs 1", "+e1 +fs 1"}) {
        SCOPED_TRACE(options);
        Tool(std::string("dcmcjpeg ") + options + " native.dcm jpeg.dcm");
        const std::string path = winpath::FromNative(dir / "jpeg.dcm");
        ASSERT_NE(LoadDicomImage(path.c_str(), &whole, 1, nullptr, nullptr, 1), nullptr)
            << ::testing::PrintToString(log.Lines());
        cFMM file;
        ASSERT_TRUE(LoadDicomFile(path.c_str(), onDemand, &file, nullptr, nullptr));
        for (int n : {2, 3, 1}) {
            ASSERT_EQ(LoadFrame(*onDemand, n, &file, nullptr, nullptr, 0), 1)
                << ::testing::PrintToString(log.Lines());
            EXPECT_EQ(Block(onDemand, n), Block(native, n)) << "frame " << n << " on demand";
            EXPECT_EQ(Block(whole, n), Block(native, n)) << "frame " << n << " of the whole load";
        }
        EXPECT_TRUE(file.IsClosed());
    }
}
