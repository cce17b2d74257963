#pragma once
// One registry value per call. The system keeps every value as REG_SZ text (integers in decimal); a read
// that fails leaves the caller's default in place, a write creates its key when it is missing. Failures are
// reported by the result only, never logged.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/registry.h"

// Reads an integer the way atoi does (leading blanks, a sign, digits, anything after them ignored), but
// refuses a text without digits or a value outside 32 bits instead of making something up.
bool ParseRegistryInt(const char* text, int32_t& value);

class CMyRegKey {
public:
    // Bytes a value may hold, its terminating zero included; a longer value reads as absent.
    static constexpr DWORD kValueSize = 500;

    CMyRegKey();
    virtual ~CMyRegKey();
    CMyRegKey(const CMyRegKey&) = delete;
    CMyRegKey& operator=(const CMyRegKey&) = delete;

    int Close();
    // A REG_SZ text, or a REG_DWORD as its decimal text; null when the key or the value is missing, the
    // value is too long or of another type. The buffer always ends with a zero.
    std::unique_ptr<char[]> ReadValue(HKEY root, const char* subKey, const char* valueName);
    int SetStringValue(HKEY root, const char* subKey, const char* valueName, const char* text);
    int WriteValue();

    // Used by the viewer.
    int DeleteValue(HKEY root, const char* subKey, const char* valueName);
    int SetDWordValue(HKEY root, const char* subKey, const char* valueName, int32_t value);
    // The text is written under the new name before the old one is deleted, so a failed write loses nothing.
    int RenameValue(HKEY root, const char* subKey, const char* oldName, const char* newName);

private:
    enum ValueKind { kNone = 0, kText = 1, kInteger = 2 };

    int SetPending(HKEY root, const char* subKey, const char* valueName);
    bool OpenForWrite();

    HKEY m_root = nullptr;
    HKEY m_key = nullptr;
    std::string m_subKey;
    std::string m_valueName;
    int m_valueKind = kNone;
    int32_t m_intValue = 0;
    std::string m_textValue;
    int m_closed = 1;
};
