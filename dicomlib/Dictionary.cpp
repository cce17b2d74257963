#include "dicomlib/Dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "dicomlib/CLogFile.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/cFMM.h"
#include "platform/hex.h"
#include "platform/shared_blocks.h"

Dictionary gDictionary;

namespace {

// One slot of the tag index: the tag and 1 + the index of its first entry, 0 for a free slot.
struct TagSlot {
    uint32_t key;
    uint32_t entry;
};

// What the process shares of one file's bytes, plain data every module reads as it is: the entries in file
// order, chained through m_next, and an open-addressed index of the first entry of each tag. Never freed.
struct SharedEntries {
    const DictEntry* entries = nullptr;
    std::size_t count = 0;
    const TagSlot* slots = nullptr;
    uint32_t slotMask = 0; // slot count - 1, a power of two at least twice the entries
};

uint32_t SlotOf(uint32_t key, uint32_t mask) {
    return (key * 0x9E3779B1u >> 8) & mask;
}

} // namespace

struct Dictionary::Table {
    const SharedEntries* shared = nullptr;

    const DictEntry* Find(uint32_t key) const {
        for (uint32_t at = SlotOf(key, shared->slotMask);; at = (at + 1) & shared->slotMask) {
            const TagSlot& slot = shared->slots[at];
            if (slot.entry == 0)
                return nullptr;
            if (slot.key == key)
                return shared->entries + (slot.entry - 1);
        }
    }
};

namespace {

constexpr const char* kDicPaths[] = {".\\dicom.dic", "PELLIX\\dicom.dic"};
constexpr const char* kBinPaths[] = {".\\dicom.bin", "PELLIX\\dicom.bin"};
// The loader reads while more than this many bytes are left: shorter than any entry line.
constexpr uint32_t kMinLineBytes = 11;

uint32_t TagKey(uint16_t group, uint16_t element) {
    return (static_cast<uint32_t>(group) << 16) | element;
}

// Four hexadecimal digits; false for anything else (a repeating-group pattern such as "60xx").
bool ParseHex4(const char* s, uint16_t& value) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        int d = platform::HexValue(s[i]);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

// The 27 standard pairs and the four pseudo-VRs of the file; -1 for any other pair.
int32_t VRFromLetters(char a, char b) {
    int32_t vr = VRCodeFromLetters(a, b);
    if (vr >= 0)
        return vr;
    if ((a == 'x' && b == 's') || (a == 'l' && b == 't'))
        return VR_US;
    if (a == 'o' && b == 'x')
        return VR_OW;
    if (a == 'u' && b == 'p')
        return VR_UL;
    return -1;
}

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// "PatientName" gives "Patient Name": a space before each character that is not a lower-case letter and
// follows one (the first character counts as one), at most 99 characters kept.
void SpaceName(const char* name, std::size_t length, char (&out)[DictEntry::kNameSize]) {
    constexpr std::size_t kMax = DictEntry::kNameSize - 1;
    std::size_t n = 0;
    for (std::size_t i = 0; i < length && n < kMax; ++i) {
        char c = name[i];
        if (i > 0 && !IsLower(c) && (i == 1 || IsLower(name[i - 1]))) {
            out[n++] = ' ';
            if (n == kMax)
                break;
        }
        out[n++] = c;
    }
    out[n] = '\0';
}

enum class LineKind { Skip, Entry, End, BadVR };

LineKind ParseLine(const char* line, DictEntry& entry) {
    std::size_t length = std::strlen(line);
    if (length < 11 || line[0] != '(' || line[5] != ',' || line[10] != ')')
        return LineKind::Skip;
    if (!ParseHex4(line + 1, entry.m_group) || !ParseHex4(line + 6, entry.m_element))
        return LineKind::Skip;
    if (entry.m_group == itemtag::kGroup)
        return LineKind::End;
    int32_t vr = length >= 14 ? VRFromLetters(line[12], line[13]) : -1;
    if (vr < 0)
        return LineKind::BadVR;
    entry.m_vr = static_cast<VRCode>(vr);
    const char* name = length > 15 ? line + 15 : line + length;
    // A carriage return ends the name too, so a file with Windows line ends reads the same.
    std::size_t nameLength = std::strcspn(name, "\t\n\r");
    SpaceName(name, nameLength, entry.m_name);
    return LineKind::Entry;
}

// A failure of a load that has someone to say it: a quiet load leaves that to the next one.
void LogUnlessQuiet(bool quiet, const char* text) {
    if (!quiet)
        gLogFile.LOG_fn_Write(text);
}

// True when a file of that name exists and can be opened for reading.
bool CanOpen(const char* path) {
    cFMM probe;
    return probe.FMM_fn_bOpenFile(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary) != 0;
}

enum class ParseOutcome { Parsed, BadVR };

struct ParseRun {
    const char* bytes;
    uint32_t fileLength;
    ParseOutcome outcome;
};

// The line that starts at `at` as a text line of the file reads: up to and with its '\n' (or the end), at
// most capacity - 1 bytes of it kept and a zero after them. Returns where the next line starts.
std::size_t NextLine(const char* bytes, std::size_t length, std::size_t at, char* line,
                     std::size_t capacity) {
    const char* start = bytes + at;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', length - at));
    const std::size_t lineLength = end ? static_cast<std::size_t>(end - start) + 1 : length - at;
    const std::size_t kept = std::min(lineLength, capacity - 1);
    std::memcpy(line, start, kept);
    line[kept] = '\0';
    return at + lineLength;
}

// The entries of the file's bytes, read from its start line by line, and their index, as one shared block;
// null (and the outcome) for a file with an unknown VR.
const void* ParseEntries(void* context, std::size_t& count) {
    auto& run = *static_cast<ParseRun*>(context);
    const uint32_t fileLength = run.fileLength;
    run.outcome = ParseOutcome::Parsed;
    // Room for as many entries as the file can hold (each takes a line of at least 12 bytes), taken whole and
    // never moved while it fills; the part not filled is never touched, and is given back at the end.
    const std::size_t room = fileLength / (kMinLineBytes + 1) + 1;
    struct FreeBlock {
        void operator()(void* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<DictEntry, FreeBlock> entries(
        static_cast<DictEntry*>(std::malloc(room * sizeof(DictEntry))));
    if (!entries)
        throw std::bad_alloc();
    std::size_t parsed = 0;
    std::vector<char> buffer(Dictionary::kLineBufferSize);
    char* line = buffer.data();
    for (std::size_t position = 0; fileLength > kMinLineBytes && position < fileLength - kMinLineBytes;) {
        position = NextLine(run.bytes, fileLength, position, line, buffer.size());
        DictEntry entry;
        LineKind kind = ParseLine(line, entry);
        if (kind == LineKind::End)
            break;
        if (kind == LineKind::BadVR) {
            run.outcome = ParseOutcome::BadVR;
            return nullptr;
        }
        if (kind == LineKind::Entry && parsed < room)
            new (entries.get() + parsed++) DictEntry(entry);
    }
    // Only the entries filled are kept; a large block shrinks where it lies.
    const std::size_t kept = std::max<std::size_t>(parsed, 1);
    if (auto* smaller = static_cast<DictEntry*>(std::realloc(entries.get(), kept * sizeof(DictEntry)))) {
        entries.release();
        entries.reset(smaller);
    }
    for (std::size_t i = 0; i < parsed; ++i)
        entries.get()[i].m_next = i + 1 < parsed ? entries.get() + i + 1 : nullptr;

    uint32_t slotCount = 16;
    while (slotCount < 2 * parsed)
        slotCount *= 2;
    std::unique_ptr<TagSlot, FreeBlock> slots(static_cast<TagSlot*>(std::calloc(slotCount, sizeof(TagSlot))));
    std::unique_ptr<SharedEntries, FreeBlock> shared(
        static_cast<SharedEntries*>(std::malloc(sizeof(SharedEntries))));
    if (!slots || !shared)
        throw std::bad_alloc();
    const uint32_t mask = slotCount - 1;
    for (std::size_t i = 0; i < parsed; ++i) {
        const DictEntry& e = entries.get()[i];
        const uint32_t key = TagKey(e.m_group, e.m_element);
        uint32_t at = SlotOf(key, mask);
        while (slots.get()[at].entry != 0 && slots.get()[at].key != key)
            at = (at + 1) & mask;
        if (slots.get()[at].entry == 0) // the first entry of a tag is the one found
            slots.get()[at] = TagSlot{key, static_cast<uint32_t>(i + 1)};
    }
    new (shared.get()) SharedEntries{entries.release(), parsed, slots.release(), mask};
    count = parsed;
    return shared.release();
}
} // namespace

Dictionary::Dictionary() = default;

Dictionary::~Dictionary() {
    JoinLoader();
}

void Dictionary::LoadInBackground() {
    std::lock_guard<std::mutex> guard(m_loaderLock);
    if (m_loader.joinable())
        m_loader.join();
    try {
        m_loader = std::thread([this] {
            try {
                std::lock_guard<std::mutex> lock(m_lock);
                // A load that fails here says nothing and leaves the next look-up or Load to try again and
                // say why: the program may not have opened its log yet.
                if (!m_table.load(std::memory_order_acquire))
                    LoadLocked(true);
            } catch (...) {
                // Nothing may leave the thread; the next look-up or Load tries again.
            }
        });
    } catch (const std::system_error&) {
    }
}

void Dictionary::JoinLoader() {
    std::lock_guard<std::mutex> guard(m_loaderLock);
    if (m_loader.joinable())
        m_loader.join();
}

bool Dictionary::Load() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_table.load(std::memory_order_acquire))
        return true;
    return LoadLocked();
}

bool Dictionary::LoadLocked(bool quiet) {
    try {
        return ReadFile(quiet);
    } catch (const std::bad_alloc&) {
        LogUnlessQuiet(quiet, "we cannot open the dic file");
        return false;
    }
}

bool Dictionary::ReadFile(bool quiet) {
    for (const char* bin : kBinPaths)
        if (CanOpen(bin))
            return false;

    cFMM file;
    bool opened = false;
    for (const char* path : kDicPaths) {
        // The file may be read by others while we read it, never written.
        if (file.FMM_fn_bOpenFile(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        LogUnlessQuiet(quiet, "we cannot open the dic file");
        return false;
    }
    uint32_t fileLength = file.GetLength();
    if (file.HasError() || fileLength > kMaxFileBytes) {
        LogUnlessQuiet(quiet, "we cannot open the dic file");
        return false;
    }

    // The viewer and every control module of the process read the same file: the entries and their index are
    // made once per process and shared. A file known unchanged since it was read is not read again.
    constexpr const char* kKind = "dicom.dic entries and tag index";
    std::size_t count = 0;
    platform::FileIdentity identity;
    const bool identified = file.m_cFile.Identify(identity) && identity.size == fileLength;
    const auto* shared =
        identified ? static_cast<const SharedEntries*>(platform::KnownSharedBlock(kKind, identity, count))
                   : nullptr;
    if (!shared) {
        std::unique_ptr<char[]> contents(new char[fileLength + 1]); // not cleared: read whole below
        if (fileLength && (file.Read(contents.get(), fileLength) != fileLength || file.HasError())) {
            LogUnlessQuiet(quiet, "we cannot open the dic file");
            return false;
        }
        // Bytes the file did not keep while they were read are never known by its identity.
        platform::FileIdentity after;
        const bool unchanged = identified && file.m_cFile.Identify(after) && after == identity;
        file.Close();
        ParseRun run{contents.get(), fileLength, ParseOutcome::Parsed};
        shared = static_cast<const SharedEntries*>(
            platform::SharedBlock(kKind, std::move(contents), fileLength, unchanged ? &identity : nullptr,
                                  &ParseEntries, &run, count));
    }
    if (!shared) {
        LogUnlessQuiet(quiet, " ***  !!! unknown VR in dictionnary");
        return false;
    }

    auto table = std::make_unique<Table>();
    table->shared = shared;
    m_tables.push_back(std::move(table));
    m_table.store(m_tables.back().get(), std::memory_order_release);
    m_loaded.store(1, std::memory_order_release);
    return true;
}

const Dictionary::Table* Dictionary::Current() {
    const Table* table = m_table.load(std::memory_order_acquire);
    if (table)
        return table;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        table = m_table.load(std::memory_order_acquire);
        if (!table && LoadLocked())
            table = m_table.load(std::memory_order_acquire);
    }
    if (!table)
        gLogFile.LOG_fn_Write("diccionnary not yet loaded");
    return table;
}

VRCode Dictionary::GetVR(uint16_t group, uint16_t element) {
    const Table* table = Current();
    if (!table)
        return VR_UN;
    if (const DictEntry* entry = table->Find(TagKey(group, element)))
        return entry->m_vr;
    return element == 0 ? VR_UL : VR_UN;
}

const char* Dictionary::GetName(uint16_t group, uint16_t element) {
    const Table* table = Current();
    if (!table)
        return "";
    if (const DictEntry* entry = table->Find(TagKey(group, element)))
        return entry->m_name;
    return element == 0 ? "Group Length" : "";
}

void Dictionary::Clear() {
    JoinLoader();
    std::lock_guard<std::mutex> lock(m_lock);
    // The table stays in m_tables: another thread may be reading it right now.
    m_table.store(nullptr, std::memory_order_release);
    m_loaded.store(0, std::memory_order_release);
}

const DictEntry* Dictionary::GetFirstEntry() const {
    const Table* table = m_table.load(std::memory_order_acquire);
    return table && table->shared->count ? table->shared->entries : nullptr;
}

std::size_t Dictionary::GetCount() const {
    const Table* table = m_table.load(std::memory_order_acquire);
    return table ? table->shared->count : 0;
}
