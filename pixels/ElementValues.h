#pragma once
// Binary values of an element as the pixel pipeline reads them: every 16-bit word of a US, SS or OW value and
// every float of an FL value, whatever byte order the file gave them. US, SS and FL values of several items
// keep the file's byte order in their bytes; a single one lives in its typed slot; OW is held little endian.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dicomlib/IOD.h"
#include "dicomlib/XferSyntax.h"

struct ElementWords {
    const BYTE* data = nullptr;
    uint64_t count = 0;
    uint64_t byteLength = 0;
    BYTE byteOrder = XferSyntax::LittleEndian;

    WORD At(uint64_t i) const {
        const BYTE* p = data + 2 * i;
        return byteOrder == XferSyntax::BigEndian ? static_cast<WORD>(p[0] << 8 | p[1])
                                                  : static_cast<WORD>(p[1] << 8 | p[0]);
    }
};

inline ElementWords WordsOf(const IOD* e) {
    ElementWords w;
    if (!e || e->m_length == IOD::kUndefinedLength)
        return w;
    const bool typed = e->m_vr == VR_US || e->m_vr == VR_SS;
    if (e->m_value) {
        w.data = e->m_value.get();
        w.byteLength = std::min<uint64_t>(e->m_length, e->m_valueCapacity);
        w.count = w.byteLength / 2;
        if (typed)
            w.byteOrder = e->m_valueByteOrder;
    } else if (typed && e->m_length == 2) {
        w.data = e->m_vr == VR_US ? reinterpret_cast<const BYTE*>(&e->m_us)
                                  : reinterpret_cast<const BYTE*>(&e->m_ss);
        w.count = 1;
        w.byteLength = 2;
    }
    return w;
}

// Float i of an FL value, when there is one.
inline bool FloatOf(const IOD* e, uint64_t i, float& out) {
    if (!e || e->m_vr != VR_FL || e->m_length == IOD::kUndefinedLength)
        return false;
    if (!e->m_value) {
        if (i != 0 || e->m_length != 4)
            return false;
        out = e->m_fl;
        return true;
    }
    const uint64_t length = std::min<uint64_t>(e->m_length, e->m_valueCapacity);
    if (length / 4 <= i)
        return false;
    BYTE b[4];
    std::memcpy(b, e->m_value.get() + 4 * i, 4);
    if (e->m_valueByteOrder == XferSyntax::BigEndian) {
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
    }
    std::memcpy(&out, b, 4);
    return true;
}
