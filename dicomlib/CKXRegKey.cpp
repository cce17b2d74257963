/*
 * Passes the stored subkey path to the underlying registry calls, with integers parsed from text
 * on reading and printed as decimal on writing. If copying the path failed, reads and writes give
 * up before reaching the registry.
 */
#include "dicomlib/CKXRegKey.h"

#include <cstdio>
#include <new>

CKXRegKey::CKXRegKey(const char* subKey) {
    try {
        m_subKeyPath = subKey ? subKey : "";
    } catch (const std::bad_alloc&) {
        m_bound = false; // never fall back on the root of the hive
    }
}

CKXRegKey::~CKXRegKey() = default;

std::unique_ptr<char[]> CKXRegKey::ReadString(const char* valueName) {
    if (!m_bound)
        return nullptr;
    return ReadValue(HKEY_LOCAL_MACHINE, m_subKeyPath.c_str(), valueName);
}

int CKXRegKey::ReadInt(const char* valueName, int* value) {
    if (!value)
        return 0;
    std::unique_ptr<char[]> text = ReadString(valueName);
    int32_t parsed = 0;
    if (!text || !ParseRegistryInt(text.get(), parsed))
        return 0;
    *value = parsed;
    return 1;
}

int CKXRegKey::WriteInt(const char* valueName, int value) {
    if (!m_bound)
        return 0;
    // The longest value, -2147483648, takes 11 characters and the terminating NUL, so 16 bytes
    // suffice.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetStringValue(HKEY_LOCAL_MACHINE, m_subKeyPath.c_str(), valueName, text);
}
