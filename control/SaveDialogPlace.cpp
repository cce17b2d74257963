/*
 * Picks the folder where a save dialog opens and turns a patient's name into a file name.
 */
#include "control/SaveDialogPlace.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/win32/paths.h"

std::string SaveDialogFolder() {
    const char* home = std::getenv("HOME");
    std::error_code ec;
    if (home && *home == '/' && std::filesystem::is_directory(home, ec))
        return winpath::FromNative(home);
    return "c:\\";
}

bool FileNameCanHold(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Unsigned, so accented bytes from 0x80 up pass rather than comparing as negative.
    return b >= 0x20 && b != 0x7F && std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos;
}

std::string CleanFileName(std::string_view name) {
    std::string text(name);
    for (char& c : text) {
        if (c == '^')
            c = ' ';
        else if (!FileNameCanHold(c))
            c = '_';
    }
    // Runs after the replacement, so closing separators go too: "A^B^^" becomes "A B".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty() && text.find_first_not_of('.') == std::string::npos)
        text.assign(text.size(), '_');
    return text;
}
