// Corrupt code streams, as a damaged disc gives them: mutants of JPEG and JPEG 2000 code streams (fixed
// seeds, bounded count) each decode to a frame of exactly the dataset's size or fail with a log line; run
// under the sanitizers, none reads or writes out of bounds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pixels/JDecode.h"
#include "pixels/JEncode.h"
#include "tests/pixels/CodecFixture.h"
#include "tests/support/Mutator.h"

namespace {

using namespace codecdata;

struct MutationCase {
    const char* name;
    const char* option; // dcmcjpeg's process, or null for our JPEG 2000 encoder
    const char* uid;
    NativeImage image;
};

void PrintTo(const MutationCase& c, std::ostream* os) {
    *os << c.name;
}

class CodecMutation : public CodecTest, public ::testing::WithParamInterface<MutationCase> {
protected:
    // The seed file: one frame in one fragment.
    void MakeSeed() {
        const MutationCase& c = GetParam();
        WriteNative("native.dcm", c.image);
        if (c.option) {
            Tool(std::string("dcmcjpeg ") + c.option + " native.dcm seed.dcm");
            return;
        }
        DcmData data;
        Load(data, "native.dcm");
        data.m_dstSyntax.SetFromUID(c.uid);
        ASSERT_EQ(JEncode().Encode(&data), 1);
        WriteEncoded("seed.dcm", data, c.uid);
    }
};

TEST_P(CodecMutation, EveryMutantDecodesWholeOrFailsCleanly) {
    ASSERT_NO_FATAL_FAILURE(MakeSeed());
    std::string seed;
    {
        DcmData data;
        Load(data, "seed.dcm");
        std::vector<FragmentRef> fragments;
        ASSERT_TRUE(ListFragments(data, *data.GetOrgPixelMemory(), fragments));
        ASSERT_EQ(fragments.size(), 1u);
        std::vector<BYTE> bytes;
        ASSERT_TRUE(ReadFragmentBytes(*data.GetOrgPixelMemory(), fragments[0], bytes));
        seed.assign(bytes.begin(), bytes.end());
    }
    // Marker bytes of both code stream kinds: SOI, SOF, DHT, SOS, EOI; SOC, SIZ, COD, QCD, SOT, SOD.
    Mutator::Options options;
    options.interesting = std::string("\xFF\xD8\xC0\xC3\xC4\xDA\xD9\x4F\x51\x52\x5C\x90\x93\x00", 14);
    Mutator mutator(20240611, options);
    int decoded = 0, failed = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string mutant = mutator.Mutate(seed);
        DcmData data;
        Load(data, "seed.dcm");
        CMemory* stored = data.GetOrgPixelMemory();
        ASSERT_TRUE(stored->AllocMemory(static_cast<uint32_t>(mutant.size())));
        ASSERT_TRUE(stored->Write(mutant.data(), static_cast<uint32_t>(mutant.size())));
        IOD* fragment = data.FindElt(0x7FE0, 0x0010)->m_fragments->m_next;
        fragment->m_fragmentOffset = 0;
        fragment->m_fragmentLength = static_cast<int32_t>(mutant.size());
        const std::size_t before = log.Lines().size();
        if (JDecode().Decode(&data) == 1) {
            ++decoded;
            // Whatever was decoded has the size of the image as it now stands.
            const CodecImageInfo info = ReadCodecImageInfo(data);
            const uint64_t frame = info.FrameBytes(info.BytesPerSample());
            EXPECT_EQ(data.GetDstPixelMemory()->GetLength(), frame + (frame & 1)) << "mutant " << i;
        } else {
            ++failed;
            EXPECT_GT(log.Lines().size(), before) << "mutant " << i << " failed without a log line";
        }
    }
    // The failure paths were exercised, not only the seed's.
    EXPECT_GT(failed, 0);
    RecordProperty("decoded", decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, CodecMutation,
    ::testing::Values(MutationCase{"jpeg_lossless_12bit", "+el", "", MakeImage(24, 24, 1, 16, 12)},
                      MutationCase{"jpeg_baseline_rgb", "+eb", "", MakeImage(16, 24, 3, 8, 8)},
                      MutationCase{"jpeg_extended_12bit", "+ee", "", MakeImage(24, 16, 1, 16, 12)},
                      MutationCase{"jpeg_progressive_8bit", "+ep", "", MakeImage(24, 16, 1, 8, 8)},
                      MutationCase{"j2k_lossless_12bit_signed", nullptr, "1.2.840.10008.1.2.4.90",
                                   MakeImage(24, 24, 1, 16, 12, 1)},
                      MutationCase{"j2k_lossy_rgb", nullptr, "1.2.840.10008.1.2.4.91",
                                   MakeImage(24, 16, 3, 8, 8)}),
    [](const ::testing::TestParamInfo<MutationCase>& info) { return info.param.name; });

} // namespace
