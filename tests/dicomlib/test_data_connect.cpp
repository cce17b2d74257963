// What remains of the database layer: the database type and execution mode read from the registry with
// their caching rules, and the lists its teardown empties.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/DataConnect.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/support/TempDir.h"

namespace {

// Both keys are opened under HKEY_LOCAL_MACHINE by Put below. The second is built through the
// _cp1252 literal because its last part has accented letters.
const std::string kDataBase = std::string(kProductRegKey) + "\\DataBase";
const std::string kGenerale = std::string(kProductRegKey) + "\\" + "Générale"_cp1252;

class DataConnectTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folders are relocated before each body
    // runs, and each test has its own m_dir.
    DataConnectTest() { m_dir.RelocatePlatformFolders(); }

    // A null text deletes the value, which lets a row ask for an absent one. The result of the
    // deletion is not checked, because the value may be absent already. A failed ASSERT_TRUE
    // leaves only this helper, not the calling test.
    static void Put(const std::string& key, const char* name, const char* text) {
        CMyRegKey reg;
        if (text)
            ASSERT_TRUE(reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), name, text));
        else
            reg.DeleteValue(HKEY_LOCAL_MACHINE, key.c_str(), name);
    }

    TempDir m_dir;
};

// Two reads with the registry changed between them: a recognised value is kept, anything else read again.
TEST_F(DataConnectTest, ModeExecutionKeepsOnlyARecognisedValue) {
    struct Row {
        const char* first;
        const char* second;
        int expectedFirst, expectedSecond;
    };
    // Both the lower-case "qz" and "QZ " with its trailing blank count as unrecognised: they read
    // as 1 and are not kept, so the second read finds "QZ" and gives 0. "ZT" also reads as 1 but
    // is kept, so the later "QZ" is ignored.
    const Row rows[] = {
        {"QZ", "ZT", 0, 0}, {"ZT", "QZ", 1, 1},  {"qz", "QZ", 1, 0},    {nullptr, "QZ", 1, 0},
        {"", "ZT", 1, 1},   {"QZ ", "QZ", 1, 0}, {"xx", nullptr, 1, 1},
    };
    for (const Row& r : rows) {
        // The kept value belongs to the object, so a row needs a new one to start without a value.
        DatabaseSettings settings;
        Put(kGenerale, "Mode Execution", r.first);
        EXPECT_EQ(settings.GetModeExecution(), r.expectedFirst) << (r.first ? r.first : "(none)");
        Put(kGenerale, "Mode Execution", r.second);
        EXPECT_EQ(settings.GetModeExecution(), r.expectedSecond) << (r.first ? r.first : "(none)");
    }
}

TEST_F(DataConnectTest, DatabaseTypeByNameAndTheBookletSwitch) {
    struct Row {
        const char* base;
        const char* livretBase;
        const char* sameServer;
        int livretMode;
        int expected;
    };
    // Names are compared whole and with their case: "SQL server ADO" is 4 and not 0, and "access"
    // falls to 3, which is both MySQL and the fallback. The last row shows that a missing booklet
    // base gives that fallback and not the main base.
    const Row rows[] = {
        {"SQL server", nullptr, nullptr, 0, 0},
        {"Access", nullptr, nullptr, 0, 1},
        {"Oracle", nullptr, nullptr, 0, 2},
        {"MySQL", nullptr, nullptr, 0, 3},
        {"SQL server ADO", nullptr, nullptr, 0, 4},
        {"access", nullptr, nullptr, 0, 3},
        {nullptr, nullptr, nullptr, 0, 3},
        // In booklet mode the booklet's own base, unless it lives on the same server.
        {"Access", "Oracle", "0", 1, 2},
        {"Access", "Oracle", nullptr, 1, 2},
        {"Access", "Oracle", "1", 1, 1},
        {"Access", "Oracle", "0", 0, 1},
        {"Access", nullptr, "0", 1, 3},
    };
    for (const Row& r : rows) {
        DatabaseSettings settings;
        // All three values are written or deleted for each row, so nothing remains from the row
        // before.
        Put(kDataBase, "Base Support", r.base);
        Put(kDataBase, "Base Support Livret", r.livretBase);
        Put(kDataBase, "Livret Same Server", r.sameServer);
        EXPECT_EQ(settings.GetDatabaseType(r.livretMode), r.expected)
            << (r.base ? r.base : "(none)") << " / " << (r.livretBase ? r.livretBase : "(none)") << " / "
            << (r.sameServer ? r.sameServer : "(none)") << " / " << r.livretMode;
    }
}

// "Informix" gives the fallback without being kept, so "Access" is still picked up afterwards.
// That one is kept, and the later "Oracle" has no effect.
TEST_F(DataConnectTest, DatabaseTypeKeepsARecognisedValueOnly) {
    DatabaseSettings unknownFirst;
    Put(kDataBase, "Base Support", "Informix");
    EXPECT_EQ(unknownFirst.GetDatabaseType(0), kDatabaseMySql);
    Put(kDataBase, "Base Support", "Access");
    EXPECT_EQ(unknownFirst.GetDatabaseType(0), kDatabaseAccess);
    Put(kDataBase, "Base Support", "Oracle");
    EXPECT_EQ(unknownFirst.GetDatabaseType(0), kDatabaseAccess);
}

TEST_F(DataConnectTest, TeardownEmptiesTheClassificationAndPrintFormatLists) {
    ClassementList classements;
    classements.push_back(std::make_unique<Classement>());
    classements.push_back(std::make_unique<Classement>());
    std::vector<int> printFormats{1, 2, 3};
    int teardowns = 0;
    {
        // The inner scope ends the connection before the checks. The list and the captured
        // variables are declared outside it because the destructor still uses them.
        DataConnect connection(classements, [&] {
            printFormats.clear();
            ++teardowns;
        });
        EXPECT_EQ(classements.size(), 2u); // building one changes nothing
    }
    EXPECT_TRUE(classements.empty());
    EXPECT_TRUE(printFormats.empty());
    EXPECT_EQ(teardowns, 1);
}

} // namespace
