/*
 * Walks the item records of encapsulated pixel data and works out which of them make up which
 * frame. WalkFragments empties the table, has Walk fill in the offset table, the fragments and the
 * reason for stopping, then derives frameStarts from them. Walk peeks at distances ahead of the
 * cursor, so positions recorded in the table are the cursor's start plus such a distance.
 * FrameFragments and FrameBytes depend on that order: frameStarts holds indices into fragments,
 * and the stop reason decides whether the last frame counts as whole.
 */
#include "dicomlib/FragmentTable.h"

#include <new>

#include "dicomlib/ByteSource.h"
#include "dicomlib/IOD.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/ReadContext.h"

namespace {

// Widening each byte to DWORD before the shift keeps a top byte of 0x80 or more out of the sign
// bit of an int. Reading by bytes also puts no alignment demand on the offset table.
DWORD LittleEndian32(const BYTE* p) {
    return DWORD{p[0]} | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24;
}

FragmentTable::End Walk(ByteSource& source, ReadContext& context, const FragmentWalk& walk,
                        FragmentTable& table) {
    using End = FragmentTable::End;
    const uint64_t start = source.Tell();
    // Every exit of the walk goes through here, so end and endPosition are set together; `ahead`
    // is relative to the cursor, endPosition is absolute.
    auto stop = [&](End end, uint64_t ahead) {
        table.end = end;
        table.endPosition = start + ahead;
        return end;
    };
    // Whether n bytes `ahead` of the cursor are there; bytes not loaded yet mark the context short of bytes.
    auto fits = [&](uint64_t ahead, uint64_t n) {
        // Subtracting, rather than adding ahead + n, cannot wrap, because the first test has shown
        // ahead to be within the available bytes. With 100 available, ahead 90 and n 20, 20
        // exceeds 10, so the context is told that bytes up to start + 110 are needed.
        if (ahead <= source.Available() && n <= source.Available() - ahead)
            return true;
        context.NeedUpTo(source, start + ahead + n);
        return false;
    };
    BYTE header[8];
    if (!fits(0, 8) || !source.Peek(0, header, 8))
        return stop(End::BadTable, 0);
    const DWORD tableLength = context.Dword(header + 4);
    if (context.Word(header) != itemtag::kGroup || context.Word(header + 2) != itemtag::kItem ||
        tableLength == IOD::kUndefinedLength)
        return stop(End::BadTable, 0);
    if (!fits(8, tableLength))
        return stop(End::TableBeyond, 0);
    // Sized after the bounds check, so a false length in the file cannot cause an allocation
    // larger than the bytes present.
    table.offsetTable.resize(tableLength);
    if (tableLength && !source.Peek(8, table.offsetTable.data(), tableLength))
        return stop(End::TableBeyond, 0);

    const bool split = walk.firstFrameOnly && walk.frames > 1;
    // Where frame 2 starts, from the first fragment's item; 0 when the table gives none.
    const uint64_t secondFrame = split && tableLength >= 8 ? context.Dword(table.offsetTable.data() + 4) : 0;
    // Item offsets count from here: with an 8-byte table the first item header is 16 bytes ahead
    // and has itemOffset 0. The 64-bit sum keeps a large table length from wrapping.
    const uint64_t first = 8 + uint64_t{tableLength};
    for (uint64_t ahead = first;;) {
        if (!fits(ahead, 8)) {
            // Fewer than a header's bytes left in a whole source: the items end with it.
            const bool ended = source.IsComplete() && ahead <= source.Available();
            return stop(ended ? End::SourceEnd : End::Beyond, ahead);
        }
        if (!source.Peek(ahead, header, 8))
            return stop(End::Beyond, ahead);
        const WORD group = context.Word(header), number = context.Word(header + 2);
        const DWORD length = context.Dword(header + 4);
        if (group == itemtag::kGroup && number == itemtag::kSequenceDelimiter)
            return stop(End::Delimiter, ahead + 8);
        if (group != itemtag::kGroup || number != itemtag::kItem)
            return stop(End::NotAnItem, ahead);

        FragmentTable::Fragment fragment;
        fragment.position = start + ahead + 8;
        fragment.itemOffset = ahead - first;
        fragment.undefinedLength = length == IOD::kUndefinedLength;
        // In first-frame mode only the opening bytes of a later fragment are needed to know it starts frame
        // 2: the bytes of frames not kept need not be loaded.
        if (split && !table.fragments.empty()) {
            // The comparison is >= so that an entry pointing inside an item still ends frame 1 at
            // the next item. With items at 0, 600 and 1208 and an entry of 1000, the walk stops at
            // 1208 with two fragments listed.
            if (walk.oneFragmentPerFrame || (secondFrame && fragment.itemOffset >= secondFrame))
                return stop(End::FrameLimit, ahead);
            if (!secondFrame && length >= 2 && !fragment.undefinedLength) {
                BYTE opening[2];
                if (!fits(ahead + 8, 2) || !source.Peek(ahead + 8, opening, 2))
                    return stop(End::Beyond, ahead);
                if (OpensCodeStream(opening))
                    return stop(End::FrameLimit, ahead);
            }
        }
        uint64_t content = length, size = 8 + uint64_t{length};
        if (fragment.undefinedLength) {
            uint64_t delimiter = 0;
            if (!FindItemDelimiter(source, fragment.position, ReadContext::kNoLimit, context, delimiter))
                return stop(End::NeverClosed, ahead);
            content = delimiter - fragment.position;
            // Item header, content and the 8-byte delimiter: 100 bytes of content advance the walk
            // by 116.
            size = 8 + content + 8;
            // The delimiter's length field too.
            if (!fits(ahead + 8 + content, 8))
                return stop(End::NeverClosed, ahead);
        } else if (!fits(ahead + 8, length)) {
            return stop(End::Beyond, ahead);
        }
        // Store offsets and lengths count in 32 bits.
        if (content >= IOD::kUndefinedLength)
            return stop(End::Beyond, ahead);
        if (table.fragments.size() >= 0xFFFFFFFEu)
            return stop(End::TooMany, ahead);
        fragment.length = static_cast<uint32_t>(content);
        BYTE opening[2];
        // Content shorter than two bytes is not peeked at, since the bytes read would belong to
        // the next record's header.
        fragment.opensCodeStream =
            content >= 2 && source.Peek(ahead + 8, opening, 2) && OpensCodeStream(opening);
        table.fragments.push_back(fragment);
        ahead += size;
    }
}

} // namespace

// With starts {0, 3} and five fragments, frame 0 is [0, 3) and frame 1 is [3, 5). A walk ended by
// FrameLimit also counts as whole, because it stopped exactly where the next frame begins.
bool FragmentTable::FrameFragments(std::size_t index, std::size_t& first, std::size_t& last) const {
    if (index >= frameStarts.size())
        return false;
    const bool lastFrame = index + 1 == frameStarts.size();
    first = frameStarts[index];
    last = lastFrame ? fragments.size() : frameStarts[index + 1];
    // The last frame runs to the end of the fragments: it is whole only when the walk reached their end.
    if (lastFrame && !Complete() && end != End::FrameLimit)
        return false;
    return first < last && last <= fragments.size();
}

uint64_t FragmentTable::FrameBytes(std::size_t index) const {
    std::size_t first = 0, last = 0;
    if (!FrameFragments(index, first, last))
        return 0;
    uint64_t bytes = 0;
    for (std::size_t k = first; k < last; ++k)
        bytes += fragments[k].length;
    return bytes;
}

void FragmentTable::Clear() {
    offsetTable.clear();
    fragments.clear();
    frameStarts.clear();
    end = End::BadTable;
    endPosition = 0;
}

FragmentTable::End WalkFragments(ByteSource& source, ReadContext& context, const FragmentWalk& walk,
                                 FragmentTable& table) try {
    table.Clear();
    const FragmentTable::End end = Walk(source, context, walk, table);
    // In first-frame mode the listed fragments all belong to frame 1, so a single start at index 0
    // is enough, or none when nothing was listed.
    if (end == FragmentTable::End::FrameLimit || (walk.firstFrameOnly && walk.frames > 1))
        table.frameStarts.assign(table.fragments.empty() ? 0 : 1, 0);
    else
        MatchFramesToFragments(table.offsetTable.data(), table.offsetTable.size(), table.fragments,
                               table.Complete(), true, walk.frames, table.frameStarts);
    return end;
} catch (const std::bad_alloc&) {
    // A table sized by the file that memory cannot hold: nothing of it is kept.
    table.Clear();
    // Set after Clear, which resets end to BadTable.
    table.end = FragmentTable::End::TooMany;
    return table.end;
}

bool MatchFramesToFragments(const BYTE* offsetTable, std::size_t tableBytes,
                            const std::vector<FragmentTable::Fragment>& fragments, bool complete,
                            bool byCodeStreams, uint64_t frames, std::vector<uint32_t>& starts) {
    starts.clear();
    // A frame needs at least one fragment of its own. This also bounds `frames` by the list's size
    // before it is narrowed and used to reserve memory.
    if (fragments.empty() || frames == 0 || frames > fragments.size())
        return false;
    if (frames == 1) {
        starts.push_back(0);
        return true;
    }
    const auto count = static_cast<std::size_t>(frames);
    starts.reserve(count);
    // Dividing the table size avoids overflow in frames * 4; entries beyond the frame count are
    // ignored.
    if (offsetTable && tableBytes / 4 >= frames) {
        std::size_t next = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const uint64_t entry = LittleEndian32(offsetTable + 4 * k);
            // One forward pass serves all entries. With items at 0, 108, 216 and 324 and entries 0
            // and 216, the starts become {0, 2}. Since `next` moves past a matched fragment, a
            // repeated or decreasing entry finds no equal offset and ends the attempt.
            while (next < fragments.size() && fragments[next].itemOffset < entry)
                ++next;
            if (next >= fragments.size() || fragments[next].itemOffset != entry || (k == 0 && next != 0))
                break;
            starts.push_back(static_cast<uint32_t>(next++));
        }
        if (starts.size() == count)
            return true;
        // Drops the partial matches, so the rules below start from an empty list.
        starts.clear();
    }
    // Without a usable table, a list cut short cannot say where its frames start.
    if (!complete)
        return false;
    if (fragments.size() == count) {
        for (std::size_t k = 0; k < count; ++k)
            starts.push_back(static_cast<uint32_t>(k));
        return true;
    }
    if (!byCodeStreams)
        return false;
    // Collects up to one start more than needed: with two frames and three opening fragments the
    // size reaches 3, and the equality test below refuses the match.
    for (std::size_t k = 0; k < fragments.size() && starts.size() <= count; ++k)
        if (fragments[k].opensCodeStream)
            starts.push_back(static_cast<uint32_t>(k));
    // If the first start were not 0, the fragments before it would belong to no frame.
    if (starts.size() == count && starts[0] == 0)
        return true;
    starts.clear();
    return false;
}
