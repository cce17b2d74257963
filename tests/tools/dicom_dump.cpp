// dicom_dump: reads DICOM files with the library's Part 10 reader and prints the listing line of every
// element (IOD::Dump), one element per line, nested items on lines of their own. With several files, each
// listing is headed by a line "== FILE" (one start for a whole disc: the dictionary is read once).
//
//   dicom_dump [--file | --first-frame | --header] [--log LOGFILE] [--dictionary-dir DIR] FILE...
//
// Reading: by default the whole file from a memory image (DcmData::LoadFile, all frames); --file parses the
// open file instead, --first-frame reads block by block keeping the first frame, --header reads the
// elements before Pixel Data (DcmData::ReadDicomHeader). The data dictionary is taken from DIR, else from
// the current folder or its PELLIX folder, else from the build's resources.
//
// Exit status: 0 when every file was read; otherwise the reader's failure status of the first file that
// failed (4 for the header reader, and 4 too for LoadFile, whose failure value 0 would read as success), 64
// for a usage error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"

namespace {

constexpr int kUsage = 64;
constexpr int kReadFailed = 4;

int Usage() {
    std::fprintf(stderr, "usage: dicom_dump [--file | --first-frame | --header] [--log LOGFILE] "
                         "[--dictionary-dir DIR] FILE...\n");
    return kUsage;
}

bool HasDictionary(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::exists(dir / "dicom.dic", ec) ||
           std::filesystem::exists(dir / "PELLIX" / "dicom.dic", ec);
}

void PrintElements(const DcmData& data) {
    for (const IOD* e = data.GetFirstElt(); e; e = e->m_next) {
        std::string text(static_cast<const char*>(e->Dump("")));
        std::string line;
        for (char c : text)
            if (c != '\r')
                line += c;
        std::printf("%s\n", line.c_str());
    }
}

// One file read in the mode and listed; the reader's status.
enum class Mode { Memory, File, FirstFrame, Header };

int DumpFile(const std::string& file, Mode mode) {
    const std::string path = winpath::FromNative(file);
    DcmData data;
    cFMM header;
    int status = 0;
    switch (mode) {
    case Mode::Memory:
        status = data.LoadFile(path.c_str(), true, false) ? 0 : kReadFailed;
        break;
    case Mode::File:
        status = data.LoadFile(path.c_str(), false, false) ? 0 : kReadFailed;
        break;
    case Mode::FirstFrame:
        status = data.LoadFile(path.c_str(), true, true) ? 0 : kReadFailed;
        break;
    case Mode::Header:
        status = data.ReadDicomHeader(path.c_str(), &header, nullptr, nullptr);
        break;
    }
    if (status == 0)
        PrintElements(data);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Mode mode = Mode::Memory;
    const char* logPath = nullptr;
    const char* dictionaryDir = nullptr;
    std::vector<const char*> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0)
            mode = Mode::File;
        else if (std::strcmp(argv[i], "--first-frame") == 0)
            mode = Mode::FirstFrame;
        else if (std::strcmp(argv[i], "--header") == 0)
            mode = Mode::Header;
        else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc)
            logPath = argv[++i];
        else if (std::strcmp(argv[i], "--dictionary-dir") == 0 && i + 1 < argc)
            dictionaryDir = argv[++i];
        else if (argv[i][0] == '-')
            return Usage();
        else
            inputs.push_back(argv[i]);
    }
    if (inputs.empty())
        return Usage();

    // Paths are made absolute before the dictionary's folder becomes the current one.
    std::error_code ec;
    std::vector<std::string> files;
    for (const char* input : inputs)
        files.push_back(std::filesystem::absolute(input, ec).string());
    const std::string log = logPath ? std::filesystem::absolute(logPath, ec).string() : std::string();
    std::filesystem::path dictionary =
        dictionaryDir ? std::filesystem::path(dictionaryDir) : std::filesystem::current_path(ec);
    if (!dictionaryDir && !HasDictionary(dictionary))
        dictionary = GALDRIC_DICTIONARY_DIR;
    if (chdir(dictionary.c_str()) != 0) {
        std::fprintf(stderr, "dicom_dump: cannot use the dictionary folder %s\n", dictionary.c_str());
        return kUsage;
    }
    if (!log.empty())
        gLogFile.Open(winpath::FromNative(log).c_str(), 0, 0);

    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files.size() > 1)
            std::printf("== %s\n", inputs[i]);
        const int fileStatus = DumpFile(files[i], mode);
        if (status == 0)
            status = fileStatus;
    }
    gLogFile.Close();
    return status;
}
