#pragma once
// A value of a key under HKEY_CLASSES_ROOT as the tests of registration read it back: its text, "<missing>"
// without the key, "<no value>" without the value.
#include <string>

#include "platform/win32/registry.h"

inline std::string ClassesDefault(const std::string& key, const char* value = nullptr) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<missing>";
    char data[512] = {};
    DWORD size = sizeof data;
    const LONG rc = RegQueryValueExA(h, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(data) : "<no value>";
}
