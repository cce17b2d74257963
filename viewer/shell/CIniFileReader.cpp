#include "viewer/shell/CIniFileReader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "dicomlib/CLogFile.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/cDir.h"
#include "platform/hex.h"
#include "platform/mfc/CFile.h"
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool NeedsEscape(unsigned char c) {
    // ';' '#' '=' and '[' only mean something at the start of a line, but escaping them everywhere keeps
    // the rule simple; '%' is escaped so that the escape itself reads back.
    return c < 0x20 || c == ';' || c == '#' || c == '=' || c == '$' || c == '%' || c == '[';
}

// Cuts a field read from a file to the size of the buffer the original gave it.
std::string Bounded(std::string_view field, std::size_t chars) {
    return std::string(field.substr(0, chars));
}

// The seven '@'-separated fields of a stored annotation into a; null, or why the record is refused. A field
// longer than its buffer is refused rather than cut, as a cut number or point list would draw a wrong
// measurement; only the free text is cut. The text is the one field a person types, so an '@' beyond the
// six separators is taken as part of it: type and points are read from the front, the four numbers from
// the back, and the text is what lies between.
const char* SplitRecord(std::string_view value, StoredAnnotation& a) {
    std::string_view fields[7];
    for (int f = 0; f < 2; ++f) {
        const std::size_t at = value.find('@');
        if (at == std::string_view::npos)
            return "fewer than seven fields";
        fields[f] = value.substr(0, at);
        value = value.substr(at + 1);
    }
    for (int f = 6; f > 2; --f) {
        const std::size_t at = value.rfind('@');
        if (at == std::string_view::npos)
            return "fewer than seven fields";
        fields[f] = value.substr(at + 1);
        value = value.substr(0, at);
    }
    fields[2] = value;
    std::string_view points = fields[1];
    // A text annotation's points field carries one character too many.
    if (numtext::ToInt(fields[0]) == 4 && !points.empty())
        points.remove_suffix(1);
    for (const std::string_view field : {fields[0], points, fields[3], fields[4], fields[5], fields[6]})
        if (field.size() > StoredAnnotation::kFieldChars)
            return "field too long";
    a.type = fields[0];
    a.points = points;
    a.text = Bounded(fields[2], StoredAnnotation::kTextChars);
    a.height = fields[3];
    a.colour = fields[4];
    a.width = fields[5];
    a.frame = fields[6];
    return nullptr;
}

} // namespace

CIniFileReader::~CIniFileReader() {
    Close();
}

int CIniFileReader::Open(const char* path, int create, int readOnly) {
    Close();
    if (!path)
        return 0;
    if (create) {
        cFMM created;
        if (!created.OpenWriteOnly(path))
            return 0;
        created.Close();
    }
    auto file = std::make_unique<cFMM>();
    const UINT mode = readOnly ? CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary
                               : CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary;
    if (!file->FMM_fn_bOpenFile(path, mode))
        return 0;
    m_file = std::move(file);
    m_path = path;
    return 1;
}

int CIniFileReader::Close() {
    if (m_file)
        m_file->Close();
    m_file.reset();
    return 1;
}

int CIniFileReader::CloseAndDelete() {
    if (!m_file)
        return 0;
    Close();
    cDir().RemoveFile(m_path.c_str());
    return 1;
}

bool CIniFileReader::WriteBytes(const std::string& bytes) {
    if (!m_file || !m_file->Seek(0, CFile::end))
        return false;
    return m_file->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

void CIniFileReader::AppendSection(std::string& out, std::string_view name) {
    out += "\r\n[";
    out += name;
    out += "]";
    out += '\0';
}

void CIniFileReader::AppendValue(std::string& out, std::string_view key, std::string_view value) {
    out += "\r\n";
    out += key;
    out += '=';
    out += value;
    out += '$';
    out += '\0';
}

int CIniFileReader::WriteSection(const char* name) {
    if (!name || !m_file)
        return 0;
    std::string piece;
    AppendSection(piece, name);
    return WriteBytes(piece) ? 1 : 0;
}

int CIniFileReader::WriteSectionValues(const char* section, const std::vector<std::string>& keys,
                                       const std::vector<std::string>& values) {
    if (!WriteSection(section))
        return 0;
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        std::string piece;
        AppendValue(piece, keys[i], values[i]);
        if (!WriteBytes(piece))
            return 0;
    }
    return 1;
}

bool CIniFileReader::ReadCleanLine(std::string& line) {
    CString raw;
    if (!m_file || !m_file->ReadLine(raw))
        return false;
    line.assign(raw.GetString(), static_cast<std::size_t>(raw.GetLength()));
    std::size_t end = line.find('\0');
    if (end == std::string::npos)
        end = line.size();
    std::size_t cut = end;
    while (cut > 0 && std::isspace(static_cast<unsigned char>(line[cut - 1])))
        --cut;
    line.erase(cut, end - cut);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return true;
}

std::optional<std::string> CIniFileReader::NextSection() {
    m_value.reset();
    std::string line;
    while (ReadCleanLine(line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            return line.substr(1, line.size() - 2);
    }
    return std::nullopt;
}

std::optional<std::string> CIniFileReader::NextKey() {
    m_value.reset();
    std::string line;
    for (;;) {
        const uint32_t start = m_file ? m_file->GetPosition() : 0;
        if (!ReadCleanLine(line))
            return std::nullopt;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            m_file->Seek(static_cast<int32_t>(start), CFile::begin);
            return std::nullopt;
        }
        if (line[0] == '=')
            return std::nullopt;
        const std::size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
        std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
        if (!value.empty() && value.back() == '$')
            value.pop_back();
        m_value = std::move(value);
        return key;
    }
}

std::optional<std::string> CIniFileReader::GetValue() const {
    if (!m_file)
        return std::nullopt;
    return m_value.value_or(std::string());
}

std::string CIniFileReader::EscapeKey(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string CIniFileReader::UnescapeKey(std::string_view key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 2 < key.size() && platform::HexValue(key[i + 1]) >= 0 &&
            platform::HexValue(key[i + 2]) >= 0) {
            out += static_cast<char>(platform::HexValue(key[i + 1]) * 16 + platform::HexValue(key[i + 2]));
            i += 2;
        } else {
            out += key[i];
        }
    }
    return out;
}

bool CIniFileReader::ReplaceWhole(const char* path, const std::string& bytes, const RewriteFactory& factory) {
    if (!path)
        return false;
    std::unique_ptr<FileRewrite> rewrite = factory ? factory() : std::make_unique<FileRewrite>();
    return rewrite && rewrite->Add(path, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()) &&
           rewrite->Commit();
}

std::unique_ptr<WindowPreset[]> CIniFileReader::ReadPresets(int* count, const char* path, int create,
                                                            int readOnly) {
    if (count)
        *count = 0;
    if (!count || !Open(path, create, readOnly) || !m_file->Seek(0, CFile::begin))
        return nullptr;
    if (NextSection() != std::optional<std::string>("CountVal") ||
        NextKey() != std::optional<std::string>("CountVal"))
        return nullptr;
    const int32_t declared = numtext::ToInt(*m_value);
    if (declared <= 0)
        return nullptr;
    // Each preset the file can describe takes more than one byte of it.
    const int32_t n =
        static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(declared), m_file->GetLength()));
    auto presets = std::make_unique<WindowPreset[]>(static_cast<std::size_t>(n));
    *count = n;
    if (NextSection() != std::optional<std::string>("Values"))
        return presets;
    for (int32_t i = 0; i < n; ++i) {
        std::optional<std::string> key = NextKey();
        if (!key)
            break;
        const std::string& value = *m_value;
        presets[i].name = UnescapeKey(*key);
        const std::size_t bar = value.find('|');
        presets[i].width = numtext::ToInt(std::string_view(value).substr(0, bar));
        if (bar != std::string::npos)
            presets[i].centre = numtext::ToInt(std::string_view(value).substr(bar + 1));
    }
    return presets;
}

CIniFileReader::PresetsState CIniFileReader::CheckPresets(const char* path) {
    int count = 0;
    CIniFileReader reader;
    const std::unique_ptr<WindowPreset[]> presets = reader.ReadPresets(&count, path, 0, 1);
    for (int i = 0; presets && i < count; ++i)
        if (!presets[i].name.empty())
            return PresetsState::kUsable;
    reader.Close();
    // Anything at that name is there, whatever it holds: a folder or a FIFO too.
    return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? PresetsState::kNoPreset
                                                                       : PresetsState::kMissing;
}

int CIniFileReader::WritePresets(const WindowPreset* presets, int count, const char* path) {
    if (!presets || count <= 0 || !path)
        return 0;
    std::string bytes;
    AppendSection(bytes, "CountVal");
    AppendValue(bytes, "CountVal", std::to_string(count));
    AppendSection(bytes, "Values");
    for (int i = 0; i < count; ++i)
        AppendValue(bytes, EscapeKey(presets[i].name),
                    std::to_string(presets[i].width) + "|" + std::to_string(presets[i].centre));
    Close();
    // What stands at the name is looked at first, as every output looks: nothing is made, opened or
    // replaced where a FIFO, a device or a folder stands, and the cause is kept for the person.
    winfile::OutputFailure refused;
    refused.path = winpath::Resolve(path);
    std::string file;
    refused.fault = winfile::LocateOutput(refused.path, file, refused.error);
    if (refused.fault != winfile::OutputFault::None) {
        winfile::SetLastOutputFailure(refused);
        return 0;
    }
    // The rewrite replaces a file: a first save makes it, empty, without touching one that exists.
    cFMM target;
    if (!target.OpenWriteNoTruncate(path)) {
        winfile::SetLastOutputFailure({winfile::OutputFault::ReadOnly, EACCES, refused.path});
        return 0;
    }
    target.Close();
    return ReplaceWhole(path, bytes, m_rewriteFactory) ? 1 : 0;
}

std::vector<StoredAnnotationLayer> CIniFileReader::ReadAnnotations(int* count, const char* path) {
    std::vector<StoredAnnotationLayer> layers;
    if (count)
        *count = 0;
    if (!count || !Open(path, 0, 1) || !m_file->Seek(0, CFile::begin))
        return layers;
    // One pass: every layer is a section really in the file, so the count needs no cap of its own.
    for (std::optional<std::string> section = NextSection(); section;) {
        StoredAnnotationLayer& layer = layers.emplace_back();
        layer.key = std::move(*section);
        int record = 0;
        for (std::optional<std::string> entry = NextKey(); entry; entry = NextKey()) {
            StoredAnnotation a;
            a.record = ++record;
            if (const char* refused = SplitRecord(*m_value, a)) {
                // One bad record never costs the others of the disc.
                // Named by its place in the section, as the layer's builder names the records it refuses: the
                // entry names are not read.
                gLogFile.LOG_fn_Write(("Annot.ini [" +
                                       Bounded(layer.key, StoredAnnotationLayer::kLoggedKeyChars) +
                                       "] record " + std::to_string(a.record) + " skipped: " + refused)
                                          .c_str());
                continue;
            }
            layer.annotations.push_back(std::move(a));
        }
        section = NextSection();
    }
    *count = static_cast<int>(layers.size());
    return layers;
}

void FreeAnnotationArray(std::vector<StoredAnnotationLayer>& layers, int flag) {
    if (flag)
        layers.clear();
}
