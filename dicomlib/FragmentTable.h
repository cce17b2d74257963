#pragma once
// The items of encapsulated Pixel Data, walked once from the bytes of the file: the basic offset table, where
// every fragment's bytes lie, and which fragments make each frame. Every header, length and offset is checked
// against the bytes really there before it is recorded; the reader, the frames loaded on demand and the
// codecs all take the fragments from here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/wintypes.h"

class ByteSource;
struct ReadContext;

struct FragmentTable {
    struct Fragment {
        uint64_t position = 0;   // of its first byte in the source
        uint32_t length = 0;     // of its bytes
        uint64_t itemOffset = 0; // of its item header from the first fragment's, as the offset table counts
        bool opensCodeStream = false; // starts with a JPEG or JPEG 2000 marker
        bool undefinedLength = false; // its item is closed by an item delimiter
    };
    // Why the walk stopped.
    enum class End {
        Delimiter,   // at the sequence delimiter: every fragment is listed
        SourceEnd,   // the source ends after a whole item, without a delimiter
        FrameLimit,  // before the first fragment of frame 2, as asked
        BadTable,    // the first record is no offset table of defined length
        TableBeyond, // the offset table's bytes are not all there
        NotAnItem,   // a record other than an item or the delimiter
        Beyond,      // an item header or its bytes are not all there
        NeverClosed, // an item of undefined length without its item delimiter
        TooMany,     // more fragments than 32-bit counts hold
    };

    std::vector<BYTE> offsetTable; // the basic offset table's bytes
    std::vector<Fragment> fragments;
    // The first fragment of each frame; empty when the fragments cannot be matched to the frames.
    std::vector<uint32_t> frameStarts;
    End end = End::BadTable;
    uint64_t endPosition = 0; // just past the last record walked, the delimiter included

    // Every fragment up to the delimiter or the end of the source was walked.
    bool Complete() const { return end == End::Delimiter || end == End::SourceEnd; }
    // Fragments [first, last) of frame `index` (from 0). False when there is no such frame or its last
    // fragments lie beyond a walk that stopped short.
    bool FrameFragments(std::size_t index, std::size_t& first, std::size_t& last) const;
    // The bytes of frame `index` in all its fragments; 0 when FrameFragments fails.
    uint64_t FrameBytes(std::size_t index) const;
    void Clear();
};

// How far a walk goes and how frames are told apart.
struct FragmentWalk {
    uint64_t frames = 1;
    bool firstFrameOnly = false;      // stop before the first fragment of frame 2
    bool oneFragmentPerFrame = false; // RLE: frame k is fragment k
};

// Walks the items from the cursor (at the offset table's header), which does not move, and matches the
// fragments to the frames. Bytes not loaded yet mark the context short of bytes. The table holds what was
// walked before the walk stopped; its `end` tells why.
FragmentTable::End WalkFragments(ByteSource& source, ReadContext& context, const FragmentWalk& walk,
                                 FragmentTable& table);

// Which fragments open each frame: one frame takes them all; an offset table with an entry per frame, the
// first 0, increasing, each at a fragment's item, gives them; else, for a complete list, as many fragments as
// frames gives one each, or, when byCodeStreams, the fragments that open a code stream do when there are as
// many as frames and the first is one of them. False (starts empty) when none of these holds.
bool MatchFramesToFragments(const BYTE* offsetTable, std::size_t tableBytes,
                            const std::vector<FragmentTable::Fragment>& fragments, bool complete,
                            bool byCodeStreams, uint64_t frames, std::vector<uint32_t>& starts);

// The start of a JPEG or JPEG 2000 code stream.
inline bool OpensCodeStream(const BYTE* p) {
    return p[0] == 0xFF && (p[1] == 0xD8 || p[1] == 0x4F);
}
