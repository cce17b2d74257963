// Writes the viewer's stock window presets, "Fenetrage.ini", in the viewer's own INI dialect: the usual CT
// windows and two MR windows, width then centre.
//   make_presets <output file>
#include <cstdio>

#include "viewer/shell/CIniFileReader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_presets <Fenetrage.ini>\n");
        return 2;
    }
    const WindowPreset presets[] = {
        {"CT Cerveau", 80, 40},      {"CT Abdomen", 400, 40},     {"CT Mediastin", 350, 50},
        {"CT Poumon", 1500, -600},   {"CT Os", 2000, 300},        {"CT Foie", 150, 30},
        {"IRM Standard", 1000, 500}, {"IRM Contraste", 500, 250},
    };
    CIniFileReader writer;
    if (!writer.WritePresets(presets, static_cast<int>(sizeof presets / sizeof presets[0]), argv[1])) {
        std::fprintf(stderr, "make_presets: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
