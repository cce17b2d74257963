/*
 * Turns a tree of registry keys into editable text lines and back. Reading goes line by line: a
 * key line picks or makes a key below the root, and the value lines after it fill that key until
 * the next key line. Writing walks the tree in the same shape, values of a key before its subkeys.
 * Both directions share one escaping scheme, and lookups go through the folded name while the node
 * keeps the spelling it was given. The path helpers work on the tree alone and know nothing of the
 * text form.
 */
#include "platform/win32/detail/registry_hive.h"

#include <cstdio>

#include "platform/hex.h"
#include "platform/win32/codepage.h"
#include "platform/win32/registry.h"

namespace winreg {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

using platform::HexValue;

// Bytes that would break the line format: '%' starts an escape, a quote ends a name or string,
// brackets frame a key line, and control bytes include the newline and NUL. A backslash passes
// through, as key names cannot hold one and quoted text gives it no meaning.
bool NeedsEscape(unsigned char b) {
    switch (b) {
    case '%':
    case '"':
    case '[':
    case ']':
    case 0x7F:
    case 0x81: // the bytes Windows-1252 leaves undefined
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
        return true;
    default:
        return b < 0x20;
    }
}

// Works byte by byte from Windows-1252: '%' becomes "%25", a newline "%0A", and 0xE9 the two UTF-8
// bytes C3 A9.
std::string Escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0x81 would give a negative
        // index into kHexDigits.
        auto b = static_cast<unsigned char>(c);
        if (NeedsEscape(b)) {
            out += '%';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        } else if (b < 0x80) {
            out += c;
        } else {
            out += Cp1252ToUtf8(std::string_view(&c, 1));
        }
    }
    return out;
}

// The reverse of Escape. Text between escapes is UTF-8 (a hand-edited file may hold any of it).
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    // Start of the text not yet converted. Converting whole runs keeps a multi-byte UTF-8 sequence
    // together. In "a%0Ab" the run "a" is converted at i = 1, then run and i move to 4.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        if (text.size() - i < 3)
            return false;
        int hi = HexValue(text[i + 1]);
        int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += Utf8ToCp1252(text.substr(run, i - run));
        // An escape names a Windows-1252 byte already, so it is added after the conversion and not
        // passed through it.
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
        run = i;
    }
    out += Utf8ToCp1252(text.substr(run));
    return true;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// Takes digit pairs without separators. Empty text is valid and gives no bytes; on false, out may
// hold the pairs read so far.
bool ParseHexBytes(std::string_view text, std::string& out) {
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ParseNumber(std::string_view text, int base, std::uint64_t limit, std::uint64_t& value) {
    // Ten digits cannot overflow 64 bits even in base 16 (16^10 is 2^40), so the limit can wait
    // until the end: decimal "4294967296" gets through the loop and then fails a limit of
    // 0xFFFFFFFF.
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        int d = HexValue(c);
        if (d < 0 || d >= base)
            return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    return value <= limit;
}

// Unlike a key name, a value name may be empty and may contain a backslash.
bool ValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameBytes && name.find('\0') == std::string_view::npos;
}

// "[a\b]": the key, made when missing; nullptr when the line is bad or the hive is full.
RegKey* ParseKeyLine(std::string_view line, RegKey& root, std::size_t& nodes) {
    if (line.size() < 2 || line.back() != ']')
        return nullptr;
    // "[]" leaves nothing here, so the loops are skipped and the root itself is returned.
    std::string_view inner = line.substr(1, line.size() - 2);
    // The whole path is checked before the tree is touched, so a malformed line leaves no
    // half-made parents behind.
    std::vector<std::string> path;
    std::string name;
    while (!inner.empty()) {
        std::size_t cut = inner.find('\\');
        std::string_view part = inner.substr(0, cut);
        // The split comes before the unescaping, so "%5C" does not separate keys: it decodes to a
        // backslash inside the name, which ValidKeyName refuses. An empty part, as in "a\\b", is
        // refused there too.
        if (!Unescape(part, name) || !ValidKeyName(name) || path.size() == kMaxDepth)
            return nullptr;
        path.push_back(name);
        if (cut == std::string_view::npos)
            break;
        inner.remove_prefix(cut + 1);
        if (inner.empty())
            return nullptr; // a trailing separator
    }
    RegKey* key = &root;
    for (const auto& part : path) {
        auto it = key->subkeys.find(FoldName(part));
        if (it == key->subkeys.end()) {
            if (nodes >= kMaxNodes)
                return nullptr;
            ++nodes;
            it = key->subkeys.emplace(FoldName(part), RegKey{}).first;
            // Set for a new key alone; a later line with other capitals finds the same entry and
            // leaves the first spelling.
            it->second.name = part;
        }
        key = &it->second;
    }
    return key;
}

// "Name"=type:data into key; a bad line changes nothing.
void ParseValueLine(std::string_view line, RegKey& key, std::size_t& nodes) {
    // The caller has matched the opening quote. A quote inside the name is written as "%22", so
    // the next one ends the name.
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=')
        return;
    RegValue value;
    if (!Unescape(line.substr(1, close - 1), value.name) || !ValidValueName(value.name))
        return;
    std::string_view rest = line.substr(close + 2);
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view kind = rest.substr(0, colon);
    std::string_view data = rest.substr(colon + 1);
    std::uint64_t number = 0;
    if (kind == "sz" || kind == "expand_sz") {
        // The second quote must be the last character, which rules out both a lone quote and text
        // after the closing one.
        if (data.size() < 2 || data.front() != '"' || data.back() != '"' ||
            data.find('"', 1) != data.size() - 1 || !Unescape(data.substr(1, data.size() - 2), value.data))
            return;
        value.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
    } else if (kind == "dword") {
        // ParseNumber would let ten digits with leading zeros through, so the length is held to
        // eight here.
        if (data.size() > 8 || !ParseNumber(data, 16, 0xFFFFFFFFu, number))
            return;
        value.type = REG_DWORD;
        // Stored least significant byte first: dword:00000102 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
    } else if (kind == "binary") {
        if (!ParseHexBytes(data, value.data))
            return;
        value.type = REG_BINARY;
    } else if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')') {
        // The type number sits between the parentheses and is decimal: "hex(7)" has six
        // characters, so one is taken from position 4.
        if (!ParseNumber(kind.substr(4, kind.size() - 5), 10, 0xFFFFFFFFu, number) ||
            !ParseHexBytes(data, value.data))
            return;
        value.type = static_cast<DWORD>(number);
    } else {
        return;
    }
    // The quoted form carries no final NUL, so sz:"ab" gets its terminator back here.
    NormalizeValueData(value.type, value.data);
    std::string folded = FoldName(value.name);
    auto it = key.values.find(folded);
    if (it != key.values.end()) {
        // Replacing adds no node, so it still works when the hive is full, whereas a new name is
        // then dropped.
        it->second = std::move(value); // the last line for a name wins
        return;
    }
    if (nodes >= kMaxNodes)
        return;
    ++nodes;
    key.values.emplace(std::move(folded), std::move(value));
}

void AppendValueLine(std::string& out, const RegValue& v) {
    out += '"';
    out += Escape(v.name);
    out += "\"=";
    // The short forms need data of the expected shape. A string without its final NUL, or a
    // REG_DWORD that is not four bytes long, falls through to the hex form with its type number.
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() && v.data.back() == '\0') {
        out += v.type == REG_SZ ? "sz:\"" : "expand_sz:\"";
        out += Escape(std::string_view(v.data).substr(0, v.data.size() - 1));
        out += '"';
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<std::size_t>(i)]);
        // "dword:" plus eight digits and the NUL take 15 bytes.
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08X", static_cast<unsigned>(n));
        out += buf;
    } else if (v.type == REG_BINARY) {
        out += "binary:";
        out += HexBytes(v.data);
    } else {
        out += "hex(" + std::to_string(v.type) + "):";
        out += HexBytes(v.data);
    }
    out += '\n';
}

// path is shared down the recursion, so a deep key costs its own length, not the sum of its parents'.
// Stops once the text passes the size a hive may have: the caller refuses it then.
void AppendKey(std::string& out, const RegKey& key, std::string& path) {
    if (out.size() > kMaxHiveBytes)
        return;
    out += '[';
    out += path;
    out += "]\n";
    // Values have to come before the subkeys: once a subkey's line is written, a reader would give
    // any following value to that subkey.
    for (const auto& [folded, value] : key.values)
        AppendValueLine(out, value);
    for (const auto& [folded, sub] : key.subkeys) {
        std::size_t keep = path.size();
        if (!path.empty())
            path += '\\';
        path += Escape(sub.name);
        AppendKey(out, sub, path);
        path.resize(keep);
    }
}

} // namespace

// Builds the key used in both maps, so names that differ in case alone meet in one entry.
std::string FoldName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = Cp1252ToUpper(c);
    return out;
}

bool ValidKeyName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxKeyNameBytes && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Skips empty parts, so "\a\\b\" gives a and b, where a key line in the text would be refused. An
// empty path succeeds with no parts, which FindKey resolves to the root. On false, out holds the
// parts before the bad one.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& out) {
    out.clear();
    while (!path.empty()) {
        std::size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (!part.empty()) {
            if (!ValidKeyName(part))
                return false;
            out.emplace_back(part);
        }
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return true;
}

RegKey* FindKey(RegKey& root, const std::vector<std::string>& path) {
    RegKey* key = &root;
    for (const auto& part : path) {
        auto it = key->subkeys.find(FoldName(part));
        if (it == key->subkeys.end())
            return nullptr;
        key = &it->second;
    }
    return key;
}

const RegKey* FindKey(const RegKey& root, const std::vector<std::string>& path) {
    // The cast is sound because the other overload just reads the tree, and the result becomes
    // const again.
    return FindKey(const_cast<RegKey&>(root), path);
}

RegKey* CreateKeyPath(RegKey& root, const std::vector<std::string>& path, bool& created) {
    created = false;
    RegKey* key = &root;
    for (const auto& part : path) {
        auto [it, isNew] = key->subkeys.try_emplace(FoldName(part));
        if (isNew)
            it->second.name = part;
        // Overwritten at each step, so it ends up describing the last part. That is enough: below
        // a new key every further part is new as well.
        created = isNew;
        key = &it->second;
    }
    return key;
}

// Leaves out the root, as the count kept while parsing does: a root with one subkey that holds two
// values and an empty subkey gives 4. The explicit stack avoids recursion.
std::size_t CountNodes(const RegKey& root) {
    std::size_t count = 0;
    std::vector<const RegKey*> pending{&root};
    while (!pending.empty()) {
        const RegKey* key = pending.back();
        pending.pop_back();
        count += key->values.size() + key->subkeys.size();
        for (const auto& [folded, sub] : key->subkeys)
            pending.push_back(&sub);
    }
    return count;
}

// Empty string data becomes a single NUL; data that already ends in one, or has another type,
// stays as it is, so repeated calls are harmless.
void NormalizeValueData(DWORD type, std::string& data) {
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (data.empty() || data.back() != '\0'))
        data += '\0';
}

RegKey ParseHive(std::string_view text) {
    RegKey root;
    // Null until a key line succeeds, and again after a bad one, so the values under a refused key
    // are skipped instead of landing in the key before it.
    RegKey* current = nullptr;
    std::size_t nodes = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final newline this goes one past the end of the text, which the loop condition
        // allows for.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[')
            current = ParseKeyLine(line, root, nodes);
        else if (line.front() == '"' && current)
            ParseValueLine(line, *current, nodes);
    }
    return root;
}

std::string SerializeHive(const RegKey& root, std::string_view hiveName) {
    std::string out = "# Galdric registry hive ";
    // Written unescaped into the comment line, so the name must not contain a line break.
    out += hiveName;
    out += ". UTF-8; [key\\path] lines open keys, \"name\"=type:data lines hold their values.\n";
    // Root values need a "[]" line of their own, since ParseHive ignores values that come before
    // any key line.
    if (!root.values.empty()) {
        out += "[]\n";
        for (const auto& [folded, value] : root.values)
            AppendValueLine(out, value);
    }
    std::string path;
    for (const auto& [folded, sub] : root.subkeys) {
        path = Escape(sub.name);
        AppendKey(out, sub, path);
    }
    return out;
}

} // namespace winreg
