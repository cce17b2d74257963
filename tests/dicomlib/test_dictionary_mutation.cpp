// The dictionary file sits on the disc, so it is outside input: mutants of a small dictionary, made by a
// fixed-seed mutator, must all load or fail cleanly, and a loaded one must hold only well-formed entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "dicomlib/Dictionary.h"
#include "tests/support/Mutator.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kSeed = "# header\n"
                          "(0008,0018)\tUI\tSOPInstanceUID\t1\tDICOM\n"
                          "(0010,0010)\tPN\tPatientName\t1\tDICOM\n"
                          "(0028,0106)\txs\tSmallestImagePixelValue\t1\tDICOM\n"
                          "(0028,3006)\tlt\tLUTData\t1-n\tDICOM\n"
                          "(6000-60FF,3000)\tox\tOverlayData\t1\tDICOM\n"
                          "(0019,10ab)\tup\tlower\r\n"
                          "(0010,0010)\tLO\tAgain\n"
                          "(7FE0,0010)\tOW\tPixelData\t1\tDICOM\n"
                          "(FFFE,E000)\tUN\tItem\t1\tDICOM\n"
                          "(0010,0020)\tLO\tPatientID\t1\tDICOM\n";

const Mutator::Options kMutations = {std::string("(,)\t\n\r\0FxE\xff", 11), 6, 12, 1200, 8192};

void CheckDictionary(Dictionary& d, const std::string& bytes, bool loaded) {
    ASSERT_EQ(d.IsLoaded(), loaded);
    if (!loaded) {
        ASSERT_EQ(d.GetCount(), 0u);
        ASSERT_EQ(d.GetFirstEntry(), nullptr);
        return;
    }
    std::map<uint32_t, const DictEntry*> first;
    std::size_t count = 0;
    for (const DictEntry* e = d.GetFirstEntry(); e; e = e->m_next) {
        ASSERT_LE(++count, d.GetCount());
        ASSERT_NE(e->m_group, 0xFFFE);
        ASSERT_GE(static_cast<int>(e->m_vr), 0);
        ASSERT_LT(static_cast<int>(e->m_vr), 27);
        ASSERT_LT(std::strlen(e->m_name), sizeof e->m_name);
        first.emplace((uint32_t{e->m_group} << 16) | e->m_element, e);
    }
    ASSERT_EQ(count, d.GetCount());
    ASSERT_LE(count * 11, bytes.size()); // every entry takes a line of at least 11 bytes
    for (const auto& [tag, e] : first) {
        ASSERT_EQ(d.GetVR(e->m_group, e->m_element), e->m_vr);
        ASSERT_EQ(d.GetName(e->m_group, e->m_element), e->m_name);
    }
}

TEST(DictionaryMutation, MutantsLoadOrFailCleanly) {
    TempDir dir;
    dir.MakeCurrent();
    {
        Dictionary seed;
        dir.Write("dicom.dic", kSeed);
        ASSERT_TRUE(seed.Load());
        ASSERT_EQ(seed.GetCount(), 7u);
    }
    constexpr int kMutants = 2000;
    int loaded = 0;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x44494354u + static_cast<uint32_t>(i), kMutations);
        const std::string bytes = mutator.Mutate(kSeed);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");
        dir.Write("dicom.dic", bytes);
        Dictionary d;
        bool ok = d.Load();
        loaded += ok ? 1 : 0;
        CheckDictionary(d, bytes, ok);
        // A look-up never fails, loaded or not.
        VRCode vr = d.GetVR(0x0010, 0x0010);
        ASSERT_TRUE(vr >= 0 && vr < 27);
        ASSERT_NE(d.GetName(0x0010, 0x0000), nullptr);
    }
    // The mutants reach both outcomes, so both paths were exercised.
    EXPECT_GT(loaded, kMutants / 10);
    EXPECT_LT(loaded, kMutants);
}

} // namespace
