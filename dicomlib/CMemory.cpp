#include "dicomlib/CMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "dicomlib/CLogFile.h"
#include "dicomlib/PixelBlock.h"
#include "dicomlib/cDir.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"

std::atomic<uint32_t> CMemory::s_nameCounter{0};

namespace {

constexpr uint32_t kChunk = 130000;
constexpr int kMaxRenames = 10;
// Room for the folder, the counter and the renamings within the 1024-byte name buffer.
constexpr std::size_t kMaxNamePart = 200;
constexpr std::size_t kMaxUidChars = 64;

UINT CurrentDriveType() { return GetDriveTypeA(nullptr); }

// A store's name comes from its user and may carry text read from a file: only letters, digits, '.', '_'
// and '-' are kept, so no separator, drive or parent reference ever reaches the path.
std::size_t SafeNamePart(const char* name, char* out, std::size_t outSize) {
    std::size_t n = 0;
    for (const char* p = name; *p && n + 1 < outSize && n < kMaxNamePart; ++p) {
        char c = *p;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        if (keep)
            out[n++] = c;
    }
    out[n] = '\0';
    return n;
}

void LogFormatted(const char* format, const char* text) {
    char line[CMemory::kNameSize + 128];
    std::snprintf(line, sizeof line, format, text);
    gLogFile.LOG_fn_Write(line);
}

} // namespace

void CMemory::FreeDeleter::operator()(unsigned char* p) const {
    std::free(p);
}

CMemory::CMemory() = default;

CMemory::~CMemory() {
    clear();
}

void CMemory::UidForName(const char* uid, char* out, std::size_t outSize) {
    if (!out || outSize == 0)
        return;
    std::size_t n = 0;
    for (const char* p = uid; p && *p && n + 1 < outSize && n < kMaxUidChars; ++p)
        if ((*p >= '0' && *p <= '9') || *p == '.')
            out[n++] = *p;
    out[n] = '\0';
}

char* CMemory::SetName(const char* name, int fileBacked) {
    return SetNameOnDrive(name, fileBacked, name ? CurrentDriveType() : kDriveFixed);
}

char* CMemory::SetNameOnDrive(const char* name, int fileBacked, UINT driveType) {
    // A store whose mode or file changes ends its content first: no block read as a file, no file orphaned.
    if ((fileBacked ? 0 : 1) != m_memoryMode || (name && m_ownsFile)) {
        ReleaseStorage();
        m_capacity = m_length = m_written = m_readPosition = 0;
    }
    if (name) {
        char safe[kMaxNamePart + 1];
        SafeNamePart(name, safe, sizeof safe);
        if (driveType == kDriveRemovable || driveType == kDriveCdrom) {
            // Running from a disc, the folder beside the program cannot be written. The root of the system
            // drive served there; here no user may write the root, so the temporary folder serves instead.
            // Sized so that folder, name and counter always fit the name buffer whole.
            char temp[kNameSize - kMaxNamePart - 16] = {};
            DWORD n = GetTempPathA(sizeof temp, temp);
            if (n == 0 || n >= sizeof temp)
                std::snprintf(temp, sizeof temp, "C:\\tmp\\");
            std::snprintf(m_name, sizeof m_name, "%s%s_%u", temp, safe, s_nameCounter.fetch_add(1));
        } else { // fixed, and network drives too: a name is always set, never left stale
            std::snprintf(m_name, sizeof m_name, "..\\DATA\\TEMP\\%s_%u", safe, s_nameCounter.fetch_add(1));
        }
    }
    m_memoryMode = fileBacked ? 0 : 1;
    return m_name;
}

bool CMemory::ReleaseStorage() {
    m_data.reset();
    // Closing and removing the file build paths and messages in memory: when such an allocation fails the
    // file stays, and the store still ends.
    bool released = true;
    try {
        if (m_file)
            m_file->Close();
        // Only a file this store made is removed: a name set but never allocated may belong to someone else.
        if (m_ownsFile && m_name[0])
            cDir().RemoveFile(m_name);
    } catch (const std::exception&) {
        released = false;
    }
    m_file.reset();
    m_ownsFile = false;
    m_region = false;
    m_regionStart = 0;
    return released;
}

int CMemory::AllocMemory(uint32_t size) {
    if (!m_memoryMode)
        return AllocFile();
    ReleaseStorage();
    m_capacity = m_length = m_written = m_readPosition = 0;
    if (size == 0)
        return 1;
    // Not cleared: a store is filled by its writes, and a length moved past the written bytes clears what it
    // takes in (SeekWrite), so stale memory never shows.
    auto* block = static_cast<unsigned char*>(AllocatePixelBlock(size));
    if (!block) {
        char line[96];
        std::snprintf(line, sizeof line, "Exeption catcher dans AllocMemory(UINT32 uiSize = %u) 1", size);
        gLogFile.LOG_fn_Write(line);
        return 0;
    }
    m_data.reset(block);
    m_capacity = size;
    return 1;
}

int CMemory::AllocFile() {
    ReleaseStorage();
    m_capacity = m_length = m_written = m_readPosition = 0;
    cDir dir;
    for (int renames = 0; m_name[0] && dir.FileExists(m_name);) {
        if (++renames == kMaxRenames)
            return 0;
        std::size_t used = std::strlen(m_name);
        int n = std::snprintf(m_name + used, sizeof m_name - used, "%u", s_nameCounter.fetch_add(1));
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof m_name - used) {
            m_name[used] = '\0';
            return 0;
        }
    }
    m_file.reset(new (std::nothrow) cFMM);
    if (!m_file) {
        gLogFile.LOG_fn_Write("Exeption catcher dans AllocMemory(UINT32 uiSize) 2");
        return 0;
    }
    const UINT flags = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary;
    if (!m_file->FMM_fn_bOpenFile(m_name, flags)) {
        m_file->Close();
        dir.RemoveFile(m_name);
        if (!m_file->FMM_fn_bOpenFile(m_name, flags)) {
            LogFormatted("Impossible d'ouvrire ce fichier dans AllocMemory() - %s", m_name);
            m_file.reset();
            return 0;
        }
    }
    m_ownsFile = true;
    return 1;
}

int CMemory::AttachFileRegion(const char* path, uint32_t offset, uint32_t length) {
    ReleaseStorage();
    m_capacity = m_length = m_written = m_readPosition = 0;
    m_memoryMode = 0;
    m_name[0] = '\0';
    if (!path || std::strlen(path) >= sizeof m_name)
        return 0;
    m_file.reset(new (std::nothrow) cFMM);
    if (!m_file || !m_file->OpenReadOnly(path) || uint64_t{offset} + length > m_file->GetLength()) {
        m_file.reset();
        return 0;
    }
    std::snprintf(m_name, sizeof m_name, "%s", path);
    m_region = true;
    m_regionStart = offset;
    m_length = length;
    return 1;
}

bool CMemory::SeekFile(uint32_t offset) {
    if (!m_file || m_file->IsClosed())
        return false;
    // cFMM seeks by signed 32-bit steps; a file store may reach 4 GB.
    constexpr uint64_t kStep = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    const uint64_t at = uint64_t{m_regionStart} + offset;
    uint64_t first = at < kStep ? at : kStep;
    if (!m_file->Seek(static_cast<int32_t>(first), 0))
        return false;
    for (uint64_t rest = at - first; rest > 0;) {
        uint64_t step = rest < kStep ? rest : kStep;
        if (!m_file->Seek(static_cast<int32_t>(step), 1))
            return false;
        rest -= step;
    }
    return true;
}

bool CMemory::ReadFileAt(uint32_t offset, void* buffer, uint32_t count) {
    return SeekFile(offset) && m_file->Read(buffer, count) == count;
}

bool CMemory::WriteFileAt(uint32_t offset, const void* buffer, uint32_t count) {
    return !m_region && SeekFile(offset) && m_file->Write(buffer, count);
}

int CMemory::Write(const void* buffer, uint32_t count) {
    if (!buffer && count != 0)
        return 0;
    if (m_memoryMode) {
        if (uint64_t{m_capacity} < uint64_t{m_length} + count) {
            gLogFile.LOG_fn_Write(
                "fatal error : mémoire insuffisante pour écrire CMemory::Write en mode memory"_cp1252);
            return 0;
        }
        if (count)
            std::memcpy(m_data.get() + m_length, buffer, count);
        m_written = std::max(m_written, m_length + count);
    } else {
        if (uint64_t{m_length} + count > std::numeric_limits<uint32_t>::max())
            return 0;
        // Writes go to the end of data even after reads or a moved length.
        if (count && !WriteFileAt(m_length, buffer, count))
            return 0;
    }
    m_length += count;
    return 1;
}

int CMemory::Write(cFMM* file, uint32_t count) {
    if (!file)
        return 0;
    if (m_memoryMode) {
        if (uint64_t{m_capacity} < uint64_t{m_length} + count) {
            gLogFile.LOG_fn_Write(
                "fatal error : mémoire insuffisante pour écrire CMemory::Write en mode memory"_cp1252);
            return 0;
        }
        // A short read is a failed append: the length stays, the file's own log line says why.
        if (count && file->Read(m_data.get() + m_length, count) != count)
            return 0;
        m_written = std::max(m_written, m_length + count);
    } else {
        if (uint64_t{m_length} + count > std::numeric_limits<uint32_t>::max())
            return 0;
        if (count && (m_region || !SeekFile(m_length) || !m_file->CopyFrom(*file, count))) {
            gLogFile.LOG_fn_Write(
                "fatal error : we cannot write from file to file CMemory::Write en mode file");
            return 0;
        }
    }
    m_length += count;
    return 1;
}

int CMemory::Read(void* buffer, uint32_t count) {
    if (!buffer && count != 0)
        return 0;
    uint32_t available = m_readPosition < m_length ? m_length - m_readPosition : 0;
    uint32_t n = count;
    if (uint64_t{m_readPosition} + count > m_length) {
        gLogFile.LOG_fn_Write(
            "vous voulez lire plus de ce que le buffer contient !! je vais vous lire ce qui reste "
            "!!! CMemory::Read");
        n = available;
    }
    if (n) {
        if (m_memoryMode) {
            std::memcpy(buffer, m_data.get() + m_readPosition, n);
        } else if (!ReadFileAt(m_readPosition, buffer, n)) {
            return 0;
        }
    }
    m_readPosition += n;
    return n == count ? 1 : 0;
}

int CMemory::WriteFromFile(CMemory* other) {
    if (!other)
        return 0;
    uint32_t total = other->m_length;
    if (other->m_memoryMode)
        return Write(other->m_data.get(), total);
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[kChunk]);
    if (!chunk) {
        gLogFile.LOG_fn_Write("exeption catcher dans WriteFromFile(CMemory *File2)");
        return 0;
    }
    // Read by offset, not through the other's read position, so its whole content is copied.
    for (uint32_t done = 0; done < total;) {
        uint32_t n = total - done < kChunk ? total - done : kChunk;
        if (!other->ReadFileAt(done, chunk.get(), n) || !Write(chunk.get(), n))
            return 0;
        done += n;
    }
    return 1;
}

int CMemory::SwapBytes(uint32_t count) {
    // A file store has no block: its bytes end at its length.
    uint32_t limit = m_memoryMode ? m_capacity : m_length;
    if (count > limit) {
        // The log's "a" and the box's "à" differ, as they always have.
        gLogFile.LOG_fn_Write(
            "warning : vous avez demandé a swaper plus de bytes de ce qui existe exactement"_cp1252);
        MessageBoxA(nullptr,
                    "warning : vous avez demandé à swaper plus de bytes de ce qui existe exactement"_cp1252,
                    nullptr, MB_OK);
        count = limit;
    }
    count &= ~1u;
    if (m_memoryMode) {
        unsigned char* p = m_data.get();
        for (uint32_t i = 0; i < count; i += 2) {
            unsigned char t = p[i];
            p[i] = p[i + 1];
            p[i + 1] = t;
        }
        return 1;
    }
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[kChunk]);
    if (!chunk)
        return 0;
    for (uint32_t done = 0; done < count;) {
        uint32_t n = count - done < kChunk ? count - done : kChunk;
        if (!ReadFileAt(done, chunk.get(), n))
            return 0;
        for (uint32_t i = 0; i < n; i += 2) {
            unsigned char t = chunk[i];
            chunk[i] = chunk[i + 1];
            chunk[i + 1] = t;
        }
        if (!WriteFileAt(done, chunk.get(), n))
            return 0;
        done += n;
    }
    return 1;
}

namespace {
// The moved position, or -1 when it would leave the 32-bit range.
int64_t Moved(uint32_t from, uint32_t offset, int origin) {
    int64_t to = origin == 1   ? int64_t{from} + offset
                 : origin == 2 ? int64_t{from} - offset
                               : int64_t{offset};
    return to < 0 || to > int64_t{std::numeric_limits<uint32_t>::max()} ? -1 : to;
}
} // namespace

int CMemory::SeekRead(uint32_t offset, int origin) {
    int64_t to = Moved(m_readPosition, offset, origin);
    if (to < 0)
        return 0;
    m_readPosition = static_cast<uint32_t>(to);
    return 1;
}

int CMemory::SeekWrite(uint32_t offset, int origin) {
    if (m_region)
        return 0; // the region's bytes are all its length
    int64_t to = Moved(m_length, offset, origin);
    // In memory mode the length bounds every read of the block.
    if (to < 0 || (m_memoryMode && to > int64_t{m_capacity}))
        return 0;
    m_length = static_cast<uint32_t>(to);
    if (m_memoryMode && m_length > m_written) {
        std::memset(m_data.get() + m_written, 0, m_length - m_written);
        m_written = m_length;
    }
    return 1;
}

int CMemory::AppendWritten(uint32_t count) {
    if (!m_memoryMode || uint64_t{m_length} + count > m_capacity)
        return 0;
    m_length += count;
    m_written = std::max(m_written, m_length);
    return 1;
}

int CMemory::clear() {
    const bool released = ReleaseStorage();
    if (!m_memoryMode)
        m_name[0] = '\0';
    m_capacity = m_length = m_written = m_readPosition = 0;
    if (released)
        return 1;
    gLogFile.LOG_fn_Write("Exeption catcher dans clear 1");
    return 0;
}

void CMemory::DetachBlock() {
    if (!m_memoryMode)
        return;
    (void)m_data.release();
    m_capacity = m_length = m_written = m_readPosition = 0;
}
