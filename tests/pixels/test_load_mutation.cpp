// Damaged image files, as a bad disc gives them: mutants (fixed seeds, bounded count) of small native,
// palette, planar colour and encapsulated multi-frame files, each loaded whole and frame by frame. Every load
// either gives frames the dataset can hold or fails cleanly; run under the sanitizers, none reads or writes
// out of bounds, and no table is sized by a count the file cannot hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/FrameCountSeeds.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/Mutator.h"

namespace {

// Gives a 3 x 4 signed 16-bit run: 48 values make exactly 4 frames of 12 samples. With slope 2 and
// intercept -10 the stored extremes -800 and 939 become -1610 and 1868, still within 16 bits.
std::string NativeSeed() {
    ImageShape s;
    s.rows = 3;
    s.columns = 4;
    s.bits = 16;
    s.representation = 1;
    s.frames = 4;
    std::vector<int> values;
    for (int i = 0; i < 48; ++i)
        values.push_back(i * 37 - 800);
    s.pixels = Words16(values);
    s.after = [](DicomBytes& d) {
        d.Text(0x0028, 0x1052, "DS", "-10").Text(0x0028, 0x1053, "DS", "2");
        // Viewing mode SUB with an AVG_SUB item sends frames 2 to 4 through subtraction of frame 1
        // when they are displayed, so mutants can damage the mask and range numbers too.
        d.Text(0x0028, 0x1090, "CS", "SUB");
        DicomBytes item;
        item.Text(0x0028, 0x6101, "CS", "AVG_SUB").Element(0x0028, 0x6102, "US", Words16({2, 4}));
        item.Element(0x0028, 0x6110, "US", Words16({1}));
        // The item is filled before the sequence takes it, and the sequence before the dataset
        // does, because a defined length is known only once the content is complete.
        DicomBytes sequence;
        sequence.DefinedItem(item);
        d.DefinedSequence(0x0028, 0x6100, sequence);
    };
    return ImageFile(s);
}

// Eight 16-bit indices make two 2 x 2 frames, the second reversed. Each index from 0 to 3 has its
// own entry in the 4-entry tables, so the whole seed stays inside them and only a mutation leads
// outside.
std::string PaletteSeed() {
    ImageShape s;
    s.photometric = "PALETTE COLOR";
    s.bits = 16;
    s.frames = 2;
    s.pixels = Words16({0, 1, 2, 3, 3, 2, 1, 0});
    s.after = [](DicomBytes& d) {
        for (WORD e : {0x1101, 0x1102, 0x1103})
            d.Element(0x0028, e, "US", Words16({4, 0, 16}));
        for (WORD e : {0x1201, 0x1202, 0x1203})
            d.Element(0x0028, e, "OW", Words16({0x1000, 0x2000, 0x3000, 0x4000}));
    };
    return ImageFile(s);
}

// The 24 bytes are 2 frames x 3 planes x 4 pixels. Values above 127 keep their bit pattern through
// the cast: 130 is stored as 0x82.
std::string PlanarSeed() {
    ImageShape s;
    s.samples = 3;
    s.photometric = "YBR_FULL";
    s.planar = 1;
    s.frames = 2;
    for (int i = 0; i < 24; ++i)
        s.pixels += static_cast<char>(i * 10);
    return ImageFile(s);
}

// Three frames of one fragment each, with or without offsets to find them by. The fragments open
// like JPEG but hold only filler letters, so this seed exercises the search for frames and the
// decoder's failure path.
std::string EncapsulatedSeed(bool table) {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2").Text(0x0028, 0x0008, "IS", "3");
    d.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2).Us(0x0028, 0x0100, 8).Us(0x0028, 0x0101, 8);
    d.Us(0x0028, 0x0102, 7).Us(0x0028, 0x0103, 0);
    d.Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined);
    // Offsets count from the first fragment's item header, and each header takes 8 bytes: 0, then
    // 8 + 4 = 12, then 12 + 8 + 8 = 28. Changing a fragment's length means changing the offsets
    // after it.
    if (table)
        d.Item(12).U32(0).U32(12).U32(28);
    else
        d.Item(0);
    // The literals are split because a hex escape takes every hex digit that follows, and A, B and
    // C are hex digits.
    d.Item(4)
        .Raw("\xFF\xD8"
             "AA")
        .Item(8)
        .Raw("\xFF\xD8"
             "BBBBBB")
        .Item(6)
        .Raw("\xFF\xD8"
             "CCCC")
        .SequenceEnd();
    return DicomBytes::Part10(d.bytes, "1.2.840.10008.1.2.4.70");
}

} // namespace

class LoadMutation : public LoadTest {};

TEST_F(LoadMutation, EveryMutantLoadsWithinItsFramesOrFailsCleanly) {
    const struct {
        const char* name;
        std::string seed;
    } seeds[] = {
        {"native run with mask subtraction", NativeSeed()},
        {"palette run", PaletteSeed()},
        {"planar YBR_FULL run", PlanarSeed()},
        {"encapsulated run with offset table", EncapsulatedSeed(true)},
        {"encapsulated run without offset table", EncapsulatedSeed(false)},
        {"no frame count over whole frames", framecountseeds::File(nullptr, 12)},
        {"a frame count with trailing text", framecountseeds::File("3abc", 12)},
        {"a frame count beyond the frames held", framecountseeds::File("40", 120)},
        {"an RT dose whose frame count has a letter", framecountseeds::File("1A", 240, 32)},
        {"a last frame one byte short", framecountseeds::File("2", 15, 16)},
    };
    Mutator::Options options;
    // The explicit length, 13 bytes and 10 digits, is needed because the first byte is zero and
    // would otherwise end the string at once.
    options.interesting = std::string("\x00\x01\x02\x03\x08\x10\x28\x7F\xE0\xFE\xFF\xDD\x0D"
                                      "0123456789",
                                      23);
    options.maxOps = 2;
    // One mutator serves all the seeds in turn, so reordering them or changing the number of
    // rounds can change the mutants that later seeds get.
    Mutator mutator(20240612, options);
    int loadedWhole = 0, framesOnDemand = 0;
    for (const auto& s : seeds) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 150; ++i) {
            const std::string path = Put("mutant.dcm", mutator.Mutate(s.seed));
            if (BYTE* first = Load(path)) {
                ++loadedWhole;
                ASSERT_EQ(first, PixelsOf(*slot).StoredFrames().GetFrame(1));
                ASSERT_LE(PixelsOf(*slot).StoredFrames().GetCount(),
                          static_cast<uint32_t>(slot->GetNumberOfFrames()));
                // The returned buffer is not checked: the call is made for the reads it does on a
                // damaged dataset.
                for (int f = 1; f <= static_cast<int>(PixelsOf(*slot).StoredFrames().GetCount()); ++f)
                    PixelsOf(*slot).GetDisplayBuffer(f, 1, 0, 0, 0);
            }
            DcmData* onDemand = nullptr;
            // The open file is passed to every LoadFrame below, so it has to outlive the loop over
            // the frames.
            auto file = std::make_unique<cFMM>();
            if (LoadDicomFile(path.c_str(), onDemand, file.get(), nullptr, nullptr)) {
                const int frames = onDemand->GetNumberOfFrames();
                // The last frame comes first, before any earlier one has been read, and the two
                // numbers outside the run come at the end. With 3 frames the order is 3, 1, 2, 3,
                // 4, 0, so frame 3 is also asked for twice.
                for (int f : {frames, 1, 2, 3, frames + 1, 0}) {
                    const int result = LoadFrame(*onDemand, f, file.get(), nullptr, nullptr, 0);
                    ASSERT_TRUE(result == 0 || result == 1 || result == 4) << result;
                    if (result == 1) {
                        ++framesOnDemand;
                        ASSERT_NE(PixelsOf(*onDemand).StoredFrames().GetFrame(f), nullptr);
                        PixelsOf(*onDemand).GetDisplayBuffer(f, 1, 0, 0, 0);
                    }
                    // A result of 4 ends the requests for this file, while 0 lets the next frame
                    // be tried.
                    if (result == 4)
                        break;
                }
                ASSERT_LE(onDemand->m_frameLoaded.size(), static_cast<std::size_t>(frames));
            }
            Forget(onDemand);
        }
    }
    // The mutants are mostly still images: the loads are really exercised, not refused at the door.
    EXPECT_GT(loadedWhole, 30);
    // This counts frames, not files: one mutant can add up to six.
    EXPECT_GT(framesOnDemand, 100);
}
