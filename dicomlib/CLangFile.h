#pragma once
// The language table: every user-visible text is looked up by key in it. A language file is Windows-1252
// text, one "key#text" entry per line (the key is everything before the first '#'); nothing is trimmed and
// the two characters "\n" in a text stay as they are, for the caller to turn into a line break. A line
// without '#' gives an empty key; a line longer than 499 characters gives one entry per 499-character
// piece. Entries keep the file's order and duplicates: a key present twice gives the text of its first line.
#include <cstddef>
#include <vector>

#include "platform/mfc/CString.h"

class CLangFile {
public:
    static constexpr std::size_t kMaxLineChars = 499;
    // A language file is outside input: past these bounds the rest of it is ignored.
    static constexpr std::size_t kMaxEntries = 50000;
    static constexpr std::size_t kMaxFileBytes = 8u << 20;

    CLangFile() = default;
    CLangFile(const CLangFile&) = delete;
    CLangFile& operator=(const CLangFile&) = delete;

    // Appends the entries of the file, looked for first in the folder named by the environment variable
    // "KXCD", then in the current folder. 0, the table unchanged, when it cannot be opened.
    int Load(const char* fileName);
    // Appends the entries of a language file's bytes, exactly as Load does with the file's content.
    int LoadFromMemory(const char* data, std::size_t size);
    // The text of the first entry whose key equals the given one byte for byte, else
    // "Language File not found or not loaded". The reference stays valid until the table is loaded again.
    const CString& GetText(const char* key) const;
    bool IsLoaded() const { return m_loaded; }
    // Forgets every entry, so that another language can be loaded in its place.
    void Clear() {
        m_keys.clear();
        m_texts.clear();
        m_loaded = false;
    }

    std::size_t GetCount() const { return m_keys.size(); }
    // Entry i, or an empty text outside the table.
    const CString& GetKeyAt(std::size_t i) const;
    const CString& GetTextAt(std::size_t i) const;

private:
    void AddPiece(const char* piece, std::size_t length);

    std::vector<CString> m_keys;
    std::vector<CString> m_texts; // m_texts[i] belongs to m_keys[i]
    bool m_loaded = false;
};

// The language code named by the first line of a "Language.lang" file: 1 French for "FR", 2 English for
// "ENG", 3 Spanish for "ESP"; French for anything else or a missing file. Its line end (LF or CR LF) is not
// part of the code.
int ReadLanguageCode(const char* languageListPath);
// "FrLang.lang", "EngLang.lang" or "EspLang.lang" for the codes 1, 2, 3; French for any other.
const char* LanguageFileName(int code);
// The language code's tag for the platform's own texts (platform::SetUiLanguage): "fr", "en" or "es".
const char* LanguageTag(int code);

extern CLangFile gLangFile;
