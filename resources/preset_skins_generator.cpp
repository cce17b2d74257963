// Writes the preset panel's button pictures into the folder given on the command line.
#include <cstdio>
#include <fstream>
#include <string>

#include "preset_skins.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: preset_skins_generator <folder>\n");
        return 2;
    }
    for (const presetskins::SkinFile& skin : presetskins::kSkinFiles) {
        const std::string path = std::string(argv[1]) + "/" + skin.name;
        std::ofstream file(path, std::ios::binary);
        file << presetskins::ToBmp(presetskins::Draw(skin.glyph, skin.hot));
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
