#pragma once
// One of the resources' language files loaded as the interface's language (gLangFile), for the tests of the
// texts the analyses show.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dicomlib/CLangFile.h"
#include "tests/support/BuildPath.h"

inline bool LoadInterfaceLanguage(const char* file) {
    std::ifstream in(std::filesystem::path(GALDRIC_RESOURCES_DIR) / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    gLangFile.Clear();
    return gLangFile.LoadFromMemory(bytes.data(), bytes.size()) == 1;
}
