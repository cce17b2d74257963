/*
 * Checks CMemory, a byte store held in a memory block or in a temporary file, and how alike its
 * two modes behave. Use goes in a fixed order, which Fill follows: name and mode, allocation, then
 * writes; Bytes reads everything back for comparison. The length serves as the write position, and
 * reads move a position of their own. Other tests cover the names and lifetime of temporary files
 * and who frees the block. The name counter is shared by all stores, so tests expecting an exact
 * name set it beforehand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/CMemory.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kShortRead =
    "vous voulez lire plus de ce que le buffer contient !! je vais vous lire ce qui reste !!! CMemory::Read";
// The c is written as an escape too, because it is a hexadecimal digit and would otherwise be
// taken into the escape before it.
const char* const kNoRoom =
    "fatal error : m\xe9moire insuffisante pour \xe9\x63rire CMemory::Write en mode memory";
const char* const kSwapWarning =
    "warning : vous avez demand\xe9 a swaper plus de bytes de ce qui existe exactement";
const char* const kSwapBox =
    "warning : vous avez demand\xe9 \xe0 swaper plus de bytes de ce qui existe exactement";

std::vector<std::string> gBoxes;
int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    gBoxes.push_back(std::string(text) + "|" + caption + "|" + std::to_string(type));
    return IDOK;
}

// Leaves the read position at the end, so a test has to look at that position before calling this.
std::string Bytes(CMemory& m) {
    std::string out(m.GetLength(), '\0');
    m.SeekRead(0, 0);
    m.Read(out.data(), m.GetLength());
    return out;
}

// Temporary files go to "..\DATA\TEMP" from the current folder, so the test runs one folder down.
class CMemoryTest : public ::testing::Test {
protected:
    // Writing .keep brings PELLIX into being before it becomes current. From there ..\DATA\TEMP is
    // dir/DATA/TEMP, which is where TempFiles looks.
    CMemoryTest() {
        dir.RelocatePlatformFolders();
        dir.Write("PELLIX/.keep", "");
        dir.MakeCurrent();
        std::filesystem::current_path(dir / "PELLIX");
    }
    // A store in the given mode holding `content`.
    void Fill(CMemory& m, bool file, const std::string& content, uint32_t capacity = 0) {
        // The mode has to be set before the allocation, which sets up either a block or a file. A
        // capacity above the content leaves room for later appends in memory mode. A failed ASSERT
        // ends this helper alone, and the calling test goes on.
        m.SetName(file ? "store" : nullptr, file ? 1 : 0);
        ASSERT_EQ(m.AllocMemory(capacity ? capacity : static_cast<uint32_t>(content.size())), 1);
        ASSERT_EQ(m.Write(content.data(), static_cast<uint32_t>(content.size())), 1);
    }
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        // A folder not created yet gives an empty list instead of an exception. The order of
        // entries is unspecified, so callers compare a single name or a count.
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(dir / "DATA/TEMP", ec))
            names.push_back(e.path().filename().string());
        return names;
    }
    TempDir dir;
    LogCapture log;
};

class CMemoryBothModes : public CMemoryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CMemoryBothModes, ReadPastTheLengthCopiesWhatIsLeftAndFails) {
    CMemory m;
    Fill(m, GetParam(), "0123456789");
    ASSERT_EQ(m.SeekRead(6, 0), 1);
    char out[10] = {};
    // 4 of the 10 bytes are left: they are copied and the position moves to 10, so a result of 0
    // does not mean that nothing was read.
    EXPECT_EQ(m.Read(out, 10), 0);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(m.GetReadPosition(), 10u);
    EXPECT_TRUE(log.Contains(kShortRead));
    // At the end: a nonzero request fails, a zero one succeeds.
    EXPECT_EQ(m.Read(out, 1), 0);
    EXPECT_EQ(m.Read(out, 0), 1);
    EXPECT_EQ(m.GetReadPosition(), 10u);
}

TEST_P(CMemoryBothModes, SwapBytesSwapsWholeWordsWithinWhatExists) {
    struct Case {
        uint32_t count;
        const char* expected;
        bool warns;
    } cases[] = {
        {7, "1032546", false}, // the odd last byte stays
        {0, "0123456", false},
        {100, "1032546", true}, // bounded by the 7 bytes there, then made even
    };
    // The presenter outlives this test, so the old one is put back at the end. The body has no
    // ASSERT of its own, so a failed check still gets there.
    const platform::MessageBoxPresenter previous = platform::SetMessageBoxPresenter(&RecordBox);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CMemory m;
        Fill(m, GetParam(), "0123456");
        std::size_t before = log.Lines().size();
        gBoxes.clear();
        EXPECT_EQ(m.SwapBytes(c.count), 1);
        EXPECT_EQ(Bytes(m), c.expected);
        EXPECT_EQ(log.Lines().size() > before && log.Lines().back() == kSwapWarning, c.warns);
        // The box says it too, with its own accent.
        EXPECT_EQ(gBoxes, c.warns ? std::vector<std::string>{std::string(kSwapBox) + "|Error|0"}
                                  : std::vector<std::string>{});
    }
    platform::SetMessageBoxPresenter(previous);
}

TEST_P(CMemoryBothModes, WriteFromFileAppendsTheWholeOtherStore) {
    CMemory source;
    Fill(source, GetParam(), "abcdef");
    char skip[2];
    ASSERT_EQ(source.Read(skip, 2), 1); // the copy ignores the other's read position
    for (bool file : {false, true}) {
        CMemory target;
        // 2 + 6 fills the capacity of 8 exactly; the second copy finds no room in memory, while a
        // file simply grows.
        Fill(target, file, "XY", 8);
        EXPECT_EQ(target.WriteFromFile(&source), 1);
        EXPECT_EQ(Bytes(target), "XYabcdef");
        EXPECT_EQ(target.WriteFromFile(&source), file ? 1 : 0); // memory: no room left
    }
    EXPECT_EQ(source.GetReadPosition(), 2u);
}

TEST_P(CMemoryBothModes, AppendAfterReadingGoesToTheEnd) {
    CMemory m;
    Fill(m, GetParam(), "abcd", 6);
    char two[2];
    ASSERT_EQ(m.Read(two, 2), 1);
    // A write made at the read position would give abef; the length decides where it goes, and the
    // capacity of 6 leaves room for these two bytes.
    ASSERT_EQ(m.Write("ef", 2), 1);
    EXPECT_EQ(Bytes(m), "abcdef");
}

INSTANTIATE_TEST_SUITE_P(Modes, CMemoryBothModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_F(CMemoryTest, AppendWithoutRoomFailsAndKeepsTheLength) {
    CMemory m;
    Fill(m, false, "abcd", 8);
    EXPECT_EQ(m.Write("12345", 5), 0);
    EXPECT_TRUE(log.Contains(kNoRoom));
    // A count that wraps 32-bit arithmetic is refused too, never copied.
    EXPECT_EQ(m.Write("x", 0xFFFFFFFEu), 0);
    EXPECT_EQ(m.GetLength(), 4u);
    EXPECT_EQ(m.Write("1234", 4), 1);
    EXPECT_EQ(Bytes(m), "abcd1234");
    CMemory never;
    EXPECT_EQ(never.Write("a", 1), 0);
}

TEST_F(CMemoryTest, SeeksMoveThePositionsWithinRange) {
    CMemory m;
    Fill(m, false, "abcdef", 8);
    // Cases run in order on one store, each starting where the last one ended. Origin 1 goes
    // forward and origin 2 goes back from the current position, not from the end: 4 - 3 = 1. The
    // unknown origin 7 acts as the start. Reads may move past the 6 bytes of content, while writes
    // stop at the capacity: 7 + 2 is refused. A refused seek changes nothing.
    struct Case {
        bool write;
        uint32_t offset;
        int origin;
        int result;
        uint32_t position; // afterwards
    } cases[] = {
        {false, 4, 0, 1, 4}, {false, 3, 2, 1, 1}, {false, 2, 1, 1, 3}, {false, 9, 2, 0, 3},
        {false, 7, 7, 1, 7}, {true, 2, 2, 1, 4},  {true, 3, 1, 1, 7},  {true, 2, 1, 0, 7},
        {true, 8, 2, 0, 7},  {true, 8, 0, 1, 8},  {true, 9, 0, 0, 8},  {true, 6, 0, 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.write << " " << c.offset << " " << c.origin);
        EXPECT_EQ(c.write ? m.SeekWrite(c.offset, c.origin) : m.SeekRead(c.offset, c.origin), c.result);
        EXPECT_EQ(c.write ? m.GetLength() : m.GetReadPosition(), c.position);
    }
    CMemory far;
    Fill(far, false, "ab");
    EXPECT_EQ(far.SeekRead(0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(far.SeekRead(1, 1), 0); // past 32 bits
    EXPECT_EQ(far.GetReadPosition(), 0xFFFFFFFFu);
}

TEST_F(CMemoryTest, TemporaryNameDependsOnTheDrive) {
    char temp[1024];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    CMemory m;
    // Each naming takes one number, memory mode included, so three calls lead from 3 to 6.
    CMemory::s_nameCounter = 3;
    // From a disc, the temporary folder: the folder beside the program is read-only there.
    EXPECT_EQ(std::string(m.SetNameOnDrive("N", 1, CMemory::kDriveCdrom)), std::string(temp) + "N_3");
    EXPECT_FALSE(m.IsMemoryMode());
    EXPECT_EQ(std::string(m.SetNameOnDrive("N", 1, CMemory::kDriveFixed)), "..\\DATA\\TEMP\\N_4");
    EXPECT_EQ(std::string(m.SetNameOnDrive("M", 0, 4)), "..\\DATA\\TEMP\\M_5"); // a network drive too
    EXPECT_TRUE(m.IsMemoryMode());
    EXPECT_EQ(CMemory::s_nameCounter.load(), 6u);
}

TEST_F(CMemoryTest, NameFromFileContentCannotSteerThePath) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"dst_data_pixel_1.2.840.10008", "..\\DATA\\TEMP\\dst_data_pixel_1.2.840.10008_7"},
        {"..\\..\\Windows\\x", "..\\DATA\\TEMP\\....Windowsx_7"},
        {"/etc/passwd", "..\\DATA\\TEMP\\etcpasswd_7"},
        {"C:\\a%s%n", "..\\DATA\\TEMP\\Casn_7"},
    };
    // Separators, colons and percent signs are dropped while dots stay, so what is left is a
    // single name inside the folder: C:\a%s%n becomes Casn.
    for (const auto& c : cases) {
        CMemory m;
        CMemory::s_nameCounter = 7;
        EXPECT_STREQ(m.SetNameOnDrive(c.name, 1, CMemory::kDriveFixed), c.expected);
    }
    CMemory m;
    std::string longName(5000, 'a');
    EXPECT_LT(std::strlen(m.SetName(longName.c_str(), 1)), CMemory::kNameSize);

    // 64 characters and the terminator. Digits and dots are kept, so x goes as well as the
    // separators; a longer result is cut to the buffer.
    char uid[65];
    CMemory::UidForName("1.2.840/../..\\x:99", uid, sizeof uid);
    EXPECT_STREQ(uid, "1.2.840....99");
    std::string longUid(100, '1');
    CMemory::UidForName(longUid.c_str(), uid, sizeof uid);
    EXPECT_EQ(std::strlen(uid), 64u);
    CMemory::UidForName(nullptr, uid, sizeof uid);
    EXPECT_STREQ(uid, "");
}

TEST_F(CMemoryTest, FileStoreLivesFromAllocationToClear) {
    auto m = std::make_unique<CMemory>();
    CMemory::s_nameCounter = 20;
    m->SetName("px", 1);
    ASSERT_EQ(m->AllocMemory(0), 1);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"px_20"});
    ASSERT_EQ(m->Write("hello", 5), 1);
    EXPECT_EQ(dir.Read("DATA/TEMP/px_20"), "hello");
    EXPECT_EQ(m->GetData(), nullptr);
    EXPECT_EQ(m->clear(), 1);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_STREQ(m->GetName(), "");
    EXPECT_EQ(m->GetLength(), 0u);

    // clear() also dropped the name, so it has to be set again; the counter has moved on to 21.
    m->SetName("px", 1);
    ASSERT_EQ(m->AllocMemory(0), 1);
    ASSERT_EQ(m->AllocMemory(0), 1); // again: the first file goes, its name is reused
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"px_21"});
    m->SetName(nullptr, 0); // to memory mode: the file goes
    EXPECT_TRUE(TempFiles().empty());
    char c;
    EXPECT_EQ(m->Read(&c, 1), 0);
    m->SetName("px", 1);
    ASSERT_EQ(m->AllocMemory(0), 1);
    m.reset();
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(CMemoryTest, ExistingFilesAreNeverTakenOrRemoved) {
    CMemory::s_nameCounter = 5;
    dir.Write("DATA/TEMP/q_5", "theirs");
    {
        CMemory named;
        named.SetName("q", 1);
        EXPECT_EQ(named.clear(), 1); // named, never allocated: not its file
    }
    EXPECT_EQ(dir.Read("DATA/TEMP/q_5"), "theirs");

    CMemory::s_nameCounter = 5;
    CMemory m;
    m.SetName("q", 1); // q_5 exists: the counter is appended, q_56
    ASSERT_EQ(m.AllocMemory(0), 1);
    EXPECT_STREQ(m.GetName(), "..\\DATA\\TEMP\\q_56");
    ASSERT_EQ(m.Write("mine", 4), 1);
    m.clear();
    EXPECT_EQ(dir.Read("DATA/TEMP/q_5"), "theirs");
    EXPECT_FALSE(dir.Exists("DATA/TEMP/q_56"));

    // Nine renamings are allowed, the tenth fails.
    std::string name = "r_100";
    // Each collision appends the next counter value, giving r_100, r_100101 and so on. The loop
    // makes ten such files and leaves the eleventh name free, so the failure comes from the limit
    // on renamings. With q_5 the folder holds 11 files, and the failed call adds none.
    for (uint32_t k = 101; k <= 110; ++k) {
        dir.Write("DATA/TEMP/" + name, "x");
        name += std::to_string(k);
    }
    CMemory::s_nameCounter = 100;
    CMemory full;
    full.SetName("r", 1);
    EXPECT_EQ(full.AllocMemory(0), 0);
    EXPECT_EQ(TempFiles().size(), 11u);
}

TEST_F(CMemoryTest, UnopenableTemporaryFileIsLogged) {
    // A plain file named DATA keeps the folder DATA/TEMP from being created, so the allocation
    // fails, and so does the write that follows it.
    dir.Write("DATA", "a file where the folder should be");
    CMemory::s_nameCounter = 1;
    CMemory m;
    m.SetName("z", 1);
    EXPECT_EQ(m.AllocMemory(0), 0);
    EXPECT_TRUE(log.Contains("Impossible d'ouvrire ce fichier dans AllocMemory() - ..\\DATA\\TEMP\\z_1"));
    EXPECT_EQ(m.Write("a", 1), 0);
}

TEST_F(CMemoryTest, AppendFromAnOpenFile) {
    dir.Write("src.bin", "0123456789");
    std::string src = winpath::FromNative(dir / "src.bin");
    for (bool file : {false, true}) {
        SCOPED_TRACE(file);
        cFMM f;
        ASSERT_EQ(f.OpenReadOnly(src.c_str()), 1);
        // The append starts at the file's position: 5 bytes from 2 give 23456 and leave 3. The
        // later request for 8 would fit in the capacity, 5 + 8 = 13 of 16, so its failure comes
        // from the source.
        ASSERT_EQ(f.Seek(2, 0), 1);
        CMemory m;
        Fill(m, file, "", 16);
        EXPECT_EQ(m.Write(&f, 5), 1);
        EXPECT_EQ(Bytes(m), "23456");
        // Only 3 bytes are left in the file: the append fails and the length stays.
        EXPECT_EQ(m.Write(&f, 8), 0);
        EXPECT_EQ(m.GetLength(), 5u);
        EXPECT_EQ(m.Write(static_cast<cFMM*>(nullptr), 1), 0);
    }
}

} // namespace

TEST_F(CMemoryTest, LengthMovedPastTheWrittenBytesReadsZeros) {
    CMemory m;
    // A block full of marks, freed, then likely given back by the next allocation of its size.
    Fill(m, false, std::string(64, 'Z'));
    ASSERT_EQ(m.AllocMemory(64), 1);
    ASSERT_EQ(m.Write("abcd", 4), 1);
    // Length 4 + 3 = 7 covers bytes that were not written; they have to read as zeros even if the
    // block still holds old Z marks.
    ASSERT_EQ(m.SeekWrite(3, 1), 1);
    EXPECT_EQ(Bytes(m), std::string("abcd\0\0\0", 7));
    ASSERT_EQ(m.Write("xy", 2), 1);
    // Back and forth: what was written stays, the rest reads as zeros.
    ASSERT_EQ(m.SeekWrite(0, 0), 1);
    // The 9 written bytes survive a length of 0, so how far the block was written has to be
    // tracked apart from the length; the other 55 bytes up to 64 are cleared.
    ASSERT_EQ(m.SeekWrite(64, 0), 1);
    EXPECT_EQ(Bytes(m), std::string("abcd\0\0\0xy", 9) + std::string(55, '\0'));
}

TEST_F(CMemoryTest, BytesWrittenInPlaceJoinTheContent) {
    CMemory m;
    Fill(m, false, "ab", 6);
    // The bytes go straight into the block; AppendWritten just moves the length over them, 2 + 4
    // filling the capacity of 6.
    std::memcpy(m.GetData() + m.GetLength(), "cdef", 4);
    EXPECT_EQ(m.AppendWritten(4), 1);
    EXPECT_EQ(m.AppendWritten(1), 0); // past the block
    EXPECT_EQ(m.GetLength(), 6u);
    ASSERT_EQ(m.SeekWrite(0, 0), 1);
    ASSERT_EQ(m.SeekWrite(6, 0), 1); // counted as written: not cleared
    EXPECT_EQ(Bytes(m), "abcdef");
    CMemory file;
    Fill(file, true, "ab");
    // A file store has no block to write into, so even 0 bytes are refused.
    EXPECT_EQ(file.AppendWritten(0), 0);
    EXPECT_EQ(file.GetLength(), 2u);
}

TEST_F(CMemoryTest, DetachedBlockIsLeftToItsNewOwner) {
    CMemory m;
    Fill(m, false, "abcd");
    // Taken before the detach, since GetData() returns null afterwards. The new owner releases it
    // with std::free, so the block has to come from the malloc family.
    unsigned char* block = m.GetData();
    m.DetachBlock();
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.GetLength(), 0u);
    EXPECT_EQ(m.GetCapacity(), 0u);
    EXPECT_EQ(m.Write("a", 1), 0);
    EXPECT_EQ(std::string(block, block + 4), "abcd");
    std::free(block); // freed once, here: the sanitizer run sees a double free or a leak
    CMemory file;
    Fill(file, true, "ab");
    // In file mode there is no block to hand over, and the content stays.
    file.DetachBlock();
    EXPECT_EQ(Bytes(file), "ab");
}
