// The fragment table walked from the items of encapsulated Pixel Data, and the image description checked as
// a whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/FragmentTable.h"
#include "dicomlib/ImageDescription.h"
#include "dicomlib/ReadContext.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/support/Mutator.h"

namespace {

using End = FragmentTable::End;

// The literals are split because a hex escape swallows every hex digit after it: written in one
// piece, \xD8 followed by AA would be read as a single, far too large character. The same holds
// for the B of kB1 and the C of kC. The sizes matter to the rows below: kA, kB1 and kB2 hold 4
// bytes and kC holds 6.
const std::string kA = "\xFF\xD8"
                       "AA"; // opens a code stream
const std::string kB1 = "\xFF\xD8"
                        "B1";   // opens frame 2
const std::string kB2 = "B2B2"; // continues it
const std::string kC = "\xFF\x4F"
                       "CC"
                       "CC"; // a JPEG 2000 code stream

// The offset table's entries, then the fragments, then what follows them.
std::string Items(const std::vector<uint32_t>& table, const std::vector<std::string>& fragments,
                  const std::string& tail) {
    // The first item is the offset table, and it is written even when there are no entries, as an
    // item of length 0, so the first fragment is not taken for the table. Table entries count from
    // the header of the first fragment's item, and a header takes 8 bytes: with kA, kB1, kB2 and
    // kC the items start at 0, 12, 24 and 36, hence the table {0, 12, 36} for frames opened by kA,
    // kB1 and kC.
    DicomBytes d;
    d.Item(static_cast<uint32_t>(4 * table.size()));
    for (uint32_t offset : table)
        d.U32(offset);
    for (const std::string& f : fragments)
        d.Item(static_cast<uint32_t>(f.size())).Raw(f);
    return d.bytes + tail;
}

const std::string kDelimiter = DicomBytes().SequenceEnd().bytes;

// Holds the end that the walk returned beside the table, which records an end of its own, so that
// a test can compare the two.
struct Walked {
    End end;
    FragmentTable table;
};

// The source lives only as long as this call, while the callers go on using the table. They check
// its positions and lengths against their own copy of the bytes.
Walked WalkBytes(const std::string& bytes, FragmentWalk walk) {
    MemorySource source(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    ReadContext context;
    // Encapsulated Pixel Data belongs to explicit VR transfer syntaxes, so the walk is given a
    // context to match.
    context.implicitVR = false;
    Walked w;
    w.end = WalkFragments(source, context, walk, w.table);
    EXPECT_EQ(source.Tell(), 0u) << "the cursor stays";
    return w;
}

// Reduces the fragments to their lengths so that a row can state them as a plain list. The lengths
// count the value alone, without the 8-byte item header.
std::vector<uint32_t> Lengths(const FragmentTable& t) {
    std::vector<uint32_t> lengths;
    for (const auto& f : t.fragments)
        lengths.push_back(f.length);
    return lengths;
}

} // namespace

// One row per way the items can be laid out or broken: why the walk stops, what it kept, and which fragment
// opens each frame.
TEST(FragmentTable, WalkStopsWhereTheItemsDoAndMatchesFrames) {
    // Here the item has no stated length and is closed by an item end. The row that uses it
    // expects a length of 4, so the closing marker must not be counted as part of the fragment.
    const std::string undefined = DicomBytes().Item().Raw(kA).ItemEnd().bytes;
    // An empty starts list means that no frames could be matched, although fragments may have been
    // kept: kA and kB1 for 3 frames leave two fragments and no starts. When the last item is cut
    // off, the row with a table still gets its starts and the row without one does not. The
    // undefined table length is made by overwriting bytes 4 to 7, the length field of the first
    // item.
    const struct {
        const char* name;
        std::string bytes;
        uint64_t frames;
        bool firstFrameOnly;
        End end;
        std::vector<uint32_t> lengths;
        std::vector<uint32_t> starts;
    } cases[] = {
        {"offset table",
         Items({0, 12, 36}, {kA, kB1, kB2, kC}, kDelimiter),
         3,
         false,
         End::Delimiter,
         {4, 4, 4, 6},
         {0, 1, 3}},
        {"table entry inside a fragment: the code streams say",
         Items({0, 14, 36}, {kA, kB1, kB2, kC}, kDelimiter),
         3,
         false,
         End::Delimiter,
         {4, 4, 4, 6},
         {0, 1, 3}},
        {"table not starting at 0: one fragment per frame",
         Items({12, 24, 36}, {kA, kB1 + kB2, kC}, kDelimiter),
         3,
         false,
         End::Delimiter,
         {4, 8, 6},
         {0, 1, 2}},
        {"empty table, one fragment per frame",
         Items({}, {kA, kB2, kB2}, kDelimiter),
         3,
         false,
         End::Delimiter,
         {4, 4, 4},
         {0, 1, 2}},
        {"empty table, code streams",
         Items({}, {kA, kB1, kB2, kC}, kDelimiter),
         3,
         false,
         End::Delimiter,
         {4, 4, 4, 6},
         {0, 1, 3}},
        {"too few fragments", Items({}, {kA, kB1}, kDelimiter), 3, false, End::Delimiter, {4, 4}, {}},
        {"one frame takes every fragment",
         Items({}, {kA, kB2}, kDelimiter),
         1,
         false,
         End::Delimiter,
         {4, 4},
         {0}},
        {"no delimiter: the source ends them",
         Items({}, {kA, kB1}, ""),
         2,
         false,
         End::SourceEnd,
         {4, 4},
         {0, 1}},
        {"undefined-length fragment",
         Items({}, {}, undefined + kDelimiter),
         1,
         false,
         End::Delimiter,
         {4},
         {0}},
        {"undefined-length fragment never closed",
         Items({}, {}, DicomBytes().Item().Raw(kA).bytes),
         1,
         false,
         End::NeverClosed,
         {},
         {}},
        {"last fragment past the end, table",
         Items({0, 12}, {kA, kB1}, DicomBytes().Item(100).Raw("xx").bytes),
         2,
         false,
         End::Beyond,
         {4, 4},
         {0, 1}},
        {"last fragment past the end, no table",
         Items({}, {kA, kB1}, DicomBytes().Item(100).Raw("xx").bytes),
         2,
         false,
         End::Beyond,
         {4, 4},
         {}},
        {"an element among the items",
         Items({}, {kA}, DicomBytes().Tag(0x0008, 0x0010).U32(0).bytes),
         1,
         false,
         End::NotAnItem,
         {4},
         {0}},
        {"offset table past the end", DicomBytes().Item(16).U32(0).bytes, 1, false, End::TableBeyond, {}, {}},
        {"offset table of undefined length",
         Items({}, {kA}, kDelimiter).replace(4, 4, "\xFF\xFF\xFF\xFF"),
         1,
         false,
         End::BadTable,
         {},
         {}},
        {"first frame, by the table",
         Items({0, 12, 36}, {kA, kB1, kB2, kC}, kDelimiter),
         3,
         true,
         End::FrameLimit,
         {4},
         {0}},
        {"first frame, by the next code stream",
         Items({}, {kA, kB2, kB1, kC}, kDelimiter),
         3,
         true,
         End::FrameLimit,
         {4, 4},
         {0}},
        {"first frame, frame 2 past the end is not needed",
         Items({}, {kA}, DicomBytes().Item(100).Raw(kB1).bytes),
         2,
         true,
         End::FrameLimit,
         {4},
         {0}},
    };
    // In the rows that want the first frame alone, the walk stops at whatever opens frame 2. With
    // kA, kB2, kB1, kC and no table, kB1 begins a code stream, so kA and kB2 are kept and the end
    // is FrameLimit. That also wins over an item that is cut off, as long as its first bytes are
    // there to show a new code stream.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FragmentWalk walk;
        walk.frames = c.frames;
        walk.firstFrameOnly = c.firstFrameOnly;
        const Walked w = WalkBytes(c.bytes, walk);
        EXPECT_EQ(w.end, c.end);
        // The returned end and the recorded one must agree, because FrameFragments has just the
        // table to go by when it decides whether the last frame is complete.
        EXPECT_EQ(w.table.end, c.end);
        EXPECT_EQ(Lengths(w.table), c.lengths);
        EXPECT_EQ(w.table.frameStarts, c.starts);
    }
}

// Where the bytes lie, what the table keeps, where the walk ends, and which frames can be taken whole.
TEST(FragmentTable, FragmentsLieWhereTheirBytesAreAndCutFramesAreRefused) {
    // The table item takes 8 + 8 bytes and the two fragments 12 each, so the third item starts at
    // 16 + 24 = 40. It claims 100 bytes where 2 follow, which ends the walk there.
    const std::string bytes = Items({0, 12}, {kA, kB1}, DicomBytes().Item(100).Raw("xx").bytes);
    FragmentWalk walk;
    walk.frames = 2;
    const Walked w = WalkBytes(bytes, walk);
    ASSERT_EQ(w.table.fragments.size(), 2u);
    // The offset table is kept as bytes, not as entries: two entries of 4 bytes make 8.
    EXPECT_EQ(w.table.offsetTable.size(), 8u);
    // The item offset counts from the first fragment's item header, as the table entries do, so it
    // is 0 for kA and 12 for kB1. The position counts from the start of the source and points past
    // the item header, at the value itself.
    for (const auto& f : w.table.fragments)
        EXPECT_EQ(bytes.substr(f.position, f.length), f.itemOffset == 0 ? kA : kB1);
    EXPECT_EQ(w.table.endPosition, 16u + 24u) << "at the header of the item that does not fit";
    std::size_t first = 0, last = 0;
    EXPECT_TRUE(w.table.FrameFragments(0, first, last));
    EXPECT_EQ(w.table.FrameBytes(0), 4u);
    EXPECT_FALSE(w.table.FrameFragments(1, first, last)) << "the last frame may run into the cut item";
    EXPECT_EQ(w.table.FrameBytes(1), 0u);
    // There are two frames, numbered from 0, so index 2 is out of range and is refused instead of
    // being read past the end of the starts.
    EXPECT_FALSE(w.table.FrameFragments(2, first, last));

    // The same two fragments closed by a delimiter: the last frame can now be taken whole, which
    // shows that the refusal above came from the cut item and not from the frame being the last.
    const std::string whole = Items({}, {kA, kB1}, kDelimiter);
    const Walked complete = WalkBytes(whole, walk);
    EXPECT_EQ(complete.table.endPosition, whole.size()) << "past the delimiter";
    EXPECT_EQ(complete.table.FrameBytes(1), 4u);
}

// A memory image still loading: a walk that needs bytes not there yet says how far it must reach.
TEST(FragmentTable, BytesNotLoadedYetMarkTheContextShort) {
    // The items take 8 + 12 + 12 bytes and the delimiter 8, so 40 in all. Leaving out 10 gives a
    // source of 30 bytes: the second fragment's header ends at 28, but its value needs to reach
    // 32.
    const std::string bytes = Items({}, {kA, kB1}, kDelimiter);
    struct Growing : MemorySource {
        using MemorySource::MemorySource;
        // Says that more bytes may still come. The end is Beyond, as for a truncated image, so a
        // caller has to look at shortOfBytes to tell waiting for more from giving up.
        bool IsComplete() const override { return false; }
    } source(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size() - 10);
    ReadContext context;
    FragmentTable table;
    EXPECT_EQ(WalkFragments(source, context, FragmentWalk{}, table), End::Beyond);
    EXPECT_TRUE(context.shortOfBytes);
    EXPECT_EQ(context.wantedEnd, bytes.size() - 8) << "the second fragment's bytes";
}

// The high bit may lie anywhere from stored - 1 up to allocated - 1: with 12 bits stored of 16, 11
// and 15 pass while 10 and 16 fail. With 12 stored of 8 both fields are out of range, and the
// fault expected is that of the stored bits.
TEST(ImageDescription, CheckedAsAWhole) {
    const struct {
        const char* name;
        WORD rows, columns, samples, allocated;
        int stored, high; // -1: absent
        ImageDescription::Fault fault;
    } cases[] = {
        {"12 of 16 bits", 512, 512, 1, 16, 12, 11, ImageDescription::kNone},
        {"stored bits high in the word", 512, 512, 1, 16, 12, 15, ImageDescription::kNone},
        {"no bits stored nor high bit", 4, 4, 3, 8, -1, -1, ImageDescription::kNone},
        {"more bits stored than allocated", 4, 4, 1, 8, 12, 11, ImageDescription::kBitsStored},
        {"no bits stored", 4, 4, 1, 16, 0, 15, ImageDescription::kBitsStored},
        {"high bit beyond the allocation", 4, 4, 1, 16, 12, 16, ImageDescription::kHighBit},
        {"high bit below the stored bits", 4, 4, 1, 16, 12, 10, ImageDescription::kHighBit},
        {"a frame beyond 32-bit stores", 65535, 65535, 3, 16, 16, 15, ImageDescription::kSize},
        {"the largest 8-bit grey frame", 65535, 32767, 1, 8, 8, 7, ImageDescription::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDescription d;
        d.rows = c.rows;
        d.columns = c.columns;
        d.samples = c.samples;
        d.bitsAllocated = c.allocated;
        d.hasBitsAllocated = true;
        // An absent field and a field holding 0 are different cases. A stored value of -1 clears
        // the flag and passes, whereas 0 with the flag set is a fault, so the flag has to be set
        // apart from the number.
        d.hasBitsStored = c.stored >= 0;
        d.bitsStored = static_cast<WORD>(c.stored >= 0 ? c.stored : 0);
        d.hasHighBit = c.high >= 0;
        d.highBit = static_cast<WORD>(c.high >= 0 ? c.high : 0);
        EXPECT_EQ(d.Check(), c.fault);
    }
}

// A size that is too large comes back as 0, so callers must test for it before they allocate. One
// 512 x 512 frame of 2 bytes takes 524,288 bytes and 300 of them 157,286,400. For 5000 frames the
// product is 2,621,440,000, which an unsigned 32-bit number could still hold, yet it is refused.
TEST(ImageDescription, SizesAreCheckedIn64Bits) {
    ImageDescription d;
    d.rows = d.columns = 65535;
    d.samples = 65535;
    EXPECT_EQ(d.FrameBytes(2), 0u) << "beyond 32-bit stores";
    d.rows = d.columns = 512;
    d.samples = 1;
    EXPECT_EQ(d.FrameBytes(2), 512u * 512u * 2u);
    EXPECT_EQ(d.ImageBytes(2, 300), 512u * 512u * 2u * 300u);
    EXPECT_EQ(d.ImageBytes(2, 5000), 0u) << "2.6 GB of frames";
    EXPECT_EQ(d.ImageBytes(2, UINT64_MAX), 0u) << "the product wraps";
}

// Damaged items (fixed seeds, bounded count): whatever the walk keeps lies within the bytes there, and the
// frames it gives are whole runs of those fragments.
TEST(FragmentTable, MutantsKeepOnlyFragmentsThatAreThere) {
    // The three layouts cover frames found by the table, frames found by code streams, and a
    // fragment of undefined length followed by one of known length.
    const std::string seeds[] = {
        Items({0, 12, 36}, {kA, kB1, kB2, kC}, kDelimiter),
        Items({}, {kA, kB1, kB2, kC}, kDelimiter),
        Items({}, {}, DicomBytes().Item().Raw(kA).ItemEnd().Item(4).Raw(kB1).bytes + kDelimiter),
    };
    Mutator::Options options;
    // The length 9 is needed because the third byte is zero: without it the string would end after
    // two bytes. The bytes are those of item tags and of the code stream openings.
    options.interesting = std::string("\xFE\xFF\x00\xE0\xDD\x0D\xD8\x4F\xFF", 9);
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        const std::string& original = seeds[seed % 3];
        Mutator mutator(seed, options);
        const std::string bytes = mutator.Mutate(original);
        for (bool firstFrameOnly : {false, true}) {
            FragmentWalk walk;
            // The layout follows the seed modulo 3 and the frame count the seed modulo 4, so the
            // 12 pairings of a layout with 1 to 4 frames come up 250 times each over the 3000
            // seeds.
            walk.frames = 1 + seed % 4;
            walk.firstFrameOnly = firstFrameOnly;
            const Walked w = WalkBytes(bytes, walk);
            ASSERT_LE(w.table.endPosition, bytes.size()) << "seed " << seed;
            for (const auto& f : w.table.fragments)
                ASSERT_LE(f.position + f.length, bytes.size()) << "seed " << seed;
            // Starts are indices into the fragments and must rise strictly, otherwise a frame
            // would be empty or two frames would share a fragment.
            for (std::size_t k = 0; k < w.table.frameStarts.size(); ++k) {
                ASSERT_LT(w.table.frameStarts[k], w.table.fragments.size()) << "seed " << seed;
                if (k > 0) {
                    ASSERT_GT(w.table.frameStarts[k], w.table.frameStarts[k - 1]) << "seed " << seed;
                }
            }
            // Asked for all frames, the walk gives one start per frame or none at all, never a
            // partial list. The first-frame walk is left out because it gives a single start
            // however many frames are declared.
            if (!firstFrameOnly && !w.table.frameStarts.empty()) {
                ASSERT_EQ(w.table.frameStarts.size(), walk.frames) << "seed " << seed;
            }
        }
    }
}
