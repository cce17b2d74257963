// Language files are outside input: mutants of a few small files, made by a fixed-seed mutator, must all
// load without a fault, give entries within the line bound, and read the same from a file as from memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "tests/support/Mutator.h"
#include "tests/support/TempDir.h"

namespace {

const std::vector<std::string> kSeeds = {
    "MsgA#Bonjour\nMsgB#Deux lignes\\nici\nMsgC#a#b#c\n",
    "MsgA#Hello\r\nMsgB#Two\\nlines\r\n\r\nnohash\r\nMsgC#end",
    "k\xe9#\xe9t\xe9 \x80 \x9c\n#\n#\n##\n" + std::string(520, 'y') + "\n",
    std::string("a#\0b\nc#d\r\re\n\\n#\\n", 17),
    "",
};

const Mutator::Options kMutations = {std::string("#\n\r\0\\n\xe9\xff", 8), 8, 8, 600, 4096};

void CheckTable(const CLangFile& t, std::size_t inputSize) {
    ASSERT_LE(t.GetCount(), CLangFile::kMaxEntries);
    ASSERT_LE(t.GetCount(), inputSize); // every entry takes at least one byte of the file
    std::size_t total = 0;
    for (std::size_t i = 0; i < t.GetCount(); ++i) {
        std::string_view key = t.GetKeyAt(i).view(), text = t.GetTextAt(i).view();
        total += key.size() + text.size();
        ASSERT_LE(key.size() + text.size(), CLangFile::kMaxLineChars);
        ASSERT_EQ(key.find_first_of(std::string_view("#\n\0", 3)), std::string_view::npos);
        ASSERT_EQ(text.find_first_of(std::string_view("\n\0", 2)), std::string_view::npos);
        // The lookup gives the first entry of that key.
        std::size_t first = 0;
        while (t.GetKeyAt(first).view() != key)
            ++first;
        ASSERT_EQ(t.GetText(t.GetKeyAt(i)).view(), t.GetTextAt(first).view());
    }
    ASSERT_LE(total, inputSize);
}

TEST(CLangFileMutation, MutantsLoadWithinBounds) {
    TempDir dir;
    dir.MakeCurrent();
    unsetenv("KXCD");
    constexpr int kMutants = 2000;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x4C414E47u + static_cast<uint32_t>(i), kMutations);
        const std::string bytes = mutator.Mutate(kSeeds[static_cast<std::size_t>(i) % kSeeds.size()]);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");
        dir.Write("Mutant.lang", bytes);
        CLangFile fromFile, fromMemory;
        ASSERT_EQ(fromFile.Load("mutant.LANG"), 1);
        ASSERT_EQ(fromMemory.LoadFromMemory(bytes.data(), bytes.size()), 1);
        CheckTable(fromFile, bytes.size());
        ASSERT_EQ(fromFile.GetCount(), fromMemory.GetCount());
        for (std::size_t e = 0; e < fromFile.GetCount(); ++e) {
            ASSERT_EQ(fromFile.GetKeyAt(e).view(), fromMemory.GetKeyAt(e).view());
            ASSERT_EQ(fromFile.GetTextAt(e).view(), fromMemory.GetTextAt(e).view());
        }
    }
}

} // namespace
