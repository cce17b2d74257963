#pragma once
// What the fuzz targets share: a scratch folder of their own, removed at exit, the input written there as
// a file, and a check that stops the run where a property fails.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsupport {

inline std::string& ScratchFolder() {
    static std::string folder;
    return folder;
}

// Makes the folder, named after the target, once per process; aborts when it cannot.
inline const std::string& MakeScratchFolder(const char* target) {
    std::string folder =
        (std::filesystem::temp_directory_path() / (std::string(target) + "-XXXXXX")).string();
    if (!mkdtemp(folder.data()))
        std::abort();
    ScratchFolder() = folder;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(ScratchFolder(), ec);
    });
    return ScratchFolder();
}

// Runs `step` with `folder` as the current folder, then goes back: the corpus and artifact paths the run was
// given on its command line stay valid.
template <typename Step> bool InFolder(const std::string& folder, Step&& step) {
    std::error_code ec;
    const std::filesystem::path caller = std::filesystem::current_path(ec);
    if (ec || chdir(folder.c_str()) != 0)
        return false;
    const bool done = step();
    return chdir(caller.c_str()) == 0 && done;
}

// A scratch folder holding a copy of the build's dictionary, loaded from there: the dictionary is read from
// the current folder. Aborts when either step fails.
template <typename Dictionary>
const std::string& MakeDictionaryScratchFolder(const char* target, const std::string& dictionaryFile,
                                               Dictionary& dictionary) {
    const std::string& folder = MakeScratchFolder(target);
    std::error_code ec;
    std::filesystem::copy_file(dictionaryFile, folder + "/dicom.dic", ec);
    if (ec || !InFolder(folder, [&] { return dictionary.Load(); }))
        std::abort();
    return folder;
}

inline void WriteInput(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void Require(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace fuzzsupport
