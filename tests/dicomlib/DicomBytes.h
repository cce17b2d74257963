#pragma once
// A small kit that writes DICOM byte streams for reader tests: tags, element headers in each syntax,
// values, items and delimiters, and the Part 10 wrapping (preamble, "DICM", meta group). Each call appends
// exactly what it names, so a test can write any malformed stream as easily as a valid one.
#include <cstdint>
#include <string>

class DicomBytes {
public:
    static constexpr uint32_t kUndefined = 0xFFFFFFFFu;
    enum Syntax { ImplicitLE, ExplicitLE, ExplicitBE };

    explicit DicomBytes(Syntax syntax = ExplicitLE) : m_syntax(syntax) {}

    static const char* Uid(Syntax syntax) {
        switch (syntax) {
        case ImplicitLE:
            return "1.2.840.10008.1.2";
        case ExplicitBE:
            return "1.2.840.10008.1.2.2";
        default:
            return "1.2.840.10008.1.2.1";
        }
    }

    DicomBytes& U16(uint16_t v) {
        if (m_syntax == ExplicitBE)
            return Byte(v >> 8).Byte(v);
        return Byte(v).Byte(v >> 8);
    }
    DicomBytes& U32(uint32_t v) {
        if (m_syntax == ExplicitBE)
            return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v));
        return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
    }
    DicomBytes& Tag(uint16_t group, uint16_t element) { return U16(group).U16(element); }
    DicomBytes& Raw(const std::string& raw) {
        bytes += raw;
        return *this;
    }

    // An element header in this syntax: implicit VR gives a 32-bit length; explicit VR gives the letters
    // and a 16-bit length, or two zero bytes and a 32-bit length for OB, OW, UN, SQ, OF, UT and the newer
    // long VRs.
    DicomBytes& Header(uint16_t group, uint16_t element, const char* vr, uint32_t length) {
        Tag(group, element);
        if (m_syntax == ImplicitLE)
            return U32(length);
        bytes += vr[0];
        bytes += vr[1];
        if (IsLong(vr))
            return U16(0).U32(length);
        return U16(static_cast<uint16_t>(length));
    }
    // Header and value; the value is written as given (no padding).
    DicomBytes& Element(uint16_t group, uint16_t element, const char* vr, const std::string& value) {
        return Header(group, element, vr, static_cast<uint32_t>(value.size())).Raw(value);
    }
    DicomBytes& Text(uint16_t group, uint16_t element, const char* vr, std::string value, char pad = ' ') {
        if (value.size() & 1)
            value += pad;
        return Element(group, element, vr, value);
    }
    DicomBytes& Us(uint16_t group, uint16_t element, uint16_t value) {
        DicomBytes v(m_syntax);
        v.U16(value);
        return Element(group, element, "US", v.bytes);
    }

    DicomBytes& Item(uint32_t length = kUndefined) { return Tag(0xFFFE, 0xE000).U32(length); }
    DicomBytes& ItemEnd() { return Tag(0xFFFE, 0xE00D).U32(0); }
    DicomBytes& SequenceEnd() { return Tag(0xFFFE, 0xE0DD).U32(0); }
    // An item of defined length holding `content`.
    DicomBytes& DefinedItem(const DicomBytes& content) {
        return Item(static_cast<uint32_t>(content.bytes.size())).Raw(content.bytes);
    }
    DicomBytes& DefinedSequence(uint16_t group, uint16_t element, const DicomBytes& items) {
        return Header(group, element, "SQ", static_cast<uint32_t>(items.bytes.size())).Raw(items.bytes);
    }

    // The attributes every image needs, then `pixels` as native Pixel Data (OW when 16-bit).
    DicomBytes& Image(uint16_t rows, uint16_t columns, uint16_t bits, int frames, const std::string& pixels,
                      const char* instance = "1.2.3.4.5") {
        Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
        if (instance)
            Text(0x0008, 0x0018, "UI", instance, '\0');
        Text(0x0010, 0x0010, "PN", "DOE^JOHN");
        Us(0x0028, 0x0002, 1);
        Text(0x0028, 0x0004, "CS", "MONOCHROME2");
        if (frames > 1)
            Text(0x0028, 0x0008, "IS", std::to_string(frames));
        Us(0x0028, 0x0010, rows).Us(0x0028, 0x0011, columns).Us(0x0028, 0x0100, bits);
        Us(0x0028, 0x0101, bits).Us(0x0028, 0x0102, static_cast<uint16_t>(bits - 1)).Us(0x0028, 0x0103, 0);
        return Element(0x7FE0, 0x0010, bits > 8 ? "OW" : "OB", pixels);
    }

    // Preamble, "DICM" and a meta group in explicit VR little endian naming `transferSyntax` (none when
    // null), then `dataset`.
    static std::string Part10(const std::string& dataset, const char* transferSyntax,
                              bool groupLength = true) {
        DicomBytes meta(ExplicitLE);
        meta.Element(0x0002, 0x0001, "OB", std::string("\0\1", 2));
        meta.Text(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
        meta.Text(0x0002, 0x0003, "UI", "1.2.3.4.5", '\0');
        if (transferSyntax)
            meta.Text(0x0002, 0x0010, "UI", transferSyntax, '\0');
        meta.Text(0x0002, 0x0012, "UI", "1.2.3.9", '\0');
        DicomBytes out(ExplicitLE);
        out.bytes.assign(128, '\0');
        out.bytes += "DICM";
        if (groupLength) {
            DicomBytes length(ExplicitLE);
            length.U32(static_cast<uint32_t>(meta.bytes.size()));
            out.Element(0x0002, 0x0000, "UL", length.bytes);
        }
        return out.bytes + meta.bytes + dataset;
    }

    std::string bytes;

private:
    static bool IsLong(const char* vr) {
        static const char* const kLong[] = {"OB", "OW", "UN", "SQ", "OF", "UT", "UC", "UR", "OL", "OD", "OV"};
        for (const char* l : kLong)
            if (vr[0] == l[0] && vr[1] == l[1])
                return true;
        return false;
    }
    DicomBytes& Byte(unsigned v) {
        bytes += static_cast<char>(v & 0xFF);
        return *this;
    }

    Syntax m_syntax;
};
