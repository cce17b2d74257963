// Folders of the build and source trees as the test and bench programs see them. They are found from the
// running program, not compiled in: a path compiled in would make every object depend on where the tree was
// cloned, and the compiler cache would miss in every fresh clone.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

// The build tree's root: the nearest folder above the running program that holds CMakeCache.txt.
inline const std::filesystem::path& GaldricBuildRoot() {
    static const std::filesystem::path root = [] {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        while (!dir.empty() && !std::filesystem::exists(dir / "CMakeCache.txt", ec)) {
            if (dir == dir.root_path())
                return std::filesystem::path(".");
            dir = dir.parent_path();
        }
        return dir;
    }();
    return root;
}

// A path given relative to the build root, as a string that lives as long as the program: the macros that
// name the trees' folders stand where string literals stood.
inline const char* GaldricBuildPath(const char* relative) {
    static std::mutex lock;
    static std::map<std::string, std::string> paths;
    const std::lock_guard<std::mutex> guard(lock);
    auto [it, added] = paths.try_emplace(relative);
    if (added)
        it->second = (GaldricBuildRoot() / relative).lexically_normal().string();
    return it->second.c_str();
}
