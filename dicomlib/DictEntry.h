#pragma once
// One line of the data dictionary: a tag, its value representation and its display name.
#include <cstdint>

#include "dicomlib/VRCode.h"

struct DictEntry {
    static constexpr int kNameSize = 100; // 99 characters and the terminating zero

    uint16_t m_group = 0;
    uint16_t m_element = 0;
    VRCode m_vr = VR_UN;
    char m_name[kNameSize] = {};
    // The next entry in file order; null after the last. Owned by the dictionary, never by the entry.
    const DictEntry* m_next = nullptr;
};
