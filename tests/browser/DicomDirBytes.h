#pragma once
// A small kit that writes DICOMDIR bytes (explicit VR little endian): elements, items and sequences of
// defined or undefined length, so each test states the records it reads. Below it, a writer of whole
// directories in any of the syntaxes a DICOMDIR may come in, with the records' offsets filled in and the
// records laid out in the file in any order.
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

// ---- Whole directories with their offsets, in a chosen syntax.

struct Syntax {
    const char* name;
    const char* uid;
    bool implicitVR;
    bool bigEndian;
};
inline constexpr Syntax kExplicitLittle{"explicit VR little endian", "1.2.840.10008.1.2.1", false, false};
inline constexpr Syntax kImplicitLittle{"implicit VR little endian", "1.2.840.10008.1.2", true, false};
inline constexpr Syntax kExplicitBig{"explicit VR big endian", "1.2.840.10008.1.2.2", false, true};

class SyntaxWriter {
public:
    explicit SyntaxWriter(const Syntax& syntax) : m_syntax(syntax) {}

    std::string U16(uint32_t v) const {
        std::string s;
        if (m_syntax.bigEndian) {
            s += static_cast<char>(v >> 8 & 0xFF);
            s += static_cast<char>(v & 0xFF);
        } else {
            Put16(s, v);
        }
        return s;
    }
    std::string U32(uint32_t v) const {
        return m_syntax.bigEndian ? U16(v >> 16) + U16(v & 0xFFFF) : U16(v & 0xFFFF) + U16(v >> 16);
    }
    std::string TagOf(uint32_t tag) const { return U16(tag >> 16) + U16(tag & 0xFFFF); }

    // A text or binary value (binary values already in the syntax's byte order); texts padded to even.
    std::string Element(uint32_t tag, const char* vr, std::string value) const {
        if (value.size() % 2)
            value += (vr[0] == 'U' && vr[1] == 'I') ? '\0' : ' ';
        std::string s = TagOf(tag);
        if (m_syntax.implicitVR)
            return s + U32(static_cast<uint32_t>(value.size())) + value;
        s += vr;
        const std::string v(vr);
        if (v == "OB" || v == "OW" || v == "SQ" || v == "UN" || v == "UT" || v == "OF")
            s += U16(0) + U32(static_cast<uint32_t>(value.size()));
        else
            s += U16(static_cast<uint32_t>(value.size()));
        return s + value;
    }
    std::string UL(uint32_t tag, uint32_t v) const { return Element(tag, "UL", U32(v)); }
    std::string US(uint32_t tag, uint32_t v) const { return Element(tag, "US", U16(v)); }
    // An item of defined length.
    std::string Item(const std::string& content) const {
        return TagOf(0xFFFEE000) + U32(static_cast<uint32_t>(content.size())) + content;
    }
    // The header of a sequence of undefined length, and its delimiter.
    std::string SequenceStart(uint32_t tag) const {
        return TagOf(tag) + (m_syntax.implicitVR ? "" : std::string("SQ") + U16(0)) + U32(0xFFFFFFFFu);
    }
    std::string SequenceEnd() const { return TagOf(0xFFFEE0DD) + U32(0); }

    std::string Patient(const std::string& name, const std::string& id,
                        const std::string& charset = "") const {
        std::string s = Element(0x00041430, "CS", "PATIENT");
        if (!charset.empty())
            s += Element(0x00080005, "CS", charset);
        return s + Element(0x00100010, "PN", name) + Element(0x00100020, "LO", id);
    }
    std::string Study(const std::string& uid) const {
        return Element(0x00041430, "CS", "STUDY") + Element(0x0020000D, "UI", uid);
    }
    std::string Series(const std::string& uid) const {
        return Element(0x00041430, "CS", "SERIES") + Element(0x00080060, "CS", "CT") +
               Element(0x0020000E, "UI", uid);
    }
    std::string Image(const std::string& fileId, const std::string& uid) const {
        return Element(0x00041430, "CS", "IMAGE") + Element(0x00041500, "CS", fileId) +
               Element(0x00041511, "UI", uid) + Element(0x00080018, "UI", uid) + US(0x00280010, 64);
    }

private:
    Syntax m_syntax;
};

// One directory record (its elements but the offsets) and the records of its lower-level entity.
struct DirNode {
    std::string content;
    std::vector<DirNode> children;
};

// The directory in the syntax: every record an item of defined length holding its offsets (next record,
// lower-level entity; none at all when `offsets` is false) before its own elements. `fileOrder` lists the
// records, numbered depth-first from 0, in the order they are written (empty: depth-first order).
inline std::string DirectoryFile(const Syntax& syntax, const std::vector<DirNode>& roots, bool offsets = true,
                                 std::vector<std::size_t> fileOrder = {}) {
    SyntaxWriter w(syntax);
    struct Flat {
        const DirNode* node;
        std::size_t next = 0, lower = 0; // depth-first numbers plus one; 0 for none
    };
    std::vector<Flat> flat;
    auto add = [&](auto&& self, const std::vector<DirNode>& chain) -> void {
        std::size_t previous = 0;
        for (const DirNode& n : chain) {
            const std::size_t index = flat.size();
            flat.push_back({&n});
            if (previous)
                flat[previous - 1].next = index + 1;
            previous = index + 1;
            if (!n.children.empty()) {
                flat[index].lower = flat.size() + 1;
                self(self, n.children);
            }
        }
    };
    add(add, roots);
    if (fileOrder.empty())
        for (std::size_t i = 0; i < flat.size(); ++i)
            fileOrder.push_back(i);
    std::string head(128, '\0');
    head += "DICM";
    head += Element(0x00020010, "UI", syntax.uid);
    // Offsets count from the file's first byte; every record's size is known before its offsets are.
    auto item = [&](std::size_t i, const std::vector<uint32_t>& at) {
        std::string content;
        if (offsets)
            content += w.UL(0x00041400, flat[i].next ? at[flat[i].next - 1] : 0) + w.US(0x00041410, 0xFFFF) +
                       w.UL(0x00041420, flat[i].lower ? at[flat[i].lower - 1] : 0);
        return w.Item(content + flat[i].node->content);
    };
    std::vector<uint32_t> at(flat.size(), 0);
    const std::string top = offsets ? w.UL(0x00041200, 0) : std::string();
    uint32_t position = static_cast<uint32_t>(head.size() + top.size() + w.SequenceStart(0x00041220).size());
    for (std::size_t i : fileOrder) {
        at[i] = position;
        position += static_cast<uint32_t>(item(i, at).size());
    }
    std::string file = head + (offsets ? w.UL(0x00041200, flat.empty() ? 0 : at[0]) : std::string()) +
                       w.SequenceStart(0x00041220);
    for (std::size_t i : fileOrder)
        file += item(i, at);
    return file + w.SequenceEnd();
}

// The seeds of the mutation test and the fuzz target: the tree in the kit's three forms, and a directory
// with offsets in every syntax, out of file order, without offsets and without patient records.
inline std::vector<std::string> SeedFiles() {
    std::vector<std::string> seeds = TreeFiles();
    for (const Syntax* syntax : {&kExplicitLittle, &kImplicitLittle, &kExplicitBig}) {
        const SyntaxWriter w(*syntax);
        const std::vector<DirNode> tree = {
            {w.Patient("DOE^JOHN", "1", "ISO_IR 192"),
             {{w.Study("1.1"), {{w.Series("1.1.1"), {{w.Image("D\\A\\IM1", "1.1.1.1"), {}}}}}},
              {w.Study("1.3"), {{w.Series("1.3.1"), {{w.Image("D\\C\\IM1", "1.3.1.1"), {}}}}}}}},
            {w.Patient("ROE^RICHARD", "2"), {{w.Study("1.2"), {{w.Series("1.2.1"), {}}}}}},
            {w.Study("1.4"), {{w.Series("1.4.1"), {{w.Image("D\\D\\IM1", "1.4.1.1"), {}}}}}}};
        seeds.push_back(DirectoryFile(*syntax, tree));
        if (syntax == &kExplicitLittle) {
            seeds.push_back(DirectoryFile(*syntax, tree, true, {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 4, 5, 6}));
            seeds.push_back(DirectoryFile(*syntax, tree, false));
        }
    }
    return seeds;
}

} // namespace dirbytes
