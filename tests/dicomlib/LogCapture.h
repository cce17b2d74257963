#pragma once
// Opens the module's log in a test folder and reads back the texts of its lines, without time stamps.
#include <string>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

class LogCapture {
public:
    LogCapture() {
        gLogFile.Close();
        m_path = winpath::FromNative(m_dir / "test.log");
        gLogFile.Open(m_path.c_str(), 0, 0);
    }
    ~LogCapture() { gLogFile.Close(); }

    // The text of every line after the banner: "HHhMMmSSs - text (tid)\r" gives "text".
    std::vector<std::string> Lines() const {
        std::string all = m_dir.Read("test.log");
        std::vector<std::string> lines;
        std::size_t i = 0;
        while (i < all.size()) {
            std::size_t j = all.find('\r', i);
            if (j == std::string::npos)
                j = all.size();
            std::string line = all.substr(i, j - i);
            i = j + 1;
            if (line.size() > 12 && line[2] == 'h' && line.compare(9, 3, " - ") == 0) {
                line = line.substr(12);
                std::size_t tid = line.rfind(" (");
                lines.push_back(tid == std::string::npos ? line : line.substr(0, tid));
            }
        }
        return lines;
    }
    bool Contains(const std::string& text) const {
        for (const auto& l : Lines())
            if (l == text)
                return true;
        return false;
    }

private:
    TempDir m_dir;
    std::string m_path;
};
