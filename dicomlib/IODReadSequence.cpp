// IOD: reading values, sequences, items and the fragments of encapsulated Pixel Data from a file's bytes.
// Items are walked element by element, so a binary value holding the bytes of a delimiter never ends an item
// early; the word scan serves only to find the end of an item whose content cannot be walked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/FragmentTable.h"
#include "dicomlib/IOD.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/ReadContext.h"

namespace {

constexpr uint64_t kNoLimit = ReadContext::kNoLimit;

uint64_t Remaining(const ByteSource& source, uint64_t limit) {
    return source.Tell() < limit ? limit - source.Tell() : 0;
}

IOD* NewRecord(WORD group, WORD element, int32_t vr, DWORD length) {
    IOD* record = new (std::nothrow) IOD;
    if (record) {
        record->m_group = group;
        record->m_element = element;
        record->m_vr = vr;
        record->m_length = record->m_lengthAsRead = length;
    }
    return record;
}

// A count that reaches 0xFFFFFFFF is stored as 0xFFFFFFFE, so a measured size never equals the
// undefined-length marker.
DWORD ClampSize(uint64_t n) {
    return n < IOD::kUndefinedLength ? static_cast<DWORD>(n) : IOD::kUndefinedLength - 1;
}

// n bytes `ahead` of the cursor that must lie before `bound`; bytes within it that are not loaded yet mark
// the context short of bytes.
bool PeekWithin(ByteSource& source, uint64_t ahead, BYTE* out, uint64_t n, uint64_t bound,
                ReadContext& context) {
    // The bound is tested by subtracting, because at + ahead + n could wrap around for very large
    // values. False has two causes, bytes outside the bound and bytes not loaded; only the second
    // asks the context for more, and callers look at shortOfBytes to tell them apart.
    const uint64_t at = source.Tell();
    if (at > bound || ahead > bound - at || n > bound - at - ahead)
        return false;
    if (source.Peek(ahead, out, n))
        return true;
    context.NeedUpTo(source, at + ahead + n);
    return false;
}

} // namespace

int32_t VRFromHeaderLetters(char first, char second) {
    const int32_t vr = VRCodeFromLetters(first, second);
    if (vr >= 0)
        return vr;
    // Letters without a code of their own are taken as a VR with the same 12-byte header, so the
    // length is read from the right place and the bytes are stored without swapping: OV is treated
    // as OB, UC as UT.
    static const struct {
        char letters[3];
        int32_t vr;
    } kNewer[] = {{"UC", VR_UT}, {"UR", VR_UT}, {"OL", VR_OB}, {"OD", VR_OB},
                  {"OV", VR_OB}, {"SV", VR_OB}, {"UV", VR_OB}};
    for (const auto& v : kNewer)
        if (v.letters[0] == first && v.letters[1] == second)
            return v.vr;
    return -1;
}

// Scans two bytes at a time for the delimiter that closes the item in which from lies, and leaves
// the cursor where it was. Only undefined-length items open a nesting level, as one of defined
// length needs no delimiter: with one undefined item inside, the first delimiter brings nesting
// back to 0 and the second is the answer.
bool FindItemDelimiter(ByteSource& source, uint64_t from, uint64_t limit, ReadContext& context,
                       uint64_t& delimiter) {
    const uint64_t end = std::min(limit, source.End());
    if (from < source.Tell())
        return false;
    // The words are read through a local window, refilled as the scan moves on.
    std::vector<BYTE> window;
    uint64_t windowStart = 0;
    auto at = [&](uint64_t p, uint64_t n) -> const BYTE* {
        if (p < windowStart || p + n > windowStart + window.size()) {
            const uint64_t size = std::min<uint64_t>(end - p, 64 * 1024);
            if (size < n)
                return nullptr;
            window.resize(size);
            if (!source.Peek(p - source.Tell(), window.data(), size))
                return nullptr;
            windowStart = p;
        }
        return window.data() + (p - windowStart);
    };
    uint64_t nesting = 0;
    for (uint64_t p = from; p <= end && end - p >= 4;) {
        const BYTE* word = at(p, 4);
        if (!word)
            break;
        if (context.Word(word) != itemtag::kGroup) {
            p += 2;
            continue;
        }
        const WORD next = context.Word(word + 2);
        if (next == itemtag::kItemDelimiter) {
            if (nesting == 0) {
                delimiter = p;
                return true;
            }
            --nesting;
            p += 4;
        } else if (next == itemtag::kItem) {
            const BYTE* length = end - p >= 8 ? at(p + 4, 4) : nullptr;
            if (!length)
                break;
            if (context.Dword(length) == IOD::kUndefinedLength)
                ++nesting;
            p += 8;
        } else {
            p += 2;
        }
    }
    // Not within what is loaded: it may still come when the item runs on past the loaded bytes.
    if (end < limit)
        context.NeedUpTo(source, end + 1);
    return false;
}

bool IOD::ReadValue(ByteSource& source, uint64_t limit, ReadContext& context, int depth, bool fileForm,
                    const char* oddLengthText) {
    m_nominalMax = VRNominalMaxLength(m_vr);
    if (m_length == kUndefinedLength && m_vr == VR_UN) {
        // DICOM: an unknown element of undefined length is a sequence in implicit VR little endian.
        m_vr = VR_SQ;
        // Implicit little endian is forced in a copy, so the elements after this one keep the
        // file's own syntax. Only the two fields that report missing bytes go back to the caller.
        ReadContext inner = context;
        inner.implicitVR = true;
        inner.byteOrder = XferSyntax::LittleEndian;
        const bool ok = ReadSequence(source, limit, inner, depth);
        context.shortOfBytes = inner.shortOfBytes;
        context.wantedEnd = inner.wantedEnd;
        return ok;
    }
    if (m_vr == VR_SQ)
        return ReadSequence(source, limit, context, depth);

    // A value that fits its limit but is not loaded yet returns here, before ReadAndFitData would
    // log it as too long.
    if (m_length != kUndefinedLength && m_length > source.Available() &&
        m_length <= Remaining(source, limit)) {
        context.NeedUpTo(source, source.Tell() + m_length);
        if (context.shortOfBytes)
            return false;
    }
    if (!ReadAndFitData(context.byteOrder, source, limit, fileForm && source.IsFile()))
        return false;
    // FitValue has padded text and OB by now, so a 3-byte OB passes as 4, while a 3-byte US is
    // still 3 and fails.
    if (m_length != kUndefinedLength && (m_length & 1)) {
        gLogFile.LOG_fn_Write(oddLengthText);
        return false;
    }
    return true;
}

bool IOD::ReadSequence(ByteSource& source, uint64_t limit, ReadContext& context, int depth) {
    auto fail = [this] {
        m_readError = 1;
        if (m_children)
            m_children->m_readError = 1;
        return false;
    };
    // Each level adds stack frames, since ReadSequence, ReadSequenceItem, ParseItemContent,
    // ReadEltInItem and ReadValue call one another in a ring; this test is what bounds that
    // recursion.
    if (depth >= kMaxNestingDepth) {
        char line[80];
        std::snprintf(line, sizeof line, "Fatal error : sequences nested deeper than %d levels",
                      kMaxNestingDepth);
        gLogFile.LOG_fn_Write(line);
        return fail();
    }
    DeleteChain(m_children);
    m_children = nullptr;
    const uint64_t start = source.Tell();
    const bool undefined = m_length == kUndefinedLength;
    uint64_t end = limit;
    if (!undefined) {
        if (!context.Has(source, m_length, limit))
            return fail();
        end = start + m_length;
    }
    IOD** tail = &m_children;
    while (undefined || source.Tell() < end) {
        IOD* record = ReadSequenceItem(source, end, context, depth);
        if (!record)
            return fail();
        if (record->m_element == itemtag::kItemDelimiter) { // stray: it closes nothing here
            delete record;
            continue;
        }
        // With an undefined length the delimiter ends the loop and stays as the last record. With
        // a defined length it is dropped, and the cursor then goes to the end that the length
        // gives.
        const bool last = record->m_element == itemtag::kSequenceDelimiter;
        if (last && !undefined) {
            delete record;
            break;
        }
        *tail = record;
        tail = &record->m_next;
        if (last)
            break;
    }
    // The cursor is past the delimiter's header here, so the size includes those 8 bytes and an
    // empty sequence gives 8. ParseItemContent measures an item only up to its delimiter.
    if (undefined)
        m_undefinedLengthSize = ClampSize(source.Tell() - start);
    else
        source.SeekTo(end); // past anything a sequence delimiter left unread
    return true;
}

// Called on the sequence, whose flag records a failure; the record comes back unlinked and belongs
// to the caller. The two kinds of delimiter return as bare records, with no content read.
IOD* IOD::ReadSequenceItem(ByteSource& source, uint64_t limit, ReadContext& context, int depth) {
    BYTE header[8];
    if (!context.Has(source, 8, limit) || !source.Read(header, 8)) {
        m_readError = 1;
        return nullptr;
    }
    const WORD group = context.Word(header), element = context.Word(header + 2);
    const DWORD length = context.Dword(header + 4);
    if (group != itemtag::kGroup || (element != itemtag::kItem && element != itemtag::kItemDelimiter &&
                                     element != itemtag::kSequenceDelimiter)) {
        m_readError = 1;
        return nullptr;
    }
    IOD* item = NewRecord(group, element, VR_ITEM, length);
    if (!item || element != itemtag::kItem)
        return item;
    bool ok = false;
    if (length == kUndefinedLength) {
        ok = item->ParseItemContent(source, kNoLimit, limit, context, depth);
    } else if (context.Has(source, length, limit)) {
        // An odd length is used as it stands to find the end, and only m_length is then rounded
        // up: 13 becomes 14, with 13 left in m_lengthAsRead.
        ok = item->ParseItemContent(source, source.Tell() + length, limit, context, depth);
        if (length & 1)
            item->m_length = length + 1;
    }
    if (!ok) {
        delete item;
        m_readError = 1;
        return nullptr;
    }
    return item;
}

bool IOD::ParseItemContent(ByteSource& source, uint64_t contentEnd, uint64_t limit, ReadContext& context,
                           int depth) {
    const bool undefined = contentEnd == kNoLimit;
    const uint64_t start = source.Tell();
    const uint64_t bound = undefined ? limit : contentEnd;
    IOD** tail = &m_children;
    while (*tail)
        tail = &(*tail)->m_next;
    // Tags are peeked at, not read, so ReadEltInItem still finds the whole header at the cursor. A
    // pass that continues has consumed at least 8 bytes, which is why the loop comes to an end.
    for (;;) {
        BYTE tag[8];
        if (!undefined && Remaining(source, contentEnd) < 8)
            break;
        if (!PeekWithin(source, 0, tag, 8, bound, context))
            return false; // an undefined item running past its sequence or the file
        if (context.Word(tag) == itemtag::kGroup && context.Word(tag + 2) == itemtag::kItemDelimiter) {
            if (undefined) {
                m_undefinedLengthSize = ClampSize(source.Tell() - start);
                return source.Skip(8);
            }
            source.Skip(8); // a delimiter closing nothing inside a defined-length item
            continue;
        }
        // ReadEltInItem can fail before or after passing the header, so the position is kept: the
        // delimiter search has to start at the unreadable element, not somewhere inside it.
        const uint64_t at = source.Tell();
        if (IOD* element = ReadEltInItem(source, contentEnd, limit, context, depth)) {
            *tail = element;
            tail = &element->m_next;
            continue;
        }
        // Missing bytes are no fault of the element, so the item fails as a whole here instead of
        // being closed early without its later children.
        if (context.shortOfBytes)
            return false;
        // An element that cannot be read ends the children; the item itself ends where its length or its
        // delimiter says. The mark keeps a rewrite from dropping the rest.
        m_readError = 1;
        if (!undefined)
            break;
        uint64_t delimiter = 0;
        if (!source.SeekTo(at) || !FindItemDelimiter(source, at, bound, context, delimiter))
            return false;
        source.SeekTo(delimiter);
        m_undefinedLengthSize = ClampSize(delimiter - start);
        return source.Skip(8);
    }
    return source.SeekTo(contentEnd);
}

// Takes the header as a tag and a 32-bit length and asks whether something plausible follows where
// the value would end: the end of the item, its delimiter, or a header with an even length and a
// tag the dictionary names. With 20 bytes of content left, a length of 12 ends exactly at 8 + 12
// and is accepted. It only peeks, so the cursor stays, but it may mark the context short of bytes.
bool IOD::LooksLikeImplicitElement(ByteSource& source, uint64_t contentEnd, uint64_t limit,
                                   ReadContext& context) {
    const uint64_t bound = std::min(contentEnd, limit);
    BYTE header[8];
    if (!PeekWithin(source, 0, header, 8, bound, context))
        return false;
    const DWORD length = context.Dword(header + 4);
    BYTE next[8];
    if (length == kUndefinedLength) // an implicit sequence of undefined length opening its first item
        return PeekWithin(source, 8, next, 4, bound, context) && context.Word(next) == itemtag::kGroup &&
               context.Word(next + 2) == itemtag::kItem;
    if (length & 1)
        return false;
    const uint64_t after = source.Tell() + 8 + length;
    if (contentEnd != kNoLimit && after == contentEnd)
        return true;
    if (contentEnd == kNoLimit && PeekWithin(source, 8 + length, next, 4, bound, context) &&
        context.Word(next) == itemtag::kGroup && context.Word(next + 2) == itemtag::kItemDelimiter)
        return true;
    if (!PeekWithin(source, 8 + length, next, 8, bound, context))
        return false;
    const char* name = gDictionary.GetName(context.Word(next), context.Word(next + 2));
    return name && *name && (context.Dword(next + 4) & 1) == 0;
}

IOD* IOD::ReadEltInItem(ByteSource& source, uint64_t contentEnd, uint64_t limit, ReadContext& context,
                        int depth) {
    const uint64_t bound = std::min(contentEnd, limit);
    BYTE header[12];
    if (!PeekWithin(source, 0, header, 8, bound, context))
        return nullptr;
    const WORD group = context.Word(header), element = context.Word(header + 2);
    int32_t vr = VR_UN;
    DWORD length = 0;
    uint64_t headerSize = 8;
    // Tags of the item group carry no VR letters in either syntax, so they are read in the
    // implicit form.
    if (context.implicitVR || group == itemtag::kGroup) {
        vr = group == itemtag::kGroup ? VR_ITEM : gDictionary.GetVR(group, element);
        length = context.Dword(header + 4);
    } else {
        vr = VRFromHeaderLetters(static_cast<char>(header[4]), static_cast<char>(header[5]));
        bool implicitHere = false;
        if (vr < 0) {
            implicitHere = LooksLikeImplicitElement(source, contentEnd, limit, context);
            // A false answer proves nothing when bytes were missing, so this is tested before a VR
            // is settled on.
            if (context.shortOfBytes)
                return nullptr;
            if (implicitHere) {
                gLogFile.LOG_fn_Write(
                    "Attention ce fichier est mal ecrit SQ Implicit dans un transfer syntax "
                    "Explicit, mais comme je suis tres malin le programme ne crache pas !!!");
                vr = gDictionary.GetVR(group, element);
                length = context.Dword(header + 4);
            } else if (element == 0x0000) {
                vr = VR_UL;
            } else {
                gLogFile.LOG_fn_Write("unkown VR in ReadEltInItem()");
                vr = VR_UN;
            }
        }
        if (!implicitHere) {
            // Long VRs skip bytes 6 and 7 and put a 32-bit length after them, making the header 12
            // bytes; the others have a 16-bit length at byte 6. The value of a UL therefore starts
            // 8 bytes after its tag begins, that of an OB 12.
            if (IsLongVR(vr)) {
                if (!PeekWithin(source, 8, header + 8, 4, bound, context))
                    return nullptr;
                length = context.Dword(header + 8);
                headerSize = 12;
            } else {
                length = context.Word(header + 6);
            }
        }
    }
    source.Skip(headerSize);
    IOD* e = NewRecord(group, element, vr, length);
    if (!e)
        return nullptr;
    // The bound becomes the value's limit, so a nested sequence of undefined length cannot run
    // past the item that holds it. The added 1 counts this level towards kMaxNestingDepth.
    if (!e->ReadValue(source, bound, context, depth + 1, false,
                      "Fatal error : IOD length odd in ReadEltInItem")) {
        delete e;
        return nullptr;
    }
    return e;
}

bool IOD::ReadFragments(ByteSource& source, CMemory& store, const FragmentTable& table) {
    DeleteChain(m_fragments);
    m_fragments = nullptr;
    // The basic offset table keeps its bytes.
    const auto tableLength = static_cast<DWORD>(table.offsetTable.size());
    IOD* offsets = NewRecord(itemtag::kGroup, itemtag::kItem, VR_ITEM, tableLength);
    if (!offsets)
        return false;
    // Linked at once, as the later records are too, so a failure on the way leaves nothing unowned
    // and the element frees what was made.
    m_fragments = offsets;
    offsets->m_value.reset(new (std::nothrow) BYTE[uint64_t{tableLength} + 2]());
    if (!offsets->m_value)
        return false;
    offsets->m_valueCapacity = uint64_t{tableLength} + 2;
    if (tableLength)
        std::memcpy(offsets->m_value.get(), table.offsetTable.data(), tableLength);
    IOD* tail = offsets;
    for (const FragmentTable::Fragment& f : table.fragments) {
        IOD* item = NewRecord(itemtag::kGroup, itemtag::kItem, VR_ITEM,
                              f.undefinedLength ? kUndefinedLength : f.length);
        if (!item)
            return false;
        tail->m_next = item;
        tail = item;
        if (f.undefinedLength)
            item->m_undefinedLengthSize = f.length;
        // The store's length before the copy is the fragment's offset, so this must come first:
        // into an empty store, fragments of 1000 and 500 bytes get offsets 0 and 1000, and the
        // closing delimiter gets 1500.
        item->m_fragmentOffset = static_cast<int32_t>(store.GetLength());
        item->m_fragmentLength = static_cast<int32_t>(f.length);
        if (!source.SeekTo(f.position) || !source.CopyTo(store, f.length)) {
            gLogFile.LOG_fn_Write(
                "Fatal error : we can not write encaplsulated pixel data in org_data_pixel");
            return false;
        }
    }
    IOD* delimiter = NewRecord(itemtag::kGroup, itemtag::kSequenceDelimiter, VR_ITEM, 0);
    if (!delimiter)
        return false;
    delimiter->m_fragmentOffset = static_cast<int32_t>(store.GetLength());
    tail->m_next = delimiter;
    return source.SeekTo(table.endPosition);
}
