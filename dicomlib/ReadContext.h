#pragma once
// What the element readers of one dataset read share: the byte order and VR mode of the source, the
// first-frame mode, and whether a failure came only from bytes not loaded yet (the progressive readers then
// load more of the file and read the element again from its header).
#include <cstdint>
#include <limits>

#include "dicomlib/ByteSource.h"
#include "dicomlib/XferSyntax.h"
#include "platform/win32/wintypes.h"

// Outcome of reading one element: read, short of bytes not loaded yet (the element is dropped and the
// cursor back at its header), or failed.
enum class ReadStep { Done, Short, Failed };

struct ReadContext {
    // The end offset of a value that only the source's end bounds.
    static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

    BYTE byteOrder = XferSyntax::LittleEndian;
    bool implicitVR = true;
    bool firstFrameOnly = false;
    bool shortOfBytes = false;
    uint64_t wantedEnd = 0; // offset a read that was short of bytes wanted to reach

    void SetSyntax(const XferSyntax& syntax) {
        byteOrder =
            syntax.GetByteOrder() == XferSyntax::BigEndian ? XferSyntax::BigEndian : XferSyntax::LittleEndian;
        implicitVR = syntax.GetVRMode() != XferSyntax::ExplicitVR;
    }

    // True when n bytes at the cursor lie within `limit` (an end offset) and can be read now. Bytes that lie
    // within the limit but beyond what the source has loaded so far mark the context short of bytes.
    bool Has(const ByteSource& source, uint64_t n, uint64_t limit) {
        const uint64_t at = source.Tell();
        if (at > limit || n > limit - at)
            return false;
        if (n <= source.Available())
            return true;
        NeedUpTo(source, at + n);
        return false;
    }
    // Records that reading on needs the file up to `end`, when the source may still grow.
    void NeedUpTo(const ByteSource& source, uint64_t end) {
        if (source.IsComplete())
            return;
        shortOfBytes = true;
        if (end > wantedEnd)
            wantedEnd = end;
    }

    WORD Word(const BYTE* p) const {
        return byteOrder == XferSyntax::BigEndian ? static_cast<WORD>(p[0] << 8 | p[1])
                                                  : static_cast<WORD>(p[1] << 8 | p[0]);
    }
    DWORD Dword(const BYTE* p) const {
        if (byteOrder == XferSyntax::BigEndian)
            return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | DWORD{p[3]};
        return DWORD{p[3]} << 24 | DWORD{p[2]} << 16 | DWORD{p[1]} << 8 | DWORD{p[0]};
    }
};

// The VR named by two letters of an explicit-VR header. The standard's newer VRs take the code the
// dictionary gives them (UC and UR as UT, the 32- and 64-bit binary kinds as OB), so a file reads the same
// in every syntax; -1 for letters that name no VR.
int32_t VRFromHeaderLetters(char first, char second);

// The offset of the item delimiter (FFFE,E00D) closing an undefined-length item whose content starts at
// `from`, when its elements cannot be walked: 16-bit words are scanned, items of undefined length met on the
// way counting one nesting level each. False when none lies before `limit` or the end of the source.
bool FindItemDelimiter(ByteSource& source, uint64_t from, uint64_t limit, ReadContext& context,
                       uint64_t& delimiter);
