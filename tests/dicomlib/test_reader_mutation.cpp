// DICOM files are outside input: mutants of the seed files (truncated, flipped, spliced, by a fixed-seed
// mutator) must all be read to a clean status, with a sound element list and pixel stores no larger than
// the input, in every form of reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/FrameCountSeeds.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/support/BuildPath.h"
#include "tests/support/Mutator.h"

namespace {

// The committed seed files (tests/fixtures/reader, written by make_reader_corpus.sh), and a few written
// here for what the tools never write: odd sequences, fragments, frame counts that cannot be true.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    const std::filesystem::path folder =
        std::filesystem::path(GALDRIC_SOURCE_DIR) / "tests" / "fixtures" / "reader";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        seeds.push_back(ReaderTest::ReadAll(entry.path()));
    EXPECT_GE(seeds.size(), 8u) << folder;

    DicomBytes implicitItem(DicomBytes::ImplicitLE);
    implicitItem.Element(0x0008, 0x1150, "UI", std::string("1.2.3\0", 6));
    DicomBytes items;
    items.Item(static_cast<uint32_t>(implicitItem.bytes.size())).Raw(implicitItem.bytes);
    DicomBytes odd;
    odd.Header(0x0008, 0x1140, "SQ", static_cast<uint32_t>(items.bytes.size())).Raw(items.bytes);
    odd.Header(0x0009, 0x1010, "UN", DicomBytes::kUndefined)
        .Raw(DicomBytes(DicomBytes::ImplicitLE)
                 .Item()
                 .Element(0x0010, 0x0010, "PN", "AB")
                 .ItemEnd()
                 .SequenceEnd()
                 .bytes);
    odd.Image(2, 2, 8, 1, "abcd");
    seeds.push_back(DicomBytes::Part10(odd.bytes, "1.2.840.10008.1.2.1"));

    DicomBytes fragments;
    fragments.Text(0x0008, 0x0016, "UI", "1.2.3", '\0').Text(0x0008, 0x0018, "UI", "1.2.4", '\0');
    fragments.Us(0x0028, 0x0002, 1)
        .Text(0x0028, 0x0008, "IS", "2")
        .Us(0x0028, 0x0010, 2)
        .Us(0x0028, 0x0011, 2);
    fragments.Us(0x0028, 0x0100, 8).Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined);
    fragments.Item(8).U32(0).U32(20).Item(4).Raw("\xFF\xD8\x01\x02").Item(4).Raw("\x03\x04\xFF\xD9");
    fragments.Item().Raw("\xFF\xD8\x05\x06").ItemEnd().SequenceEnd();
    seeds.push_back(DicomBytes::Part10(fragments.bytes, "1.2.840.10008.1.2.4.70"));
    for (std::string& file : framecountseeds::Files())
        seeds.push_back(std::move(file));
    return seeds;
}

// What a read leaves must hold together, whatever the input.
void CheckDataset(const DcmData& data, int status, std::size_t inputSize) {
    const IOD* previous = nullptr;
    for (const IOD* e = data.GetFirstElt(); e; previous = e, e = e->m_next)
        ASSERT_EQ(e->m_prev, previous);
    ASSERT_EQ(data.GetLastElt(), previous);
    if (status != 1)
        return;
    const CMemory* store = data.GetOrgPixelMemory();
    if (!store)
        return;
    ASSERT_LE(store->GetLength(), inputSize + 1);
    if (const IOD* pixels = data.FindElt(0x7FE0, 0x0010)) {
        for (const IOD* f = pixels->m_fragments ? pixels->m_fragments->m_next : nullptr; f; f = f->m_next) {
            ASSERT_GE(f->m_fragmentOffset, 0);
            ASSERT_GE(f->m_fragmentLength, 0);
            ASSERT_LE(static_cast<uint64_t>(f->m_fragmentOffset) + static_cast<uint64_t>(f->m_fragmentLength),
                      store->GetLength());
        }
    }
}

const Mutator::Options kMutations = {std::string("\xFE\xFF\x00\xE0\x0D\xDD\x7F\x10\x02\x28"
                                                 "DICMSQOBOWUNULUS",
                                                 26),
                                     3, 16, 64, 4096};

TEST_F(ReaderTest, MutantsReadToACleanStatusInEveryForm) {
    const std::vector<std::string> seeds = Seeds();
    constexpr int kMutants = 12000;
    // Files cost more to read: every seventh mutant also goes through the file forms and the header reader.
    constexpr int kFileEvery = 7;
    for (int i = 0; i < kMutants; ++i) {
        Mutator mutator(0x44434D31u + static_cast<uint32_t>(i), kMutations);
        std::string bytes = seeds[static_cast<std::size_t>(i) % seeds.size()];
        if (i % 5 == 4) { // splice: the head of one seed on the tail of another
            const std::string& other = seeds[mutator.Next(seeds.size())];
            bytes = bytes.substr(0, mutator.Next(bytes.size() + 1)) +
                    other.substr(mutator.Next(other.size() + 1));
        }
        bytes = mutator.Mutate(bytes);
        SCOPED_TRACE(testing::Message() << "mutant " << i << ", " << bytes.size() << " bytes");

        DcmData fromMemory;
        const int status = ReadMemory(fromMemory, bytes, true, i % 2 == 1);
        ASSERT_TRUE(status == 0 || status == 1);
        CheckDataset(fromMemory, status, bytes.size());
        if (i % kFileEvery != 0)
            continue;

        const std::string path = Put("mutant.dcm", bytes);
        for (Form form : {File, FirstFrame, FileFirstFrame}) {
            DcmData data;
            const int loaded = Load(data, path, form);
            ASSERT_TRUE(loaded == 0 || loaded == 1) << FormName(form);
            CheckDataset(data, loaded, bytes.size());
        }
        DcmData* header = nullptr;
        cFMM file;
        LoadDicomFile(path.c_str(), header, &file, nullptr, nullptr);
        ASSERT_NE(header, nullptr);
        CheckDataset(*header, 0, bytes.size());
        delete header;
    }
}

} // namespace
