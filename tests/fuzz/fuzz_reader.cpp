// libFuzzer target for the Part 10 reader: any bytes, read from memory and from a file, whole and block by
// block in first-frame mode, end with a clean status, a sound element list and stores within the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dicomlib/ByteSource.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/BuildPath.h"

namespace {

using fuzzsupport::Require;

// The scratch folder holds the dictionary and the input written for the file forms.
std::string g_folder;
std::string g_input;

void Check(const DcmData& data, int status, std::size_t size) {
    Require(status == 0 || status == 1);
    const IOD* previous = nullptr;
    for (const IOD* e = data.GetFirstElt(); e; previous = e, e = e->m_next)
        Require(e->m_prev == previous);
    Require(data.GetLastElt() == previous);
    if (const CMemory* store = status == 1 ? data.GetOrgPixelMemory() : nullptr)
        Require(store->GetLength() <= size + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = fuzzsupport::MakeDictionaryScratchFolder("fuzz_reader", GALDRIC_DICOM_DIC, gDictionary);
    g_input = winpath::FromNative(g_folder + "/input.dcm");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool firstFrame : {false, true}) {
        DcmData fromMemory;
        MemorySource source(data, size);
        fromMemory.m_fileLength = static_cast<DWORD>(size);
        Check(fromMemory, fromMemory.ReadFromMemory(source, true, firstFrame), size);
    }
    fuzzsupport::WriteInput(g_folder + "/input.dcm", data, size);
    DcmData fromFile, progressive;
    Check(fromFile, fromFile.LoadFile(g_input.c_str(), false, false), size);
    Check(progressive, progressive.LoadFile(g_input.c_str(), true, true), size);
    DcmData* header = nullptr;
    cFMM file;
    LoadDicomFile(g_input.c_str(), header, &file, nullptr, nullptr);
    if (header)
        Check(*header, 0, size);
    delete header;
    return 0;
}
