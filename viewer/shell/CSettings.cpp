#include "viewer/shell/CSettings.h"

#include <strings.h>

#include <utility>

#include "dicomlib/NumberText.h"

namespace {

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

CSettings::CSettings(const char* path, RewriteFactory factory, SettingsOpen open)
    : m_path(path ? path : ""), m_rewriteFactory(std::move(factory)), m_open(std::move(open)) {
    Load();
}

CSettings::~CSettings() {
    Save();
    Clear();
    m_reader.Close();
}

void CSettings::Load() {
    Clear();
    const auto open = [this](int create, int readOnly) {
        return m_open ? m_open(m_reader, m_path.c_str(), create, readOnly)
                      : m_reader.Open(m_path.c_str(), create, readOnly);
    };
    // A file that may not be written (read-only folder or medium) is still read: only a change needs writing,
    // and saving one goes through its own temporary file.
    m_loaded = !m_path.empty() && (open(0, 0) || open(0, 1) || open(1, 0));
    if (!m_loaded)
        return;
    while (std::optional<std::string> section = m_reader.NextSection()) {
        AddSection(section->c_str());
        while (std::optional<std::string> key = m_reader.NextKey())
            AddValue(section->c_str(), key->c_str(), m_reader.GetValue().value_or("").c_str());
    }
    m_changed = false; // what was read is what the file holds
}

std::string CSettings::GetString(const char* section, const char* key) const {
    const SettingsSection* s = FindSection(section);
    if (!s || !key)
        return std::string();
    for (std::size_t i = 0; i < s->keys.size(); ++i)
        if (SameName(s->keys[i], key))
            return s->values[i];
    return std::string();
}

int CSettings::GetInt(const char* section, const char* key) const {
    const std::string value = GetString(section, key);
    return value.empty() ? -1 : numtext::ToInt(value);
}

int CSettings::SetString(const char* section, const char* key, const char* value) {
    if (!section || !key)
        return 0;
    AddSection(section);
    SettingsSection* s = FindSection(section);
    for (std::size_t i = 0; i < s->keys.size(); ++i)
        if (SameName(s->keys[i], key)) {
            const char* text = value ? value : "";
            if (s->values[i] != text) {
                s->values[i] = text;
                m_changed = true;
            }
            return 1;
        }
    s->keys.emplace_back(key);
    s->values.emplace_back(value ? value : "");
    m_changed = true;
    return 1;
}

int CSettings::AddValue(const char* section, const char* key, const char* value) {
    if (!section || !key)
        return 0;
    AddSection(section);
    SettingsSection* s = FindSection(section);
    s->keys.emplace_back(key);
    s->values.emplace_back(value ? value : "");
    m_changed = true;
    return 1;
}

int CSettings::AddSection(const char* name) {
    if (!name || FindSection(name))
        return 0;
    m_sections.push_back(SettingsSection{name, {}, {}});
    m_changed = true;
    return 1;
}

SettingsSection* CSettings::FindSection(const char* name) {
    return const_cast<SettingsSection*>(std::as_const(*this).FindSection(name));
}

const SettingsSection* CSettings::FindSection(const char* name) const {
    if (!name)
        return nullptr;
    for (const SettingsSection& s : m_sections)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

int CSettings::Save() {
    // The file already holds every value (or nothing was ever read or set): it is not rewritten.
    if (!m_changed)
        return 1;
    if (!m_loaded)
        return 0;
    std::string bytes;
    for (const SettingsSection& s : m_sections) {
        CIniFileReader::AppendSection(bytes, s.name);
        for (std::size_t i = 0; i < s.keys.size(); ++i)
            // A line without a key would read back as the end of the section and take the later keys with it.
            if (!s.keys[i].empty())
                CIniFileReader::AppendValue(bytes, s.keys[i], s.values[i]);
    }
    // The file stays whole until the new content is complete beside it.
    m_reader.Close();
    if (!CIniFileReader::ReplaceWhole(m_path.c_str(), bytes, m_rewriteFactory))
        return 0;
    m_changed = false;
    return 1;
}

void CSettings::Clear() {
    m_changed = m_changed || !m_sections.empty();
    m_sections.clear();
}
