/*
 * Serves reads from one cursor over three kinds of storage: memory, an open file behind a window,
 * and a file's image that grows on demand. Read goes through Peek, which checks the range against
 * End() before it calls the source's Fetch, while View and CopyTo make that check themselves. The
 * cursor is kept apart from the file's own position, so code that reads the file directly seeks
 * first and does not count on where an earlier read stopped.
 */
#include "dicomlib/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "dicomlib/CMemory.h"
#include "dicomlib/cFMM.h"

namespace {
// Headers and small values come from this window; larger runs are read straight into their destination.
constexpr uint64_t kWindowSize = 64 * 1024;

// cFMM seeks by signed 32-bit steps; a file may reach 4 GB.
bool SeekFileTo(cFMM& file, uint64_t offset) {
    // An offset of 3000000000 takes two seeks: 2147483647 from the start (origin 0), then the
    // remaining 852516353 from there (origin 1).
    constexpr uint64_t kStep = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    uint64_t first = std::min(offset, kStep);
    if (!file.Seek(static_cast<int32_t>(first), 0))
        return false;
    for (uint64_t rest = offset - first; rest > 0;) {
        uint64_t step = std::min(rest, kStep);
        if (!file.Seek(static_cast<int32_t>(step), 1))
            return false;
        rest -= step;
    }
    return true;
}

// Gives a zero-length View an address to return, so that null from View means failure only.
const BYTE kNothing = 0;
} // namespace

bool ByteSource::Read(void* out, uint64_t n) {
    if (!Peek(0, out, n))
        return false;
    m_position += n;
    return true;
}

bool ByteSource::Peek(uint64_t ahead, void* out, uint64_t n) {
    const uint64_t available = Available();
    // Subtracting after the first test cannot wrap, whereas ahead + n could. With 10 bytes
    // available and ahead 8, n = 2 passes and n = 3 is refused.
    if (ahead > available || n > available - ahead)
        return false;
    return n == 0 || Fetch(m_position + ahead, out, n);
}

bool ByteSource::Skip(uint64_t n) {
    if (n > Available())
        return false;
    m_position += n;
    return true;
}

bool ByteSource::SeekTo(uint64_t offset) {
    if (offset > End())
        return false;
    m_position = offset;
    return true;
}

// ---- memory image

MemorySource::MemorySource(const BYTE* data, uint64_t size) : m_data(data), m_size(data ? size : 0) {}

MemorySource::MemorySource(const cQuickRead& image) : m_image(&image) {}

const BYTE* MemorySource::Data() const {
    return m_image ? m_image->m_data : m_data;
}

uint64_t MemorySource::End() const {
    if (!m_image)
        return m_size;
    // The valid count is capped by the capacity, so a count larger than the block never lets a
    // read run past it.
    return m_image->m_data ? std::min(m_image->m_valid, m_image->m_capacity) : 0;
}

bool MemorySource::IsComplete() const {
    return !m_image || m_image->m_loaded >= m_image->m_fileSize;
}

bool MemorySource::Fetch(uint64_t offset, void* out, uint64_t n) {
    // Needs no check of its own: Peek has already bounded the range, and it never passes n = 0, so
    // an absent block is not touched.
    std::memcpy(out, Data() + offset, n);
    return true;
}

const BYTE* MemorySource::View(uint64_t n) {
    if (n > Available())
        return nullptr;
    return n && Data() ? Data() + m_position : &kNothing;
}

bool MemorySource::CopyTo(CMemory& store, uint32_t n) {
    // A copy of zero bytes gets the non-null placeholder from View and so still reaches the
    // store's Write.
    const BYTE* bytes = View(n);
    if (!bytes || !store.Write(bytes, n))
        return false;
    m_position += n;
    return true;
}

// ---- open file

FileSource::FileSource(cFMM& file) : m_file(file) {
    m_end = file.GetLength();
    // A file positioned past its end starts with the cursor at the end, so nothing is available
    // rather than a wrapped count.
    m_position = std::min<uint64_t>(file.GetPosition(), m_end);
    m_failed = file.HasError();
}

FileSource::~FileSource() {
    SyncFile();
}

bool FileSource::SeekFile(uint64_t offset) {
    return SeekFileTo(m_file, offset);
}

bool FileSource::SyncFile() {
    // Reads ahead leave the file's position beyond the cursor; this moves it back. A closed file
    // is left alone and gives false.
    return !m_file.IsClosed() && SeekFile(m_position);
}

bool FileSource::FillWindow(uint64_t offset, uint64_t n) {
    // A window starting at 1000 with 500 bytes serves offset 1400 for n = 100 (400 <= 400) but not
    // for n = 101 (400 > 399). Testing n against the length first keeps the subtraction from
    // wrapping.
    if (offset >= m_windowStart && n <= m_windowLength && offset - m_windowStart <= m_windowLength - n)
        return true;
    if (m_failed || offset > m_end || n > m_end - offset)
        return false;
    // At least n bytes, normally a full window, but never past the end of the file: the check
    // above guarantees that n itself fits.
    const uint64_t size = std::max(n, std::min(kWindowSize, m_end - offset));
    if (m_window.size() < size) {
        try {
            m_window.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // The buffer is about to be overwritten, so the window counts as empty until the whole read
    // has succeeded; otherwise a failed read would leave old offsets describing new bytes.
    m_windowLength = 0;
    if (!SeekFile(offset) || m_file.Read(m_window.data(), static_cast<uint32_t>(size)) != size) {
        // A failure sticks: later calls that need the file are refused, though ranges still inside
        // a valid window can be served.
        m_failed = true;
        return false;
    }
    m_windowStart = offset;
    m_windowLength = size;
    return true;
}

bool FileSource::Fetch(uint64_t offset, void* out, uint64_t n) {
    // A large run bypasses the window and leaves its contents valid for later small reads.
    if (n > kWindowSize) {
        if (m_failed || !SeekFile(offset) || m_file.Read(out, static_cast<uint32_t>(n)) != n) {
            m_failed = true;
            return false;
        }
        return true;
    }
    if (!FillWindow(offset, n))
        return false;
    std::memcpy(out, m_window.data() + (offset - m_windowStart), n);
    return true;
}

const BYTE* FileSource::View(uint64_t n) {
    if (n == 0)
        return &kNothing;
    if (n > Available() || !FillWindow(m_position, n))
        return nullptr;
    return m_window.data() + (m_position - m_windowStart);
}

bool FileSource::CopyTo(CMemory& store, uint32_t n) {
    if (n > Available() || m_failed)
        return false;
    // What the window already holds goes first; the rest is read from the file straight into the store.
    uint32_t fromWindow = 0;
    // With the cursor at 1000, a window over 0 to 65536 and n = 100000, the window gives 64536
    // bytes and the file the other 35464, from offset 65536.
    if (m_position >= m_windowStart && m_position < m_windowStart + m_windowLength)
        fromWindow =
            static_cast<uint32_t>(std::min<uint64_t>(n, m_windowStart + m_windowLength - m_position));
    if (fromWindow && !store.Write(m_window.data() + (m_position - m_windowStart), fromWindow))
        return false;
    const uint32_t rest = n - fromWindow;
    if (rest && (!SeekFile(m_position + fromWindow) || !store.Write(&m_file, rest))) {
        m_failed = true;
        return false;
    }
    m_position += n;
    return true;
}

// ---- memory image of an open file, loaded as the parser reaches it

FileImageSource::FileImageSource(cFMM& file) : m_file(file) {}

uint64_t FileImageSource::End() const {
    const cQuickRead* image = m_file.GetImage();
    // The whole file's size, not the loaded part, so Available() also counts bytes that must still
    // be loaded or read from the file.
    return image && image->m_data ? image->m_fileSize : 0;
}

uint64_t FileImageSource::Loaded() const {
    const cQuickRead* image = m_file.GetImage();
    return image && image->m_data ? std::min(image->m_valid, image->m_capacity) : 0;
}

bool FileImageSource::LoadUpTo(uint64_t end) {
    while (Loaded() < end) {
        const uint64_t before = Loaded();
        // Needing 1000 more bytes still asks for kGrowth, which keeps small values from causing a
        // load each; near the end of the file only what remains is requested.
        uint32_t count = static_cast<uint32_t>(std::min(std::max(end - before, kGrowth), End() - before));
        // A block that reports success but adds nothing also ends the loop, which would otherwise
        // never finish.
        if (count == 0 || !m_file.ReadNextBlock(&count) || Loaded() <= before)
            return false;
    }
    return true;
}

bool FileImageSource::ReadFile(uint64_t offset, void* out, uint64_t n) {
    // The file's Read takes a 32-bit count, so a larger n is refused before the cast could shorten
    // it.
    return n <= std::numeric_limits<uint32_t>::max() && !m_file.IsClosed() && SeekFileTo(m_file, offset) &&
           m_file.Read(out, static_cast<uint32_t>(n)) == n;
}

bool FileImageSource::Fetch(uint64_t offset, void* out, uint64_t n) {
    // Never grows the image: what it does not hold yet is read from the file, so walking the items of
    // encapsulated pixel data or reading a frame does not load the fragments or frames into it.
    const uint64_t loaded = Loaded();
    // With 1000 bytes loaded, offset 900 and n = 300 take 100 bytes from the image and 200 from
    // the file at offset 1000.
    const uint64_t inImage = offset < loaded ? std::min(n, loaded - offset) : 0;
    if (inImage)
        std::memcpy(out, m_file.GetImage()->m_data + offset, inImage);
    return inImage == n || ReadFile(offset + inImage, static_cast<BYTE*>(out) + inImage, n - inImage);
}

const BYTE* FileImageSource::View(uint64_t n) {
    if (n > Available())
        return nullptr;
    if (n == 0)
        return &kNothing;
    // A value at the end of the image, as the parse goes on, extends it; one far beyond it (after Pixel
    // Data) is read alone, so the image never grows over the pixels.
    if (m_position <= Loaded() + kWindowSize) {
        if (!LoadUpTo(m_position + n))
            return nullptr;
        // The image pointer is fetched after loading, because growth may have moved the block.
        return m_file.GetImage()->m_data + m_position;
    }
    try {
        m_window.resize(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return ReadFile(m_position, m_window.data(), n) ? m_window.data() : nullptr;
}

bool FileImageSource::CopyTo(CMemory& store, uint32_t n) {
    if (n > Available())
        return false;
    const uint64_t loaded = Loaded();
    // Splits the run as Fetch does, but the file's part goes straight into the store without an
    // intermediate buffer.
    const uint32_t fromImage =
        m_position < loaded ? static_cast<uint32_t>(std::min<uint64_t>(n, loaded - m_position)) : 0;
    if (fromImage && !store.Write(m_file.GetImage()->m_data + m_position, fromImage))
        return false;
    const uint32_t rest = n - fromImage;
    if (rest &&
        (m_file.IsClosed() || !SeekFileTo(m_file, m_position + fromImage) || !store.Write(&m_file, rest)))
        return false;
    m_position += n;
    return true;
}
