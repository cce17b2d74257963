#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dicomlib/Dictionary.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kNotLoaded = "diccionnary not yet loaded";
const char* const kCannotOpen = "we cannot open the dic file";
const char* const kUnknownVR = " ***  !!! unknown VR in dictionnary";

std::string Line(const std::string& tag, const std::string& vr, const std::string& name) {
    return "(" + tag + ")\t" + vr + "\t" + name + "\t1\tDICOM\n";
}

const std::string kSmall = Line("0010,0010", "PN", "PatientName") + Line("0028,0010", "US", "Rows");

class DictionaryTest : public ::testing::Test {
protected:
    DictionaryTest() { dir.MakeCurrent(); }
    TempDir dir;
    LogCapture log;
    Dictionary dict;
};

TEST_F(DictionaryTest, LinesOfTheFile) {
    const std::string longName(150, 'a');
    const std::string file = "# DCMTK's header lines are skipped\n" + Line("0010,0010", "PN", "PatientName") +
                             Line("0028,0106", "xs", "SmallestImagePixelValue") +
                             Line("0020,3100-31FF", "CS", "SourceImageIDs") + // character 11 is not ')'
                             Line("60xx,0010", "US", "OverlayRows") +         // not a single tag: skipped
                             Line("0008,0018", "UI", "SOPInstanceUID") + Line("0028,3006", "lt", "LUTData") +
                             Line("6000,3000", "ox", "OverlayData") +
                             Line("0004,1200", "up", "OffsetOfTheFirstDirectoryRecord") +
                             Line("0010,0010", "LO", "SecondDefinition") + // the first entry wins
                             Line("0019,10ab", "DS", "lowerCaseHex") +     // lower-case digits are read
                             "(0008,0005)\tCS\n" +                         // no name
                             "(0009,0002)\tSH\tWindowsLineEnd\r\n" +
                             Line("0011,0001", "LO", longName) +               // kept up to 99 characters
                             Line("0013,0001", "LO", std::string(1500, 'z')) + // cut at the line buffer
                             Line("0028,0011", "US", "Columns") +              // the line after it is whole
                             "(0028,0012)\tUS\tPlanes\n" +                     // LF only, no further column
                             Line("FFFE,E000", "na", "Item") + Line("0010,0020", "LO", "PatientID");
    dir.Write("dicom.dic", file);
    ASSERT_TRUE(dict.Load());
    EXPECT_TRUE(dict.IsLoaded());

    struct Case {
        uint16_t group, element;
        VRCode vr;
        std::string name;
    } cases[] = {
        {0x0010, 0x0010, VR_PN, "Patient Name"},
        {0x0028, 0x0106, VR_US, "Smallest Image Pixel Value"},
        {0x0008, 0x0018, VR_UI, "S OPInstance UID"},
        {0x0028, 0x3006, VR_US, "L UTData"},
        {0x6000, 0x3000, VR_OW, "Overlay Data"},
        {0x0004, 0x1200, VR_UL, "Offset Of The First Directory Record"},
        {0x0019, 0x10AB, VR_DS, "lower Case Hex"},
        {0x0008, 0x0005, VR_CS, ""},
        {0x0009, 0x0002, VR_SH, "Windows Line End"},
        {0x0011, 0x0001, VR_LO, longName.substr(0, 99)},
        {0x0013, 0x0001, VR_LO, std::string(99, 'z')},
        {0x0028, 0x0011, VR_US, "Columns"},
        {0x0028, 0x0012, VR_US, "Planes"},
        {0x0020, 0x3100, VR_UN, ""}, // the range line gave nothing
        {0x6000, 0x0010, VR_UN, ""},
        {0x0010, 0x0020, VR_UN, ""}, // after the first FFFE line nothing is read
        {0xFFFE, 0xE000, VR_UN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.group << "," << c.element);
        EXPECT_EQ(dict.GetVR(c.group, c.element), c.vr);
        EXPECT_EQ(dict.GetName(c.group, c.element), c.name);
    }
    // Entries keep the file's order, duplicates included.
    std::vector<std::string> order;
    for (const DictEntry* e = dict.GetFirstEntry(); e; e = e->m_next)
        order.push_back(e->m_name);
    ASSERT_EQ(order.size(), dict.GetCount());
    ASSERT_EQ(order.size(), 14u);
    EXPECT_EQ(order[0], "Patient Name");
    EXPECT_EQ(order[6], "Second Definition");
    EXPECT_EQ(order[13], "Planes");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DictionaryTest, FallbacksOfALoadedDictionary) {
    dir.Write("dicom.dic", kSmall);
    struct Case {
        uint16_t group, element;
        VRCode vr;
        const char* name;
    } cases[] = {
        {0x0028, 0x0000, VR_UL, "Group Length"}, // any absent element 0000
        {0x0009, 0x0010, VR_UN, ""},
        {0x0028, 0x0010, VR_US, "Rows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dict.GetVR(c.group, c.element), c.vr);
        EXPECT_STREQ(dict.GetName(c.group, c.element), c.name);
    }
    EXPECT_TRUE(dict.IsLoaded()); // the first look-up loaded it
}

TEST_F(DictionaryTest, FailedLoadsLeaveItEmptyAndEveryLookupTriesAgainAndLogs) {
    struct Case {
        const char* what;
        std::string dic;    // "" writes no file
        std::string binAt;  // where a dicom.bin is put, "" for none
        const char* logged; // the load's own line, or null
    } cases[] = {
        {"unknown VR", kSmall + Line("0010,0020", "ZZ", "PatientID"), "", kUnknownVR},
        {"VR letters missing", kSmall + "(0010,0020)\n", "", kUnknownVR},
        {"no file", "", "", kCannotOpen},
        {"too large", kSmall + std::string(Dictionary::kMaxFileBytes, '#'), "", kCannotOpen},
        {"dicom.bin here", kSmall, "dicom.bin", nullptr},
        {"dicom.bin in PELLIX", kSmall, "PELLIX/DICOM.BIN", nullptr}, // any case, as on a disc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        caseDir.MakeCurrent();
        if (!c.dic.empty())
            caseDir.Write("dicom.dic", c.dic);
        if (!c.binAt.empty())
            caseDir.Write(c.binAt, "");
        LogCapture caseLog;
        Dictionary d;
        EXPECT_FALSE(d.Load());
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_EQ(d.GetCount(), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.GetVR(0x0010, 0x0010), VR_UN);
            EXPECT_EQ(d.GetVR(0x0010, 0x0000), VR_UN); // not loaded: no group length either
            EXPECT_STREQ(d.GetName(0x0010, 0x0000), "");
        }
        std::vector<std::string> expected;
        if (c.logged)
            expected.push_back(c.logged);
        for (int lookup = 0; lookup < 9; ++lookup) {
            if (c.logged)
                expected.push_back(c.logged);
            expected.push_back(kNotLoaded);
        }
        EXPECT_EQ(caseLog.Lines(), expected);
    }
}

TEST_F(DictionaryTest, LooksInPellixWhenTheCurrentFolderHasNone) {
    dir.Write("PELLIX/dicom.dic", Line("0010,0010", "PN", "FromPellix"));
    ASSERT_TRUE(dict.Load());
    EXPECT_STREQ(dict.GetName(0x0010, 0x0010), "From Pellix");

    dir.Write("dicom.dic", Line("0010,0010", "PN", "FromHere"));
    dict.Clear();
    EXPECT_STREQ(dict.GetName(0x0010, 0x0010), "From Here");
}

TEST_F(DictionaryTest, LookupsRetryAFailedLoadAndClearUnloads) {
    EXPECT_EQ(dict.GetVR(0x0010, 0x0010), VR_UN); // no file: fails
    dir.Write("dicom.dic", kSmall);
    EXPECT_EQ(dict.GetVR(0x0010, 0x0010), VR_PN); // the file there now: tried again and loaded
    EXPECT_TRUE(dict.Load());

    dir.Write("dicom.dic", Line("0010,0010", "LO", "Changed"));
    EXPECT_TRUE(dict.Load()); // already loaded: the file is not read again
    EXPECT_EQ(dict.GetVR(0x0010, 0x0010), VR_PN);
    dict.Clear();
    EXPECT_FALSE(dict.IsLoaded());
    EXPECT_EQ(dict.GetVR(0x0010, 0x0010), VR_LO); // the next look-up reloads
    EXPECT_EQ(log.Lines(), std::vector<std::string>({kCannotOpen, kNotLoaded}));
}

TEST_F(DictionaryTest, ClearNeverFreesWhatOthersRead) {
    dir.Write("dicom.dic", kSmall);
    const char* name = dict.GetName(0x0010, 0x0010);
    const DictEntry* first = dict.GetFirstEntry();
    dict.Clear();
    EXPECT_EQ(dict.GetFirstEntry(), nullptr);
    EXPECT_STREQ(dict.GetName(0x0028, 0x0010), "Rows");
    // Handed out before the Clear, still readable (the sanitizer build checks the memory).
    EXPECT_STREQ(name, "Patient Name");
    EXPECT_EQ(first->m_vr, VR_PN);
}

// The viewer and each control module have a dictionary of their own; the entries of one file are parsed once
// per process and outlive the module that read them first.
TEST_F(DictionaryTest, DictionariesOfOneProcessShareTheEntriesOfTheSameBytes) {
    dir.Write("dicom.dic", kSmall);
    auto first = std::make_unique<Dictionary>();
    ASSERT_TRUE(first->Load());
    const DictEntry* shared = first->GetFirstEntry();
    ASSERT_TRUE(dict.Load());
    EXPECT_EQ(dict.GetFirstEntry(), shared);
    first.reset(); // the module that read the file first is gone
    EXPECT_EQ(dict.GetCount(), 2u);
    EXPECT_STREQ(dict.GetName(0x0028, 0x0010), "Rows");

    // Other bytes of the same length under the same name are parsed anew.
    std::string changed = kSmall;
    changed.replace(changed.find("Rows"), 4, "Cols");
    dir.Write("dicom.dic", changed);
    dict.Clear();
    ASSERT_TRUE(dict.Load());
    EXPECT_NE(dict.GetFirstEntry(), shared);
    EXPECT_STREQ(dict.GetName(0x0028, 0x0010), "Cols");
    EXPECT_EQ(shared->m_next->m_vr, VR_US); // the first bytes' entries stay readable
}

// The bytes this process has read through read(2) and its kin so far.
long long BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// A second module reading the same unchanged file takes the entries the first one made without reading the
// file again; another file, or one replaced since, is read, even with the same size and time of writing.
TEST_F(DictionaryTest, TheSameUnchangedFileIsNotReadTwice) {
    auto fixture = [](const char* name) {
        std::string file;
        for (unsigned e = 0; e < 2000; ++e) {
            char tag[10];
            std::snprintf(tag, sizeof tag, "0010,%04X", e);
            file += Line(tag, "LO", name);
        }
        return file;
    };
    const std::string first = fixture("First"), other = fixture("Other"), later = fixture("Later");
    dir.Write("a/dicom.dic", first);
    dir.Write("b/dicom.dic", other);
    dir.Write("later.dic", later);
    // The same time of writing for all: only the file itself tells them apart.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    for (const char* name : {"a/dicom.dic", "b/dicom.dic", "later.dic"})
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    // A file changed within the clock's last tick is never known by its identity: wait until these are not.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    std::filesystem::current_path(dir / "a");
    Dictionary module;
    ASSERT_TRUE(module.Load());
    const long long before = BytesReadByProcess();
    ASSERT_GE(before, 0);
    ASSERT_TRUE(dict.Load());
    EXPECT_LT(BytesReadByProcess() - before, static_cast<long long>(first.size()) / 2);
    EXPECT_EQ(dict.GetFirstEntry(), module.GetFirstEntry());
    EXPECT_STREQ(dict.GetName(0x0010, 0x0005), "First");

    std::filesystem::current_path(dir / "b");
    dict.Clear();
    ASSERT_TRUE(dict.Load());
    EXPECT_STREQ(dict.GetName(0x0010, 0x0005), "Other");

    std::filesystem::rename(dir / "later.dic", dir / "a/dicom.dic");
    std::filesystem::current_path(dir / "a");
    dict.Clear();
    ASSERT_TRUE(dict.Load());
    EXPECT_STREQ(dict.GetName(0x0010, 0x0005), "Later");
    EXPECT_STREQ(module.GetName(0x0010, 0x0005), "First"); // the first module keeps what it read
}

TEST_F(DictionaryTest, ThreadsLookUpWhileTheDictionaryIsLoadedAndCleared) {
    dir.Write("dicom.dic", kSmall);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&] {
            // Every look-up loads, waits for the load or reads a table: never a wrong or freed value.
            for (int i = 0; i < 2000 || !stop; ++i) {
                const char* name = dict.GetName(0x0010, 0x0010);
                if (dict.GetVR(0x0028, 0x0010) != VR_US || std::strcmp(name, "Patient Name") != 0)
                    ++wrong;
                if (i > 100000)
                    break;
            }
        });
    for (int i = 0; i < 20; ++i) {
        dict.Clear();
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(log.Lines().empty());
}

// The program's start reads the file on a thread while it builds its windows: whoever looks first waits for
// that load, a failed one is left to the next look-up or load to try again and say, and Clear waits for
// the thread.
TEST_F(DictionaryTest, ABackgroundLoadIsWaitedForAndAFailedOneIsRetried) {
    dir.Write("dicom.dic", kSmall);
    dict.LoadInBackground();
    EXPECT_EQ(dict.GetVR(0x0028, 0x0010), VR_US);
    EXPECT_TRUE(dict.IsLoaded());
    dict.LoadInBackground(); // already loaded: nothing changes
    EXPECT_STREQ(dict.GetName(0x0010, 0x0010), "Patient Name");
    dict.Clear();
    EXPECT_FALSE(dict.IsLoaded());
    EXPECT_TRUE(log.Lines().empty());

    std::filesystem::remove(std::filesystem::path("dicom.dic"));
    dict.LoadInBackground();
    dict.Clear(); // the thread has ended: nothing loads behind the caller's back
    EXPECT_FALSE(dict.IsLoaded());
    EXPECT_TRUE(log.Lines().empty()); // the log may not be open yet: the next load says why
    dict.LoadInBackground();
    EXPECT_EQ(dict.GetVR(0x0028, 0x0010), VR_UN);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kCannotOpen, kNotLoaded}));
    dict.Clear();
    dict.LoadInBackground();
    EXPECT_FALSE(dict.Load());
    EXPECT_EQ(log.Lines().back(), kCannotOpen);
    dir.Write("dicom.dic", kSmall);
    EXPECT_TRUE(dict.Load());
    dict.LoadInBackground(); // the destructor waits for this one
}

// A name of lower-case letters only, which the loader keeps as it is.
std::string Letters(unsigned n) {
    std::string name = "Tag";
    for (; n; n /= 26)
        name += static_cast<char>('a' + n % 26);
    return name;
}

// Tags whose index slots collide are all found, each at its first entry, and absent ones are not.
TEST_F(DictionaryTest, EveryTagOfALargeFileIsFoundAtItsFirstEntry) {
    std::string file;
    for (unsigned g = 0x0008; g < 0x0108; g += 2)
        for (unsigned e = 0; e < 0x40; ++e) {
            char tag[10];
            std::snprintf(tag, sizeof tag, "%04X,%04X", g, e * 0x10);
            file += Line(tag, e % 2 ? "US" : "LO", Letters(g * 64 + e));
        }
    file += Line("0008,0000", "SH", "Again"); // a second entry of a tag
    dir.Write("dicom.dic", file);
    ASSERT_TRUE(dict.Load());
    EXPECT_EQ(dict.GetCount(), 128u * 64u + 1u);
    int wrong = 0;
    for (unsigned g = 0x0008; g < 0x0108; g += 2)
        for (unsigned e = 0; e < 0x40; ++e) {
            const auto group = static_cast<uint16_t>(g), element = static_cast<uint16_t>(e * 0x10);
            wrong += dict.GetVR(group, element) != (e % 2 ? VR_US : VR_LO);
            wrong += std::string(dict.GetName(group, element)) != Letters(g * 64 + e);
            wrong += dict.GetVR(group, static_cast<uint16_t>(element + 1)) != VR_UN;
            wrong += dict.GetVR(static_cast<uint16_t>(g + 1), element) != (element == 0 ? VR_UL : VR_UN);
        }
    EXPECT_EQ(wrong, 0);
}

// The program's own file, made by the build from DCMTK's dictionary.
std::filesystem::path GeneratedDictionary() {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return exe.parent_path().parent_path().parent_path() / "resources" / "dicom.dic";
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DictionaryTest, GeneratedDictionaryLoadsWhole) {
    const std::filesystem::path source = GeneratedDictionary();
    const std::string bytes = ReadAll(source);
    ASSERT_FALSE(bytes.empty()) << source << " is missing";
    // The build puts the same file in the sample disc's PELLIX folder.
    const std::filesystem::path discCopy =
        source.parent_path().parent_path() / "disc" / "PELLIX" / "dicom.dic";
    EXPECT_TRUE(ReadAll(discCopy) == bytes) << discCopy << " differs";

    dir.Write("PELLIX/dicom.dic", bytes); // where it sits on a disc
    ASSERT_TRUE(dict.Load());
    EXPECT_TRUE(log.Lines().empty());

    // Nothing is lost before the first FFFE line: every entry line above it was read.
    std::size_t entryLines = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end;
        if (bytes.compare(at, 5, "(FFFE") == 0)
            break;
        entryLines += bytes[at] == '(' ? 1 : 0;
        at = end + 1;
    }
    EXPECT_GT(entryLines, 4000u);
    EXPECT_EQ(dict.GetCount(), entryLines);

    struct Case {
        uint16_t group, element;
        VRCode vr;
        const char* name;
    } cases[] = {
        {0x0010, 0x0010, VR_PN, "Patient Name"},
        {0x0028, 0x0010, VR_US, "Rows"},
        {0x7FE0, 0x0010, VR_OW, "Pixel Data"},                          // DCMTK's px
        {0x0008, 0x0119, VR_UT, "Long Code Value"},                     // UC
        {0x0008, 0x1190, VR_UT, "Retrieve URL"},                        // UR
        {0x0066, 0x0022, VR_OB, "Double Point Coordinates Data"},       // OD
        {0x0072, 0x0082, VR_OB, "Selector SVValue"},                    // SV
        {0x0066, 0x0040, VR_OB, "Long Primitive Point Index List"},     // OL
        {0x0028, 0x3006, VR_OW, "L UTData"},                            // lt
        {0x0028, 0x0106, VR_US, "Smallest Image Pixel Value"},          // xs
        {0x0004, 0x1400, VR_UL, "Offset Of The Next Directory Record"}, // up
        {0x6002, 0x3000, VR_OW, "Overlay Data"},                        // a repeating group, ox
        {0x6002, 0x0010, VR_US, "Overlay Rows"},
        {0x6001, 0x0010, VR_UN, ""}, // odd groups are private
        {0x0008, 0x0040, VR_US, "Retired Data Set Type"},
        {0x0008, 0x0000, VR_UL, "Group Length"},
        {0x0009, 0x0010, VR_UN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.group << "," << c.element);
        EXPECT_EQ(dict.GetVR(c.group, c.element), c.vr);
        EXPECT_STREQ(dict.GetName(c.group, c.element), c.name);
    }
}

} // namespace
