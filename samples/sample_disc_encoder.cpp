// Sample disc encoder: writes a compressed copy of one image of the sample disc with our own transfer-syntax
// conversion (the JPEG 2000 copies; no tool of the DICOM toolkit on Debian writes JPEG 2000). The copy gets
// an identity of its own, so that it sits in a series of its own on the disc.
//
// Usage: sample_disc_encoder DICTIONARY_DIR IN OUT SYNTAX SERIES_UID INSTANCE_UID SERIES_NUMBER DESCRIPTION
//   DICTIONARY_DIR holds dicom.dic (needed to read implicit VR files); IN is a Part 10 file; OUT receives the
//   copy in the transfer syntax SYNTAX. Exit status 0 written, 1 failed (a line on stderr says why), 64
//   usage.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dicomlib/Buffer.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/win32/paths.h"

namespace {

// The implementation class UID the system's writer puts in the meta group, and the sample disc maker's
// version name.
const char kImplementationClassUID[] = "2.25.26679753880205338811894744721820389708";
const char kImplementationVersionName[] = "PELLIX_1.0";

int Failed(const char* what) {
    std::fprintf(stderr, "sample_disc_encoder: %s\n", what);
    return 1;
}

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, unsigned long v) {
    Put16(s, static_cast<unsigned>(v & 0xFFFF));
    Put16(s, static_cast<unsigned>(v >> 16));
}

void MetaElement(std::string& s, unsigned element, const char* vr, std::string value, char pad) {
    if (value.size() & 1)
        value += pad;
    Put16(s, 0x0002);
    Put16(s, element);
    s += vr;
    if (std::strcmp(vr, "OB") == 0) {
        Put16(s, 0);
        Put32(s, value.size());
    } else {
        Put16(s, static_cast<unsigned>(value.size()));
    }
    s += value;
}

// Preamble, "DICM" and the meta group (explicit VR little endian).
std::string MetaHeader(const DcmData& data) {
    std::string group;
    MetaElement(group, 0x0001, "OB", std::string("\0\1", 2), '\0');
    MetaElement(group, 0x0002, "UI", data.m_sopClassUID.GetText(), '\0');
    MetaElement(group, 0x0003, "UI", data.m_sopInstanceUID.GetText(), '\0');
    MetaElement(group, 0x0010, "UI", data.m_dstSyntax.GetUID().GetText(), '\0');
    MetaElement(group, 0x0012, "UI", kImplementationClassUID, '\0');
    MetaElement(group, 0x0013, "SH", kImplementationVersionName, ' ');
    std::string out(128, '\0');
    out += "DICM";
    Put16(out, 0x0002);
    Put16(out, 0x0000);
    out += "UL";
    Put16(out, 4);
    Put32(out, group.size());
    return out + group;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr,
                     "usage: sample_disc_encoder DICTIONARY_DIR IN OUT SYNTAX SERIES_UID INSTANCE_UID "
                     "SERIES_NUMBER DESCRIPTION\n");
        return 64;
    }
    std::error_code ec;
    const std::string in = std::filesystem::absolute(argv[2], ec).string();
    const std::string out = std::filesystem::absolute(argv[3], ec).string();
    if (chdir(argv[1]) != 0 || !gDictionary.Load())
        return Failed("the data dictionary cannot be loaded");

    DcmData data;
    if (data.LoadFile(winpath::FromNative(in).c_str(), true, false) != 1)
        return Failed("the image cannot be read");
    const struct {
        WORD group, element;
        const char* value;
    } identity[] = {{0x0020, 0x000E, argv[5]},
                    {0x0008, 0x0018, argv[6]},
                    {0x0020, 0x0011, argv[7]},
                    {0x0008, 0x103E, argv[8]}};
    for (const auto& e : identity)
        if (!data.SetDataOfTag(e.value, e.group, e.element, DcmData::kTextLength))
            return Failed("the identity of the copy cannot be set");
    if (!ChangeTransferSyntax(data, argv[4]) || !data.m_dstSyntax.IsEncapsulated())
        return Failed("the pixel data cannot be encoded");

    // The elements in the destination syntax; Pixel Data as the conversion lays it out after its header.
    Buffer buffer;
    for (IOD* e = data.GetFirstElt(); e; e = e->m_next) {
        if (e->m_group == 0x0002)
            continue;
        if (e->IsPixelData()) {
            buffer.SetWriteByteOrder(Buffer::LittleEndian);
            if (!buffer.Write16(0x7FE0) || !buffer.Write16(0x0010) || !buffer.Write("OB", 2) ||
                !buffer.Write16(0) || CompressPixelData(data, buffer, e) != 1)
                return Failed("the pixel data cannot be written");
        } else if (!data.WriteElt(buffer, e)) {
            return Failed("an element cannot be written");
        }
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    const std::string meta = MetaHeader(data);
    file.write(meta.data(), static_cast<std::streamsize>(meta.size()));
    file.write(reinterpret_cast<const char*>(buffer.GetData()),
               static_cast<std::streamsize>(buffer.GetLength()));
    file.close();
    if (!file)
        return Failed("the copy cannot be written");
    return 0;
}
