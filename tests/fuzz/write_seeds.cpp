// Writes the seed inputs of the INI, stored-annotation and DICOMDIR fuzz targets, and the DICOM files the
// reader's targets take beside their committed corpus, into a folder, so the seeds are made with the build
// and never committed: write_seeds ini|annot|dicomdir|reader FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/browser/DicomDirBytes.h"
#include "tests/dicomlib/FrameCountSeeds.h"
#include "tests/pixels/WrongPictureSeeds.h"
#include "tests/shell/HostileAnnotIni.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> IniSeeds() {
    return {
        // presets
        "\r\n[CountVal]\0\r\nCountVal=2$\0\r\n[Values]\0\r\nPoumon=1500|-600$\0\r\nOs%3Dx=2000|300$\0"s,
        // stored annotations, one short of fields
        "\r\n[img]\0\r\n0=4@1,2;3,4;@text@12@255@2@0$\0\r\n1=1@5,5@@@@@$\0\r\n[img2]\0\r\n=\r\n;c\r\n#d"s,
        // stored annotations as the engine reads them
        "\r\n[P|1.2|1.2.3|1.2.3.4]\0\r\n0=0@10|20|110|20@@12@255@1@1$\0\r\n1=4@5|5|@Note@14@65280@1@1$\0"
        "\r\n2=6@1|1|5|5|9|1@@0@0@1@3$\0\r\n3=12@0|0|40|40@@0@0@1@1$\0\r\n4=17@1|2|3|4@@@@@$\0"s,
        // every kind of stored annotation, and a coordinate that is not a number
        "\r\n[P|1.2|1.2.3|1.2.3.5]\0\r\n0=1@30|40|10|20@@0@255@1@1$\0\r\n1=2@-10|20|30|-40@@0@255@1@1$\0"
        "\r\n2=3@1|2|3|4|5|6@@0@0@1@1$\0\r\n3=5@1|2|30|40@Here@14@255@1@2$\0\r\n4=13@1|2|3|4|5|6|7|8@@0@0@1@"
        "1$\0"
        "\r\n5=14@1|2|3|4|5|6|7|8@@0@0@1@1$\0\r\n6=18@1|2|3|4|5|6|7|8|9|10|11|12@@0@0@1@1$\0"
        "\r\n7=17@1|1|2|2|3|3|4|4|5|5|6|6|7|7|8|8|9|9|10|10|11|11|12|12|13|13|14|14@@0@0@1@1$\0"
        "\r\n8=7@4|4|@@0@0@1@1$\0\r\n9=0@10|20|11O|20@@0@0@1@1$\0"s,
        hostileannot::kSection,
        // settings with a Latin-1 name, a negative value, a doubled '$', plain line ends
        "\r\n[Mode Cin\xe9 Settings]\0\r\nPosition x=-1$\0\r\n[Display Settings]\0\r\nv=2$$\0\n[a]\nk = v\n"s,
    };
}

// One record's value each, as the engine's record parser takes it: every kind, records beyond what an image
// holds (coordinates, font, pen) that must be refused, texts of control characters, and local zooms marking
// far more than the image or nothing at all.
std::vector<std::string> AnnotSeeds() {
    return {
        "0@10|20|110|20@@12@255@1@1$",
        "1@30|40|10|20@@0@255@1@1$",
        "2@-10|20|30|-40@@0@255@1@1$",
        "3@1|2|3|4|5|6@@0@0@1@1$",
        "4@5|5@Note@14@65280@1@1$",
        "5@1|2|30|40@Here@14@255@1@2$",
        "6@1|1|5|5|9|1@@0@0@1@3$",
        "12@0|0|40|40@@0@0@1@1@1.5|0.25|2.0@1",
        "13@1|2|3|4|5|6|7|8@@0@0@1@1$",
        "14@1|2|3|4|5|6|7|8@@0@0@1@1$",
        "17@1|1|2|2|3|3|4|4|5|5|6|6|7|7|8|8|9|9|10|10|11|11|12|12|13|13|14|14@@0@0@1@1$",
        "18@1|2|3|4|5|6|7|8|9|10|11|12@@0@0@1@1$",
        "2@1|331|1000000000|890@@12@255@1@1$",
        "12@0|0|2000000000|2000000000@@40@255@1@1$",
        "12@-2147483648|0|40|40@@0@255@1@1$",
        "12@0|0|65536|100@@0@255@1@1$",
        "4@5|5@Note@2000@255@1@1$",
        "0@10|20|110|20@@12@255@2000@1$",
        "2@-65535|-65535|65535|65535@@1024@255@1024@1$",
        "4@40|40|@\t@12@16777215@1@1$",
        "5@10|10|60|60@\t@12@16777215@1@1$",
        "4@40|40@\x01\x07\x1b\x7f@12@16777215@1@1$",
        "12@-65535|-65535|65535|65535@@12@16777215@1@1$",
        "12@100|100|10|10@@12@16777215@1@1$",
        "4@5|5@mail@host.org @ 5 mm@14@65280@1@2$",
        "0@1|2|3|4@@12@red@1@abc$",
        "1@1|2|30|40@@x@255@1e9@1$",
        "5@1|2|30|40@@@@@@@@@@$",
    };
}

// The reader's: frame counts that say what no count should, and attributes that would make wrong pictures.
std::vector<std::string> ReaderSeeds() {
    std::vector<std::string> seeds = framecountseeds::Files();
    for (std::string& file : wrongpictureseeds::Files())
        seeds.push_back(std::move(file));
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_seeds ini|annot|dicomdir FOLDER\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::vector<std::string> seeds = kind == "ini"      ? IniSeeds()
                                           : kind == "annot"  ? AnnotSeeds()
                                           : kind == "reader" ? ReaderSeeds()
                                                              : dirbytes::SeedFiles();
    std::filesystem::create_directories(argv[2]);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::string(argv[2]) + "/seed" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!out)
            return 1;
    }
    return 0;
}
