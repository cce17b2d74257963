// Whatever the reader takes whole from outside input, the writer writes so that it reads back the same:
// mutants of the seed files (fixed seeds) that read with every byte accounted for are written in their own
// syntax and read again, giving the same elements and pixels, and written again, the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"
#include "tests/support/Mutator.h"
#include "tests/support/BuildPath.h"

namespace {

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    const std::filesystem::path folder =
        std::filesystem::path(GALDRIC_SOURCE_DIR) / "tests" / "fixtures" / "reader";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        seeds.push_back(ReaderTest::ReadAll(entry.path()));
    EXPECT_GE(seeds.size(), 8u) << folder;
    return seeds;
}

std::vector<std::string> Comparable(const std::vector<std::string>& listing) {
    std::vector<std::string> out;
    for (const std::string& line : listing)
        if (line.compare(5, 6, ",0000)") != 0)
            out.push_back(written::WithoutSequenceLengths(line));
    return out;
}

const Mutator::Options kMutations = {std::string("\xFE\xFF\x00\xE0\x0D\xDD\x7F\x10\x02\x28"
                                                 "DICMSQOBOWUNULUS",
                                                 26),
                                     3, 16, 64, 4096};

TEST_F(ReaderTest, MutantsReadWholeAreWrittenSoThatTheyReadBackTheSame) {
    const std::vector<std::string> seeds = Seeds();
    constexpr int kMutants = 3000;
    int written = 0;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x57524954u + static_cast<uint32_t>(i), kMutations);
        const std::string bytes = mutator.Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()]);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");
        DcmData data;
        if (ReadMemory(data, bytes) != 1 || data.m_unreadBytes != 0)
            continue;
        const std::string out = written::Write(data);
        if (out.empty())
            continue; // refused, and logged: never a stream that reads differently
        ++written;
        DcmData back;
        ASSERT_EQ(ReadMemory(back, out), 1);
        EXPECT_EQ(back.m_unreadBytes, 0);
        EXPECT_EQ(Comparable(Listing(back)), Comparable(Listing(data)));
        EXPECT_TRUE(Stored(back) == Stored(data));
        EXPECT_TRUE(written::Write(back) == out);
    }
    // Most mutants are refused by the reader; enough are written for the property to mean something.
    EXPECT_GT(written, 100);
}

} // namespace
