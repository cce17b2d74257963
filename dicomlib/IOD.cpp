/*
 * Stores and normalises the value of one DICOM data element, measures what it takes when written,
 * lists it as text and frees everything below it. Values read from a source and values set in code
 * share one path: ReadAndFitData checks the length, AllocateValue makes zero-filled room, the
 * bytes are copied in, and FitValue applies the step for the VR. m_length must be set before that
 * path starts, and normalising may change it. Dates and times that normalising altered also keep
 * their given bytes, which the write accessors prefer, while Dump shows the normalised ones.
 */
#include "dicomlib/IOD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/ItemTags.h"

namespace {

constexpr BYTE kBigEndian = 2;
constexpr DWORD kDumpValueBytes = 100;

WORD Read16(const BYTE* p, BYTE order) {
    return order == kBigEndian ? static_cast<WORD>(p[0] << 8 | p[1]) : static_cast<WORD>(p[1] << 8 | p[0]);
}

DWORD Read32(const BYTE* p, BYTE order) {
    if (order == kBigEndian)
        return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | DWORD{p[3]};
    return DWORD{p[3]} << 24 | DWORD{p[2]} << 16 | DWORD{p[1]} << 8 | DWORD{p[0]};
}

uint64_t Read64(const BYTE* p, BYTE order) {
    uint64_t hi = Read32(p, order), lo = Read32(p + 4, order);
    return order == kBigEndian ? hi << 32 | lo : lo << 32 | hi;
}

bool IsDigit(BYTE c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(const BYTE* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!IsDigit(p[i]))
            return false;
    return true;
}

int Number(const BYTE* p, std::size_t n) {
    int v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

void PutDigits(BYTE* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<BYTE>('0' + value % 10);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so a leap day falls at
    // the end of the counted year and needs no case of its own. For 1970-01-01 this gives y 1969,
    // era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int DaysInMonth(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Moves the date and time (YYYYMMDDHHMM of the 14 digits) back to universal time from an offset east of it
// (sign +1) or west of it (-1), carrying through hours, days, months and years. A date that is not valid,
// or a result outside years 0 to 9999, is left as it was.
void FoldOffset(BYTE* digits, int sign, int offsetHours, int offsetMinutes) {
    int64_t y = Number(digits, 4);
    int mo = Number(digits + 4, 2), d = Number(digits + 6, 2);
    int h = Number(digits + 8, 2), mi = Number(digits + 10, 2);
    // Everything is tested before a digit is written, so a rejected date or offset leaves the text
    // whole. DaysInMonth indexes a table by month, so the month has to be tested before it is
    // called.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || offsetHours > 23 ||
        offsetMinutes > 59)
        return;
    int64_t minutes = DaysFromCivil(y, mo, d) * 1440 + h * 60 + mi;
    // East of universal time the local clock is ahead, so the offset is taken away: 2024-03-01
    // 00:30 at +0100 is day 19783 plus 30 minutes, and 60 minutes less gives day 19782 with 1410
    // minutes, which is 2024-02-29 23:30.
    minutes -= sign * (offsetHours * 60 + offsetMinutes);
    // Rounds down for times before 1970 too, so inDay stays within 0 to 1439: minute -1 gives day
    // -1 and 1439, which is 23:59.
    int64_t days = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    int64_t inDay = minutes - days * 1440;
    CivilFromDays(days, y, mo, d);
    if (y < 0 || y > 9999)
        return;
    PutDigits(digits, static_cast<int>(y), 4);
    PutDigits(digits + 4, mo, 2);
    PutDigits(digits + 6, d, 2);
    PutDigits(digits + 8, static_cast<int>(inDay / 60), 2);
    PutDigits(digits + 10, static_cast<int>(inDay % 60), 2);
}

void Append(CString& out, const BYTE* bytes, DWORD n) {
    for (DWORD i = 0; i < n; ++i)
        if (bytes[i])
            out += static_cast<char>(bytes[i]);
}

} // namespace

IOD::IOD() = default;

IOD::~IOD() {
    DeleteChain(m_children);
    DeleteChain(m_fragments);
}

void IOD::DeleteChain(IOD* first) {
    // Each element's children and fragments are detached before it is deleted, so no destructor recurses.
    std::vector<IOD*> pending;
    if (first)
        pending.push_back(first);
    while (!pending.empty()) {
        IOD* node = pending.back();
        pending.pop_back();
        while (node) {
            IOD* next = node->m_next;
            if (node->m_children)
                pending.push_back(node->m_children);
            if (node->m_fragments)
                pending.push_back(node->m_fragments);
            node->m_children = node->m_fragments = nullptr;
            delete node;
            node = next;
        }
    }
}

bool IOD::FreeContents() {
    bool ok = true;
    if (m_orgPixels && !m_orgPixels->clear())
        ok = false;
    if (m_dstPixels && !m_dstPixels->clear())
        ok = false;
    DeleteChain(m_fragments);
    DeleteChain(m_children);
    m_fragments = m_children = nullptr;
    m_value.reset();
    m_valueCapacity = 0;
    m_originalValue.reset();
    m_originalLength = 0;
    return ok;
}

CMemory* IOD::GetOrgPixelStore() {
    if (!m_orgPixels)
        m_orgPixels.reset(new (std::nothrow) CMemory);
    return m_orgPixels.get();
}

CMemory* IOD::GetDstPixelStore() {
    if (!m_dstPixels)
        m_dstPixels.reset(new (std::nothrow) CMemory);
    return m_dstPixels.get();
}

void* IOD::GetValue() {
    return const_cast<void*>(static_cast<const IOD*>(this)->GetValue());
}

const void* IOD::GetValue() const {
    switch (m_vr) {
    case VR_FL:
        return &m_fl;
    case VR_FD:
        return &m_fd;
    case VR_SL:
        return &m_sl;
    case VR_SS:
        return &m_ss;
    case VR_UL:
        return &m_ul;
    case VR_US:
        return &m_us;
    case VR_SQ:
    case VR_AT:
        return nullptr;
    default:
        return m_vr >= 0 && m_vr <= VR_UT ? m_value.get() : nullptr;
    }
}

bool IOD::AllocateValue(uint64_t length) {
    // The old value and its kept original both go before the new block is made, so an original
    // never outlives its value; a failed allocation leaves the element without bytes.
    m_value.reset();
    m_valueCapacity = 0;
    m_originalValue.reset();
    m_originalLength = 0;
    // Two spare zero bytes let FitValue pad an odd value to even and still leave a terminator
    // after it.
    uint64_t capacity = length + 2;
    if (m_vr == VR_DA || m_vr == VR_DT || m_vr == VR_TM || m_vr == VR_UI) {
        // Room for the longest normalised form (a DT is 22 bytes) whatever the nominal maximum says: an
        // element made in code has none.
        uint64_t nominal = m_nominalMax > 70 ? 66 : (m_nominalMax > 0 ? m_nominalMax : 0);
        if (m_vr == VR_UI && nominal == 0)
            nominal = 64;
        // A DT of 4 bytes with no nominal maximum gets 4 + 26 = 30 bytes, enough for its 22-byte
        // form. A UI of 20 bytes with none is counted as 64 and gets 20 + 128 + 26 = 174.
        capacity = length + 2 * nominal + 26;
    }
    m_value.reset(new (std::nothrow) BYTE[capacity]());
    if (!m_value)
        return false;
    m_valueCapacity = capacity;
    return true;
}

bool IOD::ReadAndFitData(BYTE byteOrder, ByteSource& source, uint64_t limit, bool fileForm) try {
    // The room is the smaller of what the limit and the source leave; comparing first keeps a
    // cursor past the limit from wrapping to a huge unsigned number.
    const uint64_t room = std::min(source.Tell() < limit ? limit - source.Tell() : 0, source.Available());
    // This test comes before any allocation, so a false length in a header costs no memory, and a
    // value the element already holds is still in place after the refusal.
    if (m_length != kUndefinedLength && (m_length > room || m_length > kMaxValueLength)) {
        if (fileForm) {
            gLogFile.LOG_fn_Write(
                "Erreur if(length > TotalAvailLength) dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, "
                "cFMM *org_file, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)");
            return false;
        }
        char line[96];
        std::snprintf(line, sizeof line, "length %d ,TotalAvailLength %d", static_cast<int>(m_length),
                      static_cast<int>(std::min<uint64_t>(room, 0x7FFFFFFF)));
        gLogFile.LOG_fn_Write(line);
        gLogFile.LOG_fn_Write(
            "Erreur if(length > TotalAvailLength) dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, "
            "char **buffer, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)");
        return false;
    }
    // An undefined length has no bytes to copy (0xFFFFFFFF + 2 must never become a 1-byte block); only a
    // sequence reader can walk to its end.
    if (m_length == kUndefinedLength || m_vr == VR_SQ)
        return false;
    if (!AllocateValue(m_length))
        return false;
    // An open file reads long values straight into their bytes; a memory image hands them out in place,
    // growing to take them in, so the headers after them are read from memory too.
    bool copied = false;
    if (source.IsFile()) {
        copied = source.Read(m_value.get(), m_length);
    } else if (const BYTE* bytes = source.View(m_length)) {
        std::memcpy(m_value.get(), bytes, m_length);
        copied = source.Skip(m_length);
    }
    if (!copied) {
        if (fileForm)
            gLogFile.LOG_fn_Write("Erreur de lecture dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, cFMM "
                                  "*org_file, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)");
        m_value.reset();
        m_valueCapacity = 0;
        return false;
    }
    return FitValue(byteOrder);
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans ReadAndFitData");
    return false;
}

void IOD::FillBinarySlot(BYTE order) {
    const DWORD size = m_vr == VR_FD ? 8 : (m_vr == VR_SS || m_vr == VR_US) ? 2 : 4;
    if (m_length < size)
        return;
    const BYTE* p = m_value.get();
    switch (m_vr) {
    case VR_AT:
        m_atGroup = Read16(p, order);
        m_atElement = Read16(p + 2, order);
        break;
    case VR_SS:
        m_ss = static_cast<SHORT>(Read16(p, order));
        break;
    case VR_US:
        m_us = Read16(p, order);
        break;
    case VR_SL:
        m_sl = static_cast<int32_t>(Read32(p, order));
        break;
    case VR_UL:
        m_ul = Read32(p, order);
        break;
    case VR_FL: {
        DWORD bits = Read32(p, order);
        std::memcpy(&m_fl, &bits, sizeof m_fl);
        break;
    }
    case VR_FD: {
        uint64_t bits = Read64(p, order);
        std::memcpy(&m_fd, &bits, sizeof m_fd);
        break;
    }
    default:
        break;
    }
    m_valueByteOrder = order;
    // A single item lives on in its slot alone while m_length keeps the size: a US of 2 bytes ends
    // with m_us set and m_value null. A US of 6 bytes has its first item in m_us and keeps all six
    // bytes, in the order recorded in m_valueByteOrder.
    if (m_length == size) {
        m_value.reset();
        m_valueCapacity = 0;
    }
}

// Runs after the normalising step, so m_value and m_length already hold the new form and bytes
// must be a separate copy of the old one. For DA, 20240101 with two trailing spaces keeps nothing
// extra, while 2024.01.01 shrinks to 8 digits and is kept as its 10 bytes.
void IOD::KeepOriginal(const BYTE* bytes, DWORD length) {
    DWORD trimmed = length;
    while (trimmed > 0 && (bytes[trimmed - 1] == ' ' || bytes[trimmed - 1] == 0))
        --trimmed;
    // Trailing padding carries nothing: a value that only lost it needs no original.
    if (trimmed == m_length && (trimmed == 0 || std::memcmp(bytes, m_value.get(), trimmed) == 0))
        return;
    DWORD even = length + (length & 1);
    m_originalValue.reset(new (std::nothrow) BYTE[even + 2]());
    if (!m_originalValue)
        return;
    std::memcpy(m_originalValue.get(), bytes, length);
    if (length & 1)
        m_originalValue[length] = ' ';
    m_originalLength = even;
}

void IOD::FitDate() {
    BYTE* v = m_value.get();
    DWORD n = m_length;
    while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == 0))
        --n;
    if (n == 10 && (v[4] == '.' || v[4] == '-') && v[7] == v[4] && AllDigits(v, 4) && AllDigits(v + 5, 2) &&
        AllDigits(v + 8, 2)) {
        // The older YYYY.MM.DD form keeps its date.
        BYTE date[8] = {v[0], v[1], v[2], v[3], v[5], v[6], v[8], v[9]};
        std::memcpy(v, date, 8);
        n = 8;
    } else if (n < 8 || !AllDigits(v, 8) || std::memcmp(v, "00000000", 8) == 0) {
        // Text without eight leading digits, or with eight zeros, counts as no date: the value
        // becomes empty and the given text lives on only through KeepOriginal.
        n = 0;
    } else {
        // Longer text that begins with eight digits is cut to them, so 20240101-20240131 shows
        // 20240101.
        n = 8;
    }
    std::memset(v + n, 0, m_valueCapacity - n);
    m_length = n;
}

void IOD::FitTime() {
    BYTE* v = m_value.get();
    DWORD n = m_length;
    while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == 0))
        --n;
    if (n >= 5 && (v[2] == ':' || v[2] == '.')) {
        // HH:MM[:SS[.F]] loses its separators; the fraction moves up with the seconds.
        std::memmove(v + 2, v + 3, n - 3);
        n -= 1;
        // By now 10:30:15.5 is 1030:15.5 with length 9. Dropping the second separator gives
        // 103015.5 with length 8, and the cut to six characters below leaves 103015.
        if (n > 5 && (v[4] == ':' || v[4] == '.')) {
            std::memmove(v + 4, v + 5, n - 5);
            n -= 1;
        }
    }
    // Exactly this text, zero with six fraction digits, is taken as no time; 000000 alone is kept.
    if (n == 13 && std::memcmp(v, "000000.000000", 13) == 0)
        n = 0;
    // Six characters are written even for a shorter value, which the spare room from AllocateValue
    // allows: 10 becomes 100000 and 1030 becomes 103000. An empty time stays empty.
    if (n > 0) {
        // HH or HHMM get zero minutes and seconds as digits, never zero bytes.
        for (DWORD i = n; i < 6; ++i)
            v[i] = '0';
        n = 6;
    }
    std::memset(v + n, 0, m_valueCapacity - n);
    m_length = n;
}

void IOD::FitDateTime() {
    const BYTE* in = m_value.get();
    DWORD n = m_length;
    while (n > 0 && (in[n - 1] == ' ' || in[n - 1] == 0))
        --n;
    if (n == 0) {
        std::memset(m_value.get(), 0, m_valueCapacity);
        m_length = 0;
        return;
    }
    // YYYYMMDDHHMMSS.FFFFFF and a space: missing digits of the date and time and of the fraction are zeros.
    BYTE out[22];
    // The result is built apart from the value because in still points into the value's own
    // buffer, which may be cleared only once parsing is done.
    std::memset(out, '0', sizeof out);
    out[14] = '.';
    out[21] = ' ';
    DWORD i = 0, digits = 0;
    while (i < n && digits < 14 && IsDigit(in[i]))
        out[digits++] = in[i++];
    if (i < n && in[i] == '.') {
        ++i;
        // Fraction digits past the sixth are dropped but still stepped over, so that i ends at an
        // offset following them.
        for (DWORD f = 0; i < n && IsDigit(in[i]); ++i, ++f)
            if (f < 6)
                out[15 + f] = in[i];
    }
    // An offset counts only after all fourteen digits; with fewer, part of the time to shift would
    // be filler zeros. 20240301003000.5+0100 becomes 20240229233000.500000 and a space. The GMT
    // form is read for hours alone, so its minutes are 0.
    if (digits == 14) {
        if (i + 5 <= n && (in[i] == '+' || in[i] == '-') && AllDigits(in + i + 1, 4))
            FoldOffset(out, in[i] == '+' ? 1 : -1, Number(in + i + 1, 2), Number(in + i + 3, 2));
        else if (i + 6 <= n && std::memcmp(in + i, "GMT", 3) == 0 && (in[i + 3] == '+' || in[i + 3] == '-') &&
                 AllDigits(in + i + 4, 2))
            FoldOffset(out, in[i + 3] == '+' ? 1 : -1, Number(in + i + 4, 2), 0);
    }
    std::memset(m_value.get(), 0, m_valueCapacity);
    std::memcpy(m_value.get(), out, sizeof out);
    m_length = sizeof out;
}

// Expects m_length raw bytes in m_value and may change m_length. A length it leaves odd, as can
// happen with OW and the binary VRs, is not an error here; ReadValue refuses it afterwards.
bool IOD::FitValue(BYTE byteOrder) {
    BYTE* v = m_value.get();
    switch (m_vr) {
    case VR_OB:
    case VR_UN:
    case VR_OF:
    case VR_AS:
        if (m_length & 1)
            ++m_length; // the spare byte is zero
        break;
    case VR_OW:
        // After the swap the words are little endian whatever the source was. The bound i + 1
        // leaves a last lone byte where it is.
        if (byteOrder == kBigEndian)
            for (DWORD i = 0; i + 1 < m_length; i += 2)
                std::swap(v[i], v[i + 1]);
        break;
    case VR_AT:
    case VR_FL:
    case VR_FD:
    case VR_SL:
    case VR_SS:
    case VR_UL:
    case VR_US:
        FillBinarySlot(byteOrder);
        break;
    case VR_DA:
    case VR_TM:
    case VR_DT: {
        std::vector<BYTE> given(v, v + m_length);
        if (m_vr == VR_DA)
            FitDate();
        else if (m_vr == VR_TM)
            FitTime();
        else
            FitDateTime();
        KeepOriginal(given.data(), static_cast<DWORD>(given.size()));
        break;
    }
    case VR_UI:
        // Spaces and zero bytes both go, and the pad is a zero: 1.2.840 has 7 characters and ends
        // as 8 bytes.
        while (m_length > 0 && (v[m_length - 1] == ' ' || v[m_length - 1] == 0))
            v[--m_length] = 0;
        if (m_length & 1)
            v[m_length++] = 0;
        break;
    case VR_AE:
    case VR_CS:
    case VR_DS:
    case VR_IS:
    case VR_LO:
    case VR_LT:
    case VR_PN:
    case VR_SH:
    case VR_ST:
    case VR_UT:
        // Only spaces are stripped here, not zero bytes, and the pad is a space: ABC with one
        // space is cut to 3 and padded back to 4, while AB with two spaces ends as 2.
        while (m_length > 0 && v[m_length - 1] == ' ')
            v[--m_length] = 0;
        if (m_length & 1)
            v[m_length++] = ' ';
        break;
    default:
        break;
    }
    return true;
}

// Sends a value set in code down the same path as one read from a file, with byte order 1.
// ReadAndFitData takes the length from m_length, so the new length goes there first and the old
// ones are remembered for a refusal.
bool IOD::StoreLittleEndian(const void* bytes, DWORD length) {
    MemorySource source(static_cast<const BYTE*>(bytes), length);
    const DWORD oldLength = m_length, oldLengthAsRead = m_lengthAsRead;
    const BYTE* oldValue = m_value.get();
    m_length = length;
    m_lengthAsRead = length;
    // Ending the limit at the set-value maximum makes a longer value fail the ordinary length
    // test: for 100000001 bytes the room is 100000000.
    if (ReadAndFitData(1, source, std::min<uint64_t>(source.End(), kMaxSetValueLength), false))
        return true;
    // A value refused before it was stored leaves the element as it was; one lost on the way leaves it empty.
    const bool untouched = m_value.get() == oldValue;
    m_length = untouched ? oldLength : 0;
    m_lengthAsRead = untouched ? oldLengthAsRead : 0;
    return false;
}

bool IOD::SetValue(const char* text) {
    if (!text)
        return false;
    switch (m_vr) {
    case VR_SQ: {
        FreeContents();
        IOD* delimiter = new (std::nothrow) IOD;
        if (!delimiter)
            return false;
        delimiter->m_group = itemtag::kGroup;
        delimiter->m_element = itemtag::kSequenceDelimiter;
        delimiter->m_vr = VR_ITEM;
        m_children = delimiter;
        m_length = m_lengthAsRead = kUndefinedLength;
        m_undefinedLengthSize = 0;
        return true;
    }
    case VR_AT:
        return false;
    case VR_FL:
    case VR_FD:
    case VR_SL:
    case VR_SS:
    case VR_UL:
    case VR_US:
        // One value of the VR's size: the caller's pointer holds exactly that, even when the element read
        // from a file held several.
        return StoreLittleEndian(text, m_vr == VR_FD ? 8 : (m_vr == VR_SS || m_vr == VR_US) ? 2 : 4);
    default: {
        std::size_t n = std::strlen(text);
        if (n >= kUndefinedLength)
            return false;
        return StoreLittleEndian(text, static_cast<DWORD>(n));
    }
    }
}

bool IOD::SetValueBytes(const void* bytes, DWORD length) {
    if (m_vr == VR_SQ || (!bytes && length))
        return false;
    static const BYTE kNone = 0;
    return StoreLittleEndian(bytes ? bytes : &kNone, length);
}

// This and GetWriteLength make the same test, so bytes and length belong together when a caller
// pairs them. Null with a length above 0 can occur: a binary value of one item has its bytes only
// in the slot.
const BYTE* IOD::GetWriteBytes() const {
    return m_originalValue ? m_originalValue.get() : m_value.get();
}

DWORD IOD::GetWriteLength() const {
    return m_originalValue ? m_originalLength : m_length;
}

uint64_t IOD::EncodedValueLength(bool explicitVR) const {
    return EncodedValueLengthAt(explicitVR, 0);
}

uint64_t IOD::EncodedSize(bool explicitVR) const {
    uint64_t header = explicitVR && IsLongVR(m_vr) ? 12 : 8;
    return header + EncodedValueLengthAt(explicitVR, 0);
}

// Adds up a sequence as if each item and nested sequence were written with a defined length. In
// explicit VR, one item with a 4-byte UL and a 6-byte OB takes 8 for the item header, 8 + 4 and 12
// + 6, in all 38; in implicit VR the OB header is 8 and the sum 34.
uint64_t IOD::EncodedValueLengthAt(bool explicitVR, int depth) const {
    if (m_vr != VR_SQ)
        return m_length == kUndefinedLength ? 0 : GetWriteLength();
    if (depth >= kMaxNestingDepth)
        return 0;
    uint64_t total = 0;
    for (const IOD* item = m_children; item; item = item->m_next) {
        if (item->m_group == itemtag::kGroup && item->m_element != itemtag::kItem)
            continue; // delimiters are not written
        total += 8;
        for (const IOD* e = item->m_children; e; e = e->m_next) {
            if (e->m_group == itemtag::kGroup)
                continue;
            total +=
                (explicitVR && IsLongVR(e->m_vr) ? 12 : 8) + e->EncodedValueLengthAt(explicitVR, depth + 1);
        }
    }
    return total;
}

// The handler wraps the whole body, so an exception while the text grows gives an empty listing
// and a log entry, not a partial text.
CString IOD::Dump(const char* prefix) const try {
    CString out;
    DumpTo(out, prefix ? prefix : "", 0);
    return out;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans Dump");
    return CString();
}

void IOD::DumpTo(CString& out, const char* prefix, int depth) const {
    const char* name = gDictionary.GetName(m_group, m_element);
    out += prefix;
    out.AppendFormat("(%04X,%04X)  %s", m_group, m_element, VRCodeText(m_vr));
    if (name && *name) {
        out += "  ";
        out += name;
    } else {
        out += "  ?";
    }
    out.AppendFormat(", %d:   ", static_cast<int>(m_length));
    switch (m_vr) {
    case VR_SQ: {
        if (depth >= kMaxNestingDepth) {
            out += "...";
            return;
        }
        CString inner(prefix);
        inner += "\t\t";
        for (const IOD* item = m_children; item; item = item->m_next) {
            // The closing tag is printed after the loop for a sequence of either length form, so
            // the delimiter record ends the walk without being listed itself.
            if (item->m_group == itemtag::kGroup && item->m_element == itemtag::kSequenceDelimiter)
                break;
            out += "\r\n";
            out += prefix;
            out += "\t(fffe,e000)";
            for (const IOD* e = item->m_children; e; e = e->m_next) {
                out += "\r\n";
                e->DumpTo(out, inner, depth + 1);
            }
            out += "\r\n";
            out += prefix;
            out += "\t(fffe,e00d)";
        }
        out += "\r\n";
        out += prefix;
        out += "(fffe,e0dd)";
        break;
    }
    case VR_AT:
        out.AppendFormat("[%X,%X]", m_atGroup, m_atElement);
        break;
    case VR_FL:
        out.AppendFormat("[%f]", static_cast<double>(m_fl));
        break;
    case VR_FD:
        out.AppendFormat("[%f]", m_fd);
        break;
    case VR_SL:
        out.AppendFormat("[%d]", m_sl);
        break;
    case VR_SS:
        out.AppendFormat("[%d]", m_ss);
        break;
    case VR_UL:
        out.AppendFormat("[%d]", static_cast<int>(m_ul));
        break;
    case VR_US:
        out.AppendFormat("[%d]", m_us);
        break;
    default:
        if (m_value && m_length != kUndefinedLength) {
            // Bounded by the capacity too, so a length larger than the stored block cannot lead
            // the copy past its end. Of 250 bytes the first 100 are looked at, and the text closes
            // with the "etc" mark.
            DWORD shown = std::min<uint64_t>({m_length, kDumpValueBytes, m_valueCapacity});
            out += "[";
            Append(out, m_value.get(), shown);
            if (m_length > kDumpValueBytes)
                out += "... etc";
            out += "]";
        }
        break;
    }
}
