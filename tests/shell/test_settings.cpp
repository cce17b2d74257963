// The settings store: lookups, round trips through its file, and saves that never lose the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/TempDir.h"
#include "viewer/shell/CSettings.h"

namespace {

using namespace std::string_literals;

// The first store sits in an inner block so that it is destroyed before the second one opens the
// same path; what the second holds can then come only from the file.
TEST(Settings, SaveAndLoadRoundTrip) {
    TempDir dir;
    const std::string path = dir / "KXSettings.ini";
    {
        CSettings settings(path.c_str());
        settings.SetString("Mode Cin\xe9 Settings", "Vitesse du defilement des Images", "50");
        settings.SetString("Mode Cin\xe9 Settings", "Position x", "-1");
        // AddValue appends even when the key is already there, so "Valeurs" is held twice in the
        // order added; SetString would have replaced the first value.
        settings.AddValue("Niveau d'annotation", "Valeurs", std::string(30, '1').c_str());
        settings.AddValue("Niveau d'annotation", "Valeurs", "second");
        settings.SetString("Display Settings", "Display Settings value", "trailing  ");
        EXPECT_EQ(settings.Save(), 1);
    }
    CSettings again(path.c_str());
    const auto& sections = again.GetSections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "Mode Cin\xe9 Settings");
    EXPECT_EQ(sections[1].keys, std::vector<std::string>({"Valeurs", "Valeurs"}));
    EXPECT_EQ(sections[1].values, std::vector<std::string>({std::string(30, '1'), "second"}));
    // Lookups ignore case, and the two trailing spaces show that a value is trimmed neither on
    // writing nor on reading.
    EXPECT_EQ(again.GetString("display settings", "DISPLAY SETTINGS VALUE"), "trailing  ");
    EXPECT_EQ(again.GetString("Niveau d'annotation", "Valeurs"), std::string(30, '1'));
}

TEST(Settings, GetIntTable) {
    TempDir dir;
    CSettings settings((dir / "s.ini").c_str());
    // Missing and empty both give -1, so a stored "-1" cannot be told from no value. Digits count
    // up to the first other character ("12x" gives 12), and text with no leading digits gives 0.
    const struct {
        const char* value; // null: not set
        int expected;
    } cases[] = {{nullptr, -1}, {"", -1}, {"-1", -1}, {"12x", 12}, {"abc", 0}, {"22019", 22019}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        settings.Clear();
        if (c.value)
            settings.SetString("S", "k", c.value);
        EXPECT_EQ(settings.GetInt("S", "k"), c.expected);
    }
}

TEST(Settings, SectionsDifferingInCaseMergeKeepingTheFirstSpelling) {
    TempDir dir;
    // A header that differs only in case joins the section already read, which so collects a=1,
    // b=2, a=3 in file order. The dollar sign ends a value and is not part of it.
    dir.Write("s.ini", "\r\n[Display Settings]\r\na=1$\r\n[DISPLAY settings]\r\nb=2$\r\na=3$");
    CSettings settings((dir / "s.ini").c_str());
    ASSERT_EQ(settings.GetSections().size(), 1u);
    EXPECT_EQ(settings.GetSections()[0].name, "Display Settings");
    EXPECT_EQ(settings.GetString("display settings", "a"), "1"); // the first of duplicate keys
    EXPECT_EQ(settings.GetString("display settings", "b"), "2");
    // "A" finds the first "a" and turns its 1 into 9; the later duplicate keeps its 3.
    EXPECT_EQ(settings.SetString("Display Settings", "A", "9"), 1);
    EXPECT_EQ(settings.GetSections()[0].values, std::vector<std::string>({"9", "2", "3"}));
}

// Reports the write step as failed without touching the disk, so Save gives 0 while the real file
// stays as the test wrote it.
class FailingRewrite : public FileRewrite {
protected:
    Step WriteWhole(const char*, const BYTE*, uint64_t) override { return kWrite; }
};

TEST(Settings, FailedSaveLeavesTheOldFileByteIdentical) {
    TempDir dir;
    // The s suffix keeps the NUL bytes: the string is 35 bytes long, where a plain char pointer
    // would end at the first NUL, after 22.
    const std::string old = "\r\n[MultiMode Settings]\0\r\nOuiNon=1$\0"s;
    dir.Write("KXSettings.ini", old);
    {
        CSettings settings((dir / "KXSettings.ini").c_str(),
                           [] { return std::make_unique<FailingRewrite>(); });
        settings.SetString("MultiMode Settings", "OuiNon", "0");
        settings.SetString("Other", "k", "v");
        EXPECT_EQ(settings.Save(), 0);
    } // the destructor saves again, and fails again
    // Read after the block, so the destructor's second attempt is covered as well as the explicit
    // Save.
    EXPECT_EQ(dir.Read("KXSettings.ini"), old);
}

// Save is not called here: the temporary store dies at the end of its statement, and its
// destructor creates the file. The expected bytes also fix the layout, in which a header and an
// entry each start with CR LF and end with a NUL.
TEST(Settings, DestructorWritesTheChangesOfTheRun) {
    TempDir dir;
    { CSettings((dir / "KXSettings.ini").c_str()).SetString("MultiMode Settings", "OuiNon", "0"); }
    EXPECT_EQ(dir.Read("KXSettings.ini"), "\r\n[MultiMode Settings]\0\r\nOuiNon=0$\0"s);
}

// The store is written only when a value changed: a run that changed nothing leaves the file alone.
class CountingRewrite : public FileRewrite {
public:
    explicit CountingRewrite(int& count) : m_count(count) {}

protected:
    Step WriteWhole(const char* path, const BYTE* bytes, uint64_t size) override {
        ++m_count;
        // The real write still runs, so the test can check the file's bytes as well as the count.
        return FileRewrite::WriteWhole(path, bytes, size);
    }

private:
    int& m_count;
};

TEST(Settings, OnlyAChangedStoreIsWritten) {
    TempDir dir;
    const std::string old = "\r\n[MultiMode Settings]\0\r\nOuiNon=1$\0"s;
    dir.Write("KXSettings.ini", old);
    // Declared outside the block because the rewrite holds a reference to it and the store's
    // destructor may still write.
    int writes = 0;
    {
        CSettings settings((dir / "KXSettings.ini").c_str(),
                           [&writes] { return std::make_unique<CountingRewrite>(writes); });
        EXPECT_FALSE(settings.HasChanges());
        EXPECT_EQ(settings.Save(), 1) << "nothing to write is no failure";
        // Setting an equal value reports success (1), while adding a section that exists reports
        // 0; neither marks the store as changed.
        EXPECT_EQ(settings.SetString("multimode settings", "OUINON", "1"), 1);
        EXPECT_EQ(settings.AddSection("MultiMode Settings"), 0);
        EXPECT_FALSE(settings.HasChanges()) << "the same value again changes nothing";
        EXPECT_EQ(settings.Save(), 1);
        EXPECT_EQ(writes, 0);
        settings.SetString("MultiMode Settings", "OuiNon", "0");
        EXPECT_TRUE(settings.HasChanges());
        EXPECT_EQ(settings.Save(), 1);
        EXPECT_EQ(writes, 1);
        EXPECT_FALSE(settings.HasChanges());
    }
    EXPECT_EQ(writes, 1) << "the destructor has nothing left to write";
    EXPECT_EQ(dir.Read("KXSettings.ini"), "\r\n[MultiMode Settings]\0\r\nOuiNon=0$\0"s);
    {
        // Loading alone must not count as a change, or this open and close would raise the count
        // to 2.
        CSettings unchanged((dir / "KXSettings.ini").c_str(),
                            [&writes] { return std::make_unique<CountingRewrite>(writes); });
    }
    EXPECT_EQ(writes, 1);
}

TEST(Settings, UncreatableFileGivesAnEmptyStoreThatIsNeverSaved) {
    TempDir dir;
    // "file" is a regular file, so no folder can be made beneath it and the settings path cannot
    // be created.
    dir.Write("file", "x");
    CSettings settings((dir / "file/sub/KXSettings.ini").c_str());
    EXPECT_TRUE(settings.GetSections().empty());
    EXPECT_EQ(settings.GetInt("S", "k"), -1);
    settings.SetString("S", "k", "v");
    EXPECT_EQ(settings.Save(), 0);
    EXPECT_EQ(dir.Read("file"), "x");
}

// A settings file in a folder that may be read but not written: its values are read, a run that changes
// nothing has nothing to say at the end, and a change that cannot be written is said (Save 0), the file
// whole.
TEST(Settings, AFileThatMayNotBeWrittenIsReadAndOnlyAChangeFailsToSave) {
    TempDir dir;
    const std::string old = "\r\n[MultiMode Settings]\0\r\nOuiNon=1$\0"s;
    dir.Write("KXSettings.ini", old);
    // As a read-only folder answers: no writing, no creating; reading as usual.
    const SettingsOpen readOnlyFolder = [](CIniFileReader& reader, const char* path, int create,
                                           int readOnly) {
        return create || !readOnly ? 0 : reader.Open(path, 0, 1);
    };
    {
        // The temporary folder itself is writable, so the rewrite has to fail too; the replaced
        // open function governs reading only.
        CSettings settings((dir / "KXSettings.ini").c_str(),
                           [] { return std::make_unique<FailingRewrite>(); }, readOnlyFolder);
        EXPECT_EQ(settings.GetInt("MultiMode Settings", "OuiNon"), 1);
        EXPECT_EQ(settings.Save(), 1) << "nothing changed: nothing to say";
        settings.SetString("MultiMode Settings", "OuiNon", "0");
        EXPECT_EQ(settings.Save(), 0) << "a change that cannot be written is said";
    }
    EXPECT_EQ(dir.Read("KXSettings.ini"), old);
}

// The same with a real read-only folder, for a user whom permissions stop (root writes anywhere).
TEST(Settings, AReadOnlyFolderIsRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    TempDir dir;
    const std::string old = "\r\n[MultiMode Settings]\0\r\nOuiNon=1$\0"s;
    dir.Write("ro/KXSettings.ini", old);
    const std::string folder = dir / "ro";
    // Mode 0555 lets the folder be entered and listed but no file be created or replaced in it;
    // 0444 bars writing to the file itself.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(chmod((folder + "/KXSettings.ini").c_str(), 0444), 0);
    {
        CSettings settings((folder + "/KXSettings.ini").c_str());
        EXPECT_EQ(settings.GetInt("MultiMode Settings", "OuiNon"), 1);
        EXPECT_EQ(settings.Save(), 1);
        settings.SetString("MultiMode Settings", "OuiNon", "0");
        EXPECT_EQ(settings.Save(), 0);
    }
    // Write permission comes back only after the store is gone, so its destructor also met the
    // read-only folder. Without it the file could not be removed from the folder afterwards.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(dir.Read("ro/KXSettings.ini"), old);
}

} // namespace
