#pragma once
// A decimal-comma numeric locale for tests of decimal strings read from files.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// LC_NUMERIC switched to a locale whose decimal separator is a comma while the object lives: an installed
// French locale, else one of our own (its numeric part only) made by localedef in `folder`. Active() tells
// whether the switch happened; the locale and LOCPATH come back at the end.
class CommaLocale {
public:
    explicit CommaLocale(const std::string& folder) {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = previous ? previous : "C";
        const char* path = std::getenv("LOCPATH");
        m_hadPath = path != nullptr;
        m_previousPath = path ? path : "";
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"})
            if (Use(name))
                return;
        const std::string locales = folder + "/locales";
        std::filesystem::create_directories(locales);
        std::ofstream(locales + "/comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                                 "grouping -1\nEND LC_NUMERIC\n";
        // -c: the categories left out only give warnings (and a nonzero status).
        const std::string command =
            "localedef -c -i '" + locales + "/comma.def' '" + locales + "/xx_XX' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return;
        setenv("LOCPATH", locales.c_str(), 1);
        Use("xx_XX");
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        if (m_hadPath)
            setenv("LOCPATH", m_previousPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    bool Use(const char* name) {
        m_active = std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',';
        if (!m_active)
            std::setlocale(LC_NUMERIC, m_previous.c_str());
        return m_active;
    }

    std::string m_previous;
    std::string m_previousPath;
    bool m_hadPath = false;
    bool m_active = false;
};
