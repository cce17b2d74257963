#pragma once
// A small kit that writes DICOMDIR bytes (explicit VR little endian): elements, items and sequences of
// defined or undefined length, so each test states the records it reads.
#include <cstdint>
#include <string>
#include <vector>

namespace dirbytes {

inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
inline void Tag(std::string& s, uint32_t tag) {
    Put16(s, tag >> 16);
    Put16(s, tag & 0xFFFF);
}

// One element with a short or long length as its VR says; a text value is padded to an even length.
inline std::string Element(uint32_t tag, const char* vr, std::string value, bool pad = true) {
    if (pad && value.size() % 2)
        value += (vr[0] == 'U' && vr[1] == 'I') ? '\0' : ' ';
    std::string s;
    Tag(s, tag);
    s += vr;
    const std::string v(vr);
    if (v == "OB" || v == "OW" || v == "SQ" || v == "UN" || v == "UT" || v == "OF") {
        Put16(s, 0);
        Put32(s, static_cast<uint32_t>(value.size()));
    } else {
        Put16(s, static_cast<uint32_t>(value.size()));
    }
    return s + value;
}

inline std::string Item(const std::string& content, bool undefined) {
    std::string s;
    Tag(s, 0xFFFEE000);
    Put32(s, undefined ? 0xFFFFFFFFu : static_cast<uint32_t>(content.size()));
    s += content;
    if (undefined) {
        Tag(s, 0xFFFEE00D);
        Put32(s, 0);
    }
    return s;
}

inline std::string Sequence(uint32_t tag, const std::string& items, bool undefined) {
    std::string s;
    Tag(s, tag);
    s += "SQ";
    Put16(s, 0);
    Put32(s, undefined ? 0xFFFFFFFFu : static_cast<uint32_t>(items.size()));
    s += items;
    if (undefined) {
        Tag(s, 0xFFFEE0DD);
        Put32(s, 0);
    }
    return s;
}

// Preamble, "DICM", a little meta group, then the records inside the directory record sequence.
inline std::string File(const std::string& records, bool undefined = true) {
    std::string s(128, '\0');
    s += "DICM";
    s += Element(0x00020010, "UI", "1.2.840.10008.1.2.1");
    return s + Sequence(0x00041220, records, undefined);
}

inline std::string Patient(const std::string& name, const std::string& id) {
    std::string s = Element(0x00041430, "CS", "PATIENT");
    if (!name.empty())
        s += Element(0x00100010, "PN", name);
    if (!id.empty())
        s += Element(0x00100020, "LO", id);
    return s;
}
inline std::string Study(const std::string& uid) {
    return Element(0x00041430, "CS", "STUDY") + Element(0x0020000D, "UI", uid);
}
inline std::string Series(const std::string& uid, const std::string& modality = "CT") {
    return Element(0x00041430, "CS", "SERIES") + Element(0x00080060, "CS", modality) +
           Element(0x0020000E, "UI", uid);
}
inline std::string Image(const std::string& fileId, const std::string& uid, const char* type = "IMAGE") {
    return Element(0x00041430, "CS", type) + Element(0x00041500, "CS", fileId) +
           Element(0x00041511, "UI", uid) + Element(0x00080018, "UI", uid);
}

// Two patients (the second without name nor ID), each with a study, a series and an image, the first
// image carrying a nested icon sequence, the second an SR document filed four components deep.
inline std::string TwoPatientTree(bool undefined) {
    const std::string icon = Sequence(
        0x00880200, Item(Element(0x00280010, "US", std::string("\x40\x00", 2)), undefined), undefined);
    return Item(Patient("DOE^JOHN", "ID1"), undefined) + Item(Study("1.1"), undefined) +
           Item(Series("1.1.1"), undefined) +
           Item(Image("DICOM\\P1\\ST1\\SE1\\IM1", "1.1.1.1") + icon, undefined) +
           Item(Patient("", ""), undefined) + Item(Study("2.1"), undefined) +
           Item(Series("2.1.1", "MR"), undefined) +
           Item(Image("A\\B\\C\\D", "2.1.1.1", "SR DOCUMENT"), undefined);
}

// The same tree in the three forms a writer may give it: undefined lengths throughout, defined lengths in
// a sequence of defined length, defined lengths in a sequence of undefined length.
inline std::vector<std::string> TreeFiles() {
    return {File(TwoPatientTree(true)), File(TwoPatientTree(false), false),
            File(TwoPatientTree(false), true)};
}

} // namespace dirbytes
