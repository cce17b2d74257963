/*
 * Reads, writes, deletes and renames single registry values, opening the key for one operation and
 * closing it again before returning. Setting a value runs in two stages: the target and the
 * content are first stored in members, then WriteValue opens or creates the key and sends them.
 * Reading and deleting take their target from the arguments and leave that stored write alone.
 * Renaming is built from the other three operations, and a separate parser turns the returned text
 * into a 32-bit integer.
 */
#include "dicomlib/CMyRegKey.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/codepage.h"

bool ParseRegistryInt(const char* text, int32_t& value) {
    if (!text)
        return false;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        // The limit is 2147483648, one above INT32_MAX, because "-2147483648" is valid; without
        // the minus sign the same digits pass here and are refused after the loop.
        if (magnitude > int64_t{INT32_MAX} + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX)
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

CMyRegKey::CMyRegKey() = default;

CMyRegKey::~CMyRegKey() {
    Close();
}

int CMyRegKey::Close() {
    if (!m_closed && m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
    m_closed = 1;
    return 1;
}

std::unique_ptr<char[]> CMyRegKey::ReadValue(HKEY root, const char* subKey, const char* valueName) {
    // A handle still held would be lost when m_key is overwritten below.
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    m_key = key;
    m_closed = 0;
    // One byte beyond the limit stays zero, so even data without its own terminator ends as a string.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kValueSize + 1]());
    if (!buffer) {
        Close();
        return nullptr;
    }
    DWORD type = REG_NONE;
    // Holds the room available on entry and the bytes stored on return. A longer value makes the
    // query fail, so it is never returned cut short.
    DWORD size = kValueSize;
    const LONG rc =
        RegQueryValueExA(m_key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.get()), &size);
    Close();
    if (rc != ERROR_SUCCESS)
        return nullptr;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return buffer;
    case REG_DWORD:
        // The number is copied out before its text overwrites the same buffer. It prints as
        // signed: 0xFFFFFFFF becomes "-1", which ParseRegistryInt accepts.
        if (size == sizeof(DWORD)) {
            DWORD raw;
            std::memcpy(&raw, buffer.get(), sizeof raw);
            std::snprintf(buffer.get(), kValueSize, "%d", static_cast<int32_t>(raw));
            return buffer;
        }
        return nullptr;
    default:
        return nullptr; // binary data is no text for the callers
    }
}

int CMyRegKey::SetPending(HKEY root, const char* subKey, const char* valueName) {
    try {
        m_root = root;
        m_subKey = subKey ? subKey : "";
        m_valueName = valueName ? valueName : "";
        return 1;
    } catch (const std::bad_alloc&) {
        // The target may be half replaced here, so the kind is cleared and WriteValue refuses to
        // use it.
        m_valueKind = kNone;
        return 0;
    }
}

int CMyRegKey::SetStringValue(HKEY root, const char* subKey, const char* valueName, const char* text) {
    if (!text || !SetPending(root, subKey, valueName))
        return 0;
    try {
        m_textValue = text;
    } catch (const std::bad_alloc&) {
        m_valueKind = kNone;
        return 0;
    }
    m_valueKind = kText;
    return WriteValue();
}

int CMyRegKey::SetDWordValue(HKEY root, const char* subKey, const char* valueName, int32_t value) {
    if (!SetPending(root, subKey, valueName))
        return 0;
    m_intValue = value;
    m_valueKind = kInteger;
    return WriteValue();
}

bool CMyRegKey::OpenForWrite() {
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_root, m_subKey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        HKEY created = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(m_root, m_subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &created,
                            &disposition) != ERROR_SUCCESS)
            return false;
        // This handle lacks the full access asked for above, so the new key is reopened with the
        // same rights as an existing one.
        RegCloseKey(created);
        if (RegOpenKeyExA(m_root, m_subKey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return false;
    }
    m_key = key;
    m_closed = 0;
    return true;
}

// The stored value is kept after the write, so a further call writes it again.
int CMyRegKey::WriteValue() {
    if (m_valueKind == kNone || !OpenForWrite())
        return 0;
    // Stays a failure when the text is too long for its size plus the terminator to fit a DWORD.
    LONG rc = ERROR_INVALID_PARAMETER;
    if (m_valueKind == kText) {
        if (m_textValue.size() < UINT32_MAX)
            rc = RegSetValueExA(m_key, m_valueName.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(m_textValue.c_str()),
                                static_cast<DWORD>(m_textValue.size() + 1));
    } else {
        const DWORD raw = static_cast<DWORD>(m_intValue);
        rc = RegSetValueExA(m_key, m_valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&raw),
                            sizeof raw);
    }
    Close();
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int CMyRegKey::DeleteValue(HKEY root, const char* subKey, const char* valueName) {
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    m_key = key;
    m_closed = 0;
    const LONG rc = RegDeleteValueA(m_key, valueName);
    Close();
    return rc == ERROR_SUCCESS ? 1 : 0;
}

// The value travels as text, so a REG_DWORD of 5 ends up as REG_SZ "5" under the new name,
// replacing any value already there.
int CMyRegKey::RenameValue(HKEY root, const char* subKey, const char* oldName, const char* newName) {
    if (!oldName || !newName)
        return 0;
    std::unique_ptr<char[]> text = ReadValue(root, subKey, oldName);
    if (!text)
        return 0;
    if (!SetStringValue(root, subKey, newName, text.get()))
        return 0;
    // The same name in another case is the same value: deleting it now would lose it.
    if (Cp1252EqualNoCase(oldName, newName))
        return 1;
    // A failed delete leaves both names in place and reports the failure.
    return DeleteValue(root, subKey, oldName);
}
