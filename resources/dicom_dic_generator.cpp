// Makes the program's "dicom.dic" from the data dictionary that DCMTK installs.
//
//   dicom_dic_generator <DCMTK dicom.dic> <output dicom.dic>
//
// Our dictionary reader takes fixed columns, "(GGGG,EEEE)\tVR\tName...", knows the 27 VRs of VRCode and
// the pseudo-VRs xs, lt (US), ox (OW) and up (UL), fails the whole load on any other VR, and stops at the
// first FFFE line. So every entry is written with a VR it accepts, and the entries are sorted by tag, which
// puts the item and delimiter lines (FFFE) last.
//
// VR mapping. The dictionary matters when a file is read in implicit VR (explicit-VR files carry their own
// VR), and the code chosen must let such a value be read and written back unchanged:
//   the 27 VRs of VRCode  kept.
//   UC, UR  -> UT  text of unlimited length. UT has a 32-bit length in explicit VR as they have; its reading
//                  drops trailing spaces only, which are padding in UC and UR too.
//   OL, OD, OV, SV, UV -> OB  32- and 64-bit binary values. OB keeps the bytes as they are in every syntax;
//                  OW would swap byte pairs for a big-endian target, and UL, SL, FD have a 16-bit explicit
//                  length and keep a lone value in a typed slot only.
//   xs, up, ox  kept (US, UL, OW for the reader).
//   lt -> OW       LUT data, OW in implicit VR: as US a one-entry table would keep only its slot, and a
//                  65536-entry table would not fit the 16-bit length of an explicit US.
//   px -> OW       Pixel Data, OW in implicit VR.
//   na -> UN       items and delimiters; never read, as loading stops at the first FFFE line, but written
//                  with a code the reader accepts so that every line of the file is valid.
// Any other VR stops the build: a new DCMTK VR needs a decision here, never a file that fails to load.
//
// Tags. Exact tags are written as they are. A repeating group "(gggg-GGGG,eeee)" (even groups, such as the
// overlay groups 6000-60FF) is written once for each even group of the range, unless that tag is also
// defined exactly. Other patterns (odd or all groups "-o-", "-u-", element ranges) are left out: they
// stand for private or retired tags, which the reader then takes as UN (bytes kept) or, for element 0000,
// as a group length. A tag defined twice keeps its last definition, as in DCMTK.
//
// Names. The keyword is kept; the reader spaces it out ("PatientName" is shown "Patient Name"). DCMTK's
// "RETIRED_" prefix becomes "Retired", shown "Retired ...".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string vr;
    std::string name;
    std::string vm;
    std::string source;
};

using Tag = std::pair<uint16_t, uint16_t>;

struct VRRule {
    const char* from;
    const char* to;
};

const char* const kStandardVRs[] = {"OB", "OW", "UN", "SQ", "OF", "AE", "AS", "AT", "CS",
                                    "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN",
                                    "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US", "UT"};

const VRRule kMappedVRs[] = {
    {"UC", "UT"}, {"UR", "UT"}, {"OL", "OB"}, {"OD", "OB"}, {"OV", "OB"}, {"SV", "OB"}, {"UV", "OB"},
    {"xs", "xs"}, {"up", "up"}, {"ox", "ox"}, {"lt", "OW"}, {"px", "OW"}, {"na", "UN"},
};

bool MapVR(const std::string& vr, std::string& out) {
    for (const char* s : kStandardVRs)
        if (vr == s) {
            out = vr;
            return true;
        }
    for (const VRRule& r : kMappedVRs)
        if (vr == r.from) {
            out = r.to;
            return true;
        }
    return false;
}

bool ParseHex4(const std::string& s, uint16_t& value) {
    if (s.size() != 4)
        return false;
    unsigned v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
        if (d < 0)
            return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

std::string DisplayKeyword(const std::string& keyword) {
    const std::string retired = "RETIRED_";
    if (keyword.compare(0, retired.size(), retired) == 0)
        return "Retired" + keyword.substr(retired.size());
    return keyword;
}

int Fail(const std::string& text) {
    std::cerr << "dicom_dic_generator: " << text << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Fail("usage: dicom_dic_generator <DCMTK dicom.dic> <output dicom.dic>");
    std::ifstream in(argv[1]);
    if (!in)
        return Fail(std::string("cannot read ") + argv[1]);

    std::map<Tag, Entry> exact;
    std::map<Tag, Entry> repeating;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 3 || f[0].size() < 11 || f[0].front() != '(' || f[0].back() != ')')
            return Fail("line " + std::to_string(lineNumber) + " is not an entry: " + line);
        Entry e;
        if (!MapVR(f[1], e.vr))
            return Fail("line " + std::to_string(lineNumber) + ": VR " + f[1] + " has no mapping");
        e.name = DisplayKeyword(f[2]);
        e.vm = f.size() > 3 ? f[3] : "1";
        e.source = f.size() > 4 ? f[4] : "";

        std::string tag = f[0].substr(1, f[0].size() - 2);
        std::size_t comma = tag.find(',');
        if (comma == std::string::npos)
            return Fail("line " + std::to_string(lineNumber) + ": no comma in the tag");
        std::string group = tag.substr(0, comma), element = tag.substr(comma + 1);
        uint16_t g = 0, el = 0, last = 0;
        if (ParseHex4(group, g) && ParseHex4(element, el)) {
            exact[{g, el}] = e; // a later definition replaces an earlier one
        } else if (group.size() == 9 && group[4] == '-' && ParseHex4(group.substr(0, 4), g) &&
                   ParseHex4(group.substr(5), last) && ParseHex4(element, el) && g % 2 == 0) {
            for (uint32_t gg = g; gg <= last; gg += 2)
                repeating[{static_cast<uint16_t>(gg), el}] = e;
        }
        // Other patterns are left out (see above).
    }

    for (auto& [tag, e] : repeating)
        exact.emplace(tag, e); // an exact definition wins

    std::filesystem::path out = argv[2];
    std::filesystem::path part = out;
    part += ".part";
    {
        std::ofstream o(part, std::ios::binary | std::ios::trunc);
        if (!o)
            return Fail("cannot write " + part.string());
        o << "# Data dictionary of the viewer: one entry per line, \"(GGGG,EEEE)<tab>VR<tab>Keyword<tab>VM"
             "<tab>Source\".\n"
             "# Generated at build time by dicom_dic_generator from DCMTK's dicom.dic; do not edit.\n"
             "# VRs mapped: UC UR -> UT; OL OD OV SV UV -> OB; lt px -> OW; na -> UN; xs (US), ox (OW) and\n"
             "# up (UL) kept. Entries in tag order; the item and delimiter lines (FFFE) come last.\n";
        // Items and delimiters last, whatever comes after them in tag order.
        for (bool items : {false, true})
            for (const auto& [tag, e] : exact) {
                if ((tag.first == 0xFFFE) != items)
                    continue;
                char head[16];
                std::snprintf(head, sizeof head, "(%04X,%04X)", tag.first, tag.second);
                o << head << '\t' << e.vr << '\t' << e.name << '\t' << e.vm << '\t' << e.source << '\n';
            }
        if (!o.flush())
            return Fail("cannot write " + part.string());
    }
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec)
        return Fail("cannot rename " + part.string() + ": " + ec.message());
    return 0;
}
