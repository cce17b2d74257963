#pragma once
// The registry accessor bound to one key under HKEY_LOCAL_MACHINE, with integers kept as decimal text.
#include <string>

#include "dicomlib/CMyRegKey.h"

// The product key that holds the machine settings of the system.
inline constexpr char kProductRegKey[] = "SOFTWARE\\Q7M\\TARVINO1.0";

class CKXRegKey : public CMyRegKey {
public:
    // The path is copied: callers often pass a temporary.
    explicit CKXRegKey(const char* subKey);
    ~CKXRegKey() override;

    std::unique_ptr<char[]> ReadString(const char* valueName);
    // 1 with *value set when the value holds a 32-bit integer, possibly followed by other characters ("12abc"
    // gives 12); 0 with *value untouched when the value is absent, has no leading digits or overflows.
    int ReadInt(const char* valueName, int* value);
    int WriteInt(const char* valueName, int value);

private:
    std::string m_subKeyPath;
    bool m_bound = true;
};
