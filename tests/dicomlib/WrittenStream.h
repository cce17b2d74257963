#pragma once
// Helpers of the writer tests: a dataset written to bytes, and an independent walk over a written stream
// that checks what the writer promises — defined lengths everywhere (no delimiter but those closing
// encapsulated Pixel Data), each sequence and item as long as its content, each group length equal to the
// bytes of its group.
#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/DcmData.h"

namespace written {

// The dataset written with the meta group and group lengths in `uid` (its own syntax when null); "" when
// the syntax is refused or the write fails.
inline std::string Write(DcmData& data, const char* uid = nullptr) {
    if (!data.SetWriteSyntax(uid ? uid : data.m_srcSyntax.GetUID().GetText()))
        return "";
    Buffer buffer(256);
    buffer.SetWriteByteOrder(Buffer::LittleEndian);
    if (!data.WriteDicomFile(buffer, true, true))
        return "";
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

struct Element {
    uint16_t group = 0, element = 0;
    std::string vr;      // empty in implicit VR
    uint32_t length = 0; // as in the header
    std::size_t valueOffset = 0;
    std::size_t end = 0; // just past the value (past the delimiter of encapsulated Pixel Data)
};

class Walker {
public:
    Walker(const std::string& bytes, bool explicitVR, bool bigEndian)
        : m_bytes(bytes), m_explicit(explicitVR), m_big(bigEndian) {}

    uint16_t U16(std::size_t at) const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + at);
        return m_big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
    }
    uint32_t U32(std::size_t at) const {
        return m_big ? uint32_t{U16(at)} << 16 | U16(at + 2) : uint32_t{U16(at + 2)} << 16 | U16(at);
    }

    // The elements from `at` to `end`; false (with `error` set) at the first thing the writer must not
    // produce.
    bool Elements(std::size_t at, std::size_t end, std::vector<Element>& out, int depth = 0) {
        while (at < end) {
            Element e;
            if (!Header(at, end, e))
                return false;
            if (e.vr == "SQ" || (!m_explicit && IsSequence(e))) {
                if (!Items(e.valueOffset, e.end, depth))
                    return false;
            } else if (e.length == 0xFFFFFFFFu) {
                if (depth > 0 || e.group != 0x7FE0 || e.element != 0x0010)
                    return Error("undefined length outside Pixel Data");
                if (!Fragments(e))
                    return false;
            }
            out.push_back(e);
            at = e.end;
        }
        return at == end || Error("elements run past their end");
    }

    // Every group length equals the bytes of the other elements of its group.
    bool GroupLengths(const std::vector<Element>& elements) {
        std::map<uint16_t, uint64_t> sizes, declared;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            const std::size_t start = i == 0 ? m_start : elements[i - 1].end;
            if (e.element == 0x0000)
                declared[e.group] = U32(e.valueOffset);
            else
                sizes[e.group] += e.end - start;
        }
        for (const auto& [group, value] : declared)
            if (value != sizes[group])
                return Error("group length " + std::to_string(group) + ": " + std::to_string(value) +
                             " for " + std::to_string(sizes[group]));
        return true;
    }

    void SetStart(std::size_t start) { m_start = start; }
    std::string error;

private:
    bool Error(const std::string& text) {
        error = text;
        return false;
    }
    // In implicit VR a sequence is known by its first item.
    bool IsSequence(const Element& e) const {
        return e.length != 0xFFFFFFFFu && e.length >= 8 && U16(e.valueOffset) == 0xFFFE &&
               U16(e.valueOffset + 2) == 0xE000;
    }
    bool Header(std::size_t at, std::size_t end, Element& e) {
        if (end - at < 8)
            return Error("header cut");
        e.group = U16(at);
        e.element = U16(at + 2);
        if (e.group == 0xFFFE)
            return Error("delimiter or item at element level");
        std::size_t header = 8;
        if (!m_explicit) {
            e.length = U32(at + 4);
        } else {
            e.vr = m_bytes.substr(at + 4, 2);
            static const char* const kLong[] = {"OB", "OW", "UN", "SQ", "OF", "UT"};
            bool isLong = false;
            for (const char* l : kLong)
                isLong = isLong || e.vr == l;
            if (isLong) {
                if (end - at < 12 || U16(at + 6) != 0)
                    return Error("long header");
                e.length = U32(at + 8);
                header = 12;
            } else {
                e.length = U16(at + 6);
            }
        }
        e.valueOffset = at + header;
        if (e.length == 0xFFFFFFFFu) {
            e.end = end;
            return true;
        }
        if (e.length & 1)
            return Error("odd length");
        if (e.length > end - e.valueOffset)
            return Error("value past the end");
        e.end = e.valueOffset + e.length;
        return true;
    }
    bool Items(std::size_t at, std::size_t end, int depth) {
        if (depth > 8)
            return Error("too deep");
        while (at < end) {
            if (end - at < 8 || U16(at) != 0xFFFE || U16(at + 2) != 0xE000)
                return Error("not an item inside a sequence");
            const uint32_t length = U32(at + 4);
            if (length == 0xFFFFFFFFu || length > end - at - 8)
                return Error("item length");
            std::vector<Element> inner;
            if (!Elements(at + 8, at + 8 + length, inner, depth + 1))
                return false;
            at += 8 + length;
        }
        return true;
    }
    bool Fragments(Element& e) {
        std::size_t at = e.valueOffset;
        for (;;) {
            if (m_bytes.size() - at < 8 || U16(at) != 0xFFFE)
                return Error("fragment item");
            const uint32_t length = U32(at + 4);
            if (U16(at + 2) == 0xE0DD) {
                e.end = at + 8;
                return length == 0 || Error("delimiter length");
            }
            if (U16(at + 2) != 0xE000 || length > m_bytes.size() - at - 8)
                return Error("fragment item");
            at += 8 + length;
        }
    }

    const std::string& m_bytes;
    bool m_explicit;
    bool m_big;
    std::size_t m_start = 0;
};

// Offset of the first element after the meta group, whose length (0002,0000) says where it ends.
inline std::size_t DatasetOffset(const std::string& bytes) {
    Walker meta(bytes, true, false);
    return 144 + meta.U32(140);
}

// Checks a written Part 10 stream; "" when sound, else what is wrong.
inline std::string Check(const std::string& bytes, bool explicitVR, bool bigEndian) {
    if (bytes.size() < 144 || bytes.compare(128, 4, "DICM") != 0)
        return "no preamble";
    Walker meta(bytes, true, false);
    std::vector<Element> metaElements;
    const std::size_t start = DatasetOffset(bytes);
    if (start > bytes.size())
        return "meta group length";
    meta.SetStart(132);
    if (!meta.Elements(132, start, metaElements) || !meta.GroupLengths(metaElements))
        return "meta: " + meta.error;
    Walker dataset(bytes, explicitVR, bigEndian);
    dataset.SetStart(start);
    std::vector<Element> elements;
    if (!dataset.Elements(start, bytes.size(), elements) || !dataset.GroupLengths(elements))
        return dataset.error;
    return "";
}

// A listing line without what depends on the syntax: the length of a sequence (defined or not, explicit
// or implicit). Group lengths are left out by the callers.
inline std::string WithoutSequenceLengths(const std::string& line) {
    static const std::regex kSequenceLength("(  SQ  [^\\n]*, )-?[0-9]+:");
    return std::regex_replace(line, kSequenceLength, "$1n:");
}

} // namespace written
