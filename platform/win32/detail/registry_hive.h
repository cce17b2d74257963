#pragma once
// A registry hive in memory and its text form.
//
// The hive file is UTF-8 text, one item a line:
//   # comment                  blank lines and lines starting with '#' are ignored
//   [SOFTWARE\Q7M\Générale]    opens a key: its path from the hive root, components joined by '\'; []: the
//   root "Name"=sz:"text"           REG_SZ (stored with a terminating NUL that the file does not show)
//   "Name"=expand_sz:"text"    REG_EXPAND_SZ, likewise
//   "Name"=dword:0000002A      REG_DWORD of 4 bytes, as a hexadecimal number
//   "Name"=binary:01FF         REG_BINARY, two hexadecimal digits a byte
//   "Name"=hex(7):01FF         any other type (decimal number) or size, two hexadecimal digits a byte
//   ""=sz:"text"               the key's default value
// Names and texts are Windows-1252 in memory. In the file, bytes below 0x20, 0x7F, '%', '"', '[', ']' and
// the five bytes Windows-1252 leaves undefined are written %HH; other bytes are UTF-8, so a hive reads well
// in any editor and no name or text can break a line. Lines that do not parse, and values before any
// valid key line, are skipped; the next write of the hive drops them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/wintypes.h"

namespace winreg {

// Windows's limits for names and depth; ours for the size of a hive, so a hostile file cannot make us
// allocate without bound.
constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::size_t kMaxValueNameBytes = 16383;
constexpr std::size_t kMaxDepth = 512;
constexpr std::uint64_t kMaxHiveBytes = 16u << 20;
constexpr std::size_t kMaxNodes = 100000;

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

// Children are indexed by their case-folded name, which also gives the enumeration order.
struct RegKey {
    std::string name;
    std::map<std::string, RegValue> values;
    std::map<std::string, RegKey> subkeys;
};

std::string FoldName(std::string_view name);

// A key name holds 1 to 255 bytes, none of them '\' or NUL.
bool ValidKeyName(std::string_view name);
// Splits "a\b\c" into its components, ignoring empty ones; false when one is not a valid key name.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& out);

RegKey* FindKey(RegKey& root, const std::vector<std::string>& path);
const RegKey* FindKey(const RegKey& root, const std::vector<std::string>& path);
// Finds or makes every key of the path; created tells whether the last one is new.
RegKey* CreateKeyPath(RegKey& root, const std::vector<std::string>& path, bool& created);
// Keys and values below root, root excluded.
std::size_t CountNodes(const RegKey& root);

// REG_SZ and REG_EXPAND_SZ data always end with a NUL.
void NormalizeValueData(DWORD type, std::string& data);

RegKey ParseHive(std::string_view text);
std::string SerializeHive(const RegKey& root, std::string_view hiveName);

} // namespace winreg
