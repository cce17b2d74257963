#pragma once
// What is left of the database layer: it never connects, so only the settings read from its registry area
// and the teardown of two process-wide lists remain. No client library is linked; the named mutexes and the
// host name of the connection were read by nothing and are not made.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/CString.h"

// Database types as the "Base Support" value names them.
enum DatabaseType : int {
    kDatabaseSqlServer = 0,
    kDatabaseAccess = 1,
    kDatabaseOracle = 2,
    kDatabaseMySql = 3,
    kDatabaseSqlServerAdo = 4,
};

// Execution modes of the "Mode Execution" value.
enum ModeExecution : int { kModeExecutionQZ = 0, kModeExecutionZT = 1 };

// The database and execution settings, each read from the registry until a recognised value is found, then
// kept. Safe to call from any thread.
class DatabaseSettings {
public:
    // "Base Support" of "DataBase", or "Base Support Livret" when livretMode is 1 and "Livret Same Server"
    // reads as 0 (or is absent): "SQL server" 0, "Access" 1, "Oracle" 2, "MySQL" 3, "SQL server ADO" 4;
    // MySQL for anything else or no value (and then read again next time).
    int GetDatabaseType(int livretMode);
    // "Mode Execution" of "Générale": "QZ" 0, "ZT" 1 (both kept); anything else or no value 1, read again
    // next time.
    int GetModeExecution();

private:
    static constexpr int kUnknown = -1;
    std::atomic<int> m_databaseType{kUnknown};
    std::atomic<int> m_modeExecution{kUnknown};
};

// The module's settings (kept for the life of the module).
int GetDatabaseType(int livretMode);
int GetModeExecution();

// An entry of the classification list; nothing in this system fills the list.
class Classement {
public:
    Classement();
    virtual ~Classement();

    CString m_name;
};
using ClassementList = std::vector<std::unique_ptr<Classement>>;

// The connection object of the module and of every context menu. Its destruction empties the
// classification list and the print-format list (the latter through the print tools' teardown handed in).
class DataConnect {
public:
    DataConnect(ClassementList& classements, std::function<void()> deleteAllPrintFormats, int livretMode = 0);
    ~DataConnect();
    DataConnect(const DataConnect&) = delete;
    DataConnect& operator=(const DataConnect&) = delete;

private:
    ClassementList& m_classements; // borrowed: the module's list outlives every connection object
    std::function<void()> m_deleteAllPrintFormats;
    int m_livretMode;
};
