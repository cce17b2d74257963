/*
 * Builds the key and text table from the bytes of a language file, and maps the first line of a
 * language list to a code, a file name and a tag. Load gathers the bytes and passes them to
 * LoadFromMemory, which cuts them into pieces that AddPiece splits at the '#'. Loading appends and
 * GetText takes the first match, so without a Clear in between, the texts of an earlier language
 * win over those of a later one.
 */
#include "dicomlib/CLangFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win32/crt.h"

CLangFile gLangFile;

namespace {

constexpr std::size_t kEnvBufferSize = 1000;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A regular file only: a folder of that name is not a language file.
FilePtr OpenFile(const std::string& path, const char* mode) {
    struct crt::_stat st;
    if (crt::_stat(path.c_str(), &st) != 0 || (st.st_mode & _S_IFDIR))
        return nullptr;
    return FilePtr(crt::fopen(path.c_str(), mode));
}

const CString& EmptyText() {
    static const CString empty;
    return empty;
}

} // namespace

int CLangFile::Load(const char* fileName) {
    if (!fileName || !*fileName)
        return 0;
    FilePtr file;
    // A value too long for the original's buffer is treated as unset rather than cut into another folder.
    const char* folder = std::getenv("KXCD");
    if (folder && *folder && std::strlen(folder) < kEnvBufferSize)
        file = OpenFile(std::string(folder) + "\\" + fileName, "rb");
    // Also reached when the folder is set but holds no such file.
    if (!file)
        file = OpenFile(fileName, "rb");
    if (!file)
        return 0;
    std::string bytes;
    char chunk[64 * 1024];
    // A short read, at the end of the file or on a read error, ends the loop; what was read until
    // then is still loaded.
    while (bytes.size() < kMaxFileBytes) {
        std::size_t want = std::min(sizeof chunk, kMaxFileBytes - bytes.size());
        std::size_t got = std::fread(chunk, 1, want, file.get());
        bytes.append(chunk, got);
        if (got < want)
            break;
    }
    return LoadFromMemory(bytes.data(), bytes.size());
}

int CLangFile::LoadFromMemory(const char* data, std::size_t size) {
    if (!data)
        size = 0;
    char piece[kMaxLineChars];
    std::size_t i = 0;
    while (i < size && m_keys.size() < kMaxEntries) {
        // One read of the original's line reader: up to 499 characters, the line feed included, in text
        // mode (a carriage return before a line feed is dropped).
        std::size_t n = 0;
        // A line of exactly 499 characters fills the piece before its line feed is read. The line
        // feed then forms a piece of its own, which adds an entry with empty key and text.
        while (i < size && n < kMaxLineChars) {
            char c = data[i++];
            // The dropped carriage return does not count towards the 499; one not followed by a
            // line feed stays in the text.
            if (c == '\r' && i < size && data[i] == '\n')
                continue;
            piece[n++] = c;
            if (c == '\n')
                break;
        }
        AddPiece(piece, n);
    }
    m_loaded = true;
    return 1;
}

void CLangFile::AddPiece(const char* piece, std::size_t length) {
    // The original handled each piece as a C string: it ends at a NUL byte.
    length = strnlen(piece, length);
    if (length > 0 && piece[length - 1] == '\n')
        --length;
    // "OK#Yes" has its '#' at 2, so the key is 2 characters long and the text starts at 3. Without
    // a '#', the whole piece becomes the text.
    const void* hash = std::memchr(piece, '#', length);
    std::size_t keyLength = hash ? static_cast<std::size_t>(static_cast<const char*>(hash) - piece) : 0;
    std::size_t textStart = hash ? keyLength + 1 : 0;
    m_keys.emplace_back(piece, static_cast<int>(keyLength));
    m_texts.emplace_back(piece + textStart, static_cast<int>(length - textStart));
}

const CString& CLangFile::GetText(const char* key) const {
    static const CString missing("Language File not found or not loaded");
    if (!key)
        return missing;
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return m_texts[i];
    return missing;
}

const CString& CLangFile::GetKeyAt(std::size_t i) const {
    return i < m_keys.size() ? m_keys[i] : EmptyText();
}

const CString& CLangFile::GetTextAt(std::size_t i) const {
    return i < m_texts.size() ? m_texts[i] : EmptyText();
}

int ReadLanguageCode(const char* languageListPath) {
    if (!languageListPath)
        return 1;
    FilePtr file = OpenFile(languageListPath, "r");
    char line[CLangFile::kMaxLineChars + 1] = {};
    if (!file || !std::fgets(line, sizeof line, file.get()))
        return 1;
    std::size_t n = std::strlen(line);
    // The comparisons below are exact: "ENG" with its line end cut matches, while "ENG" followed
    // by a space falls through to French.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
    if (std::strcmp(line, "FR") == 0)
        return 1;
    if (std::strcmp(line, "ENG") == 0)
        return 2;
    if (std::strcmp(line, "ESP") == 0)
        return 3;
    return 1;
}

// The default covers 1 and unknown codes alike, as in LanguageTag, so file and tag name the same
// language for any code.
const char* LanguageFileName(int code) {
    switch (code) {
    case 2:
        return "EngLang.lang";
    case 3:
        return "EspLang.lang";
    default:
        return "FrLang.lang";
    }
}

const char* LanguageTag(int code) {
    switch (code) {
    case 2:
        return "en";
    case 3:
        return "es";
    default:
        return "fr";
    }
}
