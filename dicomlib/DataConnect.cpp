/*
 * Answers which database type and execution mode the registry names, and empties two shared lists
 * when a connection object goes away. The free functions forward to one module-wide settings
 * object, which returns a kept value or else reads the registry and keeps what it recognises. The
 * destructor goes through the same path for the type.
 */
#include "dicomlib/DataConnect.h"

#include <cstring>
#include <memory>
#include <string>

#include "dicomlib/CKXRegKey.h"
#include "platform/win32/cp1252_literal.h"

namespace {

std::string DataBaseKey() {
    return std::string(kProductRegKey) + "\\DataBase";
}
std::string GeneraleKey() {
    return std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
}

struct TypeName {
    const char* text;
    int type;
};
constexpr TypeName kTypeNames[] = {
    {"Access", kDatabaseAccess}, {"SQL server", kDatabaseSqlServer},        {"Oracle", kDatabaseOracle},
    {"MySQL", kDatabaseMySql},   {"SQL server ADO", kDatabaseSqlServerAdo},
};

} // namespace

int DatabaseSettings::GetDatabaseType(int livretMode) {
    int cached = m_databaseType.load();
    // The kept value does not depend on livretMode: once one is stored, a call with another mode
    // gets it too.
    if (cached != kUnknown)
        return cached;
    CKXRegKey key(DataBaseKey().c_str());
    const char* valueName = "Base Support";
    int sameServer = 0;
    if (livretMode == 1 && (!key.ReadInt("Livret Same Server", &sameServer) || sameServer == 0))
        valueName = "Base Support Livret";
    std::unique_ptr<char[]> text = key.ReadString(valueName);
    if (!text)
        return kDatabaseMySql;
    for (const TypeName& name : kTypeNames) {
        // The match is exact, case included: "oracle" matches no entry, so the result is 3 (MySQL)
        // and nothing is stored.
        if (std::strcmp(text.get(), name.text) == 0) {
            m_databaseType.store(name.type);
            return name.type;
        }
    }
    return kDatabaseMySql;
}

int DatabaseSettings::GetModeExecution() {
    int cached = m_modeExecution.load();
    if (cached != kUnknown)
        return cached;
    CKXRegKey key(GeneraleKey().c_str());
    std::unique_ptr<char[]> text = key.ReadString("Mode Execution");
    if (text && std::strcmp(text.get(), "QZ") == 0) {
        m_modeExecution.store(kModeExecutionQZ);
        return kModeExecutionQZ;
    }
    // Only a real "ZT" is stored; the fallback returns the same 1 but leaves the registry to be
    // read again.
    if (text && std::strcmp(text.get(), "ZT") == 0)
        m_modeExecution.store(kModeExecutionZT);
    return kModeExecutionZT;
}

namespace {

// Constant initialisation puts -1 in both caches before any dynamic initialiser runs; a zeroed
// cache would read as SQL server and QZ.
constinit DatabaseSettings gDatabaseSettings;

} // namespace

int GetDatabaseType(int livretMode) {
    return gDatabaseSettings.GetDatabaseType(livretMode);
}

int GetModeExecution() {
    return gDatabaseSettings.GetModeExecution();
}

Classement::Classement() = default;

Classement::~Classement() = default;

DataConnect::DataConnect(ClassementList& classements, std::function<void()> deleteAllPrintFormats,
                         int livretMode)
    : m_classements(classements), m_deleteAllPrintFormats(std::move(deleteAllPrintFormats)),
      m_livretMode(livretMode) {}

DataConnect::~DataConnect() {
    m_classements.clear();
    // Calling an empty std::function throws, which in a destructor would end the program.
    if (m_deleteAllPrintFormats)
        m_deleteAllPrintFormats();
    // The type is read as the connection's teardown always did; no connection is open to close.
    GetDatabaseType(m_livretMode);
}
