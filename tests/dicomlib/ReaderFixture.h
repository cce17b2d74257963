#pragma once
// A test folder holding the program's own dictionary (made by the build), made current and loaded, with
// the log captured; and helpers that read bytes or files with the Part 10 reader in each of its forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

class ReaderTest : public ::testing::Test {
public:
    // The build folder (build/ or build-asan/) of this test binary.
    static std::filesystem::path BuildDir() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    }
    static std::string ReadAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Three 64 x 64 frames of noise-like 12-bit samples, little endian, so that compressed frames span
    // several fragments; the seed picks the noise.
    static std::string NoiseFrames(uint32_t seed) {
        std::string raw;
        uint32_t x = seed;
        for (int i = 0; i < 3 * 64 * 64; ++i) {
            x = x * 1103515245u + 12345u;
            const uint16_t v = static_cast<uint16_t>((x >> 16) & 0x0FFF);
            raw += static_cast<char>(v & 0xFF);
            raw += static_cast<char>(v >> 8);
        }
        return raw;
    }

    // The ways a file reaches the parser.
    enum Form { Memory, File, FirstFrame, FileFirstFrame };
    static const char* FormName(Form f) {
        static const char* const kNames[] = {"memory", "file", "first frame", "file first frame"};
        return kNames[f];
    }

protected:
    ReaderTest() {
        dir.RelocatePlatformFolders();
        const std::string dictionary = ReadAll(BuildDir() / "resources" / "dicom.dic");
        EXPECT_FALSE(dictionary.empty()) << "the build's dicom.dic is missing";
        dir.Write("dicom.dic", dictionary);
        dir.MakeCurrent();
        gDictionary.Clear();
        EXPECT_TRUE(gDictionary.Load());
    }
    ~ReaderTest() override { gDictionary.Clear(); }

    // A file of the test folder, in the Windows form the reader takes.
    std::string Path(const std::string& name) const { return winpath::FromNative(dir / name); }
    std::string Put(const std::string& name, const std::string& bytes) const {
        dir.Write(name, bytes);
        return Path(name);
    }

    static int ReadMemory(DcmData& data, const std::string& bytes, bool metaCheck = true,
                          bool firstFrameOnly = false) {
        MemorySource source(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        data.m_fileLength = static_cast<DWORD>(bytes.size());
        return data.ReadFromMemory(source, metaCheck, firstFrameOnly);
    }
    // LoadFile's result for the form.
    static int Load(DcmData& data, const std::string& path, Form form) {
        return data.LoadFile(path.c_str(), form == Memory || form == FirstFrame,
                             form == FirstFrame || form == FileFirstFrame);
    }

    // Every top-level element's listing, carriage returns dropped.
    static std::vector<std::string> Listing(const DcmData& data) {
        std::vector<std::string> lines;
        for (const IOD* e = data.GetFirstElt(); e; e = e->m_next) {
            std::string text(static_cast<const char*>(e->Dump("")));
            std::string line;
            for (char c : text)
                if (c != '\r')
                    line += c;
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Stored(const DcmData& data) {
        const CMemory* store = data.GetOrgPixelMemory();
        if (!store || !store->GetData())
            return "";
        return std::string(reinterpret_cast<const char*>(store->GetData()), store->GetLength());
    }
    // Links both ways, the last element the end: what every reader must leave, whatever it read.
    static bool ListIsSound(const DcmData& data) {
        const IOD* previous = nullptr;
        for (const IOD* e = data.GetFirstElt(); e; previous = e, e = e->m_next)
            if (e->m_prev != previous)
                return false;
        return data.GetLastElt() == previous;
    }

    TempDir dir;
    LogCapture log;
};
