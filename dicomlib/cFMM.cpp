/*
 * Gives access to files through CFile, either directly or by way of a memory image. A successful
 * open clears the sticky m_error; once a failure sets it, Read and Write refuse to work until
 * another open succeeds. Line reads take their bytes from a read-ahead buffer that runs ahead of
 * the caller's place, so block reads, writes and seeks first call DropReadAhead to move the file
 * back. An image is filled at once by LoadWholeFile, or by LoadFirstBlock followed by
 * ReadNextBlock calls, each block continuing at m_loaded.
 */
#include "dicomlib/cFMM.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "dicomlib/CLogFile.h"
#include "dicomlib/cDir.h"
#include "platform/win32/cp1252_literal.h"

namespace {
constexpr uint32_t kCopyChunk = 130000;
// One refill of NextByte asks the system for this many bytes, so line reads do not cost a system
// call per byte.
constexpr std::size_t kReadAheadSize = 64 * 1024;

const char* CauseText(int cause) {
    switch (cause) {
    case CFileException::genericException: return "une erreur non specifié lors de louverture de fichier"_cp1252;
    case CFileException::fileNotFound: return "Fichier introuvable";
    case CFileException::badPath: return "Chemin introuvable";
    case CFileException::tooManyOpenFiles: return "beaucoup de fichiers sont ouverts";
    case CFileException::accessDenied: return "accés non autorisé"_cp1252;
    case CFileException::invalidFile: return "Fichier invalide";
    case CFileException::removeCurrentDir: return "répertoire courant effacé"_cp1252;
    case CFileException::directoryFull: return "Répertoire plein"_cp1252;
    case CFileException::badSeek: return "Mauvais seek";
    case CFileException::hardIO: return "problèmes avec hardIO"_cp1252;
    case CFileException::sharingViolation: return "Violation de partage";
    case CFileException::lockViolation: return "lock Violation";
    case CFileException::diskFull: return "Disque plein";
    default: return "Erreur default !!!!";
    }
}
} // namespace

// The block comes from malloc and realloc, so it must go back through free; after ReleaseImage the
// pointer is null and free does nothing.
cQuickRead::~cQuickRead() { std::free(m_data); }

cFMM::cFMM() = default;

cFMM::~cFMM() {
    FreeName();
    // Abort closes the handle without throwing, unlike Close, so no exception leaves the
    // destructor.
    m_cFile.Abort();
    m_fullyBuffered = 0;
}

// Puts the name in place of the first %s by plain text replacement. A null name stands for m_name,
// so a caller whose file name is already freed must pass its own copy.
void cFMM::Log(const char* format, const char* name) try {
    if (m_isLogFile)
        return;
    std::string text(format);
    std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name ? name : m_name.c_str());
    gLogFile.LOG_fn_Write(text.c_str());
} catch (const std::bad_alloc&) {
    // Out of memory the line is dropped, as the log drops a line it cannot write.
}

bool cFMM::SetName(const char* path) try {
    m_name = path;
    return true;
} catch (const std::bad_alloc&) {
    FreeName();
    return false;
}

void cFMM::FreeName() {
    m_name.clear();
    m_name.shrink_to_fit();
}

// Returns 1 when the exception carries no real cause, which callers take as no failure, and 0
// otherwise. Reaching the end of the file also gives 0 but writes no line.
int cFMM::ReportFileError(const CFileException& e) {
    if (e.m_cause == CFileException::none)
        return 1;
    if (e.m_cause != CFileException::endOfFile && !m_isLogFile)
        gLogFile.LOG_fn_Write(CauseText(e.m_cause));
    return 0;
}

// Common path of the three opens. It leaves m_error alone: the callers set or clear it from the
// result.
int cFMM::FMM_fn_bOpenFile(const char* path, UINT flags) {
    if (!path)
        return 0;
    if (flags & CFile::modeCreate) {
        std::string folder(path);
        std::size_t cut = folder.rfind('\\');
        if (cut == std::string::npos)
            cut = folder.rfind('/');
        // Only the folder part is made: "out\img\a.dcm" gives "out\img". A separator at index 0
        // means the root, which needs no creation.
        if (cut != std::string::npos && cut > 0) {
            folder.resize(cut);
            cDir().CreateDirTree(folder.c_str());
        }
    }
    // Tested before SetName, so a refused second open keeps the name of the file that is still
    // open.
    if (!IsClosed()) {
        Log("fichier dèja ouvert"_cp1252);
        return 0;
    }
    if (!SetName(path)) {
        Log("Fatal error : memory wasn't allocated");
        return 0;
    }
    // Bytes read ahead from an earlier file must not be served as the start of this one.
    m_readAhead.clear();
    m_readAheadPos = 0;
    // The memory image of an earlier file no longer answers for this one (its length above all).
    m_fullyBuffered = 0;
    try {
        // A failed open can show itself in two ways, a false result or an exception; both end in a
        // 0 return.
        if (!m_cFile.Open(path, flags))
            return 0;
    } catch (const CFileException& e) {
        return ReportFileError(e);
    }
    if (IsClosed()) {
        Log("error : FMM_fn_bOpenFile() m_cFile.m_hFile == CFile::hFileNull failed !!");
        return 0;
    }
    return 1;
}

int cFMM::OpenReadOnly(const char* path) {
    if (FMM_fn_bOpenFile(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        m_error = 0;
        return 1;
    }
    // The empty string matters for a null path: a null name would make Log print m_name, the name
    // of another file.
    Log("Impossible d'ouvrir le fichier %s en lecture seule", path ? path : "");
    m_error = 1;
    return 0;
}

int cFMM::OpenWriteOnly(const char* path) {
    if (FMM_fn_bOpenFile(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        m_error = 0;
        return 1;
    }
    Log("Impossible d'ouvrir le fichier %s en écriture seule"_cp1252, path ? path : "");
    m_error = 1;
    return 0;
}

int cFMM::OpenWriteNoTruncate(const char* path) {
    int opened = 0;
    // Unlike the other opens, nothing thrown here leaves: memory running out while the folders are made is
    // this open's failure like any other.
    try {
        // With modeNoTruncate, modeCreate keeps the content of an existing file instead of
        // emptying it.
        opened = FMM_fn_bOpenFile(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                            CFile::shareExclusive | CFile::typeBinary);
    } catch (...) {
        opened = 0;
    }
    if (opened) {
        m_error = 0;
        return 1;
    }
    Log("Impossible d'ouvrir le fichier %s en écriture seule no truncate"_cp1252, path ? path : "");
    m_error = 1;
    return 0;
}

// Steps the file back over the bytes fetched but not yet consumed. After a refill of 65536 bytes
// of which 100 were used, unread is 65436 and the seek ends at offset 100.
bool cFMM::DropReadAhead() {
    std::size_t unread = m_readAhead.size() - m_readAheadPos;
    m_readAhead.clear();
    m_readAheadPos = 0;
    if (unread == 0 || IsClosed())
        return true;
    try {
        m_cFile.Seek(-static_cast<LONGLONG>(unread), CFile::current);
        return true;
    } catch (const CFileException& e) {
        ReportFileError(e);
        m_error = 1;
        return false;
    }
}

// Reads from the caller's logical position and returns the bytes obtained. Fewer than asked counts
// as a failure and sets m_error, so callers must know how much is left before asking.
uint32_t cFMM::Read(void* buffer, uint32_t count) {
    if (!buffer && count != 0) {
        Log("Impossible de lire le fichier %s car le buffer est NULL");
        m_error = 1;
        return 0;
    }
    if (IsClosed() || m_error) {
        Log("Impossible de lire le fichier %s car il n'est pas ouvert");
        m_error = 1;
        return 0;
    }
    if (count == 0)
        return 0;
    // Without this the block would start after the read-ahead bytes instead of after the last line
    // consumed.
    if (!DropReadAhead())
        return 0;
    uint32_t done = 0;
    try {
        done = m_cFile.Read(buffer, count);
    } catch (const CFileException& e) {
        if (ReportFileError(e) == 0) {
            Log("Impossible de lire le fichier %s correctement");
            m_error = 1;
        }
        return 0;
    }
    if (done < count) {
        Log("Impossible de lire le fichier %s correctement");
        m_error = 1;
    }
    return done;
}

int cFMM::Write(const void* buffer, uint32_t count) {
    if ((!buffer && count != 0) || IsClosed() || m_error) {
        m_error = 1;
        return 0;
    }
    // Writing without stepping back would put the data past the place the line reads had reached.
    if (!DropReadAhead())
        return 0;
    try {
        m_cFile.Write(buffer, count);
    } catch (const CFileException& e) {
        ReportFileError(e);
        m_error = 1;
        return 0;
    }
    return 1;
}

// Origins 0, 1 and 2 count from the beginning, the current position and the end.
int cFMM::Seek(int32_t offset, int origin) {
    if (origin < 0 || origin > 2) {
        Log("Erreur : Fonction Seek du fichier %s");
        m_error = 1;
        return 0;
    }
    // An offset from the current position must count from the caller's place, not from the end of
    // the bytes read ahead.
    if (!DropReadAhead())
        return 0;
    try {
        m_cFile.Seek(offset, static_cast<UINT>(origin));
    } catch (const CFileException& e) {
        if (ReportFileError(e) == 0) {
            Log("Erreur : Fonction Seek du fichier %s");
            m_error = 1;
            return 0;
        }
    }
    return 1;
}

uint32_t cFMM::GetLength() {
    // Once the last block is in memory the file is closed, so the image answers; ReleaseImage
    // keeps m_fileSize, so this holds even after the bytes are freed.
    if (m_fullyBuffered && m_image)
        return m_image->m_fileSize;
    try {
        ULONGLONG length = m_cFile.GetLength();
        // Offsets and lengths are 32-bit in this library: a larger file is refused, never read wrapped.
        if (length > std::numeric_limits<uint32_t>::max())
            throw CFileException(CFileException::invalidFile, EFBIG, m_name.c_str());
        return static_cast<uint32_t>(length);
    } catch (const CFileException& e) {
        if (ReportFileError(e) == 0) {
            Log("Erreur : obtention de la taille du fichier %s");
            m_error = 1;
        }
        return 0;
    }
}

uint32_t cFMM::GetPosition() {
    try {
        // Within the bytes read ahead, the position is known without asking the system: line readers ask
        // it for every line.
        const std::size_t unread = m_readAhead.size() - m_readAheadPos;
        // With m_readAheadEnd at 65536 and 65436 bytes unread, the caller stands at 100.
        const ULONGLONG pos = unread ? m_readAheadEnd - unread : m_cFile.GetPosition();
        return static_cast<uint32_t>(pos);
    } catch (const CFileException& e) {
        ReportFileError(e);
        m_error = 1;
        return 0;
    }
}

// Drops the read-ahead bytes without seeking back, since the position ends with the file. The
// image is left as it is.
void cFMM::Close() {
    if (IsClosed())
        return;
    FreeName();
    m_readAhead.clear();
    m_readAheadPos = 0;
    try {
        m_cFile.Close();
    } catch (const CFileException& e) {
        ReportFileError(e);
        m_error = 1;
    }
}

int cFMM::CloseLogged() {
    // Copied first because Close frees m_name and the message below still needs it.
    std::string name = m_name;
    Close();
    if (m_error) {
        Log("Impossible de fermer le fichier %s correctement", name.c_str());
        return 0;
    }
    return 1;
}

// Replaces any earlier image, so pointers into the old one become invalid. An empty file is a
// failure here, as is a length that cannot be obtained.
int cFMM::LoadWholeFile(const char* path) {
    if (!OpenReadOnly(path))
        return 0;
    uint32_t length = GetLength();
    // A failed load leaves no file open behind it: the next open on this object must still work.
    if (length == 0) {
        Close();
        return 0;
    }
    // Not cleared: the read fills it, and a short read clears what it left.
    auto* data = static_cast<unsigned char*>(std::malloc(length));
    if (!data) {
        Log("Fatal error : memory wasn't allocated");
        Close();
        m_error = 1;
        return 0;
    }
    m_image = std::make_unique<cQuickRead>();
    m_image->m_data = data;
    m_image->m_loaded = m_image->m_valid = m_image->m_capacity = m_image->m_fileSize = length;
    // Read returns 0 when it throws, so in that case the whole block is cleared below, not just a
    // tail.
    const uint32_t read = Seek(0, 0) ? Read(data, length) : 0;
    if (read != length) {
        std::memset(data + read, 0, length - read);
        m_error = 1;
        Close();
        return 0;
    }
    CloseLogged();
    // All the bytes are in memory by now, so a failed close does not spoil the load.
    m_error = 0;
    return 1;
}

// Starts an image that ReadNextBlock can extend; the file stays open for that unless this block
// already holds all of it.
int cFMM::LoadFirstBlock(const char* path, uint32_t blockSize) {
    if (!OpenReadOnly(path))
        return 0;
    uint32_t fileSize = GetLength();
    bool last = false;
    uint32_t n = blockSize;
    // A file of 600 bytes with a blockSize of 1000 gives n = 600 and last = true, so it is closed
    // and marked fully buffered below.
    if (fileSize < n) {
        n = fileSize;
        last = true;
    }
    if (n == 0) {
        Close();
        return 0;
    }
    auto* data = static_cast<unsigned char*>(std::malloc(n));
    if (!data) {
        Close();
        return 0;
    }
    m_image = std::make_unique<cQuickRead>();
    m_image->m_data = data;
    m_image->m_fileSize = fileSize;
    m_image->m_loaded = m_image->m_valid = m_image->m_capacity = n;
    m_fullyBuffered = 0;
    if (!Seek(0, 0) || Read(data, n) != n) {
        m_error = 1;
        Close();
        return 0;
    }
    if (last) {
        CloseLogged();
        m_fullyBuffered = 1;
    }
    m_error = 0;
    return 1;
}

// Appends up to *count bytes and writes the number really added back into *count. The block may
// move, so pointers into m_data must be taken again after a call.
int cFMM::ReadNextBlock(uint32_t* count) {
    if (!m_image || !count) {
        m_error = 1;
        return 0;
    }
    cQuickRead& img = *m_image;
    if (img.m_loaded == img.m_fileSize)
        return 1;
    if (IsClosed() || img.m_loaded > img.m_fileSize) {
        m_error = 1;
        return 0;
    }
    uint32_t left = img.m_fileSize - img.m_loaded;
    // With 250000 bytes in the file, 100000 loaded and 200000 asked, left and c are both 150000
    // and this block is the last.
    uint32_t c = *count < left ? *count : left;
    if (c == 0)
        return 1;
    bool last = c == left;
    // realloc keeps large blocks in place or remaps them, so growing a big image is not quadratic.
    auto* grown = static_cast<unsigned char*>(std::realloc(img.m_data, static_cast<std::size_t>(img.m_valid) + c));
    // A failed realloc leaves the old block valid and still owned by the image, which is why
    // m_data is only replaced after this test.
    if (!grown) {
        Log("Fatal error : memory wasn't allocated");
        m_error = 1;
        return 0;
    }
    img.m_data = grown;
    img.m_capacity = img.m_valid + c;
    // The seek makes the block independent of whatever moved the file since the previous one, and
    // of a TrimImage that set m_loaded back.
    if (!Seek(static_cast<int32_t>(img.m_loaded), 0) || Read(img.m_data + img.m_valid, c) != c) {
        m_error = 1;
        return 0;
    }
    *count = c;
    if (last) {
        CloseLogged();
        m_fullyBuffered = 1;
    }
    // Advanced only after a complete read, so after a failure both counts still describe the
    // earlier bytes.
    img.m_loaded += c;
    img.m_valid += c;
    m_error = 0;
    return 1;
}

int cFMM::ReleaseImage() {
    if (m_image) {
        std::free(m_image->m_data);
        // Nulled so that the destructor does not free the block a second time.
        m_image->m_data = nullptr;
    }
    FreeName();
    return 1;
}

int cFMM::TrimImage(uint32_t keep) {
    // A keep of 0 is left out because realloc to size zero may free the block; a closed file could
    // not supply the dropped bytes again.
    if (!m_image || !m_image->m_data || m_fullyBuffered || IsClosed() || keep == 0 || keep >= m_image->m_valid)
        return 1;
    cQuickRead& img = *m_image;
    // realloc may keep the block where it is; the bytes past `keep` are given back either way.
    if (auto* kept = static_cast<unsigned char*>(std::realloc(img.m_data, keep)))
        img.m_data = kept;
    // Setting m_loaded back makes ReadNextBlock resume at keep: after trimming 500000 bytes to
    // 200000, the next block is read from offset 200000.
    img.m_loaded = img.m_valid = img.m_capacity = keep;
    return 1;
}

// Copies between the current positions of both files. A failure marks this object and leaves the
// chunks already written in place.
int cFMM::CopyFrom(cFMM& source, uint32_t count) {
    std::vector<unsigned char> chunk(kCopyChunk);
    uint32_t done = 0;
    while (done < count) {
        // A count of 300000 goes in passes of 130000, 130000 and 40000, because Read treats a
        // short result as an error.
        uint32_t n = count - done < kCopyChunk ? count - done : kCopyChunk;
        if (source.Read(chunk.data(), n) != n || !Write(chunk.data(), n)) {
            m_error = 1;
            return 0;
        }
        done += n;
    }
    return 1;
}

// Since -1 covers both the end and a failure, callers look at m_error to tell them apart.
int cFMM::NextByte() {
    if (m_readAheadPos == m_readAhead.size()) {
        m_readAhead.resize(kReadAheadSize);
        m_readAheadPos = 0;
        UINT n = 0;
        try {
            n = m_cFile.Read(m_readAhead.data(), static_cast<UINT>(m_readAhead.size()));
        } catch (const CFileException& e) {
            ReportFileError(e);
            m_error = 1;
            n = 0;
        }
        // Cut to the bytes really read, so the size marks the end of valid data; at the end of the
        // file the buffer is empty.
        m_readAhead.resize(n);
        if (n == 0)
            return -1;
        try {
            m_readAheadEnd = m_cFile.GetPosition();
        } catch (const CFileException& e) {
            ReportFileError(e);
            m_error = 1;
            m_readAhead.clear();
            return -1;
        }
    }
    // The cast keeps a 0xFF byte at 255 instead of -1, which would look like the end.
    return static_cast<unsigned char>(m_readAhead[m_readAheadPos++]);
}

int cFMM::ReadTextLine(char** buffer, std::size_t capacity) {
    if (!buffer || !*buffer || capacity == 0 || IsClosed() || m_error)
        return 0;
    char* out = *buffer;
    out[0] = '\0';
    int c = NextByte();
    if (c < 0)
        return 0; // at or past the end
    std::size_t counted = 0;
    for (; c >= 0; c = NextByte()) {
        // Keeps one byte for the terminator. Once the buffer is full the loop still consumes up to
        // the line feed, so the next call starts on a new line.
        if (counted + 1 < capacity)
            out[counted++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    out[counted] = '\0';
    if (m_error)
        return 0;
    // Counts the stored bytes, line feed included: nine characters and a line feed give 1, eight
    // give 0, though the text is in the buffer either way.
    return counted >= 10 ? 1 : 0;
}

int cFMM::ReadLine(CString& line) {
    line.Empty();
    if (IsClosed() || m_error)
        return 0;
    int c = NextByte();
    if (c < 0)
        return 0;
    std::string text;
    for (; c >= 0; c = NextByte()) {
        text += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // A failure in the middle of a line discards the part gathered; a last line without a line
    // feed is still returned.
    if (m_error)
        return 0;
    line = CString(text.data(), static_cast<int>(text.size()));
    return 1;
}
