#pragma once
// The viewer's settings: sections of key/value pairs held in memory over one file of the INI dialect,
// loaded at start-up and written back whole (through a temporary file, so a failed save keeps the old one).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/shell/CIniFileReader.h"

struct SettingsSection {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> values; // same length and order as keys
};

// Opens the settings file as CIniFileReader::Open does (tests replace it to refuse a mode, as a read-only
// folder refuses writing even to a user whom permissions would not stop).
using SettingsOpen = std::function<int(CIniFileReader& reader, const char* path, int create, int readOnly)>;

class CSettings {
public:
    explicit CSettings(const char* path, RewriteFactory factory = {}, SettingsOpen open = {});
    virtual ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    void Load();
    // Empty text when the section or key is missing; names compare ignoring case.
    std::string GetString(const char* section, const char* key) const;
    // -1 when the value is empty or missing (and for "-1" itself), else the value of its leading digits.
    int GetInt(const char* section, const char* key) const;
    int SetString(const char* section, const char* key, const char* value);
    int AddValue(const char* section, const char* key, const char* value);
    int AddSection(const char* name);
    SettingsSection* FindSection(const char* name);
    const SettingsSection* FindSection(const char* name) const;
    // Writes the store when a value changed since it was loaded or last saved; 1 when the file holds every
    // value (also when nothing needed writing), 0 when it could not be written (the old file stays whole).
    int Save();
    bool HasChanges() const { return m_changed; }
    void Clear();

    const std::vector<SettingsSection>& GetSections() const { return m_sections; }

private:
    CIniFileReader m_reader;
    std::string m_path;
    std::vector<SettingsSection> m_sections; // in file order
    RewriteFactory m_rewriteFactory;
    SettingsOpen m_open;
    bool m_loaded = false; // the file could be read or created: a store never loaded is never saved
    bool m_changed = false;
};
